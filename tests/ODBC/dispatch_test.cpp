// The dispatch of task-routed calls on an object: on the calling thread, or
// as a task on the shared pool that later calls of the same function poll
// and collect; other functions refused meanwhile; calls waiting while a
// synchronous one runs; failures as the object's one record.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/AsyncConfig.h"
#include "ODBC/DiagManager.h"
#include "ODBC/DoTask.h"
#include "ODBC/LibraryState.h"
#include "ODBC/Driver.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/ODBCTask.h"
#include "ODBC/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"

#include "odbc_fixture.h"
#include "task_testing.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sqlext.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::W;
using FerrowTest::WideBuffer;
using FerrowTest::Gate;
using FerrowTest::TaskObject;

namespace {


// Guards s_handles, which SetUp and TearDown change and which calls look up from several threads
// at once. The lock covers the lookup alone. The pointer found is used after it is released, so a
// registered object must outlive the calls made on it.
std::mutex s_handlesMutex;
std::map<void*, TaskObject*> s_handles;

// Counts tasks constructed, not work run. A call on the synchronous route goes straight to the
// static DoSynchronously and leaves this at 0, which is how the tests tell the routes apart. It is
// atomic because threads racing into a call may construct tasks, and SetUp resets it for the next
// test.
std::atomic<int> s_tasksCreated{0};

// A task class of a chosen function and slot whose work the call gives.
template <uint16_t TFunctionId, int TSlot>
class TestTask : public ODBCTask<TaskObject, TestTask<TFunctionId, TSlot>>
{
public:
    static constexpr uint16_t FUNCTION_ID = TFunctionId;
    static constexpr int ASYNC_SLOT = TSlot;
    static constexpr const char* TASK_NAME = "TestTask";

    // The work is whatever the test passes in, usually a lambda that captures locals by reference.
    // On the pool it runs after the starting call has returned, so those locals must live until
    // the task has been collected.
    struct TaskParameters
    {
        std::function<SQLRETURN(TaskObject&)> m_work;
    };

    TestTask(TaskObject& in_object, const TaskParameters& in_parameters)
        : ODBCTask<TaskObject, TestTask<TFunctionId, TSlot>>(in_object), m_parameters(in_parameters)
    {
        ++s_tasksCreated;
    }

    // Both routes end here: a synchronous call with the caller's parameters, a pool run through
    // RunWork with the task's own copy. An exception from the work is not caught at this level, so
    // it reaches the dispatch code under test.
    static SQLRETURN DoSynchronously(TaskObject& io_object, const TaskParameters& in_parameters)
    {
        return in_parameters.m_work(io_object);
    }

    int16_t RunWork() { return DoSynchronously(this->m_handleObject, m_parameters); }

    // Announces a connection function whatever TFunctionId is, so the three task types below
    // report their start alike.
    void SendStartEvent(EventHandlerHelper& io_events)
    {
        io_events.StartConnectionFunction(this->m_handleObject.GetDSIConnection());
    }

private:
    // Held by value: the parameters given to the constructor are a local of Call, which is gone
    // once the starting call has returned SQL_STILL_EXECUTING.
    TaskParameters m_parameters;
};

using ExecDirectTask = TestTask<SQL_API_SQLEXECDIRECT, AsyncConfig::SLOT_EXEC_DIRECT>;
using FetchTask = TestTask<SQL_API_SQLFETCH, AsyncConfig::SLOT_FETCH>;
using ConnectTask = TestTask<SQL_API_SQLCONNECT, AsyncConfig::SLOT_CONNECT>;

} // namespace

namespace Tavro {
namespace ODBC {

// DoTask finds the object for a handle through this specialisation. It must be declared in a
// namespace enclosing the primary template and before the first use that would instantiate it,
// which is why the unnamed namespace is closed above and opened again below.
template <>
struct ObjectHandles<TaskObject>
{
    static TaskObject* Map(void* in_handle)
    {
        // Uses find and not the subscript operator, which would add a null entry for each unknown
        // handle asked about.
        std::lock_guard<std::mutex> lock(s_handlesMutex);
        auto found = s_handles.find(in_handle);
        return (s_handles.end() == found) ? nullptr : found->second;
    }

    // The test's objects outlive every call: nothing to count.
    static TaskObject* Enter(void* in_handle, CallCount*& out_count)
    {
        out_count = nullptr;
        return Map(in_handle);
    }

    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";
};

} // namespace ODBC
} // namespace Tavro

