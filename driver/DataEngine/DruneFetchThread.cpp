#include "driver/DataEngine/DruneFetchThread.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Semaphore.h"
#include "Support/Thread.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOFetchThread";

// Per row set on the reader's side: one level test when tracing is off.
void LogEntrance(Support::ILogger& in_log, const char* in_function)
{
    if (in_log.GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
    }
}

// One step of the hand-over: on the started thread's semaphore, else on the
// reader's own count while no thread is made.
void GiveOne(Support::Semaphore* io_semaphore, uint8_t& io_count)
{
    if (nullptr != io_semaphore)
    {
        io_semaphore->Up();
    }
    else
    {
        ++io_count;
    }
}

bool TakeOneNow(Support::Semaphore* io_semaphore, uint8_t& io_count)
{
    if (nullptr != io_semaphore)
    {
        return io_semaphore->Down(0);
    }
    if (0 == io_count)
    {
        return false;
    }
    --io_count;
    return true;
}

} // namespace

class DruneFetchThread::Worker : public Support::Thread
{
public:
    // The semaphores start at the counts the reader's thread has reached.
    Worker(DruneFetchThread& in_owner, Support::ReusedThreadPool* in_pool, uint8_t in_permitCount,
           uint8_t in_endedAttemptCount)
        : Thread(nullptr, in_pool), m_owner(in_owner)
    {
        for (uint8_t i = 0; i < in_permitCount; ++i)
        {
            m_fetchPermit.Up();
        }
        for (uint8_t i = 0; i < in_endedAttemptCount; ++i)
        {
            m_bufferReady.Up();
        }
    }

    Support::Semaphore m_fetchPermit;
    Support::Semaphore m_bufferReady;

protected:
    void DoExecute() override { m_owner.RunAttempts(*this); }

    // Wakes a thread waiting for a permit, so that it sees it must end.
    void DoStop() override { m_fetchPermit.Up(); }

private:
    DruneFetchThread& m_owner;
};

DruneFetchThread::DruneFetchThread(DruneQueryExecutionContext& in_context, IDruneHiveClient* in_client,
                                   Support::ILogger* in_log, const DruneSettings& in_settings,
                                   Support::ReusedThreadPool* in_pool)
    : m_context(in_context),
      m_client(in_client),
      m_log(in_log),
      m_settings(in_settings),
      m_pool(in_pool),
      m_consumeIndex(0),
      m_fillIndex(0),
      m_isOnReaderThread(false),
      m_isReaderAttemptsEnded(false),
      m_readerRowSetsBeforeThread(0),
      // The first buffer is filled as soon as the thread starts.
      m_permitCount(1),
      m_endedAttemptCount(0)
{
    LogEntrance(*m_log, "FOFetchThread");
}

DruneFetchThread::~DruneFetchThread()
{
    LogEntrance(*m_log, "~FOFetchThread");
}

void DruneFetchThread::StartFetching()
{
    m_isOnReaderThread = m_client->IsResultHeldWhole(m_context);
    if (!m_isOnReaderThread)
    {
        StartThread();
    }
}

void DruneFetchThread::StartFetchingForWaitingReader()
{
    m_isOnReaderThread = true;
    m_readerRowSetsBeforeThread = m_client->IsResultHeldWhole(m_context) ? 0 : 2;
}

void DruneFetchThread::StartThread()
{
    if (!m_worker)
    {
        m_worker.reset(new Worker(*this, m_pool, m_permitCount, m_endedAttemptCount));
        m_permitCount = 0;
        m_endedAttemptCount = 0;
    }
    m_worker->Start();
}

void DruneFetchThread::Stop()
{
    if (m_worker)
    {
        m_worker->Stop();
    }
}

void DruneFetchThread::Join()
{
    if (m_worker)
    {
        m_worker->Join();
    }
}

bool DruneFetchThread::IsRunning() const
{
    return m_worker && m_worker->IsRunning();
}

void DruneFetchThread::RunAttempts(Worker& io_worker)
{
    while (io_worker.IsRunning())
    {
        io_worker.m_fetchPermit.Down();
        if (!io_worker.IsRunning())
        {
            return;
        }
        if (!FillNextBuffer(false))
        {
            io_worker.Stop();
        }
        // Raised after every attempt, the last one included, and after the
        // thread is marked ended: the reader never waits for a thread that
        // has ended.
        io_worker.m_bufferReady.Up();
    }
}

void DruneFetchThread::GivePermit()
{
    GiveOne(m_worker ? &m_worker->m_fetchPermit : nullptr, m_permitCount);
}

bool DruneFetchThread::TakePermitNow()
{
    return TakeOneNow(m_worker ? &m_worker->m_fetchPermit : nullptr, m_permitCount);
}

void DruneFetchThread::TellAttemptEnded()
{
    GiveOne(m_worker ? &m_worker->m_bufferReady : nullptr, m_endedAttemptCount);
}

bool DruneFetchThread::TakeEndedAttemptNow()
{
    return TakeOneNow(m_worker ? &m_worker->m_bufferReady : nullptr, m_endedAttemptCount);
}

bool DruneFetchThread::IsFetching() const
{
    return m_isOnReaderThread ? !m_isReaderAttemptsEnded : IsRunning();
}

