// The heartbeat manager on a real pool thread, its schedule in virtual time:
// the order of sends, the sleeps the loop asks for, stopping handlers and
// managers, and the factory's pool.
#include "DriverSupport/DSHeartbeatManager.h"
#include "DriverSupport/DSHeartbeatManagerFactory.h"
#include "Support/ThreadPool.h"

#include "ds_testing.h"
#include "heartbeat_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace FerrowTest;
using Tavro::DriverSupport::DSHeartbeatClock;
using Tavro::DriverSupport::DSHeartbeatHandler;
using Tavro::DriverSupport::DSHeartbeatManager;
using Tavro::DriverSupport::DSHeartbeatManagerFactory;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Strings = std::vector<std::string>;

namespace {

// Runs heartbeat managers on real pool threads against a virtual clock, so schedules of many
// seconds are checked quickly and to the millisecond. Typically a test registers handlers, posts
// the manager's loop to the pool, moves the time and then compares the recorded sends, deletions
// and sleep lengths. The fixture holds the clock, loggers, event list and pool that these steps
// share, and stops the manager before the pool. Tests outside the fixture cover the parsing of the
// setting, the factory and the system clock at process exit.
constexpr uint64_t START = 1000000;

// Runs the call on another thread; a call that does not return is a failure.
template <class Call>
void WithinHangLimit(const char* in_what, Call in_call)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        in_call();
        done.set_value();
    });
    // Checked before the join, because joining a worker whose call hangs would never return.
    if (std::future_status::ready != finished.wait_for(HANG_LIMIT))
    {
        FailOnHang(in_what);
    }
    worker.join();
}

bool Contains(const Strings& in_lines, const std::string& in_line)
{
    return in_lines.end() != std::find(in_lines.begin(), in_lines.end(), in_line);
}

// For lines whose end varies, such as an error detail: only the beginning has to match, and every
// such line is counted.
size_t CountStartingWith(const Strings& in_lines, const std::string& in_prefix)
{
    return static_cast<size_t>(std::count_if(in_lines.begin(), in_lines.end(), [&](const std::string& in_line) {
        return 0 == in_line.compare(0, in_prefix.size(), in_prefix);
    }));
}

class HeartbeatTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, so the logger and the clock exist
    // before the manager takes them. The loop is not posted yet, which lets a test register its
    // handlers before the first round.
    HeartbeatTest() : m_clock(START), m_manager(new DSHeartbeatManager(m_managerLogger, m_clock)) { m_pool.Start(); }

    ~HeartbeatTest() override
    {
        // The loop occupies a pool thread until it is told to stop, so the manager goes first.
        m_manager->Stop();
        m_pool.Stop();
    }

    void Post() { m_manager->PostTo(m_pool); }

    // The manager takes ownership. The returned pointer is only for calling Stop and must not be
    // used afterwards, since the loop may delete a stopped handler at any moment.
    RecordingHandler* Register(const std::string& in_id, uint64_t in_intervalSeconds,
                               std::function<void()> in_duringSend = nullptr,
                               Tavro::Support::ILogger* in_owner = nullptr)
    {
        AutoPtr<DSHeartbeatHandler> handler(NewHandler(in_id, in_intervalSeconds, in_duringSend, in_owner));
        // Taken before the move below, which hands the handler over to the manager.
        RecordingHandler* const plain = static_cast<RecordingHandler*>(handler.Get());
        m_manager->RegisterHeartbeatHandler(std::move(handler));
        return plain;
    }

    // Without an owner the handler logs to m_ownerLogger. The caller owns the result and has to
    // put it into an AutoPtr.
    RecordingHandler* NewHandler(const std::string& in_id, uint64_t in_intervalSeconds,
                                 std::function<void()> in_duringSend = nullptr,
                                 Tavro::Support::ILogger* in_owner = nullptr)
    {
        return new RecordingHandler(in_id, in_intervalSeconds, in_owner ? *in_owner : m_ownerLogger, m_clock, m_events,
                                    std::move(in_duringSend));
    }

    // A send of the handler at a virtual time in milliseconds after START.
    static std::string At(const std::string& in_id, uint64_t in_milliseconds)
    {
        // At("A", 10000) gives "A@1010000", as START is 1000000.
        return in_id + "@" + std::to_string(START + in_milliseconds);
    }

    VirtualClock m_clock;
    // Kept apart from the owner's logger, so a test can tell which of the two logs a line went to.
    RecordingLogger m_managerLogger{Tavro::Support::LOG_DEBUG};
    RecordingLogger m_ownerLogger{Tavro::Support::LOG_DEBUG};
    Events m_events;
    Tavro::Support::ThreadPool m_pool;
    // Declared last and so destroyed first: handlers it still lists record their deletion in
    // m_events, which must exist then.
    std::unique_ptr<DSHeartbeatManager> m_manager;
};