namespace {

// T cannot be deduced from the arguments, so each caller names the task type, and with it the
// function being called. The function name passed on is the same for all of them and turns up in
// the log lines that the unknown-handle test looks for.
template <class T>
SQLRETURN Call(void* in_handle, std::function<SQLRETURN(TaskObject&)> in_work)
{
    typename T::TaskParameters parameters{std::move(in_work)};
    return DoTask<T>("SQLTestFunction", in_handle, parameters);
}

// Calls until the task's result comes back.
template <class T>
SQLRETURN Collect(void* in_handle)
{
    // A task of this function must already be attached to the object. Otherwise the first call
    // here would start one with the lambda below as its work, which records a test failure and
    // returns SQL_ERROR.
    for (;;)
    {
        const SQLRETURN result = Call<T>(in_handle, [](TaskObject&) -> SQLRETURN {
            ADD_FAILURE() << "a polling call ran its own work";
            return SQL_ERROR;
        });
        if (SQL_STILL_EXECUTING != result)
        {
            return result;
        }
        // Gives the processor to the pool thread, which may need it to finish the work being
        // polled for.
        sched_yield();
    }
}

// The kernel's number for the thread, which names its directory under /proc/self/task. A
// std::thread::id cannot be used for that.
pid_t CurrentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Returns once the thread sleeps (it has nothing left to block on but the
// object's lock or its condition).
void WaitUntilAsleep(const std::atomic<pid_t>& in_thread)
{
    // Zero means the thread has not stored its number yet. Waiters store it just before the call
    // that is expected to block.
    while (0 == in_thread.load())
    {
        sched_yield();
    }
    const std::string path = "/proc/self/task/" + std::to_string(in_thread.load()) + "/stat";
    for (;;)
    {
        // Opened again on each round so that the state read is the current one. The watched thread
        // must not end before it has been seen asleep: its entry would vanish, the line would stay
        // empty and the loop would go on.
        std::ifstream stat(path);
        std::string line;
        std::getline(stat, line);
        // The thread's name stands in parentheses and may itself hold spaces or parentheses, so
        // the last one is looked for. In "123 (a b) S 1" it is at index 8 and the state letter at
        // 10, where S means an interruptible sleep. The size test keeps a short line from being
        // read past its end.
        const size_t end = line.rfind(')');
        if ((std::string::npos != end) && (end + 2 < line.size()) && ('S' == line[end + 2]))
        {
            return;
        }
        sched_yield();
    }
}

// The driver for as long as it lives, and the library ready, as an
// application's first environment makes them: the entry layer's lines go to
// the driver's log.
class DriverHold
{
public:
    // The driver is made before the library is declared ready, and the destructor goes the other
    // way round, so the READY state is not set without a driver behind it.
    DriverHold()
    {
        Driver::GetDriver();
        LibraryState::Set(LibraryState::READY);
    }

    ~DriverHold()
    {
        LibraryState::Set(LibraryState::NOT_INITIALIZED);
        // TakeDriver hands over ownership, and the returned pointer is dropped at the end of the
        // statement, which destroys the driver.
        Driver::TakeDriver();
    }

    // A copy would take the driver a second time when destroyed.
    DriverHold(const DriverHold&) = delete;
    DriverHold& operator=(const DriverHold&) = delete;
};

class DispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_driver = std::make_unique<DriverHold>();
        // The pool is started per test, because an asynchronous call fails when it is stopped, as
        // the refusal test below shows.
        SingletonWrapperT<ThreadPool>::GetInstance()->Start();
        std::lock_guard<std::mutex> lock(s_handlesMutex);
        s_handles[Handle()] = &m_object;
        s_tasksCreated = 0;
    }

    void TearDown() override
    {
        // The pool stops before the handles are cleared and the driver goes, since its tasks work
        // on the registered object and log through the driver.
        SingletonWrapperT<ThreadPool>::GetInstance()->Stop();
        {
            // The inner scope releases the mutex before the driver is destroyed.
            std::lock_guard<std::mutex> lock(s_handlesMutex);
            s_handles.clear();
        }
        m_driver.reset();
    }

    // Just a key for the map, never dereferenced. The unknown-handle test uses 42, which nothing
    // registers.
    static void* Handle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(41)); }

    std::unique_ptr<DriverHold> m_driver;
    TaskObject m_object;
};

