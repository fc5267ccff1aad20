// The slot of the one pending task of a connection or statement, and a task's
// run on the real shared pool: its result, its failures as the object's one
// record, its events, and what a poll sees before, during and after the run.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/ODBCTask.h"
#include "ODBC/ODBCTaskContainer.h"
// Parsed here: their tasks come with the connection and statement objects.
#include "ODBC/ConnectionTask.h"
#include "ODBC/StatementTask.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"
#include "TestDSIDriver.h"

#include "odbc_fixture.h"
#include "task_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::TestDriverScript;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

using FerrowTest::Gate;
using FerrowTest::TaskObject;

// A task whose work the test gives; counts its deletions.
class ScriptedTask : public ODBCTask<TaskObject, ScriptedTask>
{
public:
    // The base template takes the derived class as a parameter. The tests below meet these two
    // values again through it: the code as the result of GetODBCFunctionID and the argument of the
    // end event, the name in the location of a logged failure.
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLEXECDIRECT;
    static constexpr const char* TASK_NAME = "ScriptedTask";

    using Work = std::function<int16_t(TaskObject&)>;

    // The counter may be null. Otherwise it belongs to the test and must outlive the task, whose
    // destructor writes to it.
    ScriptedTask(TaskObject& in_object, Work in_work, int* io_deletions = nullptr)
        : ODBCTask(in_object), m_work(std::move(in_work)), m_deletions(io_deletions)
    {
    }

    ~ScriptedTask() override
    {
        if (nullptr != m_deletions)
        {
            // A plain int is enough, because the tests that pass a counter never post the task to
            // the pool, so it is deleted on the test's own thread.
            ++*m_deletions;
        }
    }

    void SendStartEvent(EventHandlerHelper& io_events)
    {
        // The connection given here comes back as the argument of the recorded start event, where
        // the event test compares it.
        io_events.StartConnectionFunction(m_handleObject.GetDSIConnection());
    }

    // Exceptions of the work pass through on purpose. Turning them into SQL_ERROR and a record is
    // the base's part, which the failure test checks.
    int16_t RunWork() { return m_work(m_handleObject); }

private:
    Work m_work;
    int* m_deletions;
};

// The driver for as long as it lives, as an application's first environment
// makes it: tasks take the driver's event handler and log.
class DriverHold
{
public:
    DriverHold() { Driver::GetDriver(); }
    ~DriverHold() { Driver::TakeDriver(); }

    // Each hold takes the driver away once when it ends. A copy would do so a second time, under a
    // holder that still counts on it.
    DriverHold(const DriverHold&) = delete;
    DriverHold& operator=(const DriverHold&) = delete;
};

int16_t Succeed(TaskObject&)
{
    return SQL_SUCCESS;
}

// What the driver's event handler saw: each event with its pointer and
// whether the watched task was complete at that moment.
struct SeenEvent
{
    ThreadEventID m_event;
    // For a connection function's start this is the DSI connection. For a function's end it is the
    // function code, converted to a pointer.
    void* m_argument;
    bool m_taskWasComplete;
};

// Guards s_events, which the handler fills on a pool thread while the test clears and reads it on
// its own.
std::mutex s_eventsMutex;
std::vector<SeenEvent> s_events;
// Points to a task that its container owns. RecordEvent calls into it, so it has to be set back to
// null before that task is deleted.
std::atomic<IODBCTask*> s_watchedTask{nullptr};
std::atomic<Gate*> s_endGate{nullptr};

void RecordEvent(ThreadEventID in_event, void* in_argument)
{
    int16_t returnCode = 0;
    IODBCTask* watched = s_watchedTask.load();
    // The completion flag is read on the thread that raises the event, before the lock is taken,
    // so it shows the task as it was when the event came. The return code is needed only for the
    // call.
    const bool complete = (nullptr != watched) && watched->IsCompleted(returnCode);
    {
        std::lock_guard<std::mutex> lock(s_eventsMutex);
        s_events.push_back(SeenEvent{in_event, in_argument, complete});
    }
    Gate* gate = s_endGate.load();
    // The gate opens last, after the event is stored. A test woken by it therefore finds the end
    // event in the list; opened earlier, it could read the list too soon.
    if (THREAD_EVENT_FUNCTION_END == in_event && nullptr != gate)
    {
        gate->Open();
    }
}

