// The server call of one client that SQLCancel may end from another thread.
// The call may wait on the socket it starts with or on one it opens itself
// (an HTTP connection at its first request, the TLS or SASL handshake of a
// new connection): both are shut down, a socket that opens after the cancel
// as soon as it connects. A cancel is marked whenever a call runs, so that
// the call reports it even when its reply came whole.
#pragma once

#include "ThriftExtension/TESocketWatch.h"

#include <mutex>

namespace Tavro {
namespace Drune {

class DruneInterruptibleWait : public ThriftExtension::TESocketWatch
{
public:
    // A call begins: no cancel marked. Its sockets (the one it starts with,
    // given through Opened, and those it opens) are shut down by a cancel
    // only when in_canShutDown: a call that must not be cut off is only
    // marked.
    void Begin(bool in_canShutDown);

    // What a cancel did to the call that ends.
    struct Outcome
    {
        bool isMarked = false;   // a cancel came while it ran
        bool isShutDown = false; // its socket was shut down: the connection is out of step
    };
    Outcome End();

    // Whether a call runs now.
    bool IsRunning();

    // From another thread: marks the running call cancelled and shuts its
    // socket down; nothing when no call runs.
    void Interrupt();

    void Opened(int in_socket) override;
    void Closing(int in_socket) override;

private:
    void ShutDownLocked();

    std::mutex m_lock;
    bool m_isRunning = false;
    bool m_canShutDown = false;
    int m_socket = -1;
    Outcome m_outcome;
};

} // namespace Drune
} // namespace Tavro
