// The converters that write one value into an application buffer: for
// fixed-size C types one SQL-to-C conversion of the whole value; for
// character and binary data a multipart converter whose strategy delivers
// the value piece by piece over several calls (SQLGetData) and reports
// truncation and the remaining length. They serve bound columns, SQLGetData
// and output parameters alike; the source adaptor says where the value
// comes from.
#pragma once

#include "ODBC/OutputDataSourceAdaptor.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCConverter.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlCData;
class SqlData;
} // namespace Support

namespace DSI {
class IConnection;
class IResult;
} // namespace DSI

namespace ODBC {

class DiagManager;
class OutputDataMultipartStrategy;

class OutputDataConverter
{
public:
    ~OutputDataConverter();

    OutputDataConverter(const OutputDataConverter&) = delete;
    OutputDataConverter& operator=(const OutputDataConverter&) = delete;

    DiagManager* GetDiagManager() const { return m_diagMgr; }
    DSI::IConnection& GetConnection() const { return m_connection; }
    OutputDataSourceAdaptor& GetSource() const { return *m_source; }

    /// The column or parameter number, from 1.
    uint16_t GetColumn() const { return m_column; }

    /// The row or parameter set of the value being converted (diagnostics).
    int64_t GetRow() const { return m_row; }
    void SetRow(int64_t in_row) { m_row = in_row; }

    /// The holder of the next value, for sources that take one.
    void ResetSqlData(Support::SqlData* in_value);

    /// Writes SQL_NULL_DATA through the indicator; without one raises the
    /// 22002 DataWarningOrError "NullIndPtrNotSupplied" for this row and
    /// column.
    void SetTargetNull(int64_t* out_indicator) const;

protected:
    OutputDataConverter(DSI::IConnection& in_connection, Support::AutoPtr<OutputDataSourceAdaptor> in_source,
                        DiagManager* in_diagMgr, uint16_t in_column);

    DSI::IConnection& m_connection;
    Support::AutoPtr<OutputDataSourceAdaptor> m_source;
    DiagManager* m_diagMgr;
    int64_t m_row;
    uint16_t m_column;
};

/// The whole value of an output parameter into a fixed-size C buffer.
class OutputDataFixedWidthConverter : public OutputDataConverter
{
public:
    static Support::AutoPtr<OutputDataFixedWidthConverter> MakeNewOutputParameterFixedWidthConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_parameter, Support::SqlData* in_value);

    ~OutputDataFixedWidthConverter();

    /// The application buffer of the next conversion; a new SQL-to-C
    /// converter is made when its C type differs from the last one's. Null
    /// does nothing.
    void UpdateTargetData(Support::SqlCData* in_target);

    /// Converts the parameter's value into the target: the length pointer
    /// receives the target's length, SQL_NULL_DATA goes through the
    /// indicator for a null value, conversion warnings are posted and errors
    /// raised for in_row.
    void ConvertFixedWidthType(int64_t* out_length, int64_t* out_indicator, int64_t in_row);

private:
    OutputDataFixedWidthConverter(DSI::IConnection& in_connection, Support::AutoPtr<OutputDataSourceAdaptor> in_source,
                                  DiagManager* in_diagMgr, uint16_t in_column);

    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    Support::SqlCData* m_target;
    int16_t m_cType;
};

/// Character and binary values, delivered in parts by a strategy.
class OutputDataMultipartConverter : public OutputDataConverter
{
public:
    /// Whether values of the SQL type go into buffers of the C type through
    /// a multipart converter: both are character or binary types.
    static bool RequiresMultipartConverter(DSI::IConnection& in_connection, int16_t in_sqlType, int16_t in_cType);

    /// A column (from 1) of a result set; with report-total a truncated
    /// value reports its whole remaining length, else SQL_NO_TOTAL.
    static Support::AutoPtr<OutputDataMultipartConverter> MakeNewResultSetMultipartConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_column, DSI::IResult& in_result,
        bool in_reportTotal);

    /// An output parameter (from 1); reports the total length.
    static Support::AutoPtr<OutputDataMultipartConverter> MakeNewOutputParameterMultipartConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_parameter, Support::SqlData* in_value);

    ~OutputDataMultipartConverter();

    /// Replaces the strategy by the one that delivers this source into
    /// buffers of the C type (SQL_C_DEFAULT already resolved).
    void InitializeStrategy(int16_t in_cType);

    /// Null until InitializeStrategy.
    OutputDataMultipartStrategy* GetStrategy() const { return m_strategy.Get(); }

    bool GetReportTotal() const { return m_reportTotal; }
    /// Also given to the current strategy.
    void SetReportTotal(bool in_reportTotal);

private:
    OutputDataMultipartConverter(DSI::IConnection& in_connection, Support::AutoPtr<OutputDataSourceAdaptor> in_source,
                                 DiagManager* in_diagMgr, uint16_t in_column, bool in_reportTotal);

    Support::AutoPtr<OutputDataMultipartStrategy> m_strategy;
    bool m_reportTotal;
};

} // namespace ODBC
} // namespace Tavro
