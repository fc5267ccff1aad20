// SQLAllocHandle and SQLFreeHandle as an application calls them: the first
// environment makes the driver and the library ready, the last one destroys
// both; wrong handles and types get their codes and log lines and no record;
// the events bracket calls on live objects; objects whose statements hold a
// task are kept. CTest runs every test in a process of its own (the library
// state is process-wide); they also pass one after the other in one process.
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AsyncConfig.h"
#include "ODBC/Connection.h"
#include "ODBC/DoTask.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/ODBCTask.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/tavro_wstring.h"
#include "TestDSIDriver.h"
#include "driver_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavro::ODBC;
using FerrowTest::DriverTest;
using FerrowTest::TestDriverFactory;
using FerrowTest::TestDriverScript;
using FerrowTest::TestDSIDriver;

namespace {

// The tests call the exported functions and then judge them by what they leave behind: the return
// code, the output handle, the captured log lines, the diagnostic records of the object behind a
// handle, and the events gathered in s_events. The fixture makes the objects and maps handles back
// to them, so records are read without another ODBC call. Children have to be freed before their
// parents, and TearDown checks that no environment is left. WaitingTask keeps an asynchronous call
// pending for as long as a test wants, and the death tests make calls from an exit handler in a
// child process.
const std::string ALLOC_WHERE = "|CInterface|SQLAllocHandle";
const std::string FREE_WHERE = "|CInterface|SQLFreeHandle";

// Makes a handle out of a plain number. Tests use it for handles no allocation returned, such as
// 4711, and for a non-null marker such as 99 in an output variable, which shows whether the call
// wrote to it.
SQLHANDLE AsHandle(uintptr_t in_value)
{
    return reinterpret_cast<SQLHANDLE>(in_value);
}

// The events the driver's handler got, in order.
struct Event
{
    Tavro::Support::ThreadEventID m_kind;
    // For a start event this is the address of the DSI object, for an end event the function's
    // number cast to a pointer, so it must not be dereferenced without looking at the kind.
    void* m_argument;

    // Lets whole vectors of events be compared. Only the address is looked at, so an event still
    // compares correctly after the object it names is gone.
    bool operator==(const Event& in_other) const
    {
        return (m_kind == in_other.m_kind) && (m_argument == in_other.m_argument);
    }
};

// Guards s_events alone. These three are at file level because RecordEvent is a free function with
// no fixture to reach.
std::mutex s_eventsMutex;
std::vector<Event> s_events;
// Read without the lock, so it is to be changed only while no call is running.
bool s_handlerThrows = false;

// Installed as the driver's event handler. It stores the event first and fails afterwards, so a
// test can see that an event arrived even when the handler threw.
void RecordEvent(Tavro::Support::ThreadEventID in_kind, void* in_argument)
{
    // The pool's own thread events are not the entry layer's.
    if ((Tavro::Support::THREAD_EVENT_STARTED == in_kind) || (Tavro::Support::THREAD_EVENT_ENDING == in_kind))
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_eventsMutex);
        s_events.push_back(Event{in_kind, in_argument});
    }
    if (s_handlerThrows)
    {
        throw std::runtime_error("handler failed");
    }
}

// Returns the events and empties the list in one step under the lock. Each check therefore sees
// only what came since the previous one.
std::vector<Event> TakeEvents()
{
    std::lock_guard<std::mutex> lock(s_eventsMutex);
    std::vector<Event> events;
    events.swap(s_events);
    return events;
}

// Builds the argument expected in an end event: the function's number carried in the pointer
// itself.
void* FunctionEnd(uintptr_t in_functionId)
{
    return reinterpret_cast<void*>(in_functionId);
}

