/*
 * Gives the converters and strategies one way to read a value, whether it comes from a result
 * column or an output parameter. A reader asks for data by offset and size and then checks whether
 * more remains, a flag that the read has just updated. A result column can be read repeatedly,
 * while a parameter hands over its whole value once and then needs ResetSqlData to supply another.
 */
#include "ODBC/OutputDataSourceAdaptor.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <algorithm>
#include <utility>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::SqlData;
using Support::tavro_wstring;

namespace {

AutoPtr<SqlData> MakeColumnValue(DSI::IConnection& in_connection, DSI::IResult& in_result, uint16_t in_column)
{
    TAVRO_ASSERT(0 < in_column);
    DSI::IColumns* columns = in_result.GetSelectColumns();
    TAVRO_ASSERT(nullptr != columns);
    // Callers number columns from 1, while IColumns is indexed from 0.
    return in_connection.GetSqlDataFactory()->CreateNewSqlData(
        columns->GetColumn(static_cast<uint16_t>(in_column - 1))->GetMetadata());
}

} // namespace

OutputDataSourceAdaptor::OutputDataSourceAdaptor(SqlData* in_value, Support::SqlTypeMetadata* in_type,
                                                 uint16_t in_number)
    : m_value(in_value), m_type(in_type), m_number(in_number), m_hasMoreData(true)
{
}

OutputDataSourceAdaptor::~OutputDataSourceAdaptor() = default;

// The piece points into the value's own buffer, so a later read may overwrite it.
OutputPiece OutputDataSourceAdaptor::GetPiece(int64_t in_offset, int64_t in_maxSize)
{
    SqlData* value = GetData(in_offset, in_maxSize);
    return {static_cast<const unsigned char*>(value->GetBuffer()), static_cast<int64_t>(value->GetLength()),
            value->IsNull()};
}

ResultSetAdaptor::ResultSetAdaptor(DSI::IConnection& in_connection, DSI::IResult& in_result, uint16_t in_column)
    : ResultSetAdaptor(MakeColumnValue(in_connection, in_result, in_column), in_result, in_column)
{
}

// The base class is built before m_ownedValue, so it reads the pointer and the metadata before the
// move empties in_value.
ResultSetAdaptor::ResultSetAdaptor(AutoPtr<SqlData> in_value, DSI::IResult& in_result, uint16_t in_column)
    : OutputDataSourceAdaptor(in_value.Get(), in_value->GetMetadata(), in_column),
      m_ownedValue(std::move(in_value)),
      m_result(in_result),
      m_columnIndex(static_cast<uint16_t>(in_column - 1)),
      m_isInPlace(DSI::DirectCellForm::BYTES == in_result.GetDirectCellForm(m_columnIndex))
{
}

ResultSetAdaptor::~ResultSetAdaptor() = default;

SqlData* ResultSetAdaptor::GetData(int64_t in_offset, int64_t in_maxSize)
{
    // One value object serves repeated reads, so a null mark left by an earlier read has to be
    // cleared first.
    m_value->SetNull(false);
    m_hasMoreData = m_result.RetrieveData(m_columnIndex, m_value, in_offset, in_maxSize);
    return m_value;
}

OutputPiece ResultSetAdaptor::GetPiece(int64_t in_offset, int64_t in_maxSize)
{
    if (!m_isInPlace)
    {
        return OutputDataSourceAdaptor::GetPiece(in_offset, in_maxSize);
    }
    // The whole rest at once: nothing more follows it.
    m_hasMoreData = false;
    const void* bytes = nullptr;
    uint64_t length = 0;
    if (!m_result.ViewCellBytes(m_columnIndex, bytes, length))
    {
        return {nullptr, 0, true};
    }
    const int64_t whole = static_cast<int64_t>(length);
    // The size limit is not applied to a view. For a 10-byte cell, offset 4 gives the 6 bytes from
    // there on, and offset 12 is held to 10 and gives an empty piece.
    const int64_t start = std::min(std::max<int64_t>(in_offset, 0), whole);
    return {static_cast<const unsigned char*>(bytes) + start, whole - start, false};
}

// The adaptor owns the column's value, so replacing it from outside is refused.
void ResultSetAdaptor::ResetSqlData(SqlData*)
{
    throw ODBCInternalException(tavro_wstring(L"InvalidSrcData"));
}

OutputParamAdaptor::OutputParamAdaptor(uint16_t in_parameter, SqlData* in_value)
    : OutputDataSourceAdaptor(in_value, in_value->GetMetadata(), in_parameter), m_delivered(false)
{
}

OutputParamAdaptor::~OutputParamAdaptor() = default;

// The offset and size are ignored: the whole value goes out in one read, and a second read throws.
SqlData* OutputParamAdaptor::GetData(int64_t, int64_t)
{
    if (m_delivered)
    {
        throw ODBCInternalException(tavro_wstring(L"NoMoreDataToGet"));
    }
    m_delivered = true;
    m_hasMoreData = false;
    return m_value;
}

void OutputParamAdaptor::ResetSqlData(SqlData* in_value)
{
    m_value = in_value;
    m_delivered = false;
}

} // namespace ODBC
} // namespace Tavro
