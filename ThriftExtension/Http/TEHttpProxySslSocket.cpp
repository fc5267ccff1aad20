#include "ThriftExtension/TEHttpProxySslSocket.h"

#include "../Utils/TELogLines.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETHttpClient.h"

#include <string>

namespace Tavro {
namespace ThriftExtension {

using apache::thrift::transport::TESSLContext;
using apache::thrift::transport::TETSSLSocket;
using apache::thrift::transport::TETSocket;

namespace {
const char* const SOCKET_CLASS = "TEHttpProxySslSocket";
} // namespace

TEHttpProxySslSocket::TEHttpProxySslSocket(std::shared_ptr<TESSLContext> in_context, const std::string& in_host,
                                           int in_port, TESettings& in_settings, Support::ILogger* in_logger)
    : TETSSLSocket(std::move(in_context), in_settings.m_httpProxySettings.m_host,
                   static_cast<int>(in_settings.m_httpProxySettings.m_port), in_settings),
      m_targetHost(in_host),
      m_logger(in_logger),
      m_targetPort(in_port),
      m_isTunnelled(false)
{
}

void TEHttpProxySslSocket::open()
{
    TELogLines(m_logger, SOCKET_CLASS, "open").Entrance();
    TETSSLSocket::open();
    apache::thrift::transport::TETHttpClient::OpenTunnelThroughProxy(*this, m_targetHost,
                                                                     std::to_string(m_targetPort), m_settings);
    m_isTunnelled = true;
}

// The TLS close shuts TLS down when a handshake ran and closes TCP either way.
void TEHttpProxySslSocket::close()
{
    TELogLines(m_logger, SOCKET_CLASS, "close").Entrance();
    m_isTunnelled = false;
    TETSSLSocket::close();
}

bool TEHttpProxySslSocket::peek()
{
    TELogLines(m_logger, SOCKET_CLASS, "peek").Entrance();
    return m_isTunnelled ? TETSSLSocket::peek() : TETSocket::peek();
}

uint32_t TEHttpProxySslSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    TELogLines(m_logger, SOCKET_CLASS, "read").Entrance();
    return m_isTunnelled ? TETSSLSocket::read(out_buffer, in_length) : TETSocket::read(out_buffer, in_length);
}

void TEHttpProxySslSocket::write(const uint8_t* in_buffer, uint32_t in_length)
{
    TELogLines(m_logger, SOCKET_CLASS, "write").Entrance();
    if (m_isTunnelled)
    {
        TETSSLSocket::write(in_buffer, in_length);
    }
    else
    {
        TETSocket::write(in_buffer, in_length);
    }
}

void TEHttpProxySslSocket::flush()
{
    TELogLines(m_logger, SOCKET_CLASS, "flush").Entrance();
    if (m_isTunnelled)
    {
        TETSSLSocket::flush();
    }
}

TEHttpProxySslSocketFactory::TEHttpProxySslSocketFactory(TESettings& in_settings, Support::ILogger* in_logger)
    : TETSSLSocketFactory(in_settings, in_logger)
{
    TELogLines(in_logger, "TEHttpProxySslSocketFactory", "TEHttpProxySslSocketFactory").Entrance();
}

std::shared_ptr<TETSSLSocket> TEHttpProxySslSocketFactory::createSocket(const std::string& in_host, int in_port,
                                                                        Support::ILogger* in_logger)
{
    TELogLines(m_logger, "TEHttpProxySslSocketFactory", "createSocket").Entrance();
    if (!m_settings.m_httpProxySettings.m_useProxy)
    {
        return TETSSLSocketFactory::createSocket(in_host, in_port, in_logger);
    }
    auto socket = std::make_shared<TEHttpProxySslSocket>(m_context, in_host, in_port, m_settings, in_logger);
    socket->server(false);
    socket->access(std::make_shared<TEHttpProxySslSocketAccessManager>(m_settings, in_host, in_logger));
    return socket;
}

apache::thrift::transport::AccessManager::Decision TEHttpProxySslSocketAccessManager::verify(
    const std::string& /* in_host */, const char* in_name, int in_length) noexcept
{
    TELogLines(m_logger, "TEHttpProxySslSocketAccessManager", "verify").Entrance();
    return TEDefaultClientAccessManager::verify(m_host, in_name, in_length);
}

} // namespace ThriftExtension
} // namespace Tavro
