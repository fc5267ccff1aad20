// What the tests of the engine's execution context and query executor share:
// a result factory whose execution follows a script per parameter set and
// writes what happens into a journal, parameter-set iterators and a status
// set as the ODBC layer keeps them, recording listeners, and an executor over
// a one-statement list whose factory is the scripted one.
#pragma once

#include "AETree/LeafStatement.h"
#include "ETree/parameter_sources_testing.h"
#include "ETree/stub_executor_testing.h"
#include "engine_testing.h"

#include "DSI/IExecutionContext.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtExecutionContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Results/ETResults.h"
#include "SQLEngine/SESqlEngineException.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ExecutorTesting {

using BindingTesting::ScriptedSource;
using Tavro::DSI::DSIParamSetStatus;
using Tavro::DSI::IParameterSource;
using Tavro::SQLEngine::DSIExtExecutionContext;
using Tavro::SQLEngine::DSIExtExecutorContext;
using Tavro::SQLEngine::ETResultFactory;
using Tavro::SQLEngine::PushedParamDataMap;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;

// What the execution does with one set.
enum class SetOutcome
{
    SUCCEED,
    WARN,
    FAIL,
    // Posts one error itself, then fails with a second.
    FAIL_TWICE,
    // Fails as a canceled operation does.
    FAIL_CANCELED,
    // Succeeds, and the statement is canceled meanwhile.
    SUCCEED_THEN_CANCEL,
    // Posts an error for the set before it and for the set after it.
    POST_FOR_OTHER_SETS
};

