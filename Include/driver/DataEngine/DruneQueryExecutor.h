// The executor of one prepared statement: runs its text on the server
// through the statement's backend client and hands back its results.
#pragma once

#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/HiveClient/DruneResultSetSchema.h"
#include "driver/SQLizer/DrunePushedValues.h"

#include "DSI/DSIResults.h"
#include "DSI/IQueryExecutor.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Tavro {
namespace SQLEngine {
class AEStatements;
class DSIExtDataEngineContext;
} // namespace SQLEngine

namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace Support {
class ErrorException;
} // namespace Support

namespace Drune {

class DruneCurrentDatabaseManager;
class DruneQueryExecutionContext;
class DruneResultSet;
class DruneSQLizer;
class DruneSettings;
class DruneStatement;
class IDruneHiveClient;

// The results always exist and read the execution contexts, which outlive
// them. SQLCancel reaches CancelExecute on another thread: the cancel flag is
// atomic, and one lock guards the context list and the swaps of the current
// context and results against it. The lock is never held across a server
// call other than the cancel itself.
class DruneQueryExecutor : public DSI::IQueryExecutor
{
public:
    // A statement sent as written: no parameters, whatever markers it holds.
    // A result-set statement gets its context and result set here; nothing
    // is sent to the server.
    DruneQueryExecutor(std::string in_statementText, DruneStatement& in_statement, DruneSettings& in_settings,
                       DruneCurrentDatabaseManager& in_currentDatabaseManager);

    // A statement translated by the SQL engine, written again per parameter
    // set by the generator; takes over both. Built with the server-dialect
    // generator.
    DruneQueryExecutor(Support::AutoPtr<SQLEngine::AEStatements> in_statements,
                       Support::AutoPtr<DruneSQLizer> in_sqlizer, const std::string& in_statementText,
                       DruneStatement& in_statement, SQLEngine::DSIExtDataEngineContext* in_dataEngineContext,
                       DruneSettings& in_settings, DruneCurrentDatabaseManager& in_currentDatabaseManager,
                       const std::string* in_untranslatedQuery);

    // A query without parameters translated by an earlier statement: its
    // texts and the result columns it described before it ran, taken from
    // the connection's cache under in_key and given back to it at the end.
    // It behaves as the translated executor that made them, without the
    // engine's tree and context.
    DruneQueryExecutor(DruneConnectionColumnCache::TakenTranslation in_taken, DruneConnectionColumnCache& io_keptBy,
                       std::string in_key, DruneStatement& in_statement, DruneSettings& in_settings,
                       DruneCurrentDatabaseManager& in_currentDatabaseManager);

    ~DruneQueryExecutor() override;

    // Whether the statement's result columns are named uniquely (table and
    // column), as the server names them when told to.
    static bool IsUniqueColumnNameRule(DruneStatement& in_statement, const DruneSettings& in_settings);

    // Sets the flag every context reads and, with asynchronous cancel over
    // HTTP, cancels the server operations of the contexts there are.
    void CancelExecute() override;
    void ClearCancel() override;

    // Registers nothing for a native statement.
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;

    // Pushed data is never requested.
    void PushParamData(uint64_t in_parameterSet, DSI::IParameterSource* in_source) override;
    void FinalizePushedParamData() override;

    // A result-set statement runs once unless it already ran at prepare;
    // once its rows were read it runs again over the same context with a new
    // result list. A row-count statement runs through a context of its own,
    // or through the current-database manager for USE statements. Every
    // input parameter set is marked as succeeded; with a status array, a set
    // whose values were refused stays in error and the others still run.
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputSets,
                 DSI::IParameterSetIter* in_outputSets, DSI::IParameterSetStatusSet* in_statusSet) override;

    // Still the executor's; replaced by an execution after a read.
    DSI::IResults* GetResults() override;
    using DSI::IQueryExecutor::GetResults;

    // The low 16 bits of the count.
    uint16_t GetNumParams() override;

    // The narrow (UTF-8) text that is sent to the server.
    const std::string& GetStatementString() const;

    bool IsCanceled() const { return m_isCancelled.load(); }

    // A translated query without parameters whose text is the same for
    // every execution: what a later statement of the same text may use.
    bool IsTranslationKeepable() const
    {
        return !m_isNativeQuery && !m_hasRowCountResult && (0 == m_numParams) && !m_resultColumns.IsNull();
    }
    // The result columns described before the statement runs; null for a
    // native or row-count statement.
    DSI::DSIResultSetColumns* GetPreparedColumns() { return m_resultColumns.Get(); }
    bool IsUniqueColumnNames() const { return m_isUniqueColumnNames; }