void ClearEvents()
{
    std::lock_guard<std::mutex> lock(s_eventsMutex);
    s_events.clear();
}

class TaskRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is set before the driver is made, and the pool starts last, so a worker's
        // first event already finds both in place.
        TestDriverScript::s_eventHandler = &RecordEvent;
        m_driver = std::make_unique<DriverHold>();
        SingletonWrapperT<ThreadPool>::GetInstance()->Start();
        // Drops what starting the pool has recorded so far. Worker threads may report their start
        // later than this, so a test that counts events still has to filter those out.
        ClearEvents();
        s_endGate = &m_endGate;
    }

    void TearDown() override
    {
        // The reverse of SetUp: the pool stops while the driver and the handler still exist. The
        // pointers are then cleared, because the gate and the task they name go with the fixture.
        SingletonWrapperT<ThreadPool>::GetInstance()->Stop();
        m_driver.reset();
        s_watchedTask = nullptr;
        s_endGate = nullptr;
        TestDriverScript::s_eventHandler = nullptr;
    }

    // Installs the task, posts it to the shared pool as the dispatcher does
    // and waits for its end event.
    void RunOnPool(ScriptedTask* in_task)
    {
        // The task is watched before it is posted, so the handler can already judge it at the
        // start event. SetTask hands it to the container; the pool gets only a reference.
        s_watchedTask = in_task;
        m_object.SetTask(in_task);
        SingletonWrapperT<ThreadPool>::GetInstance()->PostTask(*in_task);
        m_endGate.Wait();
    }

    // The code a poll reads now.
    int16_t Poll(bool& out_complete)
    {
        int16_t returnCode = 0;
        // Needs a task in the slot, as the pointer is used without a check. The code returned
        // means something final only if out_complete is true.
        out_complete = m_object.GetTask()->IsCompleted(returnCode);
        return returnCode;
    }

    int16_t RecordCount() { return m_object.RecordCount(); }

    std::string Record(int16_t in_number) { return m_object.Record(in_number); }

    size_t TaskErrorLines(size_t in_from)
    {
        // The log is shared by the tests, so counting begins at in_from, the length the caller
        // noted before its run. Only failures logged from this task's Run are counted.
        const auto& records = FerrowTest::ODBCTestEnvironment::Log().Records();
        size_t count = 0;
        for (size_t i = in_from; i < records.size(); ++i)
        {
            count += (records[i].operation == "LogErrorException" && records[i].where == "|ScriptedTask|Run");
        }
        return count;
    }

    std::unique_ptr<DriverHold> m_driver;
    Gate m_endGate;
    // Destroyed with the fixture, so after TearDown. A task still in its slot is thus deleted only
    // once the pool has been stopped.
    TaskObject m_object;
};

TEST(TaskContainerTest, FillingAndEmptyingTheSlotCallTheHooksReplacingDoesNot)
{
    TaskObject object;
    int deletions = 0;

    // Emptying an empty slot is no change and calls neither hook. The sum below is 0 only if both
    // counters are, since they only count up.
    EXPECT_EQ(nullptr, object.SetTask(nullptr));
    EXPECT_EQ(0, object.m_started + object.m_finished);

    ScriptedTask* first = new ScriptedTask(object, Succeed, &deletions);
    EXPECT_EQ(first, object.SetTask(first));
    EXPECT_EQ(first, object.GetTask());
    EXPECT_EQ(1, object.m_started);

    ScriptedTask* second = new ScriptedTask(object, Succeed, &deletions);
    EXPECT_EQ(second, object.SetTask(second));
    // Replacing deletes the old task at once, but the object stays busy throughout, so neither the
    // start nor the finish hook runs.
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(1, object.m_started);
    EXPECT_EQ(0, object.m_finished);

    // Setting the task already held must do nothing. If it were treated as a replacement, the task
    // would be deleted and the slot would point to freed memory.
    EXPECT_EQ(second, object.SetTask(second));
    EXPECT_EQ(1, deletions);

    EXPECT_EQ(nullptr, object.SetTask(nullptr));
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(1, object.m_finished);
    EXPECT_EQ(nullptr, object.GetTask());
}

