// The walk over every table and every procedure the server has, for the SQL
// engine's catalog sources and the driver-support table and column sources.
// Every list comes from the statement's metadata cache, so a walk asks the
// server at most once per list. Catalog and schema filters of the catalog
// call apply here; table and procedure names are restricted by the sources.
#pragma once

#include "SQLEngine/DSIExtMetadataHelper.h"
#include "Support/tavro_wstring.h"
#include "driver/DataEngine/DruneTableDescription.h"

#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneMetadataCache;
class DruneSettings;
class DruneStatement;

class DruneMetadataHelper : public SQLEngine::DSIExtMetadataHelper
{
public:
    // A null filter means the call gave none. in_escape (may be null) is the
    // call's LIKE escape, not owned. An identifier filter matches a name with
    // case ignored after trailing blanks are trimmed; a pattern filter is a
    // LIKE with case ignored. The cache must outlive the helper.
    DruneMetadataHelper(DruneStatement& in_statement, DruneMetadataCache& in_cache,
                        const Support::tavro_wstring& in_catalogFilter, const Support::tavro_wstring& in_schemaFilter,
                        const char* in_escape, bool in_isCatalogIdentifier, bool in_isSchemaIdentifier,
                        DruneSettings& in_settings, const std::string& in_currentCatalog);
    ~DruneMetadataHelper() override;

    DruneMetadataHelper(const DruneMetadataHelper&) = delete;
    DruneMetadataHelper& operator=(const DruneMetadataHelper&) = delete;

    // The next server function, in the current catalog with an empty schema;
    // the filters do not apply.
    bool GetNextProcedure(SQLEngine::_Identifier& out_identifier) override;
    // The next table in catalog, schema and table byte order.
    bool GetNextTable(SQLEngine::_Identifier& out_identifier) override;

    // The ranges of a cursor with nothing to walk.
    static const std::set<std::string> EMPTY_SCHEMA_SET;
    static const std::set<DruneTableDescription> EMPTY_TABLE_SET;

private:
    typedef std::set<std::string>::const_iterator NameCursor;
    typedef std::set<DruneTableDescription>::const_iterator TableCursor;

    // One catalog or schema filter in the forms the walk uses.
    struct Filter
    {
        Filter(const Support::tavro_wstring& in_value, bool in_isIdentifier);

        Support::tavro_wstring m_value;
        Support::tavro_wstring m_trimmed;
        std::string m_narrow;
        bool m_isIdentifier;
    };

    void LogEntrance(const char* in_function) const;
    // The names of in_input that pass the filter.
    void ApplyFilterToSet(const std::set<std::string>& in_input, std::set<std::string>& out_output,
                          const Support::tavro_wstring& in_trimmedFilter, const std::string& in_narrowFilter,
                          bool in_isIdentifier);
    void InitializeTablesMetadata();
    void FetchSchemasForCurrentCatalog();
    void FetchTablesForCurrentSchema();
    void InitializeProcedures();

    DruneStatement& m_statement;
    DruneMetadataCache& m_cache;
    DruneSettings& m_settings;
    const Filter m_catalogFilter;
    const Filter m_schemaFilter;
    const char* m_escape;
    const std::string m_currentCatalog;

    std::set<std::string> m_filteredCatalogs;
    std::set<std::string> m_filteredSchemas;
    // A copy of the current schema's table list.
    std::set<DruneTableDescription> m_tables;

    NameCursor m_catalog;
    NameCursor m_catalogEnd;
    NameCursor m_schema;
    NameCursor m_schemaEnd;
    TableCursor m_table;
    TableCursor m_tableEnd;
    std::vector<std::string>::const_iterator m_procedure;
    std::vector<std::string>::const_iterator m_procedureEnd;

    bool m_areTablesInitialized;
    bool m_areProceduresInitialized;
};

} // namespace Drune
} // namespace Tavro