TEST_F(HeartbeatTest, TheHandlerDueFirstIsSentFirst)
{
    Register("A", 10);
    Register("B", 25);
    Post();
    m_clock.RunUntil(START + 50000);

    const Strings events = m_events.Get();
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ((Strings{At("A", 10000), At("A", 20000), At("B", 25000), At("A", 30000), At("A", 40000)}),
              Strings(events.begin(), events.begin() + 5));
    // Due together: either order.
    Strings last(events.begin() + 5, events.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ((Strings{At("A", 50000), At("B", 50000)}), last);
    // The loop sleeps to the next due time: 0 to 10, 20, 25, 30, 40 and 50 seconds. The seventh
    // sleep leads to A's next send at 60 and is still running.
    EXPECT_EQ((std::vector<uint32_t>{10000, 10000, 5000, 5000, 10000, 10000, 10000}), m_clock.SleepLengths());
}

TEST_F(HeartbeatTest, IntervalsCountFromTheEndOfEachAttempt)
{
    // Every attempt takes two seconds.
    Register("A", 10, [this] { m_clock.Advance(2000); });
    Post();
    m_clock.RunUntil(START + 40000);
    // Sent at 10 s and finished at 12, so due again at 22; finished at 24, so due at 34. The next
    // would be at 46, past the end of the run.
    EXPECT_EQ((Strings{At("A", 10000), At("A", 22000), At("A", 34000)}), m_events.Get());
}

TEST_F(HeartbeatTest, AThrowingHandlerIsLoggedAndKeepsItsSchedule)
{
    // E throws the library's exception, whose detail is logged; U below throws a different type
    // and gets the line for unknown errors. Neither may end the loop.
    Register("E", 10, [] {
        throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 110, L"DSgettimeofdayError",
                             std::vector<Tavro::Support::tavro_wstring>{L"-1"});
    });
    Register("U", 12, [] { throw std::runtime_error("not an ErrorException"); });
    Post();
    m_clock.RunUntil(START + 25000);

    // Each handler comes back one interval after its failed attempt: E at 10 and 20 s, U at 12 and
    // 24.
    EXPECT_EQ((Strings{At("E", 10000), At("U", 12000), At("E", 20000), At("U", 24000)}), m_events.Get());
    const Strings lines = m_ownerLogger.Texts();
    EXPECT_EQ(2u, CountStartingWith(lines, "WARNING|Heartbeat handler E: An error had occurred while attempting to "
                                           "send a heartbeat. Error Detail: "));
    EXPECT_EQ(2u, CountStartingWith(lines, "WARNING|Heartbeat handler U: An unknown error had occurred while "
                                           "attempting to send a heartbeat."));
}

TEST_F(HeartbeatTest, AnIdleLoopSleepsTheMaximumAndARegistrationWakesIt)
{
    Post();
    // With no handler registered, the first sleep is to end a full default maximum after START.
    EXPECT_EQ(START + DSHeartbeatManager::DEFAULT_MAX_SLEEP_INTERVAL_MS, m_clock.AwaitSleep(1));
    Register("H", 3);
    // The time has not moved: only the registration ended the first sleep.
    EXPECT_EQ(START + 3000, m_clock.AwaitSleep(2));
    const std::vector<VirtualClock::Sleep> sleeps = m_clock.Sleeps();
    EXPECT_EQ(30000u, sleeps[0].length);
    EXPECT_TRUE(sleeps[0].wokenEarly);
    EXPECT_EQ(3000u, sleeps[1].length);

    m_clock.RunUntil(START + 3000);
    EXPECT_EQ((Strings{At("H", 3000)}), m_events.Get());
}

