// The server call of one client that SQLCancel may end from another thread.
// A cancel wakes the call's waits for a reply through a wake-up descriptor:
// a reply not yet begun is left to come, with the stream whole, so that the
// connection can serve again once the late reply has been read. A socket the
// call opens itself (an HTTP connection at its first request, the TLS or
// SASL handshake of a new connection) is shut down instead, as soon as it
// connects: its handshake waits outside the reply's reads. A cancel is
// marked whenever a call runs, so that the call reports it even when its
// reply came whole.
#pragma once

#include "ThriftExtension/TESocketWatch.h"

#include <atomic>
#include <mutex>

namespace Tavro {
namespace Drune {

class DruneInterruptibleWait : public ThriftExtension::TESocketWatch
{
public:
    DruneInterruptibleWait();
    ~DruneInterruptibleWait() override;
    DruneInterruptibleWait(const DruneInterruptibleWait&) = delete;
    DruneInterruptibleWait& operator=(const DruneInterruptibleWait&) = delete;

    // A call begins: no cancel marked. Its waits are ended by a cancel only
    // when in_canShutDown: a call that must not be cut off is only marked.
    void Begin(bool in_canShutDown);

    // What a cancel did to the call that ends.
    struct Outcome
    {
        bool isMarked = false;    // a cancel came while it ran
        bool isWaitEnded = false; // its waits were ended: its reply may still come
        // A socket the call opened was shut down: that connection is broken.
        bool isOpenedSocketShutDown = false;
    };
    Outcome End();

    // Whether a call runs now.
    bool IsRunning();

    // From another thread: marks the running call cancelled and ends its
    // waits; nothing when no call runs.
    void Interrupt();

    void Opened(int in_socket) override;
    void Closing(int in_socket) override;
    int WakeUpDescriptor() const override;

private:
    void EndWaitsLocked();
    void ClearWakeUp();

    std::mutex m_lock;
    bool m_isRunning = false;
    std::atomic<bool> m_canShutDown{false};
    // A socket the call opened itself, shut down by a cancel.
    int m_socket = -1;
    int m_wakeUp = -1;
    // A wake-up was written and not read since.
    bool m_isWakeUpWritten = false;
    Outcome m_outcome;
};

} // namespace Drune
} // namespace Tavro
