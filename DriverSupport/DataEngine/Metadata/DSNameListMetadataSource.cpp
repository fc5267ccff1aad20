/*
 * Serves a list of names held in memory as metadata rows in which a single column, chosen at
 * construction, carries data. Move steps through the list, GetMetadata hands out the name at the
 * current position, and CloseCursor makes the next Move begin again at the first name. The catalog
 * and schema classes differ from the base class just in the column tag they pass to it.
 */
#include "DriverSupport/DSNameListMetadataSource.h"

#include "DSI/DSITypeUtilities.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DriverSupport {

DSNameListMetadataSource::DSNameListMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                   const std::vector<Support::tavro_wstring>& in_names,
                                                   DSI::DSIOutputMetadataColumnTag in_nameColumn)
    : DSIMetadataSource(in_restrictions),
      m_names(in_names),
      m_nameColumn(in_nameColumn),
      m_currentIndex(0),
      m_isStarted(false)
{
}

DSNameListMetadataSource::~DSNameListMetadataSource() = default;

void DSNameListMetadataSource::CloseCursor()
{
    // The index may stay where it is: Move sets it to 0 when it finds m_isStarted false.
    m_isStarted = false;
}

bool DSNameListMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                           int64_t in_offset, int64_t in_maxSize)
{
    if (m_nameColumn != in_tag)
    {
        return false;
    }
    // The framework reads cells only while Move answers true.
    TAVRO_ASSERT(m_isStarted && (m_currentIndex < m_names.size()));
    return DSI::DSITypeUtilities::OutputWVarCharStringData(m_names[m_currentIndex], io_data, in_offset, in_maxSize);
}

bool DSNameListMetadataSource::Move(DSI::DSIDirection, int64_t)
{
    // Direction and offset are ignored. With two names the calls give index 0 (true), 1 (true) and
    // 2 (false); an empty list answers false at once.
    m_currentIndex = m_isStarted ? (m_currentIndex + 1) : 0;
    m_isStarted = true;
    return m_currentIndex < m_names.size();
}

DSCatalogOnlyMetadataSource::DSCatalogOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                         const std::vector<Support::tavro_wstring>& in_catalogs)
    : DSNameListMetadataSource(in_restrictions, in_catalogs, DSI::DSI_CATALOG_NAME_COLUMN_TAG)
{
}

DSCatalogOnlyMetadataSource::~DSCatalogOnlyMetadataSource() = default;

DSSchemaOnlyMetadataSource::DSSchemaOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       const std::vector<Support::tavro_wstring>& in_schemas)
    : DSNameListMetadataSource(in_restrictions, in_schemas, DSI::DSI_SCHEMA_NAME_COLUMN_TAG)
{
}

DSSchemaOnlyMetadataSource::~DSSchemaOnlyMetadataSource() = default;

} // namespace DriverSupport
} // namespace Tavro
