/*
 * Walks the tables or procedures of a metadata helper and stops at the next one that passes both
 * the restrictions of the request and the filters handed to this source. PassdownFilters takes
 * over the filters on catalog, schema and object name and leaves the others with the caller.
 * Derived sources call GetNextProcedureOrTable and read the accepted object from
 * m_currentIdentifier. They also use NormalizeDatetimeType to report date and time codes in the
 * form of the application's ODBC version.
 */
#include "SQLEngine/DSIExtPartiallyFilteredMetadataSource.h"

#include "MetadataCells.h"
#include "DSI/DSIMetadataFilter.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIMetadataFilter;
using DSI::DSIOutputMetadataColumnTag;
using Support::tavro_wstring;

namespace {

// The slots index both m_filters and the values array in PassesFilters, so the order must be the
// same in both, with the name last.
constexpr size_t CATALOG_SLOT = 0;
constexpr size_t SCHEMA_SLOT = 1;
constexpr size_t NAME_SLOT = 2;

using Impl::RestrictionOf;

// A null restriction passes everything; a null value never equals a
// restriction.
bool Matches(const tavro_wstring& in_restriction, const tavro_wstring& in_value)
{
    return in_restriction.IsNull() || (!in_value.IsNull() && in_restriction.IsEqual(in_value, false));
}

} // namespace

DSIExtPartiallyFilteredMetadataSource::DSIExtPartiallyFilteredMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper,
    DSIOutputMetadataColumnTag in_nameTag, bool in_isODBC2)
    : DSIMetadataSource(in_restrictions),
      m_helper(std::move(in_helper)),
      m_nameTag(in_nameTag),
      m_isODBC2(in_isODBC2)
{
    if (m_helper.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    TAVRO_ASSERT((DSI::DSI_TABLE_NAME_COLUMN_TAG == in_nameTag) || (DSI::DSI_PROCEDURE_NAME_COLUMN_TAG == in_nameTag));
    // Makes three slots that start as null, which PassesFilters reads as no filter.
    m_filters.DeleteResize(NAME_SLOT + 1, nullptr);
    m_catalogRestriction = RestrictionOf(m_restrictions, DSI::DSI_CATALOG_NAME_COLUMN_TAG);
    m_schemaRestriction = RestrictionOf(m_restrictions, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
    m_nameRestriction = RestrictionOf(m_restrictions, in_nameTag);
}

DSIExtPartiallyFilteredMetadataSource::~DSIExtPartiallyFilteredMetadataSource() = default;

void DSIExtPartiallyFilteredMetadataSource::PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters)
{
    std::vector<DSIMetadataFilter*> kept;
    // Reserved up front so that push_back cannot run out of memory midway, when some filters are
    // already in a slot but still listed in io_filters.
    kept.reserve(io_filters.size());
    for (DSIMetadataFilter* filter : io_filters)
    {
        const DSIOutputMetadataColumnTag tag = filter->GetTag();
        if (DSI::DSI_CATALOG_NAME_COLUMN_TAG == tag)
        {
            m_filters.Reset(CATALOG_SLOT, filter);
        }
        else if (DSI::DSI_SCHEMA_NAME_COLUMN_TAG == tag)
        {
            m_filters.Reset(SCHEMA_SLOT, filter);
        }
        else if (m_nameTag == tag)
        {
            m_filters.Reset(NAME_SLOT, filter);
        }
        else
        {
            kept.push_back(filter);
        }
    }
    // The caller gets back just the filters not taken over, in their old order.
    io_filters.swap(kept);
}

bool DSIExtPartiallyFilteredMetadataSource::GetNextProcedureOrTable()
{
    for (;;)
    {
        const bool found = (DSI::DSI_TABLE_NAME_COLUMN_TAG == m_nameTag) ? m_helper->GetNextTable(m_currentIdentifier)
                                                                          : m_helper->GetNextProcedure(m_currentIdentifier);
        if (!found)
        {
            return false;
        }
        // The restrictions are plain comparisons and go first; the filters, which need each value
        // copied into them, run only for objects that pass.
        if (PassesRestrictions() && PassesFilters())
        {
            return true;
        }
    }
}

bool DSIExtPartiallyFilteredMetadataSource::PassesRestrictions() const
{
    return Matches(m_catalogRestriction, m_currentIdentifier.m_catalog) &&
           Matches(m_schemaRestriction, m_currentIdentifier.m_schema) &&
           Matches(m_nameRestriction, m_currentIdentifier.m_name);
}

bool DSIExtPartiallyFilteredMetadataSource::PassesFilters() const
{
    const tavro_wstring* values[] = {&m_currentIdentifier.m_catalog, &m_currentIdentifier.m_schema,
                                     &m_currentIdentifier.m_name};
    for (size_t slot = CATALOG_SLOT; slot <= NAME_SLOT; ++slot)
    {
        const DSIMetadataFilter* filter = m_filters[slot];
        if (!filter)
        {
            continue;
        }
        // Filter takes no argument and judges the value in the filter's own data, so the write has
        // to come first.
        Impl::WriteText(*values[slot], filter->GetSqlData(), 0, -1);
        if (!filter->Filter())
        {
            return false;
        }
    }
    return true;
}

// An ODBC 2 application gets SQL_DATE (9) for SQL_TYPE_DATE (91), and an ODBC 3 application the
// reverse. Codes already in the right form, and those of other types, come back unchanged.
int16_t DSIExtPartiallyFilteredMetadataSource::NormalizeDatetimeType(int16_t in_sqlType) const
{
    static const struct
    {
        int16_t m_odbc2;
        int16_t m_odbc3;
    } s_pairs[] = {{SQL_DATE, SQL_TYPE_DATE}, {SQL_TIME, SQL_TYPE_TIME}, {SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP}};
    for (const auto& pair : s_pairs)
    {
        if (m_isODBC2 && (pair.m_odbc3 == in_sqlType))
        {
            return pair.m_odbc2;
        }
        if (!m_isODBC2 && (pair.m_odbc2 == in_sqlType))
        {
            return pair.m_odbc3;
        }
    }
    return in_sqlType;
}

} // namespace SQLEngine
} // namespace Tavro