// The events of one execution in order, joined by "|".
class Journal
{
public:
    void Add(const std::string& in_event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += (m_text.empty() ? "" : "|") + in_event;
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.clear();
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// The pushed pieces of a set as text: "1=ab;3=c".
inline std::string PushedText(const PushedParamDataMap* in_pushed)
{
    std::string text;
    if (nullptr == in_pushed)
    {
        return text;
    }
    for (const auto& entry : *in_pushed)
    {
        text += (text.empty() ? "" : ";") + std::to_string(entry.first) + "=";
        for (const auto& piece : entry.second)
        {
            text.append(reinterpret_cast<const char*>(piece.m_data.Get()), piece.m_data.IsNull() ? 0 : piece.m_length);
        }
    }
    return text;
}

class ScriptedFactory;

class ScriptedExecution : public ETResultFactory::Execution
{
public:
    ScriptedExecution(ScriptedFactory& in_factory, uint64_t in_count, DSIExtExecutionContext& in_context);
    void ExecuteCurrentParameterSet(uint64_t in_paramSet, const std::vector<IParameterSource*>& in_inputs,
                                    const std::vector<IParameterSource*>& in_outputs,
                                    PushedParamDataMap* in_pushedData) override;

private:
    ScriptedFactory& m_scripted;
    DSIExtExecutionContext& m_context;
};

class ScriptedFactory : public ETResultFactory
{
public:
    ScriptedFactory(DSIExtExecutorContext& in_context, Journal& in_journal)
        : ETResultFactory(in_context, false, false), m_journal(in_journal)
    {
    }

    tavro_wstring GetETreeLog() override { return tavro_wstring(); }
    AutoPtr<Execution> Execute(uint64_t in_count, bool in_bindingChanged, DSIExtExecutionContext& in_context) override
    {
        m_journal.Add("execute " + std::to_string(in_count) + (in_bindingChanged ? " changed" : ""));
        return AutoPtr<Execution>(new ScriptedExecution(*this, in_count, in_context));
    }
    AutoPtr<Tavro::DSI::IResults> GetResults(AutoPtr<Execution>, Tavro::DSI::IParameterSetStatusSet&) override
    {
        m_journal.Add("results");
        return AutoPtr<Tavro::DSI::IResults>(new Tavro::SQLEngine::ETResults());
    }

    Journal& m_journal;
    std::map<uint64_t, SetOutcome> m_script;
    // Runs inside every set before its outcome, for the tests that meet a
    // running set from another thread.
    std::function<void(uint64_t, const PushedParamDataMap*)> m_duringSet;
};

inline ScriptedExecution::ScriptedExecution(ScriptedFactory& in_factory, uint64_t in_count,
                                            DSIExtExecutionContext& in_context)
    : Execution(in_factory, in_count), m_scripted(in_factory), m_context(in_context)
{
}

inline void ScriptedExecution::ExecuteCurrentParameterSet(uint64_t in_paramSet, const std::vector<IParameterSource*>&,
                                                          const std::vector<IParameterSource*>&,
                                                          PushedParamDataMap* in_pushedData)
{
    const std::string pushed = PushedText(in_pushedData);
    m_scripted.m_journal.Add("exec " + std::to_string(in_paramSet) + (pushed.empty() ? "" : " " + pushed));
    if (m_scripted.m_duringSet)
    {
        m_scripted.m_duringSet(in_paramSet, in_pushedData);
    }
    const auto found = m_scripted.m_script.find(in_paramSet);
    const SetOutcome outcome = (m_scripted.m_script.end() == found) ? SetOutcome::SUCCEED : found->second;
    using Tavro::SQLEngine::SESqlEngineException;
    switch (outcome)
    {
    case SetOutcome::SUCCEED:
        return;
    case SetOutcome::WARN:
    {
        SESqlEngineException warning(Tavro::Support::DIAG_STR_RIGHT_TRUNC_ERR, L"Truncated");
        m_context.PostWarning(in_paramSet, warning);
        return;
    }
    case SetOutcome::FAIL:
        throw SESqlEngineException(Tavro::Support::DIAG_GENERAL_ERROR, L"SetFailed");
    case SetOutcome::FAIL_TWICE:
    {
        SESqlEngineException first(Tavro::Support::DIAG_GENERAL_ERROR, L"FirstError");
        m_context.PostError(in_paramSet, first);
        throw SESqlEngineException(Tavro::Support::DIAG_GENERAL_ERROR, L"SecondError");
    }
    case SetOutcome::FAIL_CANCELED:
        throw SESqlEngineException(Tavro::Support::DIAG_OPER_CANCELED, L"OperationCanceled");
    case SetOutcome::SUCCEED_THEN_CANCEL:
        m_scripted.GetExecutorContext().SetIsCanceled(true);
        return;
    case SetOutcome::POST_FOR_OTHER_SETS:
        for (const uint64_t other : {in_paramSet - 1, in_paramSet + 1})
        {
            SESqlEngineException error(Tavro::Support::DIAG_GENERAL_ERROR, L"OtherSet");
            const bool refused = FerrowTest::RaisesA<Tavro::Support::InvalidArgumentException>(
                [&] { m_context.PostError(other, error); });
            m_scripted.m_journal.Add("post " + std::to_string(other) + (refused ? " refused" : " accepted"));
        }
        return;
    }
}

// The statuses as the ODBC layer keeps them: an error stays an error and
// success with information is not lowered to success. Unused until set.
class StatusSet : public Tavro::DSI::IParameterSetStatusSet
{
public:
    explicit StatusSet(uint64_t in_count) : m_statuses(in_count, Tavro::DSI::DSI_PARAMSET_UNUSED) {}

    DSIParamSetStatus GetStatus(uint64_t in_index) override { return m_statuses.at(in_index - 1); }
    void SetStatus(uint64_t in_index, DSIParamSetStatus in_status) override
    {
        DSIParamSetStatus& status = m_statuses.at(in_index - 1);
        const bool keep = (Tavro::DSI::DSI_PARAMSET_ERROR == status) ||
                          ((Tavro::DSI::DSI_PARAMSET_SUCCESS_WITH_INFO == status) &&
                           (Tavro::DSI::DSI_PARAMSET_SUCCESS == in_status));
        if (!keep)
        {
            status = in_status;
        }
    }
    uint64_t GetStatusSetCount() const override { return m_statuses.size(); }
    bool IsEmpty() override { return m_statuses.empty(); }

    // One letter per set: S success, W with information, E error, U unused.
    std::string Letters() const
    {
        std::string letters;
        for (const DSIParamSetStatus status : m_statuses)
        {
            letters += "SWUDE"[status];
        }
        return letters;
    }

private:
    std::vector<DSIParamSetStatus> m_statuses;
};

class ParameterSet : public Tavro::DSI::IParameterSet
{
public:
    void GetParamSources(std::vector<IParameterSource*>& out_sources) override { out_sources = m_sources; }
    uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_sources.size()); }

    std::vector<IParameterSource*> m_sources;
};

// Walks in_count sets of the same sources.
class SetIter : public Tavro::DSI::IParameterSetIter
{
public:
    explicit SetIter(uint64_t in_count) : m_count(in_count) {}

    bool Next() override
    {
        if (m_position >= m_count)
        {
            return false;
        }
        ++m_position;
        return true;
    }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return &m_set; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return m_count; }
    bool IsEmpty() override { return 0 == m_count; }

    uint64_t m_count;
    uint64_t m_position = 0;
    ParameterSet m_set;
};