// All helpers use the non-fatal EXPECT macros where they return a value, because gtest's fatal
// assertions need a function returning void. After a failed helper the test goes on with whatever
// handle it got.
class HandleExportsTest : public DriverTest
{
protected:
    // Checks first, then resets what a test may have changed in process-wide state. Without the
    // resets, relaxed clean-up, leftover events or a throwing handler would carry over into the
    // next test of the same process.
    void TearDown() override
    {
        EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get()) << "a test left an environment allocated";
        EXPECT_EQ(0, TestDSIDriver::s_liveDrivers.load());
        LibraryState::SetRelaxedCleanup(false);
        TakeEvents();
        s_handlerThrows = false;
        DriverTest::TearDown();
    }

    static SQLHANDLE AllocEnvironment()
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle));
        EXPECT_NE(nullptr, handle);
        return handle;
    }

    // The parent has to fit the type: an environment for a connection, a connection for a
    // statement or descriptor.
    static SQLHANDLE AllocChild(SQLSMALLINT in_type, SQLHANDLE in_parent)
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(in_type, in_parent, &handle));
        EXPECT_NE(nullptr, handle);
        return handle;
    }

    /// A connection of the environment, connected to the test driver's data
    /// store as a connect call leaves it.
    static SQLHANDLE AllocConnected(SQLHANDLE in_environment)
    {
        SQLHANDLE handle = AllocChild(SQL_HANDLE_DBC, in_environment);
        Connection* connection = ObjectHandles<Connection>::Map(handle);
        // Two sides have to agree that there is a connection: the DSI object is connected
        // directly, with an empty settings map, and then the ODBC layer's state manager is told of
        // it.
        connection->GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
        connection->GetStateManager().NotifyConnected();
        return handle;
    }

    // Maps the handle to its object and reads the diagnostics there. A handle without an object is
    // reported as a failure and gives an empty list, so a caller that expects no records still
    // fails.
    template <class TObject>
    static std::vector<std::string> RecordsOf(SQLHANDLE in_handle)
    {
        TObject* object = ObjectHandles<TObject>::Map(in_handle);
        if (nullptr == object)
        {
            ADD_FAILURE() << "no object behind the handle";
            return {};
        }
        return Records(object->GetDiagManager());
    }

    /// The error lines written at one place since the log had that many.
    std::vector<std::string> ErrorLinesSince(size_t in_from, const std::string& in_where) const
    {
        std::vector<std::string> texts;
        const auto& records = m_log.Records();
        // The number of records before a call is also the index of the first one it adds: with 12
        // lines in the log beforehand, the search starts at index 12.
        for (size_t i = in_from; i < records.size(); ++i)
        {
            if ((records[i].where == in_where) && (records[i].operation == "LogError"))
            {
                texts.push_back(records[i].text);
            }
        }
        return texts;
    }
};

TEST_F(HandleExportsTest, TheFirstEnvironmentMakesTheDriverAndFreeingTheLastDestroysIt)
{
    SQLHANDLE first = AllocEnvironment();
    EXPECT_EQ(LibraryState::READY, LibraryState::Get());
    EXPECT_EQ(1, TestDSIDriver::s_liveDrivers.load());
    EXPECT_EQ((std::vector<std::string>{"Allocating environment handle."}), LogTexts(ALLOC_WHERE, "LogInfo"));

    // s_calls counts drivers ever made and s_liveDrivers those that exist now. One call after two
    // environments shows that the second one shares the driver.
    SQLHANDLE second = AllocEnvironment();
    EXPECT_EQ(1, TestDriverFactory::s_calls.load());
    // The environment that caused the driver to be made goes first. The driver stays, so its life
    // hangs on whether any environment is left, not on that particular one.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, first));
    EXPECT_EQ(LibraryState::READY, LibraryState::Get());
    EXPECT_EQ(1, TestDSIDriver::s_liveDrivers.load());

    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, second));
    EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());
    EXPECT_EQ(0, TestDSIDriver::s_liveDrivers.load());
    EXPECT_EQ((std::vector<std::string>{"Freeing environment handle.", "Freeing environment handle."}),
              LogTexts(FREE_WHERE, "LogInfo"));

    // A second driver, which reads the relaxed clean-up setting afresh: with
    // it on, a release once the library is not ready succeeds silently.
    UseSettings("RelaxedErrorReportingDuringUnload=true\n");
    SQLHANDLE third = AllocEnvironment();
    // The count goes from 1 to 2, so the driver destroyed above was not kept and brought back.
    EXPECT_EQ(2, TestDriverFactory::s_calls.load());
    EXPECT_EQ(1, TestDSIDriver::s_liveDrivers.load());
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, third));
    testing::internal::CaptureStderr();
    // The driver that read the setting is already destroyed here, yet the setting still holds.
    // This is why TearDown has to switch it off.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, AsHandle(5)));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(HandleExportsTest, RacingFirstAllocationsMakeOneDriver)
{
    // A starting gate: the threads wait on the shared future, and set_value lets them all go at
    // once, so that the first allocations overlap as much as possible.
    std::promise<void> start;
    std::shared_future<void> started = start.get_future().share();
    // Both vectors get their full size before a thread starts. Each thread writes only its own
    // element, so no lock is needed, and results starts as SQL_ERROR so that an element never
    // written shows up.
    std::vector<SQLHANDLE> handles(8, nullptr);
    std::vector<SQLRETURN> results(handles.size(), SQL_ERROR);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        // The index is captured by value, since the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            started.wait();
            results[i] = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles[i]);
        });
    }
    start.set_value();
    // Joining comes before any check, because only then are the threads' writes complete and
    // visible here.
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    EXPECT_EQ(1, TestDriverFactory::s_calls.load());
    EXPECT_EQ(1, TestDSIDriver::s_liveDrivers.load());
    // A set drops duplicates, so a size of 8 means that no two threads were given the same handle.
    EXPECT_EQ(handles.size(), std::set<SQLHANDLE>(handles.begin(), handles.end()).size());
    for (size_t i = 0; i < handles.size(); ++i)
    {
        EXPECT_EQ(SQL_SUCCESS, results[i]) << i;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, handles[i])) << i;
    }
    EXPECT_EQ(0, TestDSIDriver::s_liveDrivers.load());
}