TEST_F(HeartbeatTest, AnIntervalPastTheClockIsNeverDue)
{
    // The largest number of seconds whose milliseconds still fit into 64 bits:
    // 18446744073709551000. Adding the current 1000000 would wrap around to 999384, a time already
    // past, and the handler would be due at once.
    Register("N", std::numeric_limits<uint64_t>::max() / 1000);
    Post();
    m_clock.RunUntil(START + 100000);
    EXPECT_TRUE(m_events.Get().empty());
    // Sleeps begin at 0, 30, 60 and 90 s; the last is still running when the time stops at 100.
    EXPECT_EQ((std::vector<uint32_t>{30000, 30000, 30000, 30000}), m_clock.SleepLengths());
    EXPECT_TRUE(Contains(m_ownerLogger.Texts(), "WARNING|The heartbeat interval is 18446744073709551 seconds.It will "
                                                "overflow when converting to milliseconds."));
}

TEST_F(HeartbeatTest, StoppingAHandlerDuringItsSendWaitsForItAndEndsIt)
{
    // A gate that holds the send open until the test lets it go, so that Stop is certain to arrive
    // in the middle of it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RecordingHandler* const handler = Register("S", 10, [&] {
        released.wait();
        m_events.Add("S ends");
    });
    Post();
    // The loop must be asleep toward the handler before the time moves, or it would compute its
    // first sleep from the later time.
    m_clock.AwaitSleep(1);
    m_clock.Advance(10000);
    // The send is recorded before the handler waits at the gate, so one event means that the send
    // is under way.
    m_events.AwaitCount(1);

    std::thread stopper([&] {
        handler->Stop();
        m_events.Add("stop returned");
    });
    // Time for a Stop that does not wait to return before the send ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release.set_value();
    stopper.join();

    // Not sent again; deleted right after that attempt, without the time
    // moving, whether or not Stop has returned by then.
    m_events.AwaitCount(4);
    Strings events = m_events.Get();
    // The first two events have a fixed order: the send, then its end, which Stop has to wait for.
    // The deletion and the return of Stop happen on different threads, so only these are sorted.
    std::sort(events.begin() + 2, events.end());
    EXPECT_EQ((Strings{At("S", 10000), "S ends", "S deleted", "stop returned"}), events);
    m_clock.RunUntil(START + 100000);
    // Nine more intervals pass without a fifth event.
    EXPECT_EQ(4u, m_events.Get().size());
    EXPECT_EQ(0u, m_manager->GetHandlerCount());

    // The owner's log ends with the warning; the rest goes to the manager's.
    const Strings owner = m_ownerLogger.Texts();
    EXPECT_EQ("WARNING|This is the last log entry for the heartbeat handler S in this log file. Subsequent log "
              "entries will be logged to the file of the logger associated with the heartbeat manager.",
              owner.back());
    // Stop moves the handler to the manager's logger, because the owner may destroy its own once
    // Stop has returned.
    EXPECT_TRUE(Contains(m_managerLogger.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));
}

