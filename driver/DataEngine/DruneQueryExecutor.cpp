#include "driver/DataEngine/DruneQueryExecutor.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/DruneRefusalReport.h"
#include "driver/DataEngine/DruneRefusedSetSkipper.h"
#include "driver/DataEngine/DruneResultSet.h"
#include "driver/DataEngine/DruneRowCountResult.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/SQLizer/DruneSQLizer.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOQueryExecutor";

// Clears the listener of an Execute call however it ends.
class ListenerScope
{
public:
    ListenerScope(Support::IWarningListener*& io_slot, Support::IWarningListener* in_listener) : m_slot(io_slot)
    {
        m_slot = in_listener;
    }
    ~ListenerScope() { m_slot = nullptr; }
    ListenerScope(const ListenerScope&) = delete;
    ListenerScope& operator=(const ListenerScope&) = delete;

private:
    Support::IWarningListener*& m_slot;
};

// Lends the values sent in pieces to the generator for one Execute call and
// drops them however it ends: the next execution sends its own.
class PushedValuesScope
{
public:
    PushedValuesScope(DrunePushedValues& io_values, DruneSQLizer* in_sqlizer)
        : m_values(io_values), m_sqlizer(in_sqlizer)
    {
        if (nullptr != m_sqlizer)
        {
            m_sqlizer->SetPushedValues(&m_values);
        }
    }
    ~PushedValuesScope()
    {
        if (nullptr != m_sqlizer)
        {
            m_sqlizer->SetPushedValues(nullptr);
        }
        m_values.Clear();
    }
    PushedValuesScope(const PushedValuesScope&) = delete;
    PushedValuesScope& operator=(const PushedValuesScope&) = delete;

private:
    DrunePushedValues& m_values;
    DruneSQLizer* m_sqlizer;
};

} // namespace

DruneQueryExecutor::DruneQueryExecutor(std::string in_statementText, DruneStatement& in_statement,
                                       DruneSettings& in_settings,
                                       DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : m_statementText(std::move(in_statementText)),
      m_statement(in_statement),
      m_isCancelled(false),
      m_results(new DSI::DSIResults()),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_untranslatedQuery(nullptr),
      m_client(in_statement.GetClient()),
      m_numParams(0),
      m_isNativeQuery(true),
      m_hasRowCountResult(DruneHiveResultSetUtilities::HasRowCountResult(m_statementText, in_settings)),
      m_resultSet(nullptr)
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOQueryExecutor");
    // Translated statements are queries and DML; the engine's own table DDL
    // forgets through the data engine.
    m_mayChangeTables = !DruneConnectionColumnCache::LeavesTablesUnchanged(m_statementText);
    if (m_hasRowCountResult)
    {
        m_results->AddResult(new DruneRowCountResult());
        return;
    }
    m_queryExecutionContext.Attach(m_client->CreateQueryExecutionContext(m_statementText, m_isCancelled, false,
                                                                         &m_statement, &m_resultSetSchema, nullptr));
    AddResultSet();
}

DruneQueryExecutor::~DruneQueryExecutor()
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOQueryExecutor");
    // A kept translation's columns go back once nothing of this execution
    // can read them.
    Support::AutoPtr<DSI::DSIResultSetColumns> lent;
    if (nullptr != m_keptBy)
    {
        lent = std::move(m_resultColumns);
    }
    // The results read the contexts: they go first.
    m_aeStatements.Attach(nullptr);
    m_sqlizer.Attach(nullptr);
    m_resultColumns.Attach(nullptr);
    m_dataEngineContext = Support::SharedPtr<SQLEngine::DSIExtDataEngineContext>();
    m_results.Attach(nullptr);
    m_paramSetContexts.DeleteClear();
    if (!m_queryExecutionContext.IsNull())
    {
        m_client->KeepResultColumns(*m_queryExecutionContext);
    }
    m_queryExecutionContext.Attach(nullptr);
    if (!lent.IsNull())
    {
        m_keptBy->GiveBack(m_keptKey, m_keptSerial, std::move(lent));
    }
}

void DruneQueryExecutor::LogEntrance(const char* in_function) const
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