TEST_F(DispatchTest, ASynchronousCallRunsOnTheCallingThreadAndReturnsItsCode)
{
    std::thread::id ranOn;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Call<ExecDirectTask>(Handle(), [&](TaskObject& in_object) -> SQLRETURN {
                  ranOn = std::this_thread::get_id();
                  // The flag is up while the work runs and down again once the call has returned,
                  // as checked below.
                  EXPECT_TRUE(in_object.IsOperationExecutingSynchronously());
                  return SQL_SUCCESS_WITH_INFO;
              }));
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    EXPECT_FALSE(m_object.IsOperationExecutingSynchronously());
    EXPECT_EQ(nullptr, m_object.GetTask());
    EXPECT_EQ(0, s_tasksCreated.load());
}

TEST_F(DispatchTest, AnAsynchronousCallIsPolledRefusesOtherFunctionsAndIsCollectedOnce)
{
    m_object.SetAsyncEnabled(true);
    Gate release;
    std::atomic<int> runs{0};
    std::thread::id ranOn;

    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecDirectTask>(Handle(), [&](TaskObject& in_object) -> SQLRETURN {
                  ranOn = std::this_thread::get_id();
                  ++runs;
                  // Holds the run open, so that the poll and the refused fetch below are certain
                  // to meet a task still under way.
                  release.Wait();
                  in_object.GetDiagManager().PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR,
                                                         W("OptAttrValChangedWarn"), -1, -1);
                  return SQL_SUCCESS_WITH_INFO;
              }));
    EXPECT_EQ(1, m_object.m_started);

    // This work would return SQL_ERROR if it ran. Getting SQL_STILL_EXECUTING shows that a poll
    // drops the work it brings.
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<ExecDirectTask>(Handle(), [](TaskObject&) { return SQL_ERROR; }));

    EXPECT_EQ(SQL_ERROR, Call<FetchTask>(Handle(), [](TaskObject&) { return SQL_SUCCESS; }));
    ASSERT_EQ(1, m_object.RecordCount());
    EXPECT_EQ("HY010 [en-US] FuncSeqErr", m_object.Record(1));
    EXPECT_NE(nullptr, m_object.GetTask());

    release.Open();
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Collect<ExecDirectTask>(Handle()));
    // ranOn is a plain variable written on the pool thread, so it is read only after the result
    // has been collected.
    EXPECT_NE(std::this_thread::get_id(), ranOn);
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(1, s_tasksCreated.load());
    EXPECT_EQ(nullptr, m_object.GetTask());
    EXPECT_EQ(1, m_object.m_finished);
    // The refusal came while the run was under way: it kept its record
    // until the collecting call, which brings the run's own.
    ASSERT_EQ(1, m_object.RecordCount());
    EXPECT_EQ("01S02 [en-US] OptAttrValChangedWarn", m_object.Record(1));

    // Collected: the next call starts a task of its own.
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<FetchTask>(Handle(), [](TaskObject&) { return SQL_NO_DATA; }));
    EXPECT_EQ(SQL_NO_DATA, Collect<FetchTask>(Handle()));
    EXPECT_EQ(2, s_tasksCreated.load());
}

TEST_F(DispatchTest, AFunctionWithoutAnAsynchronousSlotRunsOnTheCallingThread)
{
    // Enabling asynchronous calls on the object is not enough by itself: the function's slot must
    // allow it too, and the one for connecting does not.
    m_object.SetAsyncEnabled(true);
    std::thread::id ranOn;
    EXPECT_EQ(SQL_SUCCESS, Call<ConnectTask>(Handle(), [&](TaskObject&) -> SQLRETURN {
                  ranOn = std::this_thread::get_id();
                  return SQL_SUCCESS;
              }));
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    EXPECT_EQ(0, s_tasksCreated.load());
}