TEST_F(HandleExportsTest, WrongHandlesAndTypesGetTheirCodesAndLinesButNoRecord)
{
    SQLHANDLE environment = AllocEnvironment();
    SQLHANDLE connection = AllocConnected(environment);
    // The statement and the spare connection are allocated only to be freed, which leaves two
    // handles that once were valid.
    SQLHANDLE statement = AllocChild(SQL_HANDLE_STMT, connection);
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    SQLHANDLE spare = AllocChild(SQL_HANDLE_DBC, environment);
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, spare));
    // From here to the end of the table no allocation may succeed. Freed values are handed out
    // again, and a stale handle could then name a live object.
    const SQLHANDLE unknown = AsHandle(4711);

    // One wrong call and what it should give. The function receives the output pointer, which the
    // rows that free a handle ignore.
    struct Case
    {
        const char* m_name;
        std::function<SQLRETURN(SQLHANDLE*)> m_call;
        SQLRETURN m_result;
        std::string m_where;
        // The exact list of error lines, so an empty one means that none may be written.
        std::vector<std::string> m_errorLines;
    };
    // An unknown handle gives SQL_INVALID_HANDLE and an unknown type SQL_ERROR. The type is
    // refused without an error line, and so is freeing an unknown environment, which sets it apart
    // from the other three kinds.
    const std::vector<Case> cases = {
        {"environment under a handle",
         [&](SQLHANDLE* out) { return SQLAllocHandle(SQL_HANDLE_ENV, environment, out); }, SQL_INVALID_HANDLE,
         ALLOC_WHERE, {"Invalid non-null handle."}},
        {"type 7", [&](SQLHANDLE* out) { return SQLAllocHandle(7, connection, out); }, SQL_ERROR, ALLOC_WHERE, {}},
        {"connection of no environment",
         [&](SQLHANDLE* out) { return SQLAllocHandle(SQL_HANDLE_DBC, unknown, out); }, SQL_INVALID_HANDLE,
         ALLOC_WHERE, {"Invalid environment handle."}},
        {"statement of a freed connection",
         [&](SQLHANDLE* out) { return SQLAllocHandle(SQL_HANDLE_STMT, spare, out); }, SQL_INVALID_HANDLE,
         ALLOC_WHERE, {"Invalid connection handle."}},
        {"descriptor of no connection",
         [&](SQLHANDLE* out) { return SQLAllocHandle(SQL_HANDLE_DESC, unknown, out); }, SQL_INVALID_HANDLE,
         ALLOC_WHERE, {"Invalid connection handle."}},
        {"free type 5", [&](SQLHANDLE*) { return SQLFreeHandle(5, statement); }, SQL_ERROR, FREE_WHERE, {}},
        {"free a freed statement", [&](SQLHANDLE*) { return SQLFreeHandle(SQL_HANDLE_STMT, statement); },
         SQL_INVALID_HANDLE, FREE_WHERE, {"Invalid statement handle."}},
        {"free a freed connection", [&](SQLHANDLE*) { return SQLFreeHandle(SQL_HANDLE_DBC, spare); },
         SQL_INVALID_HANDLE, FREE_WHERE, {"Invalid connection handle."}},
        {"free no descriptor", [&](SQLHANDLE*) { return SQLFreeHandle(SQL_HANDLE_DESC, unknown); },
         SQL_INVALID_HANDLE, FREE_WHERE, {"Invalid descriptor handle."}},
        {"free no environment", [&](SQLHANDLE*) { return SQLFreeHandle(SQL_HANDLE_ENV, unknown); },
         SQL_INVALID_HANDLE, FREE_WHERE, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Taken anew for every row, so that lines of earlier rows are not counted again.
        const size_t from = m_log.Records().size();
        SQLHANDLE output = AsHandle(99);

        EXPECT_EQ(c.m_result, c.m_call(&output));

        // Allocation must overwrite the marker 99 with null even when it fails. The freeing rows
        // never touch the variable, so it is checked only for the others.
        if (ALLOC_WHERE == c.m_where)
        {
            EXPECT_EQ(nullptr, output);
        }
        EXPECT_EQ(c.m_errorLines, ErrorLinesSince(from, c.m_where));
        // Both live objects are checked after every row, as some rows pass one of them: type 7 is
        // asked for under the valid connection and still leaves no record on it.
        EXPECT_TRUE(RecordsOf<Environment>(environment).empty());
        EXPECT_TRUE(RecordsOf<Connection>(connection).empty());
    }

    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
}

