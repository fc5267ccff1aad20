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

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

FixedWidthCellConverter::FixedWidthCellConverter(DSI::IConnection& in_connection, DSI::IResult& in_result,
                                                 DiagManager* in_diagMgr, uint16_t in_column)
    : m_result(in_result),
      m_cData(nullptr),
      m_listener(in_diagMgr),
      m_columnIndex(static_cast<uint16_t>(in_column - 1)),
      m_cType(0),
      m_connection(in_connection)
{
    TAVRO_ASSERT(0 < in_column && nullptr != in_diagMgr);
    m_sqlData = in_connection.GetSqlDataFactory()->CreateNewSqlData(
        in_result.GetSelectColumns()->GetColumn(m_columnIndex)->GetMetadata());
}

FixedWidthCellConverter::~FixedWidthCellConverter() = default;

void FixedWidthCellConverter::SetTarget(Support::SqlCData* in_target)
{
    TAVRO_ASSERT(nullptr != in_target);
    m_converter = m_connection.GetSqlConverterFactory()->CreateNewSqlToCConverter(*m_sqlData, *in_target, m_listener);
    m_cData = in_target;
    m_cType = in_target->GetMetadata()->GetSqlCType();
}

bool FixedWidthCellConverter::ConvertFixedWidthType(int64_t* out_length, int64_t* out_indicator, int64_t in_row)
{
    TAVRO_ASSERT(nullptr != m_cData && !m_converter.IsNull());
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
