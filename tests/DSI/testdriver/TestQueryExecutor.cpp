/*
 * Plays a query executor whose parameters, hooks and results a test supplies. Execute runs the
 * hook, can then hold until a cancel arrives, and finally builds fresh results from the scripted
 * entries. The holding thread, the cancelling thread and a test in WaitUntilHeld meet through
 * m_holdMutex and m_holdChanged. While m_results is unset, execution counts as unsupported.
 */
#include "TestQueryExecutor.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterModifier.h"
#include "DSI/IParameterSource.h"

#include <stdexcept>

namespace FerrowTest {

using Tavro::Support::AutoPtr;

namespace {

// A row count that tells which statement produced it.
class TestRowCountResult : public Tavro::DSI::DSISimpleRowCountResult
{
public:
    TestRowCountResult(uint64_t in_count, Tavro::DSI::ExecutedSQLInfo in_info)
        : DSISimpleRowCountResult(in_count), m_info(std::move(in_info))
    {
    }

    const Tavro::DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return m_info; }

private:
    Tavro::DSI::ExecutedSQLInfo m_info;
};

} // namespace

TestQueryExecutor::TestQueryExecutor(std::vector<TestParameterSpec> in_parameters,
                                     Tavro::DSI::IConnection* in_connection)
    : m_connection(in_connection), m_parameters(std::move(in_parameters))
{
}

TestQueryExecutor::~TestQueryExecutor() = default;

void TestQueryExecutor::CancelExecute()
{
    // The count changes under the mutex that Execute waits with, so a cancel cannot slip between
    // its check and its sleep.
    std::lock_guard<std::mutex> lock(m_holdMutex);
    ++m_cancels;
    m_holdChanged.notify_all();
}

Tavro::DSI::IColumns* TestQueryExecutor::GetPrepareMetadata()
{
    if (!m_prepareColumns)
    {
        return IQueryExecutor::GetPrepareMetadata();
    }
    // Made once and kept, so repeated calls return columns of the same result, which stays owned
    // here.
    if (m_prepareResult.IsNull())
    {
        m_prepareResult.Attach(new TestResult(*m_connection, *m_prepareColumns));
    }
    return m_prepareResult->GetSelectColumns();
}

Tavro::DSI::IResults* TestQueryExecutor::GetResults()
{
    // Ownership stays here; the next Execute drops these results, so the pointer is good only
    // until then.
    return m_resultList.Get();
}

AutoPtr<Tavro::DSI::IQueryExecutor::Results> TestQueryExecutor::GetResults(Result& out_result)
{
    AutoPtr<Results> results = IQueryExecutor::GetResults(out_result);
    // Set after the base's call so that the scripted kind is what the caller sees.
    out_result = static_cast<Result>(m_resultKind);
    return results;
}

void TestQueryExecutor::WaitUntilHeld(int in_holds)
{
    std::unique_lock<std::mutex> lock(m_holdMutex);
    // Both conditions matter: after a first hold has ended, m_holds is still 1, but m_isHeld is
    // false, so waiting for 1 blocks until another hold begins. There is no time limit.
    m_holdChanged.wait(lock, [this, in_holds] { return m_isHeld && (m_holds >= in_holds); });
}

AutoPtr<Tavro::DSI::DSIResults> TestQueryExecutor::MakeResults()
{
    AutoPtr<Tavro::DSI::DSIResults> results(new Tavro::DSI::DSIResults());
    for (const TestResultEntry& entry : *m_results)
    {
        // An entry without columns stands for a row count, so a result set needs at least one
        // column.
        if (entry.m_resultSet.m_columns.empty())
        {
            results->AddResult(new TestRowCountResult(entry.m_rowCount, entry.m_info));
        }
        else
        {
            results->AddResult(new TestResult(*m_connection, entry.m_resultSet));
        }
    }
    return results;
}

void TestQueryExecutor::PopulateParameters(Tavro::DSI::IParameterManager* in_manager)
{
    for (const TestParameterSpec& spec : m_parameters)
    {
        Tavro::DSI::IParameterSource* source = in_manager->RegisterParameter(spec.m_number);
        source->SetSQLType(spec.m_sqlType);
        // Zero means no length was scripted and leaves the source's own in place.
        if (0 != spec.m_length)
        {
            source->SetLength(spec.m_length);
        }
        source->SetParameterType(spec.m_direction);
        source->SetNullable(spec.m_nullable);
        if (!spec.m_name.empty())
        {
            source->SetName(Tavro::Support::tavro_wstring(spec.m_name));
            source->SetUnnamed(false);
        }
    }
    // Runs after the specs are applied, so it can override them.
    if (m_populateHook)
    {
        m_populateHook(*in_manager);
    }
}

void TestQueryExecutor::UpdateParameters(Tavro::DSI::IParameterModifier& in_modifier)
{
    for (const TestParameterSpec& spec : m_parameters)
    {
        // Entries accumulate over calls: two parameters and two updates leave four, each telling
        // whether the modifier knew the number.
        m_lookups.emplace_back(spec.m_number, nullptr != in_modifier.GetParameter(spec.m_number));
    }
    if (m_updateHook)
    {
        m_updateHook(in_modifier);
    }
}

void TestQueryExecutor::PushParamData(uint64_t, Tavro::DSI::IParameterSource*)
{
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

void TestQueryExecutor::FinalizePushedParamData()
{
    if (!m_results)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
}

void TestQueryExecutor::Execute(Tavro::Support::IWarningListener* in_listener, Tavro::DSI::IParameterSetIter* in_inputs,
                                Tavro::DSI::IParameterSetIter* in_outputs,
                                Tavro::DSI::IParameterSetStatusSet* in_statuses)
{
    // Checked before counting, so a refused execution does not show in m_executes.
    if (!m_results)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
    ++m_executes;
    // Dropped before the hook and the hold, so an execution that throws or is still held does not
    // offer the previous results.
    m_resultList.Attach(nullptr);
    if (m_executeHook)
    {
        TestExecuteCall call{in_listener, in_inputs, in_outputs, in_statuses};
        m_executeHook(call);
    }
    if (m_holdExecute)
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        // Only a change from this value ends the hold: with two earlier cancels it takes a third,
        // so an old cancel does not release a new execution.
        const int cancelsBefore = m_cancels;
        ++m_holds;
        m_isHeld = true;
        m_holdChanged.notify_all();
        m_holdChanged.wait(lock, [this, cancelsBefore] { return m_cancels != cancelsBefore; });
        m_isHeld = false;
    }
    // Reached after a cancelled hold as well: the cancel only releases the wait, and the execution
    // still ends with its results.
    m_resultList = MakeResults();
}

} // namespace FerrowTest