TEST(TaskContainerTest, DestroyingTheContainerDeletesItsTaskWithoutAHook)
{
    int deletions = 0;
    int finished = 0;
    {
        TaskObject object;
        object.SetTask(new ScriptedTask(object, Succeed, &deletions));
        finished = object.m_finished;
    }
    // The counter lives outside the inner block, so it can still be read after the container and
    // its task are gone.
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, finished);
}

TEST(TaskContainerTest, AHookThatThrowsDeletesTheNewTaskAndKeepsTheSlot)
{
    TaskObject object;
    int deletions = 0;

    object.m_refuseStart = true;
    // The container owns the new task from the call on, even if the start hook throws. The caller
    // has no pointer left to delete, so a task kept neither by the slot nor deleted would leak.
    EXPECT_THROW(object.SetTask(new ScriptedTask(object, Succeed, &deletions)), ErrorException);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(nullptr, object.GetTask());

    object.m_refuseStart = false;
    ScriptedTask* held = new ScriptedTask(object, Succeed, &deletions);
    object.SetTask(held);
    object.m_refuseFinish = true;
    EXPECT_THROW(object.SetTask(nullptr), ErrorException);
    // When the finish hook throws, the slot is not emptied: the same task is still held and the
    // count stays at 1. The call can be repeated once the hook agrees, which brings the count to
    // 2.
    EXPECT_EQ(held, object.GetTask());
    EXPECT_EQ(1, deletions);

    object.m_refuseFinish = false;
    object.SetTask(nullptr);
    EXPECT_EQ(2, deletions);
}

// A call is admitted without the lock only where the lock would have let it
// run at once: nothing held, switched on, running or being admitted.
TEST(TaskContainerTest, OnlyAnIdleObjectAdmitsACallWithoutItsLock)
{
    int deletions = 0;
    struct Case
    {
        const char* m_name;
        std::function<void(TaskObject&)> m_make;
        std::function<void(TaskObject&)> m_undo;
    };
    const Case cases[] = {
        {"a task held",
         [&](TaskObject& io_object) { io_object.SetTask(new ScriptedTask(io_object, Succeed, &deletions)); },
         [](TaskObject& io_object) { io_object.SetTask(nullptr); }},
        {"the asynchronous switch on", [](TaskObject& io_object) { io_object.SetAsyncEnabled(true); },
         [](TaskObject& io_object) { io_object.SetAsyncEnabled(false); }},
        {"a synchronous call running", [](TaskObject& io_object) { EXPECT_TRUE(io_object.TryAdmitAlone()); },
         [](TaskObject& io_object) { io_object.EndSynchronousOperation(); }},
    };
    // Each round starts with a fresh object, brings about one obstacle, sees the admission
    // refused, removes the obstacle and sees it granted. The second half shows that it was this
    // obstacle, and nothing left over, that caused the refusal.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        TaskObject object;
        test.m_make(object);
        EXPECT_FALSE(object.TryAdmitAlone());
        test.m_undo(object);
        ASSERT_TRUE(object.TryAdmitAlone());
        EXPECT_TRUE(object.IsOperationExecutingSynchronously());
        object.EndSynchronousOperation();
        EXPECT_FALSE(object.IsOperationExecutingSynchronously());
    }

    TaskObject object;
    {
        CriticalSectionLock lock(object.GetConditionVariable());
        // The lock is declared first and so released last, which means the admission is marked and
        // withdrawn while the lock is held. Without Admit, nothing is left behind when the block
        // ends.
        ODBCTaskContainer::AdmittingCall admitting(object);
        EXPECT_FALSE(object.TryAdmitAlone());
    }
    {
        CriticalSectionLock lock(object.GetConditionVariable());
        ODBCTaskContainer::AdmittingCall admitting(object);
        // Admit turns the pending admission into a running synchronous call. That state outlives
        // the AdmittingCall and lasts until EndSynchronousOperation after the block.
        admitting.Admit();
        EXPECT_TRUE(object.IsOperationExecutingSynchronously());
        EXPECT_FALSE(object.TryAdmitAlone());
    }
    object.EndSynchronousOperation();
    EXPECT_TRUE(object.TryAdmitAlone());
    object.EndSynchronousOperation();
}