TEST_F(HandleExportsTest, AFailedFirstAllocationLeavesNoDriverAndTheLibraryNotInitialized)
{
    SQLHANDLE output = AsHandle(99);
    // The parent is refused only after the driver has been made: the factory was called once, and
    // that driver is gone again by the time the call returns.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLAllocHandle(SQL_HANDLE_ENV, AsHandle(1), &output));
    EXPECT_EQ(nullptr, output);
    EXPECT_EQ(1, TestDriverFactory::s_calls.load());
    EXPECT_EQ(0, TestDSIDriver::s_liveDrivers.load());
    EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());

    // A driver whose start-up fails makes no environment either.
    TestDriverFactory::s_behaviour = TestDriverFactory::RAISE;
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &output));
    EXPECT_EQ(nullptr, output);
    EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());
    TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;

    testing::internal::CaptureStderr();
    // With the library not ready the answer is SQL_ERROR, not the SQL_INVALID_HANDLE that an
    // unknown handle gets while an environment exists.
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(SQL_HANDLE_DBC, AsHandle(1), &output));
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_DBC, AsHandle(1)));
    // The refusals' lines go to the trace, never to standard error.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    // The failures before this must not block a later start: a normal allocation still works and
    // can be undone.
    SQLHANDLE environment = AllocEnvironment();
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
}

TEST_F(HandleExportsTest, AnEnvironmentWhoseCreationFailsAfterItWasRegisteredIsReleasedAgain)
{
    // A driver whose start-up met a configuration error posts a warning to
    // every new environment after registering it; a log that fails then
    // fails the creation.
    TestDriverScript::s_failingStep = TestDriverScript::SEMANTICS_STEP;
    TestDriverScript::s_stepFailures = 1;
    // The exception raised during start-up does not stop the driver from being made. It comes back
    // as the warning behind SQL_SUCCESS_WITH_INFO below.
    TestDriverScript::s_raiseAtStep = [] {
        throw Tavro::Support::StartupInitException(Tavro::Support::tavro_wstring(L"IllegalEncoding"));
    };
    SQLHANDLE first = nullptr;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &first));

    // The log throws only around this one allocation. It has to be off again before the first
    // environment is freed, since freeing writes a log line too.
    m_log.ThrowOnLog(true);
    SQLHANDLE second = AsHandle(99);
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &second));
    m_log.ThrowOnLog(false);
    EXPECT_EQ(nullptr, second);

    // The first environment is the last one again.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, first));
    EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());
    EXPECT_EQ(0, TestDSIDriver::s_liveDrivers.load());
}