// The diagnostics posted, one "row:key:state" each, joined by "|".
class RecordingWarnings : public FerrowTest::QuietWarningListener
{
public:
    using FerrowTest::QuietWarningListener::PostWarning;
    void PostWarning(ErrorException& in_exception, Tavro::Support::DiagState in_state) override
    {
        m_posted.Add(std::to_string(in_exception.GetRowNumber()) + ":" +
                     in_exception.GetMessageKeyOrText().GetAsUTF8() + ":" + std::to_string(in_state));
    }
    std::string Text() { return m_posted.Text(); }
    void Clear() { m_posted.Clear(); }

private:
    Journal m_posted;
};

class RecordingListener : public Tavro::DSI::IExecutionContext::Listener
{
public:
    explicit RecordingListener(Journal& in_journal) : m_journal(in_journal) {}

    void OnStartParameterSet(uint64_t in_set) override { m_journal.Add("start " + std::to_string(in_set)); }
    int32_t OnFinishParameterSet(uint64_t in_set) override
    {
        m_journal.Add("finish " + std::to_string(in_set));
        return m_finishAnswer;
    }
    void OnParameterSetError(uint64_t in_set) override { m_journal.Add("error " + std::to_string(in_set)); }

    int32_t m_finishAnswer = 0;

private:
    Journal& m_journal;
};

// The in-memory engine that writes the start and end of every execution
// into the journal.
class JournalingEngine : public FerrowTest::MemoryDataEngine
{
public:
    JournalingEngine(Tavro::DSI::IStatement* in_statement, std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog,
                     Journal& in_journal)
        : MemoryDataEngine(in_statement, in_catalog), m_journal(in_journal)
    {
    }
    void OnBeginExecution(Tavro::DSI::IExecutionContext&) override { m_journal.Add("begin"); }
    void OnExecutionComplete() override { m_journal.Add("complete"); }

private:
    Journal& m_journal;
};

// The engine's executor over a one-statement list, with the scripted
// factory in place of the statement's own.
class ScriptedQueryExecutor : public Tavro::SQLEngine::DSIExtQueryExecutor
{
public:
    ScriptedQueryExecutor(Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtDataEngineContext> in_context,
                          Journal& in_journal)
        : DSIExtQueryExecutor(OneStatement(), in_context, nullptr), m_journal(in_journal)
    {
    }
    ScriptedFactory* GetFactory() const { return m_factory; }

protected:
    AutoPtr<ETResultFactory> CreateResultFactory(Tavro::SQLEngine::AEStatement&) override
    {
        m_factory = new ScriptedFactory(*GetExecutorContext(), m_journal);
        return AutoPtr<ETResultFactory>(m_factory);
    }

private:
    static AutoPtr<Tavro::SQLEngine::AEStatements> OneStatement()
    {
        AutoPtr<Tavro::SQLEngine::AEStatements> statements(new Tavro::SQLEngine::AEStatements());
        statements->AddStatement(
            AutoPtr<Tavro::SQLEngine::AEStatement>(new AETreeTesting::LeafStatement(tavro_wstring(L"statement"))));
        return statements;
    }

    Journal& m_journal;
    ScriptedFactory* m_factory = nullptr;
};

// An engine statement whose switches a test sets before the contexts are
// made.
class ExecutorTest : public FerrowTest::EngineTest
{
protected:
    ExecutorTest() : m_engine(new JournalingEngine(&m_statement, m_catalog, m_journal)) {}

    void SetSwitch(Tavro::SQLEngine::DSIExtDataEnginePropertyKey in_key, const char* in_value)
    {
        m_engine->SetProperty(in_key,
                              Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)).Detach());
    }
    void SetOdbcVersion(int32_t in_version)
    {
        m_setup.m_environment.SetOdbcVersion(in_version);
    }
    Tavro::Support::SharedPtr<Tavro::SQLEngine::DSIExtDataEngineContext> SharedContext()
    {
        m_engine->CreateContext();
        return m_engine->GetSharedContext();
    }
    // A new executor; its prepared factory is the scripted one.
    std::unique_ptr<ScriptedQueryExecutor> MakeExecutor()
    {
        auto executor = std::make_unique<ScriptedQueryExecutor>(SharedContext(), m_journal);
        executor->PrepareResults();
        return executor;
    }
    // An input source of the statement: an SQL_VARCHAR parameter.
    std::unique_ptr<ScriptedSource> Source(uint16_t in_number, bool in_isPushed)
    {
        auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, 12);
        source->m_isPushed = in_isPushed;
        return source;
    }

    Journal m_journal;
    RecordingWarnings m_warnings;
    std::unique_ptr<JournalingEngine> m_engine;
};

} // namespace ExecutorTesting
