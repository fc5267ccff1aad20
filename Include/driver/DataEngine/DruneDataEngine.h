// The product's data engine: one per prepare or catalog-function call of a
// statement. Every SQL text the application prepares or executes enters the
// product here and leaves as a query executor.
#pragma once

#include "SQLEngine/DSIExtSqlDataEngine.h"

#include <string>

namespace Tavro {
namespace Drune {

class DruneCurrentDatabaseManager;
class DruneSettings;
class DruneStatement;

class DruneDataEngine : public SQLEngine::DSIExtSqlDataEngine
{
public:
    // Copies the current catalog and database of the manager: they stay
    // fixed for this engine's life.
    DruneDataEngine(DruneStatement& in_statement, DruneSettings& in_settings,
                    DruneCurrentDatabaseManager& in_currentDatabaseManager);
    ~DruneDataEngine() override;

    // A new executor (a DruneQueryExecutor) over the statement text as UTF-8:
    // the text goes to the server as written.
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::tavro_wstring& in_sqlQuery) override;
    using SQLEngine::DSIExtSqlDataEngine::Prepare;

    // No catalog source and no table of the product's own yet: the engine's
    // defaults answer.
    using SQLEngine::DSIExtSqlDataEngine::MakeNewMetadataTable;
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                                                  DSI::DSIMetadataRestrictions& in_restrictions,
                                                                  const Support::tavro_wstring& in_escapeChar,
                                                                  const Support::tavro_wstring& in_identifierQuoteChar,
                                                                  bool in_isMetadataId) override;
    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenTable(const Support::tavro_wstring& in_catalog,
                                                             const Support::tavro_wstring& in_schema,
                                                             const Support::tavro_wstring& in_table,
                                                             SQLEngine::DSIExtTableOpenType in_openType) override;

    const std::string& GetCurrentCatalog() const { return m_currentCatalog; }
    const std::string& GetCurrentDatabase() const { return m_currentDatabase; }
    // Set by the first Prepare and never cleared.
    bool IsPreparing() const { return m_isPreparing; }

private:
    DruneStatement& m_statement;
    DruneSettings& m_settings;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    std::string m_currentCatalog;
    std::string m_currentDatabase;
    Support::ILogger* m_log;
    bool m_isPreparing;
};

} // namespace Drune
} // namespace Tavro
