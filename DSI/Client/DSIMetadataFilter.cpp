#include "DSI/DSIMetadataFilter.h"

#include "MetadataFilterLogging.h"
#include "DSI/IConnection.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;

DSIMetadataFilter::~DSIMetadataFilter() = default;

AutoPtr<DSIMetadataFilter> DSIMetadataFilter::Clone() const
{
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"DSIMetadataFilter::Clone"));
}

StringMetadataFilter::StringMetadataFilter(IConnection* in_connection, DSIOutputMetadataColumnTag in_tag,
                                           bool in_isWide)
    : DSIMetadataFilter(in_tag), m_encoding(Support::ENC_INVALID), m_connection(in_connection)
{
    TAVRO_ASSERT(m_connection);
    m_metadata = m_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(
        in_isWide ? SQL_WVARCHAR : SQL_VARCHAR, false, Support::TDW_BUFFER_OWNED);
    m_data = m_connection->GetSqlDataFactory()->CreateNewSqlData(m_metadata.Get());
    m_encoding = m_metadata->GetEncoding();
}

StringMetadataFilter::~StringMetadataFilter() = default;

Support::SqlData* StringMetadataFilter::GetSqlData() const
{
    return m_data.Get();
}

bool StringMetadataFilter::IsWide() const
{
    return SQL_WVARCHAR == m_metadata->GetSqlType();
}

const uint8_t* StringMetadataFilter::GetCellBytes() const
{
    static const uint8_t NO_BYTES[1] = {0};
    return m_data->IsNull() ? NO_BYTES : static_cast<const uint8_t*>(m_data->GetBuffer());
}

uint32_t StringMetadataFilter::GetCellLength() const
{
    return m_data->IsNull() ? 0 : m_data->GetLength();
}

tavro_wstring StringMetadataFilter::DecodeCell() const
{
    const uint32_t length = GetCellLength();
    if (0 == length)
    {
        return tavro_wstring(L"");
    }
    return tavro_wstring(GetCellBytes(), static_cast<int32_t>(length), m_encoding);
}

void StringMetadataFilter::LogFilterString(Support::ILogger* in_log, const char* in_class,
                                           const tavro_wstring& in_value) const
{
    MetadataFilterLogging::LogFilterText(in_log, in_class, [&in_value]() {
        return "Filter string (in UTF-8) is " + (in_value.IsNull() ? std::string("<NULL>") : in_value.GetAsUTF8());
    });
}

} // namespace DSI
} // namespace Tavro
