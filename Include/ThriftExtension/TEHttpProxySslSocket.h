// TLS to a server through an HTTP proxy: TCP goes to the proxy, a CONNECT
// asks it for a tunnel to the server, and the TLS handshake then runs end to
// end with the server inside the tunnel, its certificate checked against
// the server's host name (never the proxy's). The factory is the one the
// connection builder uses for every TLS socket.
#pragma once

#include "ThriftExtension/TEDefaultClientAccessManager.h"
#include "ThriftExtension/TETSSLSocketFactory.h"

#include <memory>
#include <string>

namespace Tavro {
namespace ThriftExtension {

class TEHttpProxySslSocket : public apache::thrift::transport::TETSSLSocket
{
public:
    // The socket connects to the settings' proxy; host and port are the
    // server's. The logger may be null.
    TEHttpProxySslSocket(std::shared_ptr<apache::thrift::transport::TESSLContext> in_context,
                         const std::string& in_host, int in_port, TESettings& in_settings,
                         Support::ILogger* in_logger);
    ~TEHttpProxySslSocket() override = default;

    // TCP to the proxy, then the CONNECT exchange in clear text; the TLS
    // handshake waits for the first read or write.
    void open() override;
    void close() override;
    bool peek() override;
    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override;
    void write(const uint8_t* in_buffer, uint32_t in_length) override;
    void flush() override;
    std::string GetHostForSNI() override { return m_targetHost; }

    bool IsTunnelled() const { return m_isTunnelled; }

private:
    std::string m_targetHost;
    Support::ILogger* m_logger;
    int m_targetPort;
    bool m_isTunnelled;
};

class TEHttpProxySslSocketFactory : public apache::thrift::transport::TETSSLSocketFactory
{
public:
    TEHttpProxySslSocketFactory(TESettings& in_settings, Support::ILogger* in_logger);

    // Through the proxy when the settings use one (with a peer check of its
    // own per socket), else the plain TLS sockets.
    std::shared_ptr<apache::thrift::transport::TETSSLSocket> createSocket(const std::string& in_host, int in_port,
                                                                          Support::ILogger* in_logger) override;
};

// The default host-name rule applied to the server's host; the address
// checks are the default ones.
class TEHttpProxySslSocketAccessManager : public apache::thrift::transport::TEDefaultClientAccessManager
{
public:
    // Keeps its own copy of the host: a reference would dangle when the
    // caller's text goes first.
    TEHttpProxySslSocketAccessManager(const TESettings& in_settings, const std::string& in_host,
                                      Support::ILogger* in_logger)
        : TEDefaultClientAccessManager(in_settings), m_host(in_host), m_logger(in_logger)
    {
    }

    using TEDefaultClientAccessManager::verify;
    Decision verify(const std::string& in_host, const char* in_name, int in_length) noexcept override;

private:
    std::string m_host;
    Support::ILogger* m_logger;
};

} // namespace ThriftExtension
} // namespace Tavro
