// The binary server's worker threads as a count of slots, as HiveServer2's
// thread pool (hive.server2.thrift.max.worker.threads, no queue) bounds the
// connections it serves: a connection past the limit is accepted and left
// unanswered while the accepting thread waits for a slot, for at most the
// login time-out (hive.server2.thrift.login.timeout), and then closed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace FerrowTestServer {

class WorkerSlots
{
public:
    // limit 0: no limit, every connection is served at once.
    WorkerSlots(int limit, std::chrono::milliseconds loginTimeout);

    // Takes a slot for a connection just accepted, waiting for one to free
    // for at most the login time-out; false when none freed (the connection
    // is counted as turned away) or the server stops.
    bool Acquire();
    // The connection that held a slot ended.
    void Release();
    // Wakes a waiting Acquire, which then fails; later ones fail at once
    // until Restart.
    void Stop();
    void Restart();
    std::size_t TurnedAway() const;

private:
    const int m_limit;
    const std::chrono::milliseconds m_loginTimeout;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_busy = 0;
    bool m_stopping = false;
    std::size_t m_turnedAway = 0;
};

} // namespace FerrowTestServer