// What the owners do at a virtual time (milliseconds after START): register a
// handler or stop it; and every send and deletion that follows, in order.
TEST_F(HeartbeatTest, OrderAndRemovalOfTheSchedule)
{
    enum Action
    {
        REGISTER,
        STOP
    };
    struct Step
    {
        uint64_t at;
        Action action;
        std::string id;
        // Read for a registration only; the STOP rows carry 0.
        uint64_t intervalSeconds;
        // A registration due before the loop's sleep ends wakes it.
        bool wakes;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        uint64_t runUntil;
        Strings events;
        // Handlers still listed after the run, which shows that stopped ones were removed and not
        // merely skipped.
        size_t handlersLeft;
    };
    // How wakes is chosen: an idle loop sleeps 30 s, so A due at 10 s wakes it, while L due at 30
    // s does not. In the row that registers A again, the loop still sleeps toward 10 s when the
    // new A, due at 13, arrives, so nothing wakes. At 15 s the loop sleeps toward 23, and the last
    // A, due at 17, wakes it.
    const Case cases[] = {
        {"due together: in the order of registration, round after round",
         {{0, REGISTER, "A", 10, true}, {0, REGISTER, "B", 10, false}, {0, REGISTER, "C", 10, false}},
         20000,
         {At("A", 10000), At("B", 10000), At("C", 10000), At("A", 20000), At("B", 20000), At("C", 20000)},
         3},
        {"the head stopped before it is due: the next one keeps its time",
         {{0, REGISTER, "A", 5, true}, {0, REGISTER, "B", 7, false}, {1000, STOP, "A", 0, false}},
         15000,
         {"A deleted", At("B", 7000), At("B", 14000)},
         1},
        {"a handler in the middle of the schedule stopped between its sends",
         {{0, REGISTER, "A", 4, true},
          {0, REGISTER, "B", 6, false},
          {0, REGISTER, "C", 9, false},
          {7000, STOP, "B", 0, false}},
         12000,
         {At("A", 4000), At("B", 6000), "B deleted", At("A", 8000), At("C", 9000), At("A", 12000)},
         2},
        {"the only one stopped after its send: nothing is left",
         {{0, REGISTER, "A", 4, true}, {5000, STOP, "A", 0, false}},
         60000,
         {At("A", 4000), "A deleted"},
         0},
        {"stopped and registered again: due one interval after the new registration",
         {{0, REGISTER, "A", 10, true},
          {3000, STOP, "A", 0, false},
          {3000, REGISTER, "A", 10, false},
          {15000, STOP, "A", 0, false},
          {15000, REGISTER, "A", 2, true}},
         19000,
         {"A deleted", At("A", 13000), "A deleted", At("A", 17000), At("A", 19000)},
         1},
        {"registered behind a handler due later: sent first",
         {{0, REGISTER, "L", 30, false}, {1000, REGISTER, "E", 2, true}},
         31000,
         {At("E", 3000), At("E", 5000), At("E", 7000), At("E", 9000), At("E", 11000), At("E", 13000),
          At("E", 15000), At("E", 17000), At("E", 19000), At("E", 21000), At("E", 23000), At("E", 25000),
          At("E", 27000), At("E", 29000), At("L", 30000), At("E", 31000)},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case has its own clock, events and manager, and only the pool and the loggers are
        // shared, so times start again at START.
        VirtualClock clock(START);
        Events events;
        DSHeartbeatManager manager(m_managerLogger, clock);
        std::map<std::string, RecordingHandler*> handlers;
        manager.PostTo(m_pool);
        for (const Step& step : c.steps)
        {
            clock.RunUntil(START + step.at);
            if (REGISTER == step.action)
            {
                AutoPtr<DSHeartbeatHandler> handler(
                    new RecordingHandler(step.id, step.intervalSeconds, m_ownerLogger, clock, events));
                // Registering an id again replaces the pointer; the earlier handler was stopped
                // and may already be deleted.
                handlers[step.id] = static_cast<RecordingHandler*>(handler.Get());
                // Counted before the registration, because the loop may be awake and asleep again
                // before the call returns.
                const size_t sleeps = clock.Sleeps().size();
                manager.RegisterHeartbeatHandler(std::move(handler));
                if (step.wakes)
                {
                    // The registration ends the sleep: the next one counts
                    // it in.
                    clock.AwaitSleep(sleeps + 1);
                }
            }
            else
            {
                // at() throws for an id that was never registered, where operator[] would yield a
                // null pointer to call through.
                handlers.at(step.id)->Stop();
            }
        }
        clock.RunUntil(START + c.runUntil);
        EXPECT_EQ(c.events, events.Get());
        EXPECT_EQ(c.handlersLeft, manager.GetHandlerCount());
        // Stopped while its clock and events are still alive; the loop uses both.
        manager.Stop();
    }
}

// Whatever ran before, a closed statement's handler leaves nothing behind:
// the schedule holds only the handlers still in use.
TEST_F(HeartbeatTest, StoppedHandlersLeaveNothingBehind)
{
    Post();
    m_clock.AwaitSleep(1);
    RecordingHandler* const kept = Register("kept", 20);
    // Due before the loop's sleep ends, the registration wakes it: the clock
    // may only move on once the loop sleeps again toward the handler.
    m_clock.AwaitSleep(2);
    for (int statement = 0; statement < 2000; ++statement)
    {
        // An interval of 30 s lies behind the 20 s of the kept handler, so these registrations do
        // not wake the loop. The pointer is used for this one call only.
        Register("S" + std::to_string(statement), 30)->Stop();
    }
    EXPECT_EQ(1u, m_manager->GetHandlerCount());
    // One deletion per stopped handler, all recorded without the time moving.
    EXPECT_EQ(2000u, m_events.Get().size());
    m_clock.RunUntil(START + 40000);
    const Strings events = m_events.Get();
    // The first 2000 events are the deletions; what follows must be the kept handler's sends
    // alone.
    EXPECT_EQ((Strings{At("kept", 20000), At("kept", 40000)}), Strings(events.begin() + 2000, events.end()));
    kept->Stop();
    EXPECT_EQ(0u, m_manager->GetHandlerCount());
}

TEST_F(HeartbeatTest, AfterStopTheOwnerMayDestroyItsLoggerWhileTheLoopRuns)
{
    // Handlers due all the time keep the loop sending while their owners stop
    // them and destroy their loggers: no line may reach a destroyed logger
    // (the sanitizer builds see it).
    Post();
    for (int round = 0; round < 20; ++round)
    {
        // At LOG_OFF it stores nothing, but any call on it still touches the object, which is
        // enough for a sanitizer to report one made after its destruction.
        std::unique_ptr<RecordingLogger> owner(new RecordingLogger(Tavro::Support::LOG_OFF));
        std::atomic<int> sends(0);
        // An interval of 0 makes the handler due again as soon as it was sent. It counts in a
        // local of this round, which works only because no send runs after Stop has returned.
        RecordingHandler* const handler = Register(
            "R" + std::to_string(round), 0, [&sends] { ++sends; }, owner.get());
        const auto limit = std::chrono::steady_clock::now() + HANG_LIMIT;
        // Three sends show that the loop is busy with this handler, so Stop competes with a
        // running schedule and not with a sleeping one.
        while (sends.load() < 3)
        {
            if (std::chrono::steady_clock::now() > limit)
            {
                FailOnHang("a handler to be sent");
            }
            std::this_thread::yield();
        }
        handler->Stop();
        owner.reset();
        // Read after Stop returned: any later increase means that a send was still running or
        // started afterwards.
        const int sent = sends.load();
        std::this_thread::yield();
        EXPECT_EQ(sent, sends.load()) << "sent after Stop returned";
    }
}

TEST_F(HeartbeatTest, StoppingTheManagerStopsItsHandlers)
{
    // One logger per handler, so the checks below can show that neither owner's log received the
    // line about stopping.
    RecordingLogger ownerP(Tavro::Support::LOG_DEBUG);
    RecordingLogger ownerQ(Tavro::Support::LOG_DEBUG);
    Register("P", 10, nullptr, &ownerP);
    Register("Q", 20, nullptr, &ownerQ);
    Post();
    m_clock.RunUntil(START + 15000);
    const size_t sleepsBefore = m_clock.Sleeps().size();

    WithinHangLimit("the manager to stop", [&] { m_manager->Stop(); });
    // Only the time moves here: the loop has ended, so there is no further sleep to wait for.
    m_clock.Advance(100000);
    // No deletion yet: Stop ends the handlers, but the manager keeps them until it is destroyed.
    EXPECT_EQ((Strings{At("P", 10000)}), m_events.Get());
    EXPECT_EQ(sleepsBefore, m_clock.Sleeps().size());

    EXPECT_EQ(2u, CountStartingWith(m_managerLogger.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));
    EXPECT_FALSE(Contains(ownerP.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));
    EXPECT_FALSE(Contains(ownerQ.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));

    // The manager deletes what it still lists.
    m_manager.reset(new DSHeartbeatManager(m_managerLogger, m_clock));
    // The old manager is gone by now, and its deletions are in the list. The new one is there for
    // the fixture's destructor to stop.
    Strings events = m_events.Get();
    std::sort(events.begin() + 1, events.end());
    EXPECT_EQ((Strings{At("P", 10000), "P deleted", "Q deleted"}), events);
}

TEST_F(HeartbeatTest, StopBeforeTheLoopBeganRecordsTheRequestAndALateRunLeavesAtOnce)
{
    Register("H", 10);
    // The manager was never posted, so there is no loop to wait for, and Stop must not wait for
    // one.
    WithinHangLimit("Stop of a manager whose loop never began", [&] { m_manager->Stop(); });
    EXPECT_TRUE(Contains(m_managerLogger.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));
    // Called directly, as a pool would do late: the recorded request ends the loop before its
    // first sleep or send.
    WithinHangLimit("a Run after Stop", [&] { m_manager->Run(); });
    EXPECT_TRUE(m_clock.Sleeps().empty());
    EXPECT_TRUE(m_events.Get().empty());
}

TEST_F(HeartbeatTest, AManagerWhosePostFailedIsDestroyedWithoutWaiting)
{
    // Never started, so it accepts no task and PostTo throws.
    Tavro::Support::ThreadPool inactive;
    EXPECT_THROW(m_manager->PostTo(inactive), ErrorException);
    WithinHangLimit("destruction of an unposted manager", [&] { m_manager.reset(); });
    // The fixture's destructor calls Stop through this pointer, so it must not stay null.
    m_manager.reset(new DSHeartbeatManager(m_managerLogger, m_clock));
}

TEST_F(HeartbeatTest, AHandlerStoppedBeforeRegistrationKeepsItsOwnLoggerUntilThen)
{
    AutoPtr<DSHeartbeatHandler> handler(NewHandler("H", 10));
    // No manager has the handler yet, so there is no other logger for this line to go to than the
    // owner's.
    handler->Stop();
    EXPECT_TRUE(Contains(m_ownerLogger.Texts(), "DEBUG|Signaled the heartbeat handler to stop."));
    // Emptied so that the last check sees only lines written from the registration on.
    m_ownerLogger.Clear();

    m_manager->RegisterHeartbeatHandler(std::move(handler));
    Post();
    m_clock.RunUntil(START + 10000);
    // The deletion happens on the loop's thread, so the test waits for it before comparing.
    m_events.AwaitCount(1);
    EXPECT_EQ((Strings{"H deleted"}), m_events.Get());
    // From registration on, its lines go to the manager's logger.
    EXPECT_TRUE(Contains(m_managerLogger.Texts(), "DEBUG|The heartbeat handler H has been stopped."));
    EXPECT_FALSE(Contains(m_ownerLogger.Texts(), "DEBUG|The heartbeat handler H has been stopped."));
}

TEST_F(HeartbeatTest, AFailingClockIsLoggedAndTheLoopGoesOn)
{
    Register("A", 10);
    Post();
    m_clock.AwaitSleep(1);
    // Armed while the loop sleeps, so the read that fails is the one made after waking at 10 s.
    m_clock.FailNextRead();
    m_clock.RunUntil(START + 10000);
    // The failed round sleeps the maximum, then the handler is sent.
    m_clock.RunUntil(START + 40000);
    EXPECT_EQ((Strings{At("A", 40000)}), m_events.Get());
    // 10 s to the first due time, 30 s after the failed read, then 10 s again once the handler was
    // sent at 40 s.
    EXPECT_EQ((std::vector<uint32_t>{10000, 30000, 10000}), m_clock.SleepLengths());
    EXPECT_EQ(1u, CountStartingWith(m_managerLogger.Texts(), "ERROR|"));
}

TEST(DSHeartbeatManagerSettingTest, MaximumSleepOfTheSetting)
{
    struct Case
    {
        std::string setting;
        uint32_t milliseconds;
        std::string debugLine; // its start; "" for none
    };
    const std::string conversionError = "DEBUG|An error had occurred while attempting to convert the value ";
    // 4294967 seconds are 4294967000 ms and still fit into 32 bits. One second more gives
    // 4294968000, which would wrap around to 704 ms, so the result stays at the 32-bit maximum.
    // Text that is not a plain unsigned 32-bit number, such as a leading space or a sign, falls
    // back to 30 s and leaves a debug line.
    const Case cases[] = {
        {"", 30000, ""},
        {"5", 5000, ""},
        {"1", 1000, ""},
        {"4294967", 4294967000u, ""},
        // Past 32 bits: the longest wait, not a wrapped short one.
        {"4294968", 4294967295u, ""},
        {"4294967295", 4294967295u, ""},
        // 0 would make the loop spin.
        {"0", 30000, conversionError + "0 passed in for the configuration HeartBeatManagerMaxSleepInterval"},
        {"abc", 30000, conversionError + "abc passed in for the configuration HeartBeatManagerMaxSleepInterval"},
        {"-1", 30000, conversionError + "-1 passed in"},
        {" 5", 30000, conversionError + " 5 passed in"},
        {"4294967296", 30000, conversionError + "4294967296 passed in"},
    };
    for (const Case& c : cases)
    {
        RecordingLogger logger(Tavro::Support::LOG_DEBUG);
        EXPECT_EQ(c.milliseconds, DSHeartbeatManager::ToMaxSleepInterval(c.setting, logger)) << "'" << c.setting << "'";
        const Strings lines = logger.Texts();
        if (c.debugLine.empty())
        {
            // An accepted value, and also an absent one, must not log anything.
            EXPECT_TRUE(lines.empty()) << "'" << c.setting << "'";
        }
        else
        {
            ASSERT_EQ(1u, lines.size()) << "'" << c.setting << "'";
            // Position 0 means that the line starts with the expected text; the wording of the
            // detail at its end is left open.
            EXPECT_EQ(0u, lines[0].find(c.debugLine)) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find(" as an unsigned 32-bit integer. Error detail: ")) << lines[0];
        }
    }
}