TEST_F(TaskRunTest, APollBeforeAndDuringTheRunSeesStillExecutingThenTheStoredCode)
{
    Gate workMayEnd;
    Gate workStarted;
    // The work uses both gates by reference, so the test may not return before the run is over.
    // The wait for the end event further down sees to that.
    ScriptedTask* task = new ScriptedTask(m_object, [&](TaskObject&) -> int16_t {
        workStarted.Open();
        workMayEnd.Wait();
        return SQL_NEED_DATA;
    });
    m_object.SetTask(task);
    // Starts as true so that the expected false must have been written by the poll.
    bool complete = true;
    EXPECT_EQ(SQL_STILL_EXECUTING, Poll(complete));
    EXPECT_FALSE(complete);
    EXPECT_TRUE(m_object.HasRunningTask());

    s_watchedTask = task;
    // Installing and posting are done by hand, not through RunOnPool, because one poll has to fall
    // between the two steps and another into the run.
    SingletonWrapperT<ThreadPool>::GetInstance()->PostTask(*task);
    workStarted.Wait();
    EXPECT_EQ(SQL_STILL_EXECUTING, Poll(complete));
    EXPECT_FALSE(complete);

    workMayEnd.Open();
    // Opening workMayEnd only lets the work return; the code is stored after that. Waiting for the
    // end event makes sure the next poll finds it.
    m_endGate.Wait();
    EXPECT_EQ(SQL_NEED_DATA, Poll(complete));
    EXPECT_TRUE(complete);
    EXPECT_FALSE(m_object.HasRunningTask());
    EXPECT_EQ(SQL_API_SQLEXECDIRECT, m_object.GetTask()->GetODBCFunctionID());
}

TEST_F(TaskRunTest, TheWorkersCodeAndRecordsAreKept)
{
    // Left on the object before the run, to show that the run's own warning neither joins nor
    // displaces it until the records are taken.
    m_object.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("Earlier"), -1, -1);
    RunOnPool(new ScriptedTask(m_object, [](TaskObject& in_object) -> int16_t {
        in_object.GetDiagManager().PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, W("OptAttrValChangedWarn"), -1, -1);
        return SQL_SUCCESS_WITH_INFO;
    }));

    bool complete = false;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Poll(complete));
    EXPECT_TRUE(complete);
    // The run's records wait apart until the result is collected, then
    // replace what the application's calls left.
    ASSERT_EQ(1, RecordCount());
    EXPECT_EQ("01000 [en-US] Earlier", Record(1));
    // The count stays 1 and does not become 2: the run's warning takes the place of the earlier
    // one.
    m_object.GetDiagManager().TakeTaskRecords();
    ASSERT_EQ(1, RecordCount());
    EXPECT_EQ("01S02 [en-US] OptAttrValChangedWarn", Record(1));
}

TEST_F(TaskRunTest, AFailureOfTheWorkBecomesTheObjectsOnlyRecordAndSqlError)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        std::string record;
    };
    // An ErrorException keeps its own state, here 42000. Running out of memory becomes HY001, and
    // another standard exception becomes HY000 with its what() text at the end of the message.
    const std::vector<Case> cases = {
        {"error", [] { throw ErrorException(SQLState("42000"), ODBC_ERROR, W("SyntaxErr")); },
         "42000 [en-US] SyntaxErr"},
        {"out of memory", [] { throw std::bad_alloc(); }, "HY001 [en-US] MemAllocErr"},
        {"anything else", [] { throw std::runtime_error("disk on fire"); }, "HY000 [en-US] GenErr1: disk on fire"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TaskObject object;
        // Two records of different kinds are posted first, so the count of 1 expected below can
        // only come from replacing them, not from adding to them.
        object.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("Earlier"), -1, -1);
        object.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("Earlier"), -1, -1);
        const size_t logFrom = FerrowTest::ODBCTestEnvironment::Log().Records().size();

        Gate ended;
        s_endGate = &ended;
        ScriptedTask* task = new ScriptedTask(object, [&](TaskObject&) -> int16_t {
            c.raise();
            // Not reached, as each case throws. It only gives the lambda the value its return type
            // calls for.
            return SQL_SUCCESS;
        });
        object.SetTask(task);
        s_watchedTask = task;
        SingletonWrapperT<ThreadPool>::GetInstance()->PostTask(*task);
        ended.Wait();

        int16_t returnCode = 0;
        EXPECT_TRUE(task->IsCompleted(returnCode));
        EXPECT_EQ(SQL_ERROR, returnCode);
        // As the collecting call does.
        object.GetDiagManager().TakeTaskRecords();
        SQLLEN count = 0;
        // Record number 0 addresses the header, which holds the number of records. The records
        // themselves count from 1.
        object.GetDiagManager().SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
        ASSERT_EQ(1, count);
        WideBuffer state(6);
        WideBuffer text(256);
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        object.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &native, text.Data(), 256, &length);
        EXPECT_EQ(c.record, state.Text() + " " + text.Text());
        EXPECT_EQ(1u, TaskErrorLines(logFrom));
        // Cleared before the object and the task it owns go at the end of the round, since a later
        // event would make the handler call into the deleted task.
        s_watchedTask = nullptr;
    }
}

