// Helpers of the heartbeat tests: a virtual clock the test moves on while the
// manager's loop runs on a real pool thread, and a handler that records its
// sends, its end and what it was told.
#pragma once

#include "DriverSupport/DSHeartbeatClock.h"
#include "DriverSupport/DSHeartbeatHandler.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace FerrowTest {

// Waits for a condition on real threads. Only a fault makes it last: the
// bound turns a hang into a failure instead of a stuck test run.
constexpr std::chrono::seconds HANG_LIMIT(60);

[[noreturn]] inline void FailOnHang(const char* in_what)
{
    std::fprintf(stderr, "Hung waiting for %s\n", in_what);
    std::fflush(stderr);
    std::abort();
}

// Time in milliseconds that moves only when the test says so. The loop's
// sleeps are recorded; a sleep ends when the test moves the time to its end
// or when the manager's semaphore is signalled (registration, stop) during
// it.
class VirtualClock : public Tavro::DriverSupport::DSHeartbeatClock
{
public:
    struct Sleep
    {
        uint32_t length;
        bool wokenEarly;
    };

    explicit VirtualClock(uint64_t in_start) : m_now(in_start) {}

    uint64_t GetCurrentTimeMs(Tavro::Support::ILogger*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failNextRead)
        {
            m_failNextRead = false;
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 110, L"DSgettimeofdayError",
                                                 std::vector<Tavro::Support::tavro_wstring>{L"-1"});
        }
        return m_now;
    }

    bool WaitForWakeUp(const Tavro::Support::Semaphore& in_wakeUp, uint32_t in_milliseconds) override
    {
        // Wake-ups signalled before the sleep (registrations made before the
        // loop ran) end it at once; taking them all here keeps the sleeps a
        // test sees independent of when the loop got to them.
        if (in_wakeUp.Down(0))
        {
            while (in_wakeUp.Down(0))
            {
            }
            return true;
        }
        size_t index = 0;
        uint64_t end = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            index = m_sleeps.size();
            m_sleeps.push_back(Sleep{in_milliseconds, false});
            end = m_now + in_milliseconds;
            m_sleepEnd = end;
            m_isSleeping = true;
        }
        m_changed.notify_all();
        for (;;)
        {
            // Short real waits on the real semaphore, so that its wake-ups
            // end the sleep as they would end a long one.
            const bool woken = in_wakeUp.Down(1);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (woken || m_now >= end)
            {
                m_sleeps[index].wokenEarly = woken;
                m_isSleeping = false;
                m_changed.notify_all();
                return woken;
            }
        }
    }

    uint64_t Now()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }

    void Advance(uint64_t in_milliseconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += in_milliseconds;
    }

    // The next read of the time raises the clock's error.
    void FailNextRead()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failNextRead = true;
    }

    // Waits until the loop sleeps for the in_count-th time (counted from 1);
    // answers the virtual time at which that sleep ends.
    uint64_t AwaitSleep(size_t in_count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        AwaitLocked(
            lock, [&] { return (m_sleeps.size() >= in_count) && m_isSleeping; }, "the heartbeat loop to sleep");
        return m_sleepEnd;
    }

    // Lets the loop run until it sleeps past in_end: whenever it sleeps, the
    // time moves to the end of that sleep, and the next sleep is awaited.
    // Returns with the loop asleep and the time at in_end.
    void RunUntil(uint64_t in_end)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            AwaitLocked(
                lock, [&] { return m_isSleeping; }, "the heartbeat loop to sleep");
            if (m_sleepEnd > in_end)
            {
                m_now = in_end;
                return;
            }
            m_now = m_sleepEnd;
            const size_t sleep = m_sleeps.size();
            AwaitLocked(
                lock, [&] { return !m_isSleeping || (m_sleeps.size() != sleep); }, "the heartbeat loop to wake");
        }
    }

    std::vector<Sleep> Sleeps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sleeps;
    }

    // The lengths of the sleeps.
    std::vector<uint32_t> SleepLengths()
    {
        std::vector<uint32_t> lengths;
        for (const Sleep& sleep : Sleeps())
        {
            lengths.push_back(sleep.length);
        }
        return lengths;
    }

private:
    template <class Condition>
    void AwaitLocked(std::unique_lock<std::mutex>& io_lock, Condition in_condition, const char* in_what)
    {
        if (!m_changed.wait_for(io_lock, HANG_LIMIT, in_condition))
        {
            FailOnHang(in_what);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_now;
    uint64_t m_sleepEnd = 0;
    bool m_isSleeping = false;
    bool m_failNextRead = false;
    std::vector<Sleep> m_sleeps;
};

// What handlers did, in order, from any thread: "<id>@<virtual ms>" for a
// send, "<id> deleted" for the end.
class Events
{
public:
    void Add(const std::string& in_event)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(in_event);
        }
        m_changed.notify_all();
    }

    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    void AwaitCount(size_t in_count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, HANG_LIMIT, [&] { return m_events.size() >= in_count; }))
        {
            FailOnHang("a heartbeat event");
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// Records each send at the time the clock shows, then does what the test
// asks of that send (throw, take time, wait). Its destruction is recorded.
class RecordingHandler : public Tavro::DriverSupport::DSHeartbeatHandler
{
public:
    RecordingHandler(const std::string& in_id, uint64_t in_intervalSeconds, Tavro::Support::ILogger& in_logger,
                     Tavro::DriverSupport::DSHeartbeatClock& in_clock, Events& io_events,
                     std::function<void()> in_duringSend = nullptr)
        : DSHeartbeatHandler(in_logger, in_clock),
          m_id(in_id),
          m_interval(in_intervalSeconds),
          m_clock(in_clock),
          m_events(io_events),
          m_duringSend(std::move(in_duringSend))
    {
    }

    ~RecordingHandler() override { m_events.Add(m_id + " deleted"); }

    const std::string& GetUniqueId() override { return m_id; }
    uint64_t GetHeartbeatInterval() const override { return m_interval; }

protected:
    void HandleSendHeartbeat() override
    {
        m_events.Add(m_id + "@" + std::to_string(m_clock.GetCurrentTimeMs(nullptr)));
        if (m_duringSend)
        {
            m_duringSend();
        }
    }

private:
    const std::string m_id;
    const uint64_t m_interval;
    Tavro::DriverSupport::DSHeartbeatClock& m_clock;
    Events& m_events;
    std::function<void()> m_duringSend;
};

} // namespace FerrowTest