TEST_F(DispatchTest, AFailureOnEitherRouteBecomesTheObjectsOnlyRecordAndSqlError)
{
    struct Failure
    {
        const char* m_name;
        std::function<void()> m_raise;
        std::string m_record;
    };
    const std::vector<Failure> failures = {
        {"error", [] { throw ErrorException(SQLState("42000"), ODBC_ERROR, W("SyntaxErr")); },
         "42000 [en-US] SyntaxErr"},
        {"standard exception", [] { throw std::runtime_error("x"); }, "HY000 [en-US] GenErr1: x"},
        {"out of memory", [] { throw std::bad_alloc(); }, "HY001 [en-US] MemAllocErr"},
    };
    // Both routes share m_object, so each case also shows that the failure before it left no task,
    // no busy flag and no record behind.
    for (const bool asynchronous : {false, true})
    {
        for (const Failure& failure : failures)
        {
            SCOPED_TRACE(std::string(failure.m_name) + (asynchronous ? ", on the pool" : ", on the caller"));
            m_object.SetAsyncEnabled(asynchronous);
            // A leftover from an earlier call. It must be gone afterwards, or the record count
            // below would be 2.
            m_object.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("Earlier"), -1, -1);

            SQLRETURN result = Call<ExecDirectTask>(Handle(), [&](TaskObject&) -> SQLRETURN {
                failure.m_raise();
                return SQL_SUCCESS;
            });
            if (asynchronous)
            {
                // The starting call does not carry the failure even if the task has already failed
                // by then. It comes out with the collecting call.
                EXPECT_EQ(SQL_STILL_EXECUTING, result);
                result = Collect<ExecDirectTask>(Handle());
            }

            EXPECT_EQ(SQL_ERROR, result);
            ASSERT_EQ(1, m_object.RecordCount());
            EXPECT_EQ(failure.m_record, m_object.Record(1));
            EXPECT_FALSE(m_object.IsOperationExecutingSynchronously());
            EXPECT_EQ(nullptr, m_object.GetTask());
        }
    }
}

TEST_F(DispatchTest, AnUnknownHandleIsOneLogLineAndNoRecord)
{
    const auto& records = FerrowTest::ODBCTestEnvironment::Log().Records();
    // The log is shared and already holds lines, so counting starts from its present end.
    const size_t from = records.size();
    int runs = 0;
    EXPECT_EQ(SQL_INVALID_HANDLE, Call<ExecDirectTask>(reinterpret_cast<void*>(static_cast<uintptr_t>(42)),
                                                       [&](TaskObject&) {
                                                           ++runs;
                                                           return SQL_SUCCESS;
                                                       }));
    EXPECT_EQ(0, runs);
    size_t lines = 0;
    for (size_t i = from; i < records.size(); ++i)
    {
        // The comparison adds 1 for a matching line and 0 for others, so unrelated lines logged
        // meanwhile do not disturb the count.
        lines += (records[i].operation == "LogError" && records[i].where == "|CInterface|SQLTestFunction" &&
                  records[i].text == "Invalid statement handle.");
    }
    EXPECT_EQ(1u, lines);
    EXPECT_EQ(0, m_object.RecordCount());
}

TEST_F(DispatchTest, ACallWaitsWhileASynchronousCallRunsOnTheObject)
{
    Gate release;
    std::mutex orderMutex;
    std::vector<std::string> order;
    // Two threads note their steps, so the vector needs a lock of its own.
    auto note = [&](const std::string& in_what) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(in_what);
    };
    Gate firstStarted;
    std::thread first([&] {
        EXPECT_EQ(SQL_SUCCESS, Call<ExecDirectTask>(Handle(), [&](TaskObject&) {
                      note("first starts");
                      firstStarted.Open();
                      release.Wait();
                      note("first ends");
                      return SQL_SUCCESS;
                  }));
    });
    firstStarted.Wait();
    std::atomic<pid_t> waiterThread{0};
    std::thread second([&] {
        waiterThread = CurrentThreadId();
        EXPECT_EQ(SQL_SUCCESS, Call<FetchTask>(Handle(), [&](TaskObject&) {
                      note("second runs");
                      return SQL_SUCCESS;
                  }));
    });
    // Without this the second call might arrive after the first had ended, and the order would
    // come out right with no waiting done.
    WaitUntilAsleep(waiterThread);
    release.Open();
    first.join();
    second.join();
    EXPECT_EQ((std::vector<std::string>{"first starts", "first ends", "second runs"}), order);
}