TEST_F(TaskRunTest, TheTaskIsCompleteBeforeTheEndEventOnBothPaths)
{
    const std::vector<ScriptedTask::Work> works = {
        Succeed, [](TaskObject&) -> int16_t { throw std::runtime_error("no"); }};
    for (const ScriptedTask::Work& work : works)
    {
        Gate ended;
        s_endGate = &ended;
        ClearEvents();
        TaskObject object;
        ScriptedTask* task = new ScriptedTask(object, work);
        object.SetTask(task);
        s_watchedTask = task;
        SingletonWrapperT<ThreadPool>::GetInstance()->PostTask(*task);
        ended.Wait();

        // Held while the list is read, because a pool thread may still record events of its own.
        std::lock_guard<std::mutex> lock(s_eventsMutex);
        std::vector<SeenEvent> functionEvents;
        for (const SeenEvent& seen : s_events)
        {
            // Leaves out the events of the worker threads' own life, whose number and timing
            // depend on the pool. Exactly the function's start and end remain.
            if (THREAD_EVENT_STARTED != seen.m_event && THREAD_EVENT_ENDING != seen.m_event)
            {
                functionEvents.push_back(seen);
            }
        }
        ASSERT_EQ(2u, functionEvents.size());
        EXPECT_EQ(THREAD_EVENT_CONNECTION_FUNCTION_START, functionEvents[0].m_event);
        EXPECT_EQ(static_cast<void*>(object.GetDSIConnection()), functionEvents[0].m_argument);
        EXPECT_FALSE(functionEvents[0].m_taskWasComplete);
        EXPECT_EQ(THREAD_EVENT_FUNCTION_END, functionEvents[1].m_event);
        EXPECT_EQ(reinterpret_cast<void*>(static_cast<uintptr_t>(SQL_API_SQLEXECDIRECT)), functionEvents[1].m_argument);
        // Whoever reacts to the end event by polling must get the final code. If the event came
        // before the completion, that poll would still read SQL_STILL_EXECUTING.
        EXPECT_TRUE(functionEvents[1].m_taskWasComplete);
        s_watchedTask = nullptr;
    }
}

TEST(EventHandlerHelperTest, NoEndEventWithoutAStartAndAThrowingHandlerIsContained)
{
    // Static, so that the lambdas can use it without capturing it; only a lambda without captures
    // converts to a plain function pointer. It is cleared at once, since it would keep its
    // contents if the test were repeated in one process.
    static std::vector<ThreadEventID> seen;
    seen.clear();
    {
        EventHandlerHelper helper(SQL_API_SQLTABLES, [](ThreadEventID in_event, void*) { seen.push_back(in_event); });
    }
    EXPECT_TRUE(seen.empty());

    TaskObject object;
    DriverHold driver;
    {
        EventHandlerHelper helper(SQL_API_SQLTABLES, [](ThreadEventID in_event, void*) {
            seen.push_back(in_event);
            // Thrown from both events. The end event comes from the helper's destructor, where an
            // escaping exception would end the process. Each event is stored before the throw, so
            // the list shows that a failed start is still followed by its end.
            throw std::runtime_error("handler failed");
        });
        EXPECT_NO_THROW(helper.StartConnectionFunction(object.GetDSIConnection()));
    }
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<ThreadEventID>{THREAD_EVENT_CONNECTION_FUNCTION_START, THREAD_EVENT_FUNCTION_END}), seen);
}

} // namespace
