/*
 * Each piece of work gets its own thread, listed with a flag that the thread sets last. Start
 * first joins the flagged threads, so ended ones do not pile up; JoinAll waits for the rest.
 */
#include "Workers.h"

#include <TestServer/HS2Server.h>

#include <iostream>

#include <pthread.h>

namespace FerrowTestServer {

Workers::~Workers()
{
    JoinAll();
}

void Workers::Start(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    JoinEnded();
    // Shared by thread and list entry, so the flag outlives whichever goes first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([work = std::move(work), done] {
                             // Named so that tests of a client in this
                             // process can tell these from the client's.
                             pthread_setname_np(pthread_self(), STATEMENT_WORKER_NAME);
                             try
                             {
                                 work();
                             }
                             catch (const std::exception& error)
                             {
                                 std::cerr << "ferrow-hs2-server: a statement worker failed: " << error.what() << '\n';
                             }
                             done->store(true);
                         }),
                         done});
}

void Workers::JoinAll()
{
    // Joined outside the lock: a worker that calls Start while being waited for would otherwise
    // deadlock.
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers)
    {
        worker.thread.join();
    }
}

// Needs m_mutex held by the caller. A set flag means the work is over, so join hardly waits.
void Workers::JoinEnded()
{
    for (auto worker = m_workers.begin(); worker != m_workers.end();)
    {
        if (worker->done->load())
        {
            worker->thread.join();
            worker = m_workers.erase(worker);
        }
        else
        {
            ++worker;
        }
    }
}

} // namespace FerrowTestServer
