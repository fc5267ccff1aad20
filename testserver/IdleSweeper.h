// The real servers' time-out checker: every check interval it closes the
// operations and sessions that sat idle past their time-outs.
#pragma once

#include "ServiceState.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace FerrowTestServer {

class IdleSweeper
{
public:
    explicit IdleSweeper(ServiceState& state) : m_state(state) {}
    ~IdleSweeper(); // stops
    IdleSweeper(const IdleSweeper&) = delete;
    IdleSweeper& operator=(const IdleSweeper&) = delete;

    // Starts checking, unless the options leave nothing to check.
    void Start();
    void Stop();

private:
    void Run(std::int64_t intervalMs);

    ServiceState& m_state;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace FerrowTestServer
