// Where an output converter reads the value it delivers: a cell of the
// current row of a result set, or an output parameter after an execution.
// The value is read in pieces (from a byte offset, at most a number of bytes)
// into one holder, which the converter reads before asking for the next.
#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class IConnection;
class IResult;
} // namespace DSI

namespace ODBC {

/// A piece of a value's bytes where they lie: in the source's holder, or in
/// place in the result's rows. Valid until the next read of the source.
struct OutputPiece
{
    const unsigned char* m_bytes;
    int64_t m_length;
    bool m_isNull;
};

class OutputDataSourceAdaptor
{
public:
    virtual ~OutputDataSourceAdaptor();

    OutputDataSourceAdaptor(const OutputDataSourceAdaptor&) = delete;
    OutputDataSourceAdaptor& operator=(const OutputDataSourceAdaptor&) = delete;

    /// The holder with the piece from in_offset of at most in_maxSize bytes
    /// (-1: the rest); HasMoreData then says whether more follows.
    virtual Support::SqlData* GetData(int64_t in_offset, int64_t in_maxSize) = 0;

    /// The bytes of a piece from in_offset: at most in_maxSize of them read
    /// into the holder, or all the rest where the source offers them in
    /// place; HasMoreData then says whether more follows. For character and
    /// binary values.
    virtual OutputPiece GetPiece(int64_t in_offset, int64_t in_maxSize);

    /// Takes the holder of the next value, where the source allows it.
    virtual void ResetSqlData(Support::SqlData* in_value) = 0;

    /// Whether the whole value lies in the source, so that reading all of
    /// it again costs no more than a copy.
    virtual bool HoldsWholeValue() const { return false; }

    Support::SqlTypeMetadata* GetType() const { return m_type; }
    /// The holder, as the last read left it.
    Support::SqlData* GetValue() const { return m_value; }
    uint16_t GetNumber() const { return m_number; }

    bool HasMoreData() const { return m_hasMoreData; }
    /// Set by the converter at the start of each value.
    void SetHasMoreData(bool in_hasMoreData) { m_hasMoreData = in_hasMoreData; }

protected:
    OutputDataSourceAdaptor(Support::SqlData* in_value, Support::SqlTypeMetadata* in_type, uint16_t in_number);

    Support::SqlData* m_value;
    Support::SqlTypeMetadata* const m_type;
    const uint16_t m_number;
    bool m_hasMoreData;
};

/// A column of a result set, read through the result's RetrieveData into a
/// holder of its own.
class ResultSetAdaptor : public OutputDataSourceAdaptor
{
public:
    /// in_column counts from 1; the result must outlive the adaptor.
    ResultSetAdaptor(DSI::IConnection& in_connection, DSI::IResult& in_result, uint16_t in_column);
    ~ResultSetAdaptor() override;

    Support::SqlData* GetData(int64_t in_offset, int64_t in_maxSize) override;

    /// In place, where the result offers the column's bytes so.
    OutputPiece GetPiece(int64_t in_offset, int64_t in_maxSize) override;

    /// A result's cells come only from the result: raises "InvalidSrcData".
    void ResetSqlData(Support::SqlData* in_value) override;

    /// True where the result offers the column's bytes in place.
    bool HoldsWholeValue() const override { return m_isInPlace; }

private:
    ResultSetAdaptor(Support::AutoPtr<Support::SqlData> in_value, DSI::IResult& in_result, uint16_t in_column);

    Support::AutoPtr<Support::SqlData> m_ownedValue;
    DSI::IResult& m_result;
    const uint16_t m_columnIndex;
    // The result hands out the column's bytes in place.
    const bool m_isInPlace;
};

/// An output parameter: its whole value, once per execution.
class OutputParamAdaptor : public OutputDataSourceAdaptor
{
public:
    /// The value is not owned; its type stays the adaptor's for good.
    OutputParamAdaptor(uint16_t in_parameter, Support::SqlData* in_value);
    ~OutputParamAdaptor() override;

    /// Offset and size are ignored: the first call after a reset gives the
    /// whole value; another raises "NoMoreDataToGet".
    Support::SqlData* GetData(int64_t in_offset, int64_t in_maxSize) override;

    void ResetSqlData(Support::SqlData* in_value) override;

private:
    bool m_delivered;
};

} // namespace ODBC
} // namespace Tavro
