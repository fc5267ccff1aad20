/*
 * Lists tables and procedures one at a time from the metadata cache. For tables it keeps three
 * nested positions, catalog, schema and table, and each GetNextTable() call resumes where the last
 * one stopped. Moving an outer position refills the inner ones: a new catalog fetches its schemas,
 * and a new schema fetches its tables. Catalog and schema filters are applied as those sets are
 * fetched, while procedures come from a flat list without filtering. Both walks start lazily on
 * the first call, and they hold iterators into the cache, so the cache must outlive the helper.
 */
#include "driver/DataEngine/DruneMetadataHelper.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"

#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOMetadataHelper";

// Removes blanks at the end and keeps those at the start: "sales  " has length 7, the loop stops
// at 5 and "sales" is returned. A value of nothing but blanks becomes empty, while a null value
// stays null.
tavro_wstring TrimTrailingBlanks(const tavro_wstring& in_value)
{
    tavro_wstring trimmed(in_value);
    int32_t length = trimmed.GetLength();
    while ((length > 0) && (' ' == trimmed.CharAt(length - 1)))
    {
        --length;
    }
    return trimmed.IsNull() ? trimmed : trimmed.Substr(0, length);
}

} // namespace

// These shared empty sets give the iterators a valid begin and end when there is nothing to walk.
// Iterators of different sets must not be compared, so a position and its end have to be taken
// from the same set.
const std::set<std::string> DruneMetadataHelper::EMPTY_SCHEMA_SET;
const std::set<DruneTableDescription> DruneMetadataHelper::EMPTY_TABLE_SET;

// Keeps two forms of the value because the two kinds of match differ: an identifier is compared
// with the trimmed text, whereas a pattern uses the untrimmed UTF-8 text, in which trailing blanks
// still count.
DruneMetadataHelper::Filter::Filter(const tavro_wstring& in_value, bool in_isIdentifier)
    : m_value(in_value), m_trimmed(TrimTrailingBlanks(in_value)), m_narrow(in_value.GetAsUTF8()),
      m_isIdentifier(in_isIdentifier)
{
}

DruneMetadataHelper::DruneMetadataHelper(DruneStatement& in_statement, DruneMetadataCache& in_cache,
                                         const tavro_wstring& in_catalogFilter, const tavro_wstring& in_schemaFilter,
                                         const char* in_escape, bool in_isCatalogIdentifier,
                                         bool in_isSchemaIdentifier, DruneSettings& in_settings,
                                         const std::string& in_currentCatalog)
    : m_statement(in_statement),
      m_cache(in_cache),
      m_settings(in_settings),
      m_catalogFilter(in_catalogFilter, in_isCatalogIdentifier),
      m_schemaFilter(in_schemaFilter, in_isSchemaIdentifier),
      m_escape(in_escape),
      m_currentCatalog(in_currentCatalog),
      m_catalog(EMPTY_SCHEMA_SET.end()),
      m_catalogEnd(EMPTY_SCHEMA_SET.end()),
      m_schema(EMPTY_SCHEMA_SET.end()),
      m_schemaEnd(EMPTY_SCHEMA_SET.end()),
      m_table(EMPTY_TABLE_SET.end()),
      m_tableEnd(EMPTY_TABLE_SET.end()),
      m_areTablesInitialized(false),
      m_areProceduresInitialized(false)
{
    LogEntrance(CLASS_NAME);
}

DruneMetadataHelper::~DruneMetadataHelper()
{
    LogEntrance("~FOMetadataHelper");
}

void DruneMetadataHelper::LogEntrance(const char* in_function) const
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

void DruneMetadataHelper::ApplyFilterToSet(const std::set<std::string>& in_input, std::set<std::string>& out_output,
                                           const tavro_wstring& in_trimmedFilter, const std::string& in_narrowFilter,
                                           bool in_isIdentifier)
{
    LogEntrance("ApplyFilterToSet");
    // Clearing invalidates iterators into the output, so callers must take new ones afterwards.
    // The input must be a different set, or it would be emptied before it is read.
    out_output.clear();
    for (const std::string& name : in_input)
    {
        // Names are not case-sensitive, as tables and columns are matched:
        // a pattern ignores case as an identifier does.
        const bool isMatch = in_isIdentifier ? DruneUtils::FromUTF8(name).IsEqual(in_trimmedFilter, false)
                                             : DruneUtils::IsLikeIgnoringCase(name, in_narrowFilter, m_escape);
        if (isMatch)
        {
            // The input is walked in sorted order, so the end is the right hint and each insertion
            // takes constant time.
            out_output.insert(out_output.end(), name);
        }
    }
}

