// The product's data engine: one per prepare or catalog-function call of a
// statement. Every SQL text the application prepares or executes enters the
// product here and leaves as a query executor: sent to the server as written
// after light clean-up (the native road), or first through the SQL engine,
// falling back to the native road when the engine rejects it.
#pragma once

#include "DSI/CatalogFunctionHelper.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ErrorException;
class ILogger;
} // namespace Support

namespace DSI {
class DSIMetadataFilter;
} // namespace DSI

namespace SQLEngine {
class AEStatement;
} // namespace SQLEngine

namespace Drune {

class DruneAETreeXmlGenerator;
class DruneCurrentDatabaseManager;
class DruneMetadataCache;
class DruneQueryExecutor;
class DruneSettings;
class DruneStatement;

// The sizes of catalog-function columns: the remarks column is as long as
// "MaxCommentLen" says.
class DruneCatalogFunctionHelper : public DSI::DSIDataEngine::CatalogFunctionHelper
{
public:
    DruneCatalogFunctionHelper(DruneSettings& in_settings, DSI::IConnection& in_connection);

    uint16_t GetColumnSize(DSI::DSIOutputMetadataColumnTag in_tag, DSI::DSIMetadataTableID in_tableId) const override;

private:
    DruneSettings& m_settings;
};

class DruneDataEngine : public SQLEngine::DSIExtSqlDataEngine
{
public:
    // Copies the current catalog and database of the manager: they stay
    // fixed for this engine's life. The metadata cache is made here, over
    // the statement's client.
    DruneDataEngine(DruneStatement& in_statement, DruneSettings& in_settings,
                    DruneCurrentDatabaseManager& in_currentDatabaseManager);
    ~DruneDataEngine() override;

    // Cleans the text (trailing semicolons, the synthetic #temp schema and
    // SPARK catalog), refuses DDL and USE on #temp, then runs the SQL
    // engine's attempts while translation is available and ends on the
    // native road: a CREATE TABLE ... AS SELECT rewritten, or the text.
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::tavro_wstring& in_sqlQuery) override;
    using SQLEngine::DSIExtSqlDataEngine::Prepare;
    // The next Prepare is SQLExecDirect's, its execution in the same call.
    void SetDirectExecute() override;

