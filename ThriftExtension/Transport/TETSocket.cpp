#include "ThriftExtension/TETSocket.h"

#include "ThriftExtension/TESettings.h"

#include "Support/TavroSettingReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace apache {
namespace thrift {
namespace transport {

namespace {

int ReadMaxMessageSize()
{
    const std::string text = Tavro::Support::TavroSettingReader::ReadSetting("MaxThriftMessageSize");
    if (!text.empty())
    {
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if ((0 == errno) && ('\0' == *end) && (value > 0) && (value <= INT_MAX))
        {
            return static_cast<int>(value);
        }
    }
    return INT_MAX;
}

void SetSocketOption(THRIFT_SOCKET in_socket, int in_level, int in_option, int in_value, const char* in_name)
{
    if (0 != setsockopt(in_socket, in_level, in_option, &in_value, sizeof(in_value)))
    {
        const int error = errno;
        throw TTransportException(TTransportException::NOT_OPEN, std::string("setsockopt ") + in_name, error);
    }
}

thread_local std::string t_firstReply;

} // namespace

std::shared_ptr<TConfiguration> TEGetTransportConfiguration()
{
    static const std::shared_ptr<TConfiguration> configuration =
        std::make_shared<TConfiguration>(ReadMaxMessageSize());
    return configuration;
}

TETSocket::TETSocket(const std::string& in_host, int in_port, Tavro::ThriftExtension::TESettings& in_settings)
    : TSocket(in_host, in_port, TEGetTransportConfiguration()), m_settings(in_settings)
{
}

void TETSocket::open()
{
    t_firstReply.clear();
    TSocket::open();
    if (!m_settings.m_isEnableTcpKeepAlive)
    {
        return;
    }
    SetSocketOption(socket_, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
    const uint32_t idle = static_cast<uint32_t>(m_settings.m_tcpKeepaliveInterval & 0xFFFFFFFFu);
    if ((0 != idle) && (idle <= static_cast<uint32_t>(INT_MAX)))
    {
        SetSocketOption(socket_, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(idle), "TCP_KEEPIDLE");
    }
}

uint32_t TETSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    const uint32_t count = TSocket::read(out_buffer, in_length);
    if (t_firstReply.size() < FIRST_REPLY_SIZE)
    {
        const size_t kept = std::min<size_t>(count, FIRST_REPLY_SIZE - t_firstReply.size());
        t_firstReply.append(reinterpret_cast<const char*>(out_buffer), kept);
    }
    return count;
}

const std::string& TETSocket::FirstReplyOnThisThread()
{
    return t_firstReply;
}

} // namespace transport
} // namespace thrift
} // namespace apache
