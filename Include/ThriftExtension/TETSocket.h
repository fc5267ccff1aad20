// The plain TCP socket under every Thrift transport of a server connection:
// Thrift's socket with the driver's keep-alive options and a transport
// configuration whose maximum message size fits the largest reply.
#pragma once

#include <thrift/TConfiguration.h>
#include <thrift/transport/TSocket.h>

#include <memory>
#include <string>

namespace Tavro {
namespace ThriftExtension {
class TESettings;
} // namespace ThriftExtension
} // namespace Tavro

namespace apache {
namespace thrift {
namespace transport {

// The driver-wide "MaxThriftMessageSize" (bytes) when set to a positive
// number, else the largest size Thrift accepts (2 GiB - 1): Thrift's 100 MB
// default refuses big fetch replies. Read once per process.
std::shared_ptr<TConfiguration> TEGetTransportConfiguration();

class TETSocket : public TSocket
{
public:
    TETSocket(const std::string& in_host, int in_port, Tavro::ThriftExtension::TESettings& in_settings);
    // Closes through close(), so that a watch hears of it.
    ~TETSocket() override;

    // Connects, then switches keep-alive on when the settings ask: the idle
    // time before the first probe from m_tcpKeepaliveTime, the time between
    // probes from m_tcpKeepaliveInterval. Writes never raise SIGPIPE:
    // Thrift's socket sends with MSG_NOSIGNAL.
    void open() override;

    // Thrift's close, told first to the thread's socket watch, if any.
    void close() override;

    // Thrift's read, remembering the first bytes the server sent. Under a
    // socket watch with a wake-up descriptor, the wait for the first byte of
    // a reply also ends when the descriptor wakes, with INTERRUPTED and
    // nothing read; once the reply has begun it is read to its end.
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;

    // Thrift's write; the bytes read after it are the reply's.
    void write(const uint8_t* in_buffer, uint32_t in_length) override;

    // Whether the last request went out whole and not one byte of its reply
    // has been read: a call ended here leaves the stream at the start of
    // its late reply, which can still be read whole.
    bool IsAtReplyStart() const { return m_isRequestWhole && 0 == m_replyBytes; }

    // The reply read last was read whole and no byte of the next was read:
    // the stream stands at the start of the next reply of two requests sent
    // one after the other.
    void NoteNextReplyStart() { m_replyBytes = 0; }

    // Whether bytes (or the peer's close or reset) wait to be read now,
    // without waiting: on an idle connection, a sign that the peer or the
    // network ended it; on one awaiting a late reply, that it has come.
    virtual bool HasBytesWaiting();

    void flush() override {}

    // The receive and send time-outs in milliseconds (0 none), as Thrift's
    // setters set them; one already in force makes no system call. Applied
    // for every statement, which mostly finds them unchanged.
    void SetTimeouts(int in_milliseconds);

    // Completes the handshake a transport over the open socket would make
    // at its first read or write (TLS), so that a caller can bound or end
    // it apart from the first call; nothing for a plain socket.
    virtual void CompleteHandshake() {}

    // The first bytes (at most FIRST_REPLY_SIZE) the server sent on the plain
    // socket this thread opened last. A failed connect reads them to say what
    // kind of server answered (TLS, SASL framing, plain Thrift, HTTP): the
    // failure is reported far above the socket, through Thrift's transports
    // and protocols, which keep no such record. The connect opens, reads and
    // reports on one thread.
    static const std::string& FirstReplyOnThisThread();
    static constexpr size_t FIRST_REPLY_SIZE = 8;

protected:
    // Before a read of the reply: waits until the socket is readable within
    // the receive time-out, or the thread's wake-up descriptor wakes before
    // the reply's first byte (TTransportException INTERRUPTED). Nothing
    // when the thread has no wake-up descriptor.
    void WaitReadable();
    // Whether the calling thread's waits may be ended by a wake-up.
    static bool HasWakeUp();
    void NoteRequestBegun() { m_isRequestWhole = false; }
    void NoteRequestWhole()
    {
        m_isRequestWhole = true;
        m_replyBytes = 0;
    }
    void NoteReplyBytes(uint32_t in_count) { m_replyBytes += in_count; }

    Tavro::ThriftExtension::TESettings& m_settings;

private:
    bool m_isRequestWhole = true;
    uint64_t m_replyBytes = 0;
};

} // namespace transport
} // namespace thrift
} // namespace apache