    // The catalog functions: keys from the server's key calls (or empty when
    // "EnablePKFK" is off); every other one through the base's pipeline
    // over this engine's sources, with the synthetic catalog "SPARK", the
    // current catalog and, unless "MixedCaseIdentifier" is on, the server's
    // lower-case names applied to the arguments first.
    Support::AutoPtr<DSI::IResult> MakeNewMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                                         const std::vector<Support::Variant>& in_restrictions,
                                                         const Support::tavro_wstring& in_escapeChar,
                                                         const Support::tavro_wstring& in_identifierQuoteChar,
                                                         bool in_isMetadataId) override;
    // The base data engine's own result for these arguments, unfolded: the
    // inner result of the case-insensitive one.
    Support::AutoPtr<DSI::IResult>
    MakeNewCaseInsensitiveMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                         const std::vector<Support::Variant>& in_restrictions,
                                         const Support::tavro_wstring& in_escapeChar,
                                         const Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId);
    // The server's key rows with the normalised key-table arguments; a
    // server without the key calls gives a warning and an empty result.
    Support::AutoPtr<DSI::IResult> MakeNewMetadataResultForPrimaryandForeignKeys(
        DSI::DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_restrictions,
        const Support::tavro_wstring& in_escapeChar, const Support::tavro_wstring& in_identifierQuoteChar,
        bool in_isMetadataId);
    // Foreign keys naming only the primary-key table:
    // "DruneRestrictionsOnPkFkNotSupported".
    void CheckUnsupportedRestrictionsForPrimaryandForeignKeys(DSI::DSIMetadataTableID in_tableId) const;

    // The sources of tables and columns (after one server request for the
    // whole call), of the catalog-only and schema-only lists and of the
    // type information; none for the others, which the engine's defaults
    // answer over the metadata helper and OpenTable.
    using SQLEngine::DSIExtSqlDataEngine::MakeNewMetadataTable;
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                                                  DSI::DSIMetadataRestrictions& in_restrictions,
                                                                  const Support::tavro_wstring& in_escapeChar,
                                                                  const Support::tavro_wstring& in_identifierQuoteChar,
                                                                  bool in_isMetadataId) override;
    const CatalogFunctionHelper& GetCatalogFunctionHelper() const override;
    // A walk over the metadata cache with this call's catalog and schema
    // filters.
    Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> CreateMetadataHelper() override;
    // The server table, the system environment table or an ODBC temporary
    // table; empty when there is no such table or the server cannot read it.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> OpenTable(const Support::tavro_wstring& in_catalog,
                                                             const Support::tavro_wstring& in_schema,
                                                             const Support::tavro_wstring& in_table,
                                                             SQLEngine::DSIExtTableOpenType in_openType) override;
    // The SQL-92 length functions the engine has no built-in for
    // (DruneLengthFunction); empty for any other name.
    Support::SharedPtr<SQLEngine::DSIExtScalarFunction> OpenScalarFunction(const Support::tavro_wstring& in_name,
                                                                           uint32_t in_argumentCount) override;
    // A server function, only in the current catalog with an empty schema.
    Support::SharedPtr<SQLEngine::DSIExtProcedure> OpenProcedure(const Support::tavro_wstring& in_catalog,
                                                                 const Support::tavro_wstring& in_schema,
                                                                 const Support::tavro_wstring& in_procedure) override;
    // CREATE TABLE and DROP TABLE on the server, or on the temporary-table
    // manager for "#" names; names are lower-cased, the schema defaults to
    // the current database. The drop option is not used.
    void CreateTable(Support::SharedPtr<SQLEngine::TableSpecification> in_specification) override;
    void DropTable(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                   const Support::tavro_wstring& in_table, SQLEngine::DSIExtTableDropOption in_option) override;
    // The product's column factory and supported conversions.
    Support::AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override;

    // The server's dialect of the bound statement, run by a translated
    // executor; statements on the system environment table go to the SQL
    // engine's own executor. CREATE and DROP TABLE, which the engine cannot
    // run yet, and INSERT ... VALUES on a server before 1.3
    // ("InsertIntoValuesNotSupported") raise errors that let Prepare fall
    // back.
    Support::AutoPtr<DSI::IQueryExecutor>
    CreateQueryExecutor(Support::AutoPtr<SQLEngine::AEStatements> in_statements) override;

    // The statement's tree as XML in the log, only at the trace level.
    void LogAETreeXML(SQLEngine::AEStatement* in_statement);

    // Rethrows a copy of the engine's error when it must reach the
    // application (lost connection, missing or existing table, cancel, and
    // the errors of temporary tables, reconnects and a few conversions);
    // returns when the next road may be tried.
    static void ThrowIfCantFallback(const Support::ErrorException& in_error);
    // A #name the engine finds nowhere is a temporary table this connection
    // does not have; the server never knows that name, so the text as
    // written must not go there: "TempTableNotExistError".
    void ThrowIfUnknownTemporaryTable(const Support::ErrorException& in_error) const;

    const std::string& GetCurrentCatalog() const { return m_currentCatalog; }
    const std::string& GetCurrentDatabase() const { return m_currentDatabase; }
    // Set by the first Prepare and never cleared.
    bool IsPreparing() const { return m_isPreparing; }
    // The prefix the INSERT split found for the generator; empty otherwise.
    const std::string& GetInsertClause() const { return m_insertClause; }
    // Made on first use: a statement that only runs its text reads none.
    DruneMetadataCache& GetMetadataCache();
    DruneSettings& GetSettings() { return m_settings; }
    // The arguments the last catalog function handed on.
    const std::vector<Support::Variant>& GetMetadataRestrictions() const { return m_metadataRestrictions; }
    // Set by the first catalog function and never cleared.
    bool IsMetadata() const { return m_isMetadata; }