DruneRowSetBuffer& DruneFetchThread::BufferToFill(bool in_isOtherLeft)
{
    std::unique_ptr<DruneRowSetBuffer>& slot = m_buffers[m_fillIndex];
    if (!slot)
    {
        std::unique_ptr<DruneRowSetBuffer>& other = m_buffers[Other(m_fillIndex)];
        if (in_isOtherLeft && other)
        {
            // Refilled as the thread refills a buffer the reader has left:
            // a result of one row set, and the empty one after it, make one
            // buffer.
            slot = std::move(other);
        }
        else
        {
            slot.reset(DruneRowSetBuffer::CreateRowSetBuffer(m_log, &m_settings, true));
        }
    }
    return *slot;
}

bool DruneFetchThread::FillNextBuffer(bool in_isOtherLeft)
{
    DruneRowSetBuffer* buffer = nullptr;
    try
    {
        buffer = &BufferToFill(in_isOtherLeft);
        if (m_context.m_cancelFlag->load())
        {
            // The result set reports the cancellation; no server call is
            // made.
            buffer->m_hasRows = false;
            return false;
        }
        m_client->FetchNext(*buffer, m_context);
    }
    catch (...)
    {
        // The buffer's contents are unknown now: it is never handed out.
        KeepFetchFailure();
        return false;
    }
    if (!buffer->m_hasRows)
    {
        return false;
    }
    m_fillIndex = Other(m_fillIndex);
    return true;
}

void DruneFetchThread::KeepFetchFailure()
{
    try
    {
        Support::ErrorException::LogCurrentException(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "DoExecute");
    }
    catch (...)
    {
        // The failure itself still reaches the reader.
    }
    try
    {
        throw;
    }
    catch (Support::ErrorException&)
    {
        m_fetchFailure = std::current_exception();
    }
    catch (...)
    {
        try
        {
            m_fetchFailure =
                std::make_exception_ptr(Support::ErrorException::GetCurrentExceptionAsErrorException(DRUNE_ERROR));
        }
        catch (...)
        {
            m_fetchFailure = std::current_exception();
        }
    }
}

bool DruneFetchThread::GetNextBuffer(DruneRowSetBuffer*& io_buffer)
{
    LogEntrance(*m_log, "GetNextBuffer");
    const bool isRetry = (nullptr != io_buffer) && (io_buffer->m_isOAuthTokenExpired || io_buffer->m_isReconnectFailed);
    if (isRetry && IsFetching())
    {
        if (!AcceptRetry(*io_buffer))
        {
            return false;
        }
    }
    else if (m_pendingBufferFailure)
    {
        // The thread waits for a retry that will not come: waiting for it
        // would never end, and reading on would skip the failed row set.
        std::rethrow_exception(m_pendingBufferFailure);
    }
    const bool isAttemptTaken = TakeReadyAttempt();
    if (m_fetchFailure)
    {
        std::rethrow_exception(m_fetchFailure);
    }
    if (!isAttemptTaken)
    {
        // The thread has ended and every buffer it filled was handed out.
        return false;
    }
    DruneRowSetBuffer* const buffer = m_buffers[m_consumeIndex].get();
    io_buffer = buffer;
    if (!buffer->m_hasRows)
    {
        return false;
    }
    m_consumeIndex = Other(m_consumeIndex);
    ThrowOnFetchFailure(*buffer);
    if (m_consumeIndex == m_fillIndex)
    {
        // The thread may refill the buffer the reader has just left.
        GivePermit();
    }
    return true;
}

bool DruneFetchThread::AcceptRetry(DruneRowSetBuffer& io_failedBuffer)
{
    // Only after a take that raised its failure does the thread wait for a
    // permit with both indices on the buffer it fills next; at any other time
    // it may be filling a buffer, and a second permit would let it write the
    // one the reader is about to hold.
    if (!m_pendingBufferFailure || (m_consumeIndex != m_fillIndex))
    {
        m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetNextBuffer",
                          "Attempted to retry after receiving a recoverable error, but buffer fetch and cache index "
                          "do not match.");
        return false;
    }
    m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetNextBuffer",
                    "Clearing recoverable errors and signaling fetch thread to continue.");
    // Nothing of the failed attempt may be what the next one reports.
    io_failedBuffer.ForgetFetchFailure();
    m_pendingBufferFailure = nullptr;
    GivePermit();
    return true;
}

bool DruneFetchThread::TakeReadyAttempt()
{
    if (m_isOnReaderThread)
    {
        // The attempt the thread would make now that it has its permit.
        if (!m_isReaderAttemptsEnded && TakePermitNow())
        {
            // The reader asks for a buffer only once it has left its own.
            m_isReaderAttemptsEnded = !FillNextBuffer(true);
            TellAttemptEnded();
            if (!m_isReaderAttemptsEnded && (0 != m_readerRowSetsBeforeThread) && (0 == --m_readerRowSetsBeforeThread))
            {
                // The rows go on: the next row set is fetched ahead while the
                // reader reads this one. The thread waits for the permit
                // GetNextBuffer gives once this buffer is handed out. Should
                // it fail to start, the attempts stay the reader's.
                StartThread();
                m_isOnReaderThread = false;
            }
        }
        return TakeEndedAttemptNow();
    }
    if (IsRunning())
    {
        // Every attempt of a running thread ends with "buffer ready".
        m_worker->m_bufferReady.Down();
        return true;
    }
    return TakeEndedAttemptNow();
}

void DruneFetchThread::ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer)
{
    try
    {
        m_client->ThrowOnFetchFailure(in_buffer);
    }
    catch (...)
    {
        m_pendingBufferFailure = std::current_exception();
        throw;
    }
}

} // namespace Drune
} // namespace Tavro
