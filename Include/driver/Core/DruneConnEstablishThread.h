// One timed connect attempt: runs the connection's Establish on its own
// thread while the caller waits at most the time-out for its result.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/Semaphore.h"
#include "Support/Thread.h"

#include <chrono>
#include <cstdint>

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace Drune {

class DruneConnection;

class DruneConnEstablishThread : public Support::Thread
{
public:
    DruneConnEstablishThread(DruneConnection& in_connection, unsigned int in_seconds);

    // Joins the worker (which must have ended or be ending).
    ~DruneConnEstablishThread() override;

    // After Start: returns when the attempt succeeded; raises a copy of its
    // ErrorException, HY000 "DruneFailedToConnectWithUnknownError" for any
    // other failure, or HYT01 "DruneConnTimeoutError" when it has not ended
    // within the time-out, or failed once it had passed.
    void ThrowIfNotSuccess();

protected:
    void DoExecute() override;
    // A running attempt cannot be interrupted: it ends when Establish does.
    void DoStop() override;

private:
    [[noreturn]] static void ThrowTimeout();

    DruneConnection& m_connection;
    Support::Semaphore m_finished;
    Support::CriticalSection m_resultLock;
    Support::AutoPtr<Support::ErrorException> m_failure;
    uint32_t m_timeoutMilliseconds;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_isSuccess;
};

} // namespace Drune
} // namespace Tavro
