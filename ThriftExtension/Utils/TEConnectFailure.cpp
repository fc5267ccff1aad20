#include "ThriftExtension/TEConnectFailure.h"

#include "TEErrors.h"

#include "ThriftExtension/TETSocket.h"

#include <thrift/transport/TTransportException.h>

#include <cstring>

namespace Tavro {
namespace ThriftExtension {

using apache::thrift::transport::TTransportException;

namespace {

bool Contains(const char* in_text, const char* in_part)
{
    return nullptr != std::strstr(in_text, in_part);
}

// The framing the driver spoke, in the words of its connection keys.
std::string SpokenFraming(const TEConnectAttempt& in_attempt)
{
    switch (in_attempt.mode)
    {
    case TE_TRANSPORT_SASL:
        return "SASL framing (ThriftTransport=1)";
    case TE_TRANSPORT_HTTP:
        return "HTTP (ThriftTransport=2)";
    default:
        return "plain binary framing without SASL (ThriftTransport=0)";
    }
}

std::string Address(const TEConnectAttempt& in_attempt)
{
    return in_attempt.host + ":" + std::to_string(in_attempt.port);
}

[[noreturn]] void ThrowConnectError(const char* in_key, const std::vector<std::string>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, TE_ERROR,
                                       Support::tavro_wstring(in_key), WideParameters(in_parameters)));
}

// The socket's own failures: the TCP connect, before any byte.
void ThrowIfSocketCause(const char* in_what, const TEConnectAttempt& in_attempt)
{
    if (in_attempt.host.empty() || Contains(in_what, "Could not resolve host"))
    {
        ThrowConnectError("TEHostNotResolved", {in_attempt.host});
    }
    if (Contains(in_what, "Connection refused"))
    {
        ThrowConnectError("TEConnectionRefused", {Address(in_attempt)});
    }
    // The cause in plain words: the socket's own text names its functions.
    if (Contains(in_what, "open() timed out") || Contains(in_what, "Connection timed out"))
    {
        ThrowConnectError("TEConnectTimedOut",
                          {Address(in_attempt), "no answer to the connection request within the login time-out, "
                                                "or the system's connect time-out when none is set"});
    }
    if (Contains(in_what, "No route to host"))
    {
        ThrowConnectError("TEConnectTimedOut", {Address(in_attempt), "no route to the host"});
    }
    if (Contains(in_what, "Network is unreachable"))
    {
        ThrowConnectError("TEConnectTimedOut", {Address(in_attempt), "the network is unreachable"});
    }
}

// A server that answered, or stayed silent, in a framing the driver did not
// speak. HTTP's failures come from its own client, which reports them.
void ThrowIfOtherFraming(const TTransportException* in_transport, const TEConnectAttempt& in_attempt,
                         std::chrono::steady_clock::duration in_waited)
{
    if (in_attempt.isSSL || TE_TRANSPORT_HTTP == in_attempt.mode)
    {
        return;
    }
    const std::vector<std::string> parameters{Address(in_attempt), SpokenFraming(in_attempt)};
    const bool isSasl = TE_TRANSPORT_SASL == in_attempt.mode;
    switch (TEClassifyReply(apache::thrift::transport::TETSocket::FirstReplyOnThisThread()))
    {
    case TEReplyFraming::TLS:
        ThrowConnectError("TEServerAnsweredTls", parameters);
    case TEReplyFraming::HTTP:
        ThrowConnectError("TEServerAnsweredHttp", parameters);
    case TEReplyFraming::SASL:
        if (!isSasl)
        {
            ThrowConnectError("TEServerAnsweredSasl", parameters);
        }
        return;
    case TEReplyFraming::THRIFT:
        if (isSasl)
        {
            ThrowConnectError("TEServerAnsweredPlainThrift", parameters);
        }
        return;
    case TEReplyFraming::NOTHING:
        if (nullptr != in_transport && TTransportException::TIMED_OUT == in_transport->getType())
        {
            // Still a time-out for the application, whatever it suggests.
            TAVROTHROW(Support::ErrorException(Support::DIAG_CONN_TIMEOUT_EXPIRED, TE_ERROR,
                                               Support::tavro_wstring("TEServerDidNotAnswer"),
                                               WideParameters(parameters)));
        }
        // A server that closes as soon as it reads a framing it does not take
        // may do so before the driver's next write, which then fails instead
        // of the read.
        if (nullptr != in_transport && (TTransportException::END_OF_FILE == in_transport->getType() ||
                                        Contains(in_transport->what(), "ECONNRESET") ||
                                        Contains(in_transport->what(), "Connection reset by peer") ||
                                        Contains(in_transport->what(), "Broken pipe")))
        {
            // After a silence: a server that accepted the connection but had
            // no worker thread to serve it, closing it at its login time-out.
            if (in_waited >= TE_SILENCE_OF_A_FULL_SERVER)
            {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(in_waited).count();
                ThrowConnectError("TEServerClosedAfterSilence",
                                  {parameters[0], parameters[1], std::to_string(seconds)});
            }
            ThrowConnectError("TEServerClosedWithoutAnswer", parameters);
        }
        return;
    case TEReplyFraming::OTHER:
        return;
    }
}

} // namespace

TEReplyFraming TEClassifyReply(const std::string& in_firstBytes)
{
    if (in_firstBytes.empty())
    {
        return TEReplyFraming::NOTHING;
    }
    const unsigned char first = static_cast<unsigned char>(in_firstBytes[0]);
    const unsigned char second = in_firstBytes.size() > 1 ? static_cast<unsigned char>(in_firstBytes[1]) : 0;
    // A TLS record: alert (21) or handshake (22), then major version 3.
    if ((21 == first || 22 == first) && 3 == second)
    {
        return TEReplyFraming::TLS;
    }
    if (0 == in_firstBytes.compare(0, 5, "HTTP/"))
    {
        return TEReplyFraming::HTTP;
    }
    // A strict binary-protocol message begins with its version word 0x8001.
    if (0x80 == first && 0x01 == second)
    {
        return TEReplyFraming::THRIFT;
    }
    // A SASL frame: a status from START (1) to COMPLETE (5), then a 4-byte
    // big-endian length, of which a negotiation never needs the top byte.
    if (first >= 1 && first <= 5 && 0 == second)
    {
        return TEReplyFraming::SASL;
    }
    return TEReplyFraming::OTHER;
}

void TEThrowIfConnectCauseKnown(const apache::thrift::TException& in_exception, const TEConnectAttempt& in_attempt,
                                std::chrono::steady_clock::duration in_waited)
{
    const TTransportException* transport = dynamic_cast<const TTransportException*>(&in_exception);
    if (nullptr != transport)
    {
        ThrowIfSocketCause(in_exception.what(), in_attempt);
    }
    if (TE_TRANSPORT_HTTP == in_attempt.mode && Contains(in_exception.what(), "Status code: 404"))
    {
        ThrowConnectError("TEHttpPathNotFound",
                          {Address(in_attempt), in_attempt.httpPath.empty() ? "/" : in_attempt.httpPath});
    }
    ThrowIfOtherFraming(transport, in_attempt, in_waited);
}

void TEThrowIfOpenCauseKnown(const apache::thrift::TException& in_exception, const TEConnectAttempt& in_attempt)
{
    if (nullptr != dynamic_cast<const TTransportException*>(&in_exception))
    {
        ThrowIfSocketCause(in_exception.what(), in_attempt);
    }
}

} // namespace ThriftExtension
} // namespace Tavro