TEST_F(DispatchTest, WaitersFindTheTaskAnotherWaiterAttachedInsteadOfStartingTheirOwn)
{
    m_object.SetAsyncEnabled(true);
    Gate release;
    Gate connecting;
    // Connecting runs synchronously even with asynchronous calls enabled. That keeps the object
    // busy with no task attached, so both waiters block instead of polling.
    std::thread blocker([&] {
        EXPECT_EQ(SQL_SUCCESS, Call<ConnectTask>(Handle(), [&](TaskObject&) {
                      connecting.Open();
                      release.Wait();
                      return SQL_SUCCESS;
                  }));
    });
    connecting.Wait();

    std::atomic<int> runs{0};
    std::atomic<pid_t> waiterThreads[2] = {{0}, {0}};
    SQLRETURN results[2] = {SQL_ERROR, SQL_ERROR};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
    {
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread writes its own element of results, read after the joins.
        waiters.emplace_back([&, i] {
            waiterThreads[i] = CurrentThreadId();
            results[i] = Call<ExecDirectTask>(Handle(), [&](TaskObject&) {
                ++runs;
                return SQL_SUCCESS;
            });
        });
    }
    WaitUntilAsleep(waiterThreads[0]);
    WaitUntilAsleep(waiterThreads[1]);
    release.Open();
    blocker.join();
    for (std::thread& waiter : waiters)
    {
        waiter.join();
    }

    // The first to wake attached a task; the second found it (still running
    // or already done) and never made one of its own.
    int stillExecuting = 0;
    for (const SQLRETURN result : results)
    {
        EXPECT_TRUE((SQL_STILL_EXECUTING == result) || (SQL_SUCCESS == result)) << result;
        stillExecuting += (SQL_STILL_EXECUTING == result);
    }
    // The waiter that attached the task gets SQL_STILL_EXECUTING. The other gets the same if the
    // task is still running, or SQL_SUCCESS if it is done, so the count is 2 or 1.
    EXPECT_LE(1, stillExecuting);
    EXPECT_EQ(1, s_tasksCreated.load());
    // With a count of 1 the second waiter has already collected the result and detached the task.
    // With 2 it is still attached and has to be collected here.
    if (nullptr != m_object.GetTask())
    {
        EXPECT_EQ(SQL_SUCCESS, Collect<ExecDirectTask>(Handle()));
    }
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(nullptr, m_object.GetTask());
}

TEST_F(DispatchTest, ATaskThePoolRefusesIsDetachedSoTheObjectStaysUsable)
{
    m_object.SetAsyncEnabled(true);
    SingletonWrapperT<ThreadPool>::GetInstance()->Stop();

    int runs = 0;
    EXPECT_EQ(SQL_ERROR, Call<ExecDirectTask>(Handle(), [&](TaskObject&) {
                  ++runs;
                  return SQL_SUCCESS;
              }));
    EXPECT_EQ(0, runs);
    EXPECT_EQ(nullptr, m_object.GetTask());
    // The start was announced before the pool refused the task, so a matching finish must follow.
    EXPECT_EQ(1, m_object.m_started);
    EXPECT_EQ(1, m_object.m_finished);
    ASSERT_EQ(1, m_object.RecordCount());
    EXPECT_NE(std::string::npos, m_object.Record(1).find("CannotPostTaskToInactiveThreadPool")) << m_object.Record(1);

    // A synchronous call needs no pool, so it can show that the object accepts calls again while
    // the pool is still stopped.
    EXPECT_EQ(SQL_NO_DATA, Call<ConnectTask>(Handle(), [](TaskObject&) { return SQL_NO_DATA; }));
    // Puts the pool back as SetUp left it, for TearDown to stop.
    SingletonWrapperT<ThreadPool>::GetInstance()->Start();
}

TEST(AsyncConfigTest, OnlyExecutionFetchAndCatalogFunctionsMayRunAsynchronously)
{
    // Slot numbers written out on purpose, so that a change in the table or a renumbering shows up
    // here. The checks at the end tie some of them to names: 10 and 31 are in the set, 26 is not.
    const std::set<int> allowed = {2, 3, 10, 11, 12, 13, 14, 16, 22, 23, 24, 28, 29, 30, 31};
    for (int slot = 0; slot < AsyncConfig::SLOT_COUNT; ++slot)
    {
        EXPECT_EQ(allowed.count(slot) ? AsyncConfig::ALLOW_ASYNC : 0, AsyncConfig::s_asyncConfig[slot]) << slot;
        EXPECT_EQ(allowed.count(slot) == 1, AsyncConfig::MayRunAsynchronously(slot)) << slot;
    }
    EXPECT_FALSE(AsyncConfig::MayRunAsynchronously(AsyncConfig::NO_SLOT));
    // One past the last slot. It has to be refused without reading the table.
    EXPECT_FALSE(AsyncConfig::MayRunAsynchronously(AsyncConfig::SLOT_COUNT));
    EXPECT_EQ(10, AsyncConfig::SLOT_EXEC_DIRECT);
    EXPECT_EQ(26, AsyncConfig::SLOT_SET_CONNECT_ATTR);
    EXPECT_EQ(31, AsyncConfig::SLOT_TABLES);
}

} // namespace
