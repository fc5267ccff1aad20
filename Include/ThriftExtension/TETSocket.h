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

    // Thrift's read, remembering the first bytes the server sent.
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;

    void flush() override {}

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
    Tavro::ThriftExtension::TESettings& m_settings;
};

} // namespace transport
} // namespace thrift
} // namespace apache
