// A prepared statement of the test driver: it registers the parameters a
// test describes when the ODBC layer lets it populate the parameter
// descriptor, and reads back the ones the application described when asked to
// update them. A test may give it result columns known at prepare time and the
// list of results each execution hands out; its Execute runs a test's hook and
// can be held until the statement is cancelled. Without a scripted result
// list, executing it is not supported.
#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIParameterType.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "TestResult.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResults;
class IConnection;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

struct TestParameterSpec
{
    uint16_t m_number;
    int16_t m_sqlType;
    uint32_t m_length = 0;
    Tavro::DSI::DSIParameterType m_direction = Tavro::DSI::DSI_PARAM_INPUT;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE;
    std::string m_name;
};

// One result an execution hands out: a result set when it has columns, a row
// count otherwise.
struct TestResultEntry
{
    TestResultScript m_resultSet;
    // ROW_COUNT_UNKNOWN: the count is not known.
    uint64_t m_rowCount = 0;
    Tavro::DSI::ExecutedSQLInfo m_info;

    static TestResultEntry RowCount(uint64_t in_count, Tavro::DSI::ExecutedSQLInfo in_info = {})
    {
        TestResultEntry entry;
        entry.m_rowCount = in_count;
        entry.m_info = std::move(in_info);
        return entry;
    }

    static TestResultEntry ResultSet(TestResultScript in_script)
    {
        TestResultEntry entry;
        entry.m_resultSet = std::move(in_script);
        return entry;
    }
};

// What the ODBC layer handed to one Execute.
struct TestExecuteCall
{
    Tavro::Support::IWarningListener* m_listener;
    Tavro::DSI::IParameterSetIter* m_inputs;
    Tavro::DSI::IParameterSetIter* m_outputs;
    Tavro::DSI::IParameterSetStatusSet* m_statuses;
};

class TestQueryExecutor : public Tavro::DSI::IQueryExecutor
{
public:
    explicit TestQueryExecutor(std::vector<TestParameterSpec> in_parameters, Tavro::DSI::IConnection* in_connection = nullptr);
    ~TestQueryExecutor() override;

    /// Registers and describes every parameter, then runs the hook (when
    /// set) with the manager, as a driver's own extra calls would.
    void PopulateParameters(Tavro::DSI::IParameterManager* in_manager) override;
    /// Asks for each described parameter number; what it got is recorded.
    void UpdateParameters(Tavro::DSI::IParameterModifier& in_modifier) override;

    /// Counted; releases an Execute that is held.
    void CancelExecute() override;
    void ClearCancel() override { ++m_clearCancels; }
    /// The scripted columns; the default's answer without them.
    Tavro::DSI::IColumns* GetPrepareMetadata() override;
    void PushParamData(uint64_t, Tavro::DSI::IParameterSource*) override;
    void FinalizePushedParamData() override;
    /// Runs the hook, is held when asked to, then makes the scripted results
    /// (the previous ones go).
    void Execute(Tavro::Support::IWarningListener* in_listener, Tavro::DSI::IParameterSetIter* in_inputs,
                 Tavro::DSI::IParameterSetIter* in_outputs, Tavro::DSI::IParameterSetStatusSet* in_statuses) override;
    /// The results of the last execution; null before one.
    Tavro::DSI::IResults* GetResults() override;
    using IQueryExecutor::GetResults;
    /// The default walker, reporting the scripted kind.
    Tavro::Support::AutoPtr<Results> GetResults(Result& out_result) override;
    uint16_t GetNumParams() override { return static_cast<uint16_t>(m_parameters.size()); }
    int32_t GetPushedParamMode() override { return m_pushedParamMode; }
    void Reset() override { ++m_resets; }

    /// Blocks until the in_holds-th held Execute (counted from 1) is held
    /// (see m_holdExecute).
    void WaitUntilHeld(int in_holds = 1);

    /// The connection of the result sets it makes.
    Tavro::DSI::IConnection* m_connection;
    /// Result columns known at prepare time.
    std::optional<TestResultScript> m_prepareColumns;
    /// Each Execute hands out these results, in order; none scripted:
    /// executing is not supported.
    std::optional<std::vector<TestResultEntry>> m_results;
    /// What GetResults(Result&) reports (0 leaves the judgement to the
    /// ODBC layer).
    int32_t m_resultKind = 0;
    /// GetPushedParamMode's answer.
    int32_t m_pushedParamMode = 0;
    /// Runs first in every Execute; may post, set statuses or throw. The
    /// finalizing call that precedes Execute is accepted.
    std::function<void(TestExecuteCall&)> m_executeHook;
    /// Every Execute, after its hook, waits for a CancelExecute.
    std::atomic<bool> m_holdExecute{false};

    std::atomic<int> m_executes{0};
    std::atomic<int> m_cancels{0};
    std::atomic<int> m_clearCancels{0};
    std::atomic<int> m_resets{0};

    /// Extra calls made on the manager after the registrations.
    std::function<void(Tavro::DSI::IParameterManager&)> m_populateHook;
    /// Extra calls made on the modifier after the lookups.
    std::function<void(Tavro::DSI::IParameterModifier&)> m_updateHook;
    /// Per looked-up number, whether a source came back.
    std::vector<std::pair<uint16_t, bool>> m_lookups;

private:
    Tavro::Support::AutoPtr<Tavro::DSI::DSIResults> MakeResults();

    std::vector<TestParameterSpec> m_parameters;
    Tavro::Support::AutoPtr<Tavro::DSI::DSIResults> m_resultList;
    // Describes the prepare-time columns.
    Tavro::Support::AutoPtr<TestResult> m_prepareResult;
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_isHeld = false;
    // Executes held so far.
    int m_holds = 0;
};

} // namespace FerrowTest
