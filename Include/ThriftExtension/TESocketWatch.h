// Lets a call end a wait on a socket it opens itself. A call that another
// thread may cut short (SQLCancel) knows the socket it starts with, but a
// connection may open its socket within the call (an HTTP connection at its
// first request, a new connection after one was given up): while a watch is
// set on a thread, every socket that thread opens reports its descriptor as
// soon as its TCP connection stands, before any TLS or SASL handshake, and
// again as it closes.
#pragma once

namespace Tavro {
namespace ThriftExtension {

class TESocketWatch
{
public:
    virtual ~TESocketWatch() = default;

    // A socket of the watching thread has connected.
    virtual void Opened(int in_socket) = 0;
    // A socket of the watching thread is about to close its descriptor.
    virtual void Closing(int in_socket) = 0;

    // The watch of the calling thread, if any.
    static TESocketWatch* OfThisThread();

    // Sets a watch for the calling thread while it lives, and the one before
    // again afterwards.
    class Scope
    {
    public:
        explicit Scope(TESocketWatch* in_watch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TESocketWatch* m_outer;
    };
};

} // namespace ThriftExtension
} // namespace Tavro
