#include "ThriftExtension/TETSocket.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TESocketWatch.h"

#include "Support/TavroSettingReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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

void SetKeepaliveSeconds(THRIFT_SOCKET in_socket, int in_option, uint64_t in_seconds, const char* in_name)
{
    const uint32_t seconds = static_cast<uint32_t>(in_seconds & 0xFFFFFFFFu);
    if ((0 != seconds) && (seconds <= static_cast<uint32_t>(INT_MAX)))
    {
        SetSocketOption(in_socket, IPPROTO_TCP, in_option, static_cast<int>(seconds), in_name);
    }
}

thread_local std::string t_firstReply;

} // namespace

std::shared_ptr<TConfiguration> TEGetTransportConfiguration()
{
    static const std::shared_ptr<TConfiguration> configuration = std::make_shared<TConfiguration>(ReadMaxMessageSize());
    return configuration;
}

TETSocket::TETSocket(const std::string& in_host, int in_port, Tavro::ThriftExtension::TESettings& in_settings)
    : TSocket(in_host, in_port, TEGetTransportConfiguration()), m_settings(in_settings)
{
}

TETSocket::~TETSocket()
{
    TETSocket::close();
}

void TETSocket::open()
{
    t_firstReply.clear();
    TSocket::open();
    if (Tavro::ThriftExtension::TESocketWatch* const watch = Tavro::ThriftExtension::TESocketWatch::OfThisThread())
    {
        watch->Opened(socket_);
    }
    if (!m_settings.m_isEnableTcpKeepAlive)
    {
        return;
    }
    SetSocketOption(socket_, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
    // The keep-alive time is the idle time before the first probe, the
    // interval the time between probes; 0 keeps the system's default.
    SetKeepaliveSeconds(socket_, TCP_KEEPIDLE, m_settings.m_tcpKeepaliveTime, "TCP_KEEPIDLE");
    SetKeepaliveSeconds(socket_, TCP_KEEPINTVL, m_settings.m_tcpKeepaliveInterval, "TCP_KEEPINTVL");
}

void TETSocket::close()
{
    Tavro::ThriftExtension::TESocketWatch* const watch = Tavro::ThriftExtension::TESocketWatch::OfThisThread();
    if (nullptr != watch && THRIFT_INVALID_SOCKET != socket_)
    {
        watch->Closing(socket_);
    }
    TSocket::close();
}

void TETSocket::write(const uint8_t* in_buffer, uint32_t in_length)
{
    NoteRequestBegun();
    TSocket::write(in_buffer, in_length);
    NoteRequestWhole();
}

namespace {

int WakeUpOfThisThread()
{
    const Tavro::ThriftExtension::TESocketWatch* const watch = Tavro::ThriftExtension::TESocketWatch::OfThisThread();
    return nullptr == watch ? -1 : watch->WakeUpDescriptor();
}

} // namespace

bool TETSocket::HasWakeUp()
{
    return WakeUpOfThisThread() >= 0;
}

void TETSocket::WaitReadable()
{
    const int wakeUp = WakeUpOfThisThread();
    if (wakeUp < 0 || THRIFT_INVALID_SOCKET == socket_)
    {
        return;
    }
    // Once the reply has begun, ending the wait would leave it half read:
    // the rest comes at the server's pace, within the receive time-out.
    const nfds_t count = IsAtReplyStart() ? 2 : 1;
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wakeUp, POLLIN, 0}};
    const int timeout = recvTimeout_ > 0 ? recvTimeout_ : -1;
    for (;;)
    {
        const int ready = ::poll(waits, count, timeout);
        if (ready < 0 && EINTR == errno)
        {
            continue;
        }
        if (0 == ready)
        {
            throw TTransportException(TTransportException::TIMED_OUT, "EAGAIN (timed out)");
        }
        if (ready < 0 || 0 != waits[0].revents)
        {
            // A failed poll is left for the read to report.
            return;
        }
        throw TTransportException(TTransportException::INTERRUPTED, "The wait for the reply was ended by a cancel");
    }
}

void TETSocket::SetTimeouts(int in_milliseconds)
{
    // Thrift keeps the values it set, and gives them to the socket it opens.
    if (recvTimeout_ != in_milliseconds)
    {
        setRecvTimeout(in_milliseconds);
    }
    if (sendTimeout_ != in_milliseconds)
    {
        setSendTimeout(in_milliseconds);
    }
}

bool TETSocket::HasBytesWaiting()
{
    if (THRIFT_INVALID_SOCKET == socket_)
    {
        return false;
    }
    pollfd wait = {socket_, POLLIN | POLLRDHUP, 0};
    return ::poll(&wait, 1, 0) > 0 && 0 != wait.revents;
}

uint32_t TETSocket::read(uint8_t* out_buffer, uint32_t in_length)
{
    // Past the reply's first byte no wake-up may end the wait, and the
    // blocking receive keeps the receive time-out itself (SO_RCVTIMEO, the
    // same TIMED_OUT as the poll's): a poll first would only add a system
    // call to every further read of a reply.
    if (IsAtReplyStart())
    {
        WaitReadable();
    }
    const uint32_t count = TSocket::read(out_buffer, in_length);
    NoteReplyBytes(count);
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
