// Lets another thread end a call's waits on its sockets (SQLCancel). While a
// watch is set on a thread, every wait of that thread's sockets for bytes
// also waits on the watch's wake-up descriptor: once it is readable, a wait
// for a reply that has not begun ends without a byte read, so the stream
// stays whole and the late reply can be read later. Every socket the thread
// opens also reports its descriptor as soon as its TCP connection stands,
// before any TLS or SASL handshake, and again as it closes.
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

    // A descriptor that becomes readable when the waits must end; -1 when
    // the call may not be cut short.
    virtual int WakeUpDescriptor() const { return -1; }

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
