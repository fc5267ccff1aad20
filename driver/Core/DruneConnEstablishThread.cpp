#include "driver/Core/DruneConnEstablishThread.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::tavro_wstring;

DruneConnEstablishThread::DruneConnEstablishThread(DruneConnection& in_connection, unsigned int in_seconds)
    : Thread(nullptr),
      m_connection(in_connection),
      m_timeoutMilliseconds(in_seconds * 1000U),
      m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(in_seconds)),
      m_isSuccess(false)
{
}

DruneConnEstablishThread::~DruneConnEstablishThread()
{
    Join();
}

void DruneConnEstablishThread::DoExecute()
{
    try
    {
        m_connection.Establish();
        CriticalSectionLock lock(m_resultLock);
        m_isSuccess = true;
    }
    catch (const ErrorException& e)
    {
        CriticalSectionLock lock(m_resultLock);
        m_failure.Attach(new ErrorException(e));
    }
    catch (...)
    {
        // Reported by ThrowIfNotSuccess as an unknown failure.
    }
    Stop();
    // Raised after the result is recorded, so a waiter never sees the end
    // without the result.
    m_finished.Up();
}

void DruneConnEstablishThread::DoStop() {}

void DruneConnEstablishThread::ThrowTimeout()
{
    TAVROTHROW(ErrorException(Support::DIAG_CONN_TIMEOUT_EXPIRED, DRUNE_ERROR, tavro_wstring("DruneConnTimeoutError")));
}

void DruneConnEstablishThread::ThrowIfNotSuccess()
{
    if (!m_finished.Down(m_timeoutMilliseconds))
    {
        ThrowTimeout();
    }
    CriticalSectionLock lock(m_resultLock);
    if (m_isSuccess)
    {
        return;
    }
    // The attempt's waits end at the time-out too, so one may fail just
    // before the waiter sees the time-out: that failure is the time-out's.
    if (std::chrono::steady_clock::now() >= m_deadline)
    {
        ThrowTimeout();
    }
    if (!m_failure.IsNull())
    {
        TAVROTHROW(ErrorException(*m_failure));
    }
    TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                              tavro_wstring("DruneFailedToConnectWithUnknownError")));
}

} // namespace Drune
} // namespace Tavro
