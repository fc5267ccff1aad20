/*
 * Checks the blocking and waking of the critical section, condition variable, reader-writer lock
 * and semaphore by letting std::async threads block on them and watching their futures. A future
 * that stays pending shows a blocked thread, and one that becomes ready shows that it was let
 * through. The condition variable cases start a waiter through helpers that return once it is
 * waiting, and they notify with the variable's lock held. Each primitive is declared before the
 * futures that use it, because a future from std::async waits for its thread when destroyed, and
 * that thread still needs the primitive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "Support/ConditionVariable.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/RWLock.h"
#include "Support/Semaphore.h"
#include "threads_sync.h"

using namespace Tavro::Support;
using namespace ThreadsTest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Starts in_wait on a new thread with the variable's lock held and returns
// once that thread is inside the wait: taking the lock here succeeds only
// after the waiter released it by waiting.
std::future<bool> StartWaiter(ConditionVariable& io_cv, std::function<bool()> in_wait)
{
    // Shared with the new thread, because this function may return while that thread is still
    // inside set_value.
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> hasEntered = entered->get_future();
    std::future<bool> result = std::async(std::launch::async, [&io_cv, in_wait, entered] {
        CriticalSectionLock lock(io_cv);
        // Set with the lock held, so the lock below cannot be taken before in_wait gives it up.
        entered->set_value();
        return in_wait();
    });
    // Without this the lock below might be taken before the new thread has it, and the function
    // would return with nobody waiting.
    hasEntered.wait();
    CriticalSectionLock lock(io_cv);
    return result;
}

std::future<bool> StartUntimedWaiter(ConditionVariable& io_cv)
{
    return StartWaiter(io_cv, [&io_cv] { return io_cv.Wait(0); });
}

// in_milliseconds must not be 0, which would mean a wait without a time-out.
std::future<bool> StartTimedWaiter(ConditionVariable& io_cv, unsigned int in_milliseconds)
{
    return StartWaiter(io_cv, [&io_cv, in_milliseconds] { return io_cv.Wait(in_milliseconds); });
}

void NotifyOne(ConditionVariable& io_cv)
{
    CriticalSectionLock lock(io_cv);
    io_cv.Notify();
}

void NotifyEveryone(ConditionVariable& io_cv)
{
    CriticalSectionLock lock(io_cv);
    io_cv.NotifyAll();
}

// get() blocks until the waiter is done and empties the future, so a vector can be counted once.
int CountTrue(std::vector<std::future<bool>>& io_results)
{
    int count = 0;
    for (std::future<bool>& result : io_results)
    {
        count += result.get() ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(CriticalSectionTest, OwnerReentersAndOthersWaitForTheLastLeave)
{
    CriticalSection cs;
    cs.Enter();
    cs.Enter(); // recursive: does not block

    // The lock lets its owner enter again, so the probe has to run on another thread;
    // std::launch::async makes sure that it does.
    std::future<void> otherEntered = std::async(std::launch::async, [&cs] {
        CriticalSectionLock lock(cs);
    });
    EXPECT_TRUE(StaysPending(otherEntered));
    // Two Enter calls need two Leave calls: after this one the section is still owned once, and
    // the other thread must go on waiting.
    cs.Leave();
    EXPECT_TRUE(StaysPending(otherEntered));
    cs.Leave();
    EXPECT_TRUE(IsReadySoon(otherEntered));
}

TEST(CriticalSectionTest, LockIsLeftWhenAnExceptionPasses)
{
    CriticalSection cs;
    try
    {
        CriticalSectionLock lock(cs);
        // Unwinding destroys the lock object before the handler runs, and that is what leaves the
        // section.
        throw 1;
    }
    catch (int)
    {
    }
    // Tried from another thread, since this one could enter again even if the section were still
    // held.
    std::future<void> otherEntered = std::async(std::launch::async, [&cs] {
        CriticalSectionLock lock(cs);
    });
    EXPECT_TRUE(IsReadySoon(otherEntered));
}

TEST(ConditionVariableTest, UntimedWaitBlocksUntilNotified)
{
    ConditionVariable cv;
    std::future<bool> waiter = StartUntimedWaiter(cv);
    EXPECT_TRUE(StaysPending(waiter)) << "Wait(0) means no time-out, not an instant return";
    NotifyOne(cv);
    ASSERT_TRUE(IsReadySoon(waiter));
    EXPECT_TRUE(waiter.get());
}

TEST(ConditionVariableTest, NotifyWithoutWaiterIsNotRemembered)
{
    ConditionVariable cv;
    NotifyOne(cv);
    NotifyEveryone(cv);
    // A timed waiter, so that it ends by itself when, as expected, neither of the earlier
    // notifications is there for it.
    EXPECT_FALSE(StartTimedWaiter(cv, 50).get());
}

TEST(ConditionVariableTest, OneNotifyReleasesExactlyOneOfTwoWaiters)
{
    // Untimed waiters: no time-out can stand in for the notify on a loaded
    // machine. After one Notify exactly one returns; the other stays waiting
    // until a second Notify.
    ConditionVariable cv;
    std::vector<std::future<bool>> waiters;
    waiters.push_back(StartUntimedWaiter(cv));
    waiters.push_back(StartUntimedWaiter(cv));
    NotifyOne(cv);
    const Clock::time_point bound = Clock::now() + MUST_HAPPEN;
    // waiters.size() stands for "none released yet".
    size_t released = waiters.size();
    while (released == waiters.size() && Clock::now() < bound)
    {
        // Either waiter may be the one released, so both are polled in turn for a millisecond
        // each. Should both be ready, one of them is taken as released and the check on the other
        // one fails.
        for (size_t i = 0; i < waiters.size(); ++i)
        {
            if (waiters[i].wait_for(milliseconds(1)) == std::future_status::ready)
            {
                released = i;
            }
        }
    }
    // Has to stop the test here: with released still 2, the index 1 - released below would wrap
    // around.
    ASSERT_LT(released, waiters.size()) << "no waiter was released";
    // Turns 0 into 1 and 1 into 0; this works for exactly two waiters.
    std::future<bool>& other = waiters[1 - released];
    EXPECT_TRUE(StaysPending(other)) << "one Notify released both waiters";
    EXPECT_TRUE(waiters[released].get());
    NotifyOne(cv);
    ASSERT_TRUE(IsReadySoon(other));
    EXPECT_TRUE(other.get());
}

TEST(ConditionVariableTest, NotifyAllReleasesThreeWaitersButNotALaterOne)
{
    ConditionVariable cv;
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.push_back(StartUntimedWaiter(cv));
    }
    // All three are known to be waiting by now, so each of them must get its wake-up from this
    // single call.
    NotifyEveryone(cv);
    for (std::future<bool>& waiter : waiters)
    {
        ASSERT_TRUE(IsReadySoon(waiter));
    }
    EXPECT_EQ(3, CountTrue(waiters));
    EXPECT_FALSE(StartTimedWaiter(cv, 50).get()) << "grants must not outlive the waiters they were for";
}

TEST(ConditionVariableTest, TimedWaitTimesOutAndLeavesNoWaiterBehind)
{
    ConditionVariable cv;
    // Taken before the waiter starts, so the measured time cannot be shorter than the wait itself.
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(StartTimedWaiter(cv, 50).get());
    const auto elapsed = Clock::now() - start;
    // Never early; late only by what a loaded machine can explain.
    EXPECT_GE(elapsed, milliseconds(50));
    EXPECT_LT(elapsed, milliseconds(50) + MUST_HAPPEN);

    // Were the timed-out waiter still counted, this Notify would grant a
    // wake-up that the next waiter then takes without being notified.
    NotifyOne(cv);
    EXPECT_FALSE(StartTimedWaiter(cv, 50).get());
}

TEST(ConditionVariableTest, NotifyLandingAsTheTimeRunsOutIsTakenNotLost)
{
    ConditionVariable cv;
    // Taken before the waiter starts, so the waiter's own deadline is slightly later; the extra 30
    // ms below cover the difference.
    const Clock::time_point deadline = Clock::now() + milliseconds(50);
    std::future<bool> waiter = StartTimedWaiter(cv, 50);
    {
        // Hold the lock until the waiter's deadline has surely passed, then
        // notify: the waiter sees the time-out and the grant together.
        CriticalSectionLock lock(cv);
        // A waiter whose time runs out must take the lock again before it can return. Holding the
        // lock throughout keeps it from reporting the time-out before the notification is there.
        while (Clock::now() < deadline + milliseconds(30))
        {
        }
        cv.Notify();
    }
    EXPECT_TRUE(waiter.get());
    EXPECT_FALSE(StartTimedWaiter(cv, 30).get()) << "the grant was taken once";
}

TEST(ConditionVariableTest, DeadlineCarriesNanosecondsIntoSeconds)
{
    struct Case
    {
        timespec start;
        unsigned int milliseconds;
        timespec expected;
    };
    // In the first case 999500000 ns plus 600 ms is 1599500000 ns, which becomes one more second
    // and 599500000 ns. 1999 ms adds a whole second and a carry, giving 12. The last case is the
    // largest unsigned time-out, 4294967 s and 295 ms, which would overflow 32 bits if it were
    // turned into nanoseconds as a whole.
    const Case cases[] = {
        {{10, 999500000}, 600, {11, 599500000}},
        {{10, 999500000}, 1999, {12, 998500000}},
        {{10, 0}, 5000, {15, 0}},
        {{10, 123}, 0, {10, 123}},
        {{10, 999999999}, 1, {11, 999999}},
        {{0, 500000000}, 4294967295u, {4294967, 795000000}},
    };
    for (const Case& c : cases)
    {
        const timespec deadline = AddMilliseconds(c.start, c.milliseconds);
        EXPECT_EQ(c.expected.tv_sec, deadline.tv_sec) << c.milliseconds;
        EXPECT_EQ(c.expected.tv_nsec, deadline.tv_nsec) << c.milliseconds;
        // POSIX timed waits reject a tv_nsec of 1000000000 or more, so the carry is required, not
        // cosmetic.
        EXPECT_LT(deadline.tv_nsec, 1000000000L);
    }
}

TEST(RWLockTest, ReadersShareAndAWriterWaitsForAllOfThem)
{
    RWLock rw;
    // Each reader arrives while holding the lock, so the latch can fill only if both hold it at
    // the same time.
    Latch bothReading(2);
    // One promise for each reader, so that they can be let go one after the other.
    std::promise<void> releaseFirst;
    std::promise<void> releaseSecond;
    auto reader = [&rw, &bothReading](std::future<void> in_release) {
        rw.AcquireRead();
        const bool shared = bothReading.ArriveAndWait();
        in_release.wait();
        rw.ReleaseRead();
        return shared;
    };
    std::future<bool> first = std::async(std::launch::async, reader, releaseFirst.get_future());
    std::future<bool> second = std::async(std::launch::async, reader, releaseSecond.get_future());
    ASSERT_TRUE(bothReading.Wait()) << "two readers must hold the lock at once";

    std::future<void> writer = std::async(std::launch::async, [&rw] {
        rw.AcquireWrite();
        rw.ReleaseWrite();
    });
    EXPECT_TRUE(StaysPending(writer));
    releaseFirst.set_value();
    EXPECT_TRUE(first.get());
    // One reader has left but the other still holds the lock, so the writer must not be let in
    // yet.
    EXPECT_TRUE(StaysPending(writer));
    releaseSecond.set_value();
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(IsReadySoon(writer));
}

TEST(RWLockTest, AWriterExcludesReadersAndWriters)
{
    RWLock rw;
    rw.AcquireWrite();
    std::future<void> reader = std::async(std::launch::async, [&rw] {
        rw.AcquireRead();
        rw.ReleaseRead();
    });
    std::future<void> writer = std::async(std::launch::async, [&rw] {
        rw.AcquireWrite();
        rw.ReleaseWrite();
    });
    EXPECT_TRUE(StaysPending(reader));
    EXPECT_TRUE(StaysPending(writer));
    // Both threads are waiting now. Either may go first; each releases what it took, so the other
    // one follows.
    rw.ReleaseWrite();
    EXPECT_TRUE(IsReadySoon(reader));
    EXPECT_TRUE(IsReadySoon(writer));
}

TEST(SemaphoreTest, CountsUpsAndRefusesPastTheCount)
{
    // Starts with a count of 0, so the two Up calls below allow exactly two Down calls and the
    // third one times out.
    Semaphore semaphore;
    semaphore.Up();
    semaphore.Up();
    EXPECT_TRUE(semaphore.Down(10));
    EXPECT_TRUE(semaphore.Down(10));
    EXPECT_FALSE(semaphore.Down(10));
    // For the semaphore 0 means try once without waiting, unlike Wait(0) of the condition
    // variable, which waits without a time-out.
    EXPECT_FALSE(semaphore.Down(0));
    semaphore.Up();
    EXPECT_TRUE(semaphore.Down(0)) << "a count already there is taken without waiting";
}

TEST(SemaphoreTest, DownWaitsForAnUpFromAnotherThread)
{
    Semaphore semaphore;
    std::future<bool> untimed = std::async(std::launch::async, [&semaphore] { return semaphore.Down(); });
    // A minute is long enough that the time-out does not end this wait while the test watches it.
    std::future<bool> timed = std::async(std::launch::async, [&semaphore] { return semaphore.Down(60000); });
    EXPECT_TRUE(StaysPending(untimed));
    EXPECT_TRUE(StaysPending(timed));
    // Two waiters need two Up calls, as each successful Down takes one from the count.
    semaphore.Up();
    semaphore.Up();
    ASSERT_TRUE(IsReadySoon(untimed));
    ASSERT_TRUE(IsReadySoon(timed));
    EXPECT_TRUE(untimed.get());
    EXPECT_TRUE(timed.get());
}

TEST(SemaphoreTest, TimedDownRunsItsFullTimeOutAcrossSecondBoundaries)
{
    Semaphore semaphore;
    const Clock::time_point start = Clock::now();
    // One and a half seconds add a whole second and half a second of nanoseconds, which carries
    // into the seconds whenever the clock's fraction is already at .5 or more.
    EXPECT_FALSE(semaphore.Down(1500));
    const auto elapsed = Clock::now() - start;
    // Never early; late only by what a loaded machine can explain.
    EXPECT_GE(elapsed, milliseconds(1500));
    EXPECT_LT(elapsed, milliseconds(1500) + MUST_HAPPEN);
}

TEST(SemaphoreTest, ManyThreadsBalanceUpsAndDowns)
{
    Semaphore semaphore;
    constexpr int PER_THREAD = 2000;
    // Four threads add to it at the same time, so it must be atomic.
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    // Four pairs of threads, one raising and one taking in each, make 8000 calls of either kind.
    // Down has no time-out here, so a lost Up would leave a taker waiting and the joins below
    // would not finish.
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&semaphore] {
            for (int i = 0; i < PER_THREAD; ++i)
            {
                semaphore.Up();
            }
        });
        threads.emplace_back([&semaphore, &taken] {
            for (int i = 0; i < PER_THREAD; ++i)
            {
                taken += semaphore.Down() ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(4 * PER_THREAD, taken.load());
    // As many were taken as were raised, so the count must be back at 0.
    EXPECT_FALSE(semaphore.Down(0));
}
