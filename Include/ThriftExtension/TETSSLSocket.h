// The TLS socket of a server connection and its two variants (debugging and
// fault injection), the TLS context they share, and the error-text builder of
// every TLS failure. The handshake is lazy: open() connects TCP only; the
// handshake and the peer check run on the first read or write.
#pragma once

#include "ThriftExtension/TETSocket.h"

#include <thrift/transport/TSSLSocket.h>

#include <openssl/ssl.h>

#include <memory>
#include <set>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support
namespace DriverSupport {
struct DSSSLSettings;
} // namespace DriverSupport
} // namespace Tavro

namespace apache {
namespace thrift {
namespace transport {

// The text of the queued OpenSSL errors ("; " between them), else the
// system's text for in_errno, else "error code: " and in_errno. With a reason
// set, every queued error's reason code is added to it.
void TEbuildErrors(std::string& out_errors, int in_errno, std::set<int>* out_reasons = nullptr);

// TETSSLException (INTERNAL_ERROR): the operation, ": " and the errors' text.
[[noreturn]] void TEThrowSSLError(const std::string& in_operation, int in_errno);

class TESSLContext
{
public:
    // The general TLS method with the minimum version of the settings; SSL 3
    // never; automatic retry on.
    explicit TESSLContext(const Tavro::ThriftExtension::TESettings& in_settings);
    ~TESSLContext();
    TESSLContext(const TESSLContext&) = delete;
    TESSLContext& operator=(const TESSLContext&) = delete;

    SSL* createSSL();
    SSL_CTX* get() { return m_context; }

private:
    SSL_CTX* m_context;
};

class TETSSLSocket : public TETSocket
{
public:
    TETSSLSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host, int in_port,
                 Tavro::ThriftExtension::TESettings& in_settings);
    ~TETSSLSocket() override;

    bool isOpen() const override;
    bool peek() override;
    void open() override;
    void close() override;
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;
    void write(const uint8_t* in_buffer, uint32_t in_length) override;
    void flush() override;
    void CompleteHandshake() override { checkHandshake(); }
    bool HasBytesWaiting() override;

    virtual void access(std::shared_ptr<AccessManager> in_manager) { m_accessManager = in_manager; }
    // The peer check after a handshake: alternative names, then common names
    // when the certificate has no DNS alternative name.
    virtual void authorize();
    virtual std::string GetHostForSNI() { return getHost(); }

    void server(bool in_isServer) { m_isServer = in_isServer; }
    bool server() const { return m_isServer; }

    // The read the debug socket logs.
    uint32_t read(uint8_t* out_buffer, uint32_t in_length, Tavro::Support::ILogger* in_logger);

protected:
    void checkHandshake();

    Tavro::ThriftExtension::TESettings& m_sslSettings;

private:
    void Handshake();
    // A client's failed handshake, raised with the error that names its
    // cause when the reasons tell it: a refused certificate, no common
    // protocol version, or a peer that does not speak TLS.
    void ThrowClientHandshakeCause(const std::string& in_message, const std::set<int>& in_reasons, int in_errno,
                                   Tavro::DriverSupport::DSSSLSettings& in_verified);
    uint32_t ReadWithRetries(uint8_t* out_buffer, uint32_t in_length, Tavro::Support::ILogger* in_logger);
    // Shortens the socket's time-outs to a second for the closing exchange.
    void BoundCloseWaits();

    bool m_isServer;
    SSL* m_ssl;
    std::shared_ptr<TESSLContext> m_context;
    std::shared_ptr<AccessManager> m_accessManager;
};

// Logs every operation; the bytes of reads and writes as an escaped, bounded
// copy with credential headers redacted, binary frames as their length.
class TETSSLDebugSocket : public TETSSLSocket
{
public:
    TETSSLDebugSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host, int in_port,
                      Tavro::ThriftExtension::TESettings& in_settings, Tavro::Support::ILogger& in_logger);
    ~TETSSLDebugSocket() override;

    bool isOpen() const override;
    bool peek() override;
    void open() override;
    void close() override;
    void flush() override;
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;
    void write(const uint8_t* in_buffer, uint32_t in_length) override;

private:
    Tavro::Support::ILogger& m_logger;
};

// Fails exactly one read per arming of the test-client settings' flag.
class TETSSLErrorEmulationSocket : public TETSSLSocket
{
public:
    TETSSLErrorEmulationSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host, int in_port,
                               Tavro::ThriftExtension::TESettings& in_settings, Tavro::Support::ILogger& in_logger);

    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;

private:
    Tavro::Support::ILogger& m_logger;
};

// What the debug socket shows of in_length bytes: the escaped text up to a
// bound with the values of Authorization, Proxy-Authorization, Cookie and
// Set-Cookie headers redacted, or "<binary data>" for bytes that are no text.
std::string TEDescribeWireBytes(const uint8_t* in_data, uint32_t in_length);

} // namespace transport
} // namespace thrift
} // namespace apache