void DruneMetadataHelper::InitializeTablesMetadata()
{
    LogEntrance("InitializeTablesMetadata");
    const std::set<std::string>& catalogs = m_cache.GetCatalogs();
    const std::set<std::string>* walked = &catalogs;
    // A null filter walks the cache's own set without a copy. An empty filter that is not null is
    // still applied.
    if (!m_catalogFilter.m_value.IsNull())
    {
        ApplyFilterToSet(catalogs, m_filteredCatalogs, m_catalogFilter.m_trimmed, m_catalogFilter.m_narrow,
                         m_catalogFilter.m_isIdentifier);
        walked = &m_filteredCatalogs;
    }
    m_catalog = walked->begin();
    m_catalogEnd = walked->end();
    FetchSchemasForCurrentCatalog();
    // Set last, so that if a fetch throws, the next GetNextTable() starts the walk afresh.
    m_areTablesInitialized = true;
}

void DruneMetadataHelper::FetchSchemasForCurrentCatalog()
{
    LogEntrance("FetchSchemasForCurrentCatalog");
    // Past the last catalog there is nothing to dereference, so the schemas become empty, and the
    // call at the end then empties the tables too.
    if (m_catalog == m_catalogEnd)
    {
        m_schema = EMPTY_SCHEMA_SET.begin();
        m_schemaEnd = EMPTY_SCHEMA_SET.end();
    }
    else
    {
        // The cache's sets only ever grow and their iterators survive
        // insertion, so the walk can run over them directly.
        const std::set<std::string>& schemas = m_cache.GetSchemas(*m_catalog);
        const std::set<std::string>* walked = &schemas;
        if (!m_schemaFilter.m_value.IsNull())
        {
            ApplyFilterToSet(schemas, m_filteredSchemas, m_schemaFilter.m_trimmed, m_schemaFilter.m_narrow,
                             m_schemaFilter.m_isIdentifier);
            walked = &m_filteredSchemas;
        }
        m_schema = walked->begin();
        m_schemaEnd = walked->end();
    }
    FetchTablesForCurrentSchema();
}

void DruneMetadataHelper::FetchTablesForCurrentSchema()
{
    LogEntrance("FetchTablesForCurrentSchema");
    if (m_schema == m_schemaEnd)
    {
        m_table = EMPTY_TABLE_SET.begin();
        m_tableEnd = EMPTY_TABLE_SET.end();
        return;
    }
    // m_tables is reused for each schema, so table iterators from the previous schema must be
    // replaced right after this call, as the next two statements do.
    m_cache.GetTables(*m_catalog, *m_schema, m_tables);
    m_table = m_tables.begin();
    m_tableEnd = m_tables.end();
}

// Returns false, with the identifier untouched, once all catalogs are used up, and repeated calls
// keep returning false. Suppose catalog "a" has an empty schema "s1" and a schema "s2" with table
// "t": the first call finds no table in "s1", moves to "s2" and returns a.s2.t, and the second
// runs off the tables, schemas and catalogs in turn.
bool DruneMetadataHelper::GetNextTable(SQLEngine::_Identifier& out_identifier)
{
    LogEntrance("GetNextTable");
    if (!m_areTablesInitialized)
    {
        InitializeTablesMetadata();
    }
    while (m_catalog != m_catalogEnd)
    {
        while (m_schema != m_schemaEnd)
        {
            if (m_table != m_tableEnd)
            {
                out_identifier.m_catalog = DruneUtils::FromUTF8(*m_catalog);
                out_identifier.m_schema = DruneUtils::FromUTF8(*m_schema);
                out_identifier.m_name = DruneUtils::FromUTF8(m_table->m_tableName);
                // Advanced before returning, or the next call would report the same table again.
                ++m_table;
                return true;
            }
            ++m_schema;
            FetchTablesForCurrentSchema();
        }
        ++m_catalog;
        FetchSchemasForCurrentCatalog();
    }
    return false;
}

void DruneMetadataHelper::InitializeProcedures()
{
    LogEntrance("InitializeProcedures");
    const std::vector<std::string>& functions = m_cache.GetFunctions();
    // Unlike set iterators, those of a vector are lost when it reallocates, so the function list
    // must not grow during the walk.
    m_procedure = functions.begin();
    m_procedureEnd = functions.end();
    m_areProceduresInitialized = true;
}

bool DruneMetadataHelper::GetNextProcedure(SQLEngine::_Identifier& out_identifier)
{
    LogEntrance("GetNextProcedure");
    if (!m_areProceduresInitialized)
    {
        InitializeProcedures();
    }
    if (m_procedure == m_procedureEnd)
    {
        return false;
    }
    // The list holds bare names, so each procedure is reported under the current catalog with an
    // empty schema.
    out_identifier.m_catalog = DruneUtils::FromUTF8(m_currentCatalog);
    out_identifier.m_schema = tavro_wstring("");
    out_identifier.m_name = DruneUtils::FromUTF8(*m_procedure);
    ++m_procedure;
    return true;
}

} // namespace Drune
} // namespace Tavro
