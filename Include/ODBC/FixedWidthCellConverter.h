// A cell of a result set into a fixed-size C buffer: the whole value is read
// from the result and converted by one SQL-to-C converter, remade only when
// the buffer's binding changes. Where the C type is the native form of the
// column's SQL type and the result offers its cells so, a present value is
// written straight into the buffer, with the length and outcome the
// converter would give; a null cell takes the converting path.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlCData;
} // namespace Support

namespace DSI {
class IConnection;
class IResult;
} // namespace DSI

namespace ODBC {

class DiagManager;

class FixedWidthCellConverter
{
public:
    /// in_column counts from 1; the result and the diagnostic manager must
    /// outlive the converter.
    FixedWidthCellConverter(DSI::IConnection& in_connection, DSI::IResult& in_result, DiagManager* in_diagMgr,
                            uint16_t in_column);
    ~FixedWidthCellConverter();

    FixedWidthCellConverter(const FixedWidthCellConverter&) = delete;
    FixedWidthCellConverter& operator=(const FixedWidthCellConverter&) = delete;

    /// Points the converter at the buffer and makes its SQL-to-C converter
    /// (warnings to the diagnostic manager). The buffer is not owned.
    void SetTarget(Support::SqlCData* in_target);

    /// Reads the current row's cell and converts it: the length pointer gets
    /// the buffer's length, the indicator SQL_NULL_DATA for a null value
    /// (22002 without one); conversion warnings are posted and errors raised
    /// for in_row and the column. True when a warning was posted.
    bool ConvertFixedWidthType(int64_t* out_length, int64_t* out_indicator, int64_t in_row);

    /// Whether present values are written straight into the buffer.
    bool IsDirect() const { return 0 != m_directSize; }

    /// Whether a conversion does no floating-point arithmetic: the cell is
    /// read and its SQL-to-C converter declares it so.
    bool IsFloatingPointFree() const { return !m_converter.IsNull() && m_converter->IsFloatingPointFree(); }

    /// The C type the converter was made for.
    int16_t GetCType() const { return m_cType; }

    Support::SqlData& GetSourceValue() const { return *m_sqlData; }

private:
    bool WriteDirect(int64_t* out_length);

    DSI::IResult& m_result;
    Support::AutoPtr<Support::SqlData> m_sqlData;
    Support::SqlCData* m_cData;
    DiagManager* m_listener;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    const uint16_t m_columnIndex;
    int16_t m_cType;
    DSI::IConnection& m_connection;
    // The bytes the value fills when written straight into the buffer; 0
    // when every cell is converted.
    uint8_t m_directSize;
};

} // namespace ODBC
} // namespace Tavro