    // For a text as written after the SQL engine refused it: the engine's
    // reason, reported beside the server's when the server refuses the
    // text too.
    void SetEngineRefusal(Support::AutoPtr<Support::ErrorException> in_refusal);

    // The application of the coming execution reads a status per parameter
    // set (SQL_ATTR_PARAM_STATUS_PTR): a set whose values are refused then
    // fails alone, and the others run. Holds for that execution only.
    void OnApplicationStatusArray();

private:
    // The server call of one context. When it fails, the application learns
    // what explains the failure: the server's refusal of the generated text
    // before the failure of the text as written that ran after it, or the
    // server's refusal of a text as written before the engine's reason for
    // not translating it.
    void RunOnServer(DruneQueryExecutionContext& io_context);

    // Runs the text for its effect and keeps no context.
    void ExecuteRowCountStatement(const std::string& in_text);

    // Runs the statement without parameter sets over its own context.
    void ExecuteResultSetStatement();

    // Built with the server-dialect generator, which writes the text of
    // each parameter set (only a translated executor has parameters): the
    // registration of the translated statement's parameters, and its run
    // over the parameter sets, one result per set (one row-count result for
    // all the rows of an INSERT ... VALUES).
    void RegisterTranslatedParameters(DSI::IParameterManager& in_parameterManager);
    void ExecuteParameterSets(DSI::IParameterSetIter& in_inputSets);
    // The sets whose values the ODBC layer accepts; each refused one is
    // marked in error with its record.
    void ExecuteAcceptedParameterSets(DSI::IParameterSetIter& in_inputSets, DSI::IParameterSetStatusSet& in_statusSet);

    // A new result set over m_queryExecutionContext into m_results.
    void AddResultSet();

    // Puts in_results in place of the current list, under the lock; the
    // old list is destroyed after the lock is left (its result sets join
    // their fetch threads).
    // Destroys the current result set, which joins its fetch thread, and
    // leaves an empty result list.
    void DropResultSet();
    void ReplaceResults(Support::AutoPtr<DSI::DSIResults> in_results);

    void LogEntrance(const char* in_function) const;

    std::string m_statementText;
    DruneStatement& m_statement;
    _DruneResultSetSchema m_resultSetSchema;
    std::atomic<bool> m_isCancelled;
    Support::AutoPtr<DruneQueryExecutionContext> m_queryExecutionContext;
    Support::AutoVector<DruneQueryExecutionContext> m_paramSetContexts;
    Support::AutoPtr<DSI::DSIResults> m_results;
    Support::SharedPtr<SQLEngine::DSIExtDataEngineContext> m_dataEngineContext;
    DruneSettings& m_settings;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_resultColumns;
    Support::AutoPtr<DruneSQLizer> m_sqlizer;
    // The values sent in pieces (SQLPutData) for the coming Execute.
    DrunePushedValues m_pushedValues;
    Support::AutoPtr<SQLEngine::AEStatements> m_aeStatements;
    const std::string* m_untranslatedQuery;
    IDruneHiveClient* m_client;
    uint64_t m_numParams;
    bool m_isNativeQuery;
    bool m_hasRowCountResult;
    // A text as written that may be DDL: each execution makes the
    // connection's statements forget the table columns they kept.
    bool m_mayChangeTables = false;
    // The rule the prepared result columns were named under.
    bool m_isUniqueColumnNames = false;
    // The cache a kept translation's columns go back to, and their key and
    // serial there; null for an executor that made its own.
    DruneConnectionColumnCache* m_keptBy = nullptr;
    std::string m_keptKey;
    uint64_t m_keptSerial = 0;
    // A kept translation's texts, shared with the cache: its server text
    // stands for m_statementText, and its text as written is the one
    // m_untranslatedQuery names.
    std::shared_ptr<const DruneConnectionColumnCache::TranslationTexts> m_keptTexts;

    // The result set over m_queryExecutionContext in m_results; null for a
    // row-count statement.
    DruneResultSet* m_resultSet;

    // The engine's refusal of the statement (a text as written only), given
    // to each of its contexts; null when there was none.
    Support::AutoPtr<Support::ErrorException> m_engineRefusal;

    // Set by OnApplicationStatusArray, taken by the next Execute.
    bool m_hasApplicationStatusArray = false;

    // The listener of the Execute call in progress; null outside it.
    Support::IWarningListener* m_warningListener = nullptr;

    // Guards m_paramSetContexts, m_queryExecutionContext and m_results
    // between Execute and CancelExecute. Never taken twice by one thread: a
    // plain mutex, which costs nothing to make, as every statement does.
    std::mutex m_contextsLock;
};

} // namespace Drune
} // namespace Tavro