private:
    // How an engine attempt's rejection is logged.
    enum class RejectionLog
    {
        PARSE,
        SUB_QUERY
    };

    // Step by step, in the order Prepare takes them.
    std::string RemoveTrailingSemicolons(const Support::tavro_wstring& in_sqlQuery);
    // in_mayNameTemp: whether the text holds "#temp" in any case, as the
    // caller has already learnt.
    void ThrowIfTempSchemaStatement(const std::string& in_text, bool in_mayNameTemp) const;
    void RemoveSyntheticIdentifiers(std::string& io_text, bool in_mayNameTemp) const;
    // The synthetic catalog qualifier (SPARK.) removed, but from SET
    // statements; the text has no leading white space.
    void RemoveSparkCatalog(std::string& io_text) const;
    void RemoveSparkCatalogFromEngineQuery();
    Support::AutoPtr<DSI::IQueryExecutor> PrepareTranslated(const char* in_label);
    // What makes the translation of a text: its words, the catalog and the
    // schema its names resolve in. Empty when the text's translation is not
    // kept (no column cache, or ODBC temporary tables it may name).
    std::string TranslationKey(const std::string& in_text) const;
    // An executor over the translation an earlier statement of the
    // connection made under m_translationKey, which it takes, with the text
    // as written it kept; null when none is kept.
    Support::AutoPtr<DSI::IQueryExecutor> KeptTranslationExecutor(const char* in_label);
    // The text as written after its clean-up, in the log at the info level.
    void LogWrittenText(const char* in_label, const std::string& in_text) const;
    // Gives the connection the translation in_executor carries, when it is
    // one a later statement can use as it stands.
    void KeepTranslation(const SQLEngine::AEStatement& in_statement, DruneQueryExecutor& in_executor);
    // The text as written, for a translated executor to send when the server
    // refuses the generated one; null when the server could not read it.
    const std::string* FallbackText() const;
    Support::AutoPtr<DSI::IQueryExecutor> TryEngine(RejectionLog in_rejectionLog);
    bool SplitInsertSelect();
    Support::AutoPtr<DSI::IQueryExecutor> NativeExecutor(std::string in_text);
    // A text that goes to the server as written, its `#` tables named as
    // the server knows them.
    std::string WithBackendTableNames(std::string in_text);

    // A replacement in the engine query outside its literals and comments;
    // the wide text is kept when nothing changes.
    void ReplaceInEngineQuery(const std::string& in_pattern, const std::string& in_replacement);
    void LogRejection(RejectionLog in_rejectionLog, const std::string& in_message);
    // A refusal by an exception that is no ErrorException: kept as the
    // engine's reason when none is kept yet.
    void KeepEngineFault(const char* in_what);
    void LogEntrance(const char* in_function) const;

    // Steps of the catalog calls.
    void CaptureCatalogFilter(DSI::DSIMetadataTableID in_tableId);
    void ApplyCatalogRules(DSI::DSIMetadataTableID in_tableId, const Support::tavro_wstring& in_escapeChar,
                           bool in_isMetadataId);
    void CaptureNameFilters(DSI::DSIMetadataTableID in_tableId);
    // The catalog argument of a tables or columns prefetch, and whether the
    // catalog filter can match anything on this server.
    Support::tavro_wstring PrefetchCatalog(const Support::tavro_wstring& in_escapeChar, bool in_isMetadataId,
                                           bool& out_isMatching);
    Support::AutoPtr<DSI::IResult> MakeKeysResult(DSI::DSIMetadataTableID in_tableId,
                                                  const std::vector<Support::Variant>& in_restrictions,
                                                  std::vector<DSI::DSIMetadataFilter*>& io_filters,
                                                  bool in_isUnfiltered, bool in_isEmpty);
    // The escape string as a C string, null when the call gave none.
    const char* EscapeOrNull() const;

    std::vector<Support::Variant> m_metadataRestrictions;
    Support::AutoPtr<DruneMetadataCache> m_metadataCache;
    DruneStatement& m_statement;
    DruneSettings& m_settings;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    DruneCatalogFunctionHelper m_catalogFunctionHelper;
    std::string m_currentCatalog;
    std::string m_currentDatabase;
    Support::tavro_wstring m_engineQuery;
    std::string m_insertClause;
    std::string m_nativeQuery;
    // The engine's first refusal of the statement being prepared, handed to
    // the executor of the text as written; empty once handed on.
    Support::AutoPtr<Support::ErrorException> m_engineRefusal;
    // Captured by the catalog functions.
    Support::tavro_wstring m_catalogFilter;
    Support::tavro_wstring m_schemaFilter;
    Support::tavro_wstring m_tableFilter;
    Support::tavro_wstring m_columnFilter;
    Support::AutoPtr<std::string> m_escapeString;
    // Made at the first tree logged.
    Support::AutoPtr<DruneAETreeXmlGenerator> m_aeTreeXmlGenerator;
    Support::ILogger* m_log;
    // The connection's, which outlives every statement's data engine.
    DruneConnectionColumnCache& m_connectionColumns;
    bool m_isMetadataId;
    bool m_isCatalogAsIdentifier;
    bool m_isPreparing;
    bool m_isMetadata;
    // Set by SetDirectExecute for the Prepare after it alone.
    bool m_isNextPrepareDirect = false;
    // The key of the translation under way and the connection cache's state
    // when it began; the key is empty when it is not to be kept.
    std::string m_translationKey;
    DruneConnectionColumnCache::ReadTicket m_translationTicket;
};

} // namespace Drune
} // namespace Tavro
