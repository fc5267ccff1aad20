// Fetches the rows of an open result in the background, so that the server
// round trip for the next row set overlaps with the application reading the
// current one.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

namespace Tavro {
namespace Support {
class ILogger;
class ReusedThreadPool;
} // namespace Support

namespace Drune {

class DruneQueryExecutionContext;
class DruneRowSetBuffer;
class DruneSettings;
class IDruneHiveClient;

// Two row-set buffers, filled alternately by the thread with the client's
// FetchNext and handed one after the other to the reader by GetNextBuffer.
// Two counting semaphores carry the hand-over: the fetch permit lets the
// thread fill one buffer, "buffer ready" tells the reader that an attempt
// has ended. The thread is at most one buffer ahead of the reader and never
// writes the buffer the reader holds.
//
// Threads: the attempts of a started thread run on it (a worker of the
// driver's fetch pool, or a thread of its own without one); GetNextBuffer,
// the starts, Stop and Join on the statement's thread, one call at a time.
// The indices and buffers take no lock: the semaphores order every access to
// them.
//
// A result the execution's reply holds whole is read on the reader's thread
// instead: GetNextBuffer makes the attempt the thread would have made, with
// the same hand-over, and no thread is started. A reader already waiting
// for the first row set makes the first attempts the same way, and the
// thread starts after them. Until a thread is made the hand-over is two
// counts of the reader's thread; the thread, with its semaphores, is made
// only when it starts, and takes the counts over.
//
// The owner calls Stop and Join before destroying the thread; the destructor
// does neither.
class DruneFetchThread
{
public:
    // Lets the thread fill the first buffer as soon as it starts. The context, client, logger and settings stay the caller's
    // and must outlive the thread. With a pool the thread runs on one of its
    // workers rather than a thread of its own.
    DruneFetchThread(DruneQueryExecutionContext& in_context, IDruneHiveClient* in_client, Support::ILogger* in_log,
                     const DruneSettings& in_settings, Support::ReusedThreadPool* in_pool = nullptr);

    // Starts the thread, unless the client holds the whole result already:
    // then the attempts are made by GetNextBuffer on the reader's thread.
    void StartFetching();

    // For a reader that waits for the first row set now: GetNextBuffer
    // fetches the first two row sets with rows on the reader's thread, and
    // only then starts the thread to fetch ahead from the third on. A result
    // of one row set, and the empty one that ends it, so needs no thread and
    // no hand-over to it and back; a longer one loses the overlap of one
    // fetch. No thread at all when the client holds the whole result.
    void StartFetchingForWaitingReader();

    // Whether a thread was started for the rows.
    bool IsOnOwnThread() const { return !m_isOnReaderThread; }

    ~DruneFetchThread();

    DruneFetchThread(const DruneFetchThread&) = delete;
    DruneFetchThread& operator=(const DruneFetchThread&) = delete;

    // As a Support::Thread's: Stop asks a started thread to end, Join waits
    // for it, IsRunning tells whether it runs. With no thread started they
    // have nothing to do.
    void Stop();
    void Join();
    bool IsRunning() const;

    // Called with the reader's current buffer (null at first): on true it
    // designates the next filled buffer; false means no more rows, or a
    // refused retry. A reader that got a recoverable fetch error passes the
    // failed buffer back in to have the row set fetched again. The failure
    // that ended the thread, and a recorded fetch failure that was not
    // retried, are raised again by every later call.
    bool GetNextBuffer(DruneRowSetBuffer*& io_buffer);

private:
    // The thread and its semaphores, made when it starts.
    class Worker;

    // The loop of the started thread.
    void RunAttempts(Worker& io_worker);

    // Makes the thread on its first start, then starts it.
    void StartThread();

    // The hand-over, on the semaphores once the thread is made, else on the
    // reader's counts: a permit for one attempt, and an attempt ended.
    void GivePermit();
    bool TakePermitNow();
    void TellAttemptEnded();
    bool TakeEndedAttemptNow();

    // One attempt at the buffer whose turn it is; false ends the loop. With
    // in_isOtherLeft the reader holds no buffer, and the other one may be
    // refilled rather than a second one made.
    bool FillNextBuffer(bool in_isOtherLeft);

    // The buffer whose turn it is, made on its first turn.
    DruneRowSetBuffer& BufferToFill(bool in_isOtherLeft);

    // Attempts are still to come: the thread runs, or on the reader's thread
    // the last attempt has not been made.
    bool IsFetching() const;

    // Keeps the exception in flight for the reader and ends the thread.
    void KeepFetchFailure();

    // The retry path of GetNextBuffer: true when the thread may fetch again.
    bool AcceptRetry(DruneRowSetBuffer& io_failedBuffer);

    // Waits for the thread's next attempt while it runs; afterwards takes
    // one that is already there. False when none is left.
    bool TakeReadyAttempt();

    // Raises the reader's buffer failure when the buffer reports one; the
    // thread then waits for a retry.
    void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer);

    static uint8_t Other(uint8_t in_index) { return static_cast<uint8_t>(1 - in_index); }

    DruneQueryExecutionContext& m_context;
    IDruneHiveClient* m_client;
    Support::ILogger* m_log;
    const DruneSettings& m_settings;
    Support::ReusedThreadPool* m_pool;
    // Filled and read in turn; each made on its first turn. Attempts on the
    // reader's thread refill the one buffer while the other is not made.
    std::unique_ptr<DruneRowSetBuffer> m_buffers[2];

    // The buffer the reader takes next, and the one the thread fills next.
    uint8_t m_consumeIndex;
    uint8_t m_fillIndex;

    // Reader's thread only: the attempts are made there, and the last one
    // was made.
    bool m_isOnReaderThread;
    bool m_isReaderAttemptsEnded;
    // The row sets with rows the reader's thread still fetches before the
    // thread is started; 0 when it never is.
    uint8_t m_readerRowSetsBeforeThread;

    // The hand-over while no thread is made: only the reader's thread
    // counts.
    uint8_t m_permitCount;
    uint8_t m_endedAttemptCount;

    // Set by the thread before its last "buffer ready" when FetchNext threw.
    std::exception_ptr m_fetchFailure;

    // Reader's side: the failure of the buffer it took last, while the
    // thread waits for the permit that a retry gives.
    std::exception_ptr m_pendingBufferFailure;

    // Made by the reader's thread before the thread starts, and read by the
    // thread only after: the start orders the two. Last, so that it goes
    // first.
    std::unique_ptr<Worker> m_worker;
};

} // namespace Drune
} // namespace Tavro
