/*
 * Converts one column's cell into the application's buffer as a whole, copying the native value
 * directly where the types match and going through a converter otherwise. SetTarget must come
 * before the first conversion and again whenever the target's type changes, since it makes the
 * converter and decides whether the direct way is open. The SQL-side holder is made once and
 * reused for each row.
 */
#include "ODBC/FixedWidthCellConverter.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/DiagManager.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

// The size of the column's native value when the C type holds it as it is
// (the converter would only copy it), else 0.
uint8_t NativeSizeFor(Support::TDWType in_sqlType, int16_t in_cType)
{
    using namespace Support;
    switch (in_sqlType)
    {
    case TDW_SQL_STINYINT: return (SQL_C_STINYINT == in_cType || SQL_C_TINYINT == in_cType) ? 1 : 0;
    case TDW_SQL_SSMALLINT: return (SQL_C_SSHORT == in_cType || SQL_C_SHORT == in_cType) ? 2 : 0;
    case TDW_SQL_SINTEGER: return (SQL_C_SLONG == in_cType || SQL_C_LONG == in_cType) ? 4 : 0;
    case TDW_SQL_SBIGINT: return SQL_C_SBIGINT == in_cType ? 8 : 0;
    case TDW_SQL_REAL: return SQL_C_FLOAT == in_cType ? 4 : 0;
    // Both types hold a double here, so reading a FLOAT column as SQL_C_FLOAT gives 0 and takes
    // the converter.
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE: return SQL_C_DOUBLE == in_cType ? 8 : 0;
    default: return 0;
    }
}

} // namespace

FixedWidthCellConverter::FixedWidthCellConverter(DSI::IConnection& in_connection, DSI::IResult& in_result,
                                                 DiagManager* in_diagMgr, uint16_t in_column)
    : m_result(in_result),
      m_cData(nullptr),
      m_listener(in_diagMgr),
      m_columnIndex(static_cast<uint16_t>(in_column - 1)),
      m_cType(0),
      m_connection(in_connection),
      m_directSize(0)
{
    TAVRO_ASSERT(0 < in_column && nullptr != in_diagMgr);
    m_sqlData = in_connection.GetSqlDataFactory()->CreateNewSqlData(
        in_result.GetSelectColumns()->GetColumn(m_columnIndex)->GetMetadata());
}

FixedWidthCellConverter::~FixedWidthCellConverter() = default;

// Keeps the pointer without owning it, so the target must live as long as conversions are made.
void FixedWidthCellConverter::SetTarget(Support::SqlCData* in_target)
{
    TAVRO_ASSERT(nullptr != in_target);
    m_converter = m_connection.GetSqlConverterFactory()->CreateNewSqlToCConverter(*m_sqlData, *in_target, m_listener);
    m_cData = in_target;
    m_cType = in_target->GetMetadata()->GetSqlCType();
    m_directSize = (DSI::DirectCellForm::FIXED == m_result.GetDirectCellForm(m_columnIndex))
                       ? NativeSizeFor(m_sqlData->GetMetadata()->GetTDWType(), m_cType)
                       : 0;
}

// Returning false is no failure: the caller then runs the cell through the converter.
bool FixedWidthCellConverter::WriteDirect(int64_t* out_length)
{
    unsigned char* data = static_cast<unsigned char*>(m_cData->GetData());
    // Without a buffer the converter reports the length alone.
    if (!m_cData->IsBufferPresent() || (nullptr == data) ||
        !m_result.ReadFixedCell(m_columnIndex, data + m_cData->GetOffset()))
    {
        return false;
    }
    // The flag may still be set from an earlier row whose value was null.
    m_cData->SetNull(false);
    m_cData->SetConvertedLength(m_directSize);
    if (nullptr != out_length)
    {
        *out_length = m_directSize;
    }
    return true;
}

// Returns true when the conversion gave a warning. SQLGetData passes one pointer for length and
// indicator, so the length is written first and a null value then replaces it with SQL_NULL_DATA.
// The other order would lose the null.
bool FixedWidthCellConverter::ConvertFixedWidthType(int64_t* out_length, int64_t* out_indicator, int64_t in_row)
{
    TAVRO_ASSERT(nullptr != m_cData && !m_converter.IsNull());
    if ((0 != m_directSize) && WriteDirect(out_length))
    {
        // A native value converts without a warning.
        return false;
    }
    // The holder is reused, so a null from the row before has to be cleared before the new value
    // is read.
    m_sqlData->SetNull(false);
    m_result.RetrieveData(m_columnIndex, m_sqlData.Get(), 0, -1);
    Support::AutoPtr<Support::ConversionResult> result = m_converter->Convert(*m_sqlData, *m_cData);
    if (nullptr != out_length)
    {
        *out_length = static_cast<int64_t>(m_cData->GetConvertedLength());
    }
    const int32_t column = m_columnIndex + 1;
    // An error is raised; what comes back was posted as a warning.
    const bool warned = !result.IsNull();
    if (warned)
    {
        Support::ConversionUtilities::CheckConversionResult(m_listener, result.Detach(), static_cast<short>(column),
                                                            in_row);
    }
    if (m_cData->IsNull())
    {
        // A null value cannot be reported without an indicator, so this raises an error; a value
        // that is not null needs none.
        if (nullptr == out_indicator)
        {
            TAVROTHROW(DataWarningOrError(true, Support::DIAG_INDICATOR_VAR_REQUIRED,
                                          Support::tavro_wstring(L"NullIndPtrNotSupplied"), in_row, column));
        }
        *out_indicator = SQL_NULL_DATA;
    }
    return warned;
}

} // namespace ODBC
} // namespace Tavro
