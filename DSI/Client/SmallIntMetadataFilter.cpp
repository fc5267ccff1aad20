#include "DSI/SmallIntMetadataFilter.h"

#include "MetadataFilterLogging.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "DSI/IConnection.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <sqlext.h>
#include <string>

namespace Tavro {
namespace DSI {

SmallIntMetadataFilter::SmallIntMetadataFilter(IConnection* in_connection, DSIOutputMetadataColumnTag in_tag,
                                               int16_t in_value)
    : DSIMetadataFilter(in_tag), m_value(in_value), m_connection(in_connection)
{
    TAVRO_ASSERT(m_connection);
    m_metadata = m_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_SMALLINT, false,
                                                                                      Support::TDW_BUFFER_OWNED);
    m_data = m_connection->GetSqlDataFactory()->CreateNewSqlData(m_metadata.Get());
}

SmallIntMetadataFilter::~SmallIntMetadataFilter() = default;

Support::AutoPtr<DSIMetadataFilter> SmallIntMetadataFilter::Clone() const
{
    return Support::AutoPtr<DSIMetadataFilter>(new SmallIntMetadataFilter(m_connection, GetTag(), m_value));
}

// The scope filter asks for a row identifier that stays valid at least as
// long as requested; a row that names no scope is kept. Any other column
// must hold the value itself, so a NULL cell never passes.
bool SmallIntMetadataFilter::Filter() const
{
    const bool isScope = (DSI_SCOPE_COLUMN_TAG == GetTag());
    if (m_data->IsNull())
    {
        return isScope;
    }
    int16_t cell = 0;
    std::memcpy(&cell, m_data->GetBuffer(), sizeof(cell));
    return isScope ? (cell >= m_value) : (cell == m_value);
}

Support::SqlData* SmallIntMetadataFilter::GetSqlData() const
{
    return m_data.Get();
}

void SmallIntMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    MetadataFilterLogging::LogFilterText(in_log, "SmallIntMetadataFilter",
                                         [this]() { return "Filter value is " + std::to_string(m_value); });
}

void SmallIntMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator) const
{
    TAVRO_ASSERT(in_generator);
    in_generator->Visit(this);
}

} // namespace DSI
} // namespace Tavro