TEST_F(HandleExportsTest, ANullOutputPointerIsRefusedBeforeAnythingIsMade)
{
    // Unlike a wrong parent handle, a null output pointer is refused before the driver is made, so
    // the factory is never called.
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, nullptr));
    EXPECT_EQ(0, TestDriverFactory::s_calls.load());
    EXPECT_EQ(LibraryState::NOT_INITIALIZED, LibraryState::Get());

    SQLHANDLE environment = AllocEnvironment();
    SQLHANDLE connection = AllocConnected(environment);
    const std::string nullPointer =
        "HY009 Invalid use of null pointer: no place was given for the new handle.";

    // The record goes to the parent, the only object at hand. The count of 1 below is the
    // connection allocated above, so no second one was registered.
    EXPECT_EQ(SQL_ERROR, SQLAllocHandle(SQL_HANDLE_DBC, environment, nullptr));
    EXPECT_EQ(std::vector<std::string>{nullPointer}, RecordsOf<Environment>(environment));
    EXPECT_EQ(1u, Driver::GetDriverUnchecked()->GetEnvironment(environment)->NumAssociatedConnections());

    for (SQLSMALLINT type : {SQL_HANDLE_STMT, SQL_HANDLE_DESC})
    {
        EXPECT_EQ(SQL_ERROR, SQLAllocHandle(type, connection, nullptr)) << type;
        // The list holds exactly one record in both rounds, so the record of the first call is
        // gone by the time the second has posted its own.
        EXPECT_EQ(std::vector<std::string>{nullPointer}, RecordsOf<Connection>(connection)) << type;
    }
    EXPECT_FALSE(ObjectHandles<Connection>::Map(connection)->HasStatements());

    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
}

TEST_F(HandleExportsTest, EventsBracketCallsOnLiveObjectsAndAThrowingHandlerChangesNothing)
{
    TestDriverScript::s_eventHandler = &RecordEvent;
    SQLHANDLE environment = AllocEnvironment();
    // Allocating an environment sends no events, and neither does freeing one at the end of this
    // test. Only the calls on a connection or under an environment are bracketed here.
    EXPECT_TRUE(TakeEvents().empty());

    SQLHANDLE connection = AllocChild(SQL_HANDLE_DBC, environment);
    // Events carry the DSI object behind the handle, not the handle, so the expected address has
    // to be fetched through the map.
    void* dsiEnvironment = &ObjectHandles<Environment>::Map(environment)->GetDSIEnvironment();
    EXPECT_EQ((std::vector<Event>{{Tavro::Support::THREAD_EVENT_ENVIRONMENT_FUNCTION_START, dsiEnvironment},
                                  {Tavro::Support::THREAD_EVENT_FUNCTION_END, FunctionEnd(SQL_API_SQLALLOCHANDLE)}}),
              TakeEvents());

    SQLHANDLE unused = nullptr;
    // Handles that map to nothing produce neither a start nor an end event, so the two stay
    // paired.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLAllocHandle(SQL_HANDLE_DBC, AsHandle(4711), &unused));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(SQL_HANDLE_DBC, AsHandle(4711)));
    EXPECT_TRUE(TakeEvents().empty());

    s_handlerThrows = true;
    // Fetched before the release, because the handle maps to nothing afterwards. It is used only
    // as an address to compare.
    void* dsiConnection = ObjectHandles<Connection>::Map(connection)->GetDSIConnection();
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ((std::vector<Event>{{Tavro::Support::THREAD_EVENT_CONNECTION_FUNCTION_START, dsiConnection},
                                  {Tavro::Support::THREAD_EVENT_FUNCTION_END, FunctionEnd(SQL_API_SQLFREEHANDLE)}}),
              TakeEvents());
    EXPECT_EQ(nullptr, ObjectHandles<Connection>::Map(connection));

    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
    EXPECT_TRUE(TakeEvents().empty());
}

// An asynchronous call whose work waits for the test.
class WaitingTask : public ODBCTask<Statement, WaitingTask>
{
public:
    // The task borrows the number and the asynchronous slot of SQLExecDirect, in line with the
    // function name given to DoTask below.
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLEXECDIRECT;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_EXEC_DIRECT;
    static constexpr const char* TASK_NAME = "WaitingTask";

    struct TaskParameters
    {
        // Shared rather than a plain future because the parameters are copied into the task, and a
        // std::future cannot be copied.
        std::shared_future<void> m_released;
    };

    WaitingTask(Statement& in_statement, const TaskParameters& in_parameters)
        : ODBCTask<Statement, WaitingTask>(in_statement), m_parameters(in_parameters)
    {
    }

    // Blocks until the test fulfils its promise. Once that is done, later waits return at once.
    static SQLRETURN DoSynchronously(Statement&, const TaskParameters& in_parameters)
    {
        in_parameters.m_released.wait();
        return SQL_SUCCESS;
    }