TEST(DSHeartbeatManagerFactoryTest, ManagersRunOnThePoolAndTheFactoryEndsAfterThem)
{
    RecordingLogger factoryLogger(Tavro::Support::LOG_DEBUG);
    RecordingLogger managerLogger(Tavro::Support::LOG_DEBUG);
    Events events;
    // Declared outside the block, so the managers outlive the factory and its pool. That works
    // because both are stopped before the factory goes.
    AutoPtr<DSHeartbeatManager> fetch;
    AutoPtr<DSHeartbeatManager> token;
    {
        std::unique_ptr<DSHeartbeatManagerFactory> factory(new DSHeartbeatManagerFactory(factoryLogger));
        fetch = factory->CreateHeartbeatManager(managerLogger);
        token = factory->CreateHeartbeatManager(managerLogger);
        EXPECT_FALSE(factory->GetThreadPool().IsStopped());
        // Repeated calls return the same pool.
        EXPECT_EQ(&factory->GetThreadPool(), &factory->GetThreadPool());

        // On the system clock: due at once, sent, and it ends itself.
        RecordingHandler* handler = nullptr;
        // The callback captures the variable by reference, because the handler's address is known
        // only after its construction. It is set before the registration, so the first send finds
        // it filled. Stop is called here from inside the handler's own send and must not wait for
        // that send to end.
        AutoPtr<DSHeartbeatHandler> once(new RecordingHandler(
            "once", 0, managerLogger, DSHeartbeatClock::GetSystemClock(), events, [&handler] { handler->Stop(); }));
        handler = static_cast<RecordingHandler*>(once.Get());
        token->RegisterHeartbeatHandler(std::move(once));
        // Two events: the one send and the deletion that follows it.
        events.AwaitCount(2);
        const Strings done = events.Get();
        // Real time cannot be predicted, so only the part before it is compared.
        EXPECT_EQ(0u, done[0].find("once@"));
        EXPECT_EQ("once deleted", done[1]);

        // Each loop holds a thread of the factory's pool, so both must end before the pool can.
        WithinHangLimit("the managers to stop", [&] {
            fetch->Stop();
            token->Stop();
        });
        WithinHangLimit("the factory's pool to end", [&] { factory.reset(); });
    }
    // Still two events: nothing was sent after the handler stopped itself.
    EXPECT_EQ((Strings{"once@", "once deleted"}.size()), events.Get().size());
}

// A heartbeat loop on a pool thread may read the system clock while the
// process exits. An exit handler registered before the clock was first asked
// for runs after static destruction would have destroyed it: the clock must
// still answer there.
TEST(HeartbeatSystemClockDeathTest, TheSystemClockStillAnswersAfterStaticDestruction)
{
    // This style runs the test program anew for the child, so no earlier test there has asked for
    // the clock before the exit handler is registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] {
                const uint64_t now = DSHeartbeatClock::GetSystemClock().GetCurrentTimeMs(nullptr);
                // _Exit ends the process inside the handler, so its code replaces the 2 passed to
                // exit below. 0 therefore proves that the handler ran and got a plausible time.
                std::_Exit((START < now) ? 0 : 1);
            });
            EXPECT_LT(START, DSHeartbeatClock::GetSystemClock().GetCurrentTimeMs(nullptr));
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