void DruneQueryExecutor::CancelExecute()
{
    LogEntrance("CancelExecute");
    m_isCancelled = true;
    if (!DruneUtils::IsCancelQueryAsynchronously(m_settings))
    {
        return;
    }
    // Held across the cancel calls: Execute must not delete a context the
    // cancel is sent for.
    const std::lock_guard<std::mutex> lock(m_contextsLock);
    if (!m_paramSetContexts.empty())
    {
        for (DruneQueryExecutionContext* context : m_paramSetContexts)
        {
            m_client->AsyncCancelQuery(*context);
        }
    }
    else if (!m_queryExecutionContext.IsNull())
    {
        m_client->AsyncCancelQuery(*m_queryExecutionContext);
    }
}

void DruneQueryExecutor::ClearCancel()
{
    LogEntrance("ClearCancel");
    m_isCancelled = false;
    // Pieces of an execution that never ran are not the next one's.
    m_pushedValues.Clear();
}

void DruneQueryExecutor::PopulateParameters(DSI::IParameterManager* in_parameterManager)
{
    LogEntrance("PopulateParameters");
    // A native statement registers nothing; translated statements register
    // theirs, whose values the generator inlines (a kept translation has
    // none, nor a context to read them from).
    if (!m_isNativeQuery && (0 != m_numParams) && (nullptr != in_parameterManager))
    {
        RegisterTranslatedParameters(*in_parameterManager);
    }
}

void DruneQueryExecutor::PushParamData(uint64_t in_parameterSet, DSI::IParameterSource* in_source)
{
    LogEntrance("PushParamData");
    // Kept whole until Execute writes the value into the statement text.
    if (nullptr != in_source)
    {
        m_pushedValues.Append(in_parameterSet, *in_source);
    }
}

void DruneQueryExecutor::FinalizePushedParamData()
{
    LogEntrance("FinalizePushedParamData");
}

void DruneQueryExecutor::Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputSets,
                                 DSI::IParameterSetIter*, DSI::IParameterSetStatusSet* in_statusSet)
{
    LogEntrance("Execute");
    // However the execution ends: a statement that failed may have done
    // part of its work.
    const DruneConnectionColumnCache::ForgetWhenDone forgetting(
        m_mayChangeTables ? &m_statement.GetDruneConnection().GetColumnCache() : nullptr);
    m_client->BeginExecution();
    const ListenerScope listening(m_warningListener, in_warningListener);
    const PushedValuesScope pushed(m_pushedValues, m_sqlizer.Get());
    // Told anew before every execution that has a status array.
    const bool isStatusPerSet = m_hasApplicationStatusArray;
    m_hasApplicationStatusArray = false;
    // A native statement has no parameters: its parameter sets are not
    // inlined, and the text goes out as written.
    if ((0 != m_numParams) && (nullptr != in_inputSets) && (0 != in_inputSets->GetParameterSetCount()))
    {
        if (isStatusPerSet && (nullptr != in_statusSet))
        {
            ExecuteAcceptedParameterSets(*in_inputSets, *in_statusSet);
        }
        else
        {
            ExecuteParameterSets(*in_inputSets);
        }
    }
    else if (m_hasRowCountResult)
    {
        ExecuteRowCountStatement(m_statementText);
    }
    else
    {
        ExecuteResultSetStatement();
    }
    m_results->Reset();
    if ((nullptr != in_inputSets) && (nullptr != in_statusSet))
    {
        const uint64_t count = in_inputSets->GetParameterSetCount();
        for (uint64_t set = 1; set <= count; ++set)
        {
            in_statusSet->SetStatus(set, DSI::DSI_PARAMSET_SUCCESS);
        }
    }
}

void DruneQueryExecutor::OnApplicationStatusArray()
{
    LogEntrance("OnApplicationStatusArray");
    m_hasApplicationStatusArray = true;
}

void DruneQueryExecutor::ExecuteAcceptedParameterSets(DSI::IParameterSetIter& in_inputSets,
                                                      DSI::IParameterSetStatusSet& in_statusSet)
{
    Support::IWarningListener* listener =
        (nullptr != m_warningListener) ? m_warningListener : m_statement.GetWarningListener();
    DruneRefusedSetSkipper accepted(in_inputSets, in_statusSet, *listener);
    if (accepted.Start())
    {
        ExecuteParameterSets(accepted);
        return;
    }
    // Every set was refused: nothing runs, and no result of an earlier
    // execution stays.
    DropResultSet();
}