    int16_t RunWork() { return DoSynchronously(m_handleObject, m_parameters); }

    void SendStartEvent(EventHandlerHelper& io_events)
    {
        io_events.StartStatementFunction(m_handleObject.GetDSIStatement());
    }

private:
    TaskParameters m_parameters;
};

TEST_F(HandleExportsTest, ObjectsWhoseStatementsHoldATaskAreKeptUntilItIsCollected)
{
    SQLHANDLE environment = AllocEnvironment();
    SQLHANDLE connection = AllocConnected(environment);
    SQLHANDLE statement = AllocChild(SQL_HANDLE_STMT, connection);
    // The task must run on another thread. Waiting on this one would never end, as the promise is
    // fulfilled further down in the same function.
    ObjectHandles<Statement>::Map(statement)->SetAsyncExecution(true);
    std::promise<void> release;
    WaitingTask::TaskParameters parameters{release.get_future().share()};
    ASSERT_EQ(SQL_STILL_EXECUTING, DoTask<WaitingTask>("SQLExecDirectW", statement, parameters));

    const std::vector<std::string> sequenceError{"HY010 Function sequence error."};
    // One pending task on the statement holds back all three levels, and each refused object gets
    // the sequence error in its own records.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(sequenceError, RecordsOf<Statement>(statement));
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(sequenceError, RecordsOf<Connection>(connection));
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_ENV, environment));
    EXPECT_EQ(sequenceError, RecordsOf<Environment>(environment));
    EXPECT_EQ(LibraryState::READY, LibraryState::Get());

    // Letting the work finish is not enough: the same function has to be called again until it
    // returns the result instead of SQL_STILL_EXECUTING. Yielding gives the worker a chance to run
    // in between.
    release.set_value();
    SQLRETURN collected = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == collected)
    {
        sched_yield();
        collected = DoTask<WaitingTask>("SQLExecDirectW", statement, parameters);
    }
    EXPECT_EQ(SQL_SUCCESS, collected);

    // Collected: the environment is still kept while its connection is
    // allocated; the statement, the connection and then the environment go.
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_ENV, environment));
    EXPECT_EQ(sequenceError, RecordsOf<Environment>(environment));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(nullptr, ObjectHandles<Statement>::Map(statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));
}

// Exit handlers run in reverse order of registration: one registered before
// the first environment runs once the library has marked itself destroyed.
void CallAfterExitBegan()
{
    const SQLRETURN allocated = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, nullptr);
    const SQLRETURN connection = SQLAllocHandle(SQL_HANDLE_DBC, AsHandle(1), nullptr);
    const SQLRETURN freed = SQLFreeHandle(SQL_HANDLE_STMT, AsHandle(1));
    // Standard error is what EXPECT_EXIT matches against, so the results are printed there. As the
    // pattern covers the whole output, it also shows that the library wrote nothing of its own.
    std::fprintf(stderr, "results %d %d %d\n", allocated, connection, freed);
    std::fflush(stderr);
    // The driver and its pool are never torn down at exit; leave before the
    // static objects they use are.
    _exit(0);
}

// The body runs in the child process that EXPECT_EXIT starts. The exit and the environment left
// allocated stay there, and TearDown in the parent still finds the library not initialized.
class HandleExportsDeathTest : public HandleExportsTest
{
protected:
    void ExitAfterTheFirstEnvironment()
    {
        std::atexit(&CallAfterExitBegan);
        SQLHANDLE environment = nullptr;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        // It must be std::exit, which runs the registered handlers; _exit would skip them.
        std::exit(0);
    }
};

TEST_F(HandleExportsDeathTest, OnceExitBeganEveryCallIsRefused)
{
    // Refused without a line on standard error.
    EXPECT_EXIT(ExitAfterTheFirstEnvironment(), ::testing::ExitedWithCode(0), "^results -1 -1 -1\n$");
}

TEST_F(HandleExportsDeathTest, OnceExitBeganReleasesSucceedSilentlyUnderRelaxedReporting)
{
    UseSettings("RelaxedErrorReportingDuringUnload=1\n");
    // Only the third result turns into 0, SQL_SUCCESS: relaxed reporting covers releases, while
    // allocations are refused as before.
    EXPECT_EXIT(ExitAfterTheFirstEnvironment(), ::testing::ExitedWithCode(0), "^results -1 -1 0\n$");
}

} // namespace
