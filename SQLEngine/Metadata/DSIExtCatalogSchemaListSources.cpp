/*
 * Produces the lists of catalogs, of schemas and of catalog-schema pairs by walking the helper's
 * tables and keeping the first table that shows a new value. The base class walks in Move and
 * writes the cells, while each subclass decides in IsNewRow whether the current table starts a
 * row. Rows therefore come in the order in which the helper yields the tables.
 */
#include "SQLEngine/DSIExtCatalogSchemaListSources.h"

#include "MetadataCells.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using DSI::DSIOutputMetadataColumnTag;
using Support::tavro_wstring;

// The two flags and in_nullTags together name the columns a source answers. A tag outside them,
// such as the schema name asked of the catalogs-only list, ends in ThrowUnansweredColumn.
DSIExtTableWalkListSource::DSIExtTableWalkListSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                     Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                     bool in_answersCatalog, bool in_answersSchema,
                                                     std::set<DSIOutputMetadataColumnTag> in_nullTags)
    : DSIMetadataSource(in_restrictions),
      m_helper(std::move(in_helper)),
      m_answersCatalog(in_answersCatalog),
      m_answersSchema(in_answersSchema),
      m_nullTags(std::move(in_nullTags))
{
    // The member is tested because the parameter has been moved from by now.
    if (m_helper.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

DSIExtTableWalkListSource::~DSIExtTableWalkListSource() = default;

// Neither the walk nor the values already seen are reset, so a Move after this goes on from the
// same table.
void DSIExtTableWalkListSource::CloseCursor() {}

bool DSIExtTableWalkListSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                            int64_t in_offset, int64_t in_maxSize)
{
    if (m_answersCatalog && (DSI::DSI_CATALOG_NAME_COLUMN_TAG == in_tag))
    {
        return Impl::WriteText(m_currentIdentifier.m_catalog, io_data, in_offset, in_maxSize);
    }
    if (m_answersSchema && (DSI::DSI_SCHEMA_NAME_COLUMN_TAG == in_tag))
    {
        return Impl::WriteText(m_currentIdentifier.m_schema, io_data, in_offset, in_maxSize);
    }
    if (m_nullTags.count(in_tag))
    {
        return Impl::WriteNull(io_data);
    }
    Impl::ThrowUnansweredColumn(in_tag);
}

bool DSIExtTableWalkListSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    // Stops with m_currentIdentifier on the accepted table, which GetMetadata reads until the next
    // Move. For tables in catalogs A, A and B the catalog list stops at the first and the third.
    while (m_helper->GetNextTable(m_currentIdentifier))
    {
        if (IsNewRow())
        {
            return true;
        }
    }
    return false;
}

DSIExtCatalogsOnlyMetadataSource::DSIExtCatalogsOnlyMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper)
    : DSIExtTableWalkListSource(in_restrictions, std::move(in_helper), true, false, {DSI::DSI_REMARKS_COLUMN_TAG})
{
}

DSIExtCatalogsOnlyMetadataSource::~DSIExtCatalogsOnlyMetadataSource() = default;

bool DSIExtCatalogsOnlyMetadataSource::IsNewRow()
{
    return m_seen.insert(m_currentIdentifier.m_catalog).second;
}

DSIExtSchemasOnlyMetadataSource::DSIExtSchemasOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                 Support::AutoPtr<DSIExtMetadataHelper> in_helper)
    : DSIExtTableWalkListSource(in_restrictions, std::move(in_helper), false, true,
                                {DSI::DSI_CHARACTER_SET_CATALOG_COLUMN_TAG, DSI::DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG,
                                 DSI::DSI_CHARACTER_SET_NAME_COLUMN_TAG, DSI::DSI_SCHEMA_OWNER_COLUMN_TAG})
{
    // The catalog is not a cell of this list, so the restriction is applied during the walk, while
    // the identifier still holds the catalog. Without one the member stays null and lets every
    // catalog pass.
    const auto found = m_restrictions.find(DSI::DSI_CATALOG_NAME_COLUMN_TAG);
    if (m_restrictions.end() != found)
    {
        m_catalogRestriction = found->second;
    }
}

DSIExtSchemasOnlyMetadataSource::~DSIExtSchemasOnlyMetadataSource() = default;

bool DSIExtSchemasOnlyMetadataSource::IsNewRow()
{
    // Has to come before the insertion: a schema met first in an unwanted catalog would otherwise
    // be recorded as seen and be missing when the wanted catalog comes.
    if (!m_catalogRestriction.IsNull() &&
        (m_currentIdentifier.m_catalog.IsNull() || !m_catalogRestriction.IsEqual(m_currentIdentifier.m_catalog, false)))
    {
        return false;
    }
    return m_seen.insert(m_currentIdentifier.m_schema).second;
}

DSIExtCatalogSchemasOnlyMetadataSource::DSIExtCatalogSchemasOnlyMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper)
    : DSIExtTableWalkListSource(in_restrictions, std::move(in_helper), true, true, {})
{
}

DSIExtCatalogSchemasOnlyMetadataSource::~DSIExtCatalogSchemasOnlyMetadataSource() = default;

bool DSIExtCatalogSchemasOnlyMetadataSource::IsNewRow()
{
    // One set per catalog: schema S in catalogs A and B gives two rows here, but a single one in
    // the unrestricted schemas-only list.
    return m_seen[m_currentIdentifier.m_catalog].insert(m_currentIdentifier.m_schema).second;
}

} // namespace SQLEngine
} // namespace Tavro
