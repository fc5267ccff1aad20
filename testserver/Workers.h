// Threads that run statements apart from the connection that asked for
// them; each ends by itself, and the last holder joins what is left.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace FerrowTestServer {

class Workers
{
public:
    Workers() = default;
    ~Workers(); // joins every worker
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs the work on a thread of its own; workers that ended are joined.
    void Start(std::function<void()> work);
    void JoinAll();

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinEnded();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
};

} // namespace FerrowTestServer