void DruneQueryExecutor::ExecuteResultSetStatement()
{
    DruneQueryExecutionContext& context = *m_queryExecutionContext;
    // A result whose read has started is never handed back, also when no
    // fetch succeeded (a failed or cancelled first fetch): it cannot be
    // read on, and the statement would never run again. Its fetch thread
    // may still be writing the context, so it is joined (with the old
    // result set) before the context is read.
    const bool hasStartedReading = m_resultSet->HasStartedReading();
    if (hasStartedReading)
    {
        DropResultSet();
    }
    const bool isRead = hasStartedReading || context.m_hasFetchedRows;
    if (context.m_hasExecuted && !isRead)
    {
        // The client ran it while describing the result at prepare: its
        // operation is read as it stands.
        return;
    }
    if (isRead)
    {
        if (!hasStartedReading)
        {
            DropResultSet();
        }
        context.m_hasExecuted = false;
        context.m_hasFetchedRows = false;
        if (!context.m_currentRowContext.IsNull())
        {
            context.m_currentRowContext->m_rowSetBuffer = nullptr;
            context.m_currentRowContext->m_currentRow = 0;
        }
        AddResultSet();
    }
    RunOnServer(context);
}

void DruneQueryExecutor::SetEngineRefusal(Support::AutoPtr<Support::ErrorException> in_refusal)
{
    m_engineRefusal = std::move(in_refusal);
    if (!m_engineRefusal.IsNull() && !m_queryExecutionContext.IsNull())
    {
        m_queryExecutionContext->m_engineRefusal = CopyEngineRefusal(*m_engineRefusal);
    }
}

void DruneQueryExecutor::RunOnServer(DruneQueryExecutionContext& io_context)
{
    // The statement's result set reads its rows through FetchNext.
    io_context.m_isReadByFetchNext = true;
    try
    {
        m_client->Execute(io_context);
    }
    catch (Support::ErrorException& e)
    {
        Support::IWarningListener* listener =
            (nullptr != m_warningListener) ? m_warningListener : m_statement.GetWarningListener();
        ThrowWithRefusals(io_context, e, listener, *m_statement.GetLog());
    }
}

void DruneQueryExecutor::AddResultSet()
{
    // The context runs the executor's own text, whose row-count answer the
    // executor has: a kept translation was kept for having a result set.
    DruneResultSet* const resultSet =
        new DruneResultSet(*m_queryExecutionContext, m_statement, m_settings, m_hasRowCountResult);
    m_results->AddResult(resultSet);
    m_resultSet = resultSet;
}

void DruneQueryExecutor::DropResultSet()
{
    m_resultSet = nullptr;
    ReplaceResults(Support::AutoPtr<DSI::DSIResults>(new DSI::DSIResults()));
}

void DruneQueryExecutor::ReplaceResults(Support::AutoPtr<DSI::DSIResults> in_results)
{
    {
        const std::lock_guard<std::mutex> lock(m_contextsLock);
        std::swap(m_results, in_results);
    }
}

void DruneQueryExecutor::ExecuteRowCountStatement(const std::string& in_text)
{
    if (m_currentDatabaseManager.ExecuteDatabaseOrCatalogSettingStatement(in_text, *m_client, m_isCancelled))
    {
        return;
    }
    Support::AutoPtr<DruneQueryExecutionContext> context(
        m_client->CreateQueryExecutionContext(in_text, m_isCancelled, true, &m_statement, nullptr, nullptr));
    if (!m_engineRefusal.IsNull())
    {
        context->m_engineRefusal = CopyEngineRefusal(*m_engineRefusal);
    }
    RunOnServer(*context);
}

DSI::IResults* DruneQueryExecutor::GetResults()
{
    LogEntrance("GetResults");
    return m_results.Get();
}

uint16_t DruneQueryExecutor::GetNumParams()
{
    LogEntrance("GetNumParams");
    return static_cast<uint16_t>(m_numParams & 0xFFFFU);
}

const std::string& DruneQueryExecutor::GetStatementString() const
{
    TAVRO_TRACE(4, "Entering function");
    Support::ILogger* log = m_statement.GetLog();
    if ((nullptr != log) && (log->GetLogLevel() > Support::LOG_DEBUG))
    {
        log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetStatementString");
    }
    return (nullptr == m_keptTexts) ? m_statementText : m_keptTexts->m_serverText;
}

} // namespace Drune
} // namespace Tavro
