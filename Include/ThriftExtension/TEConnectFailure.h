// The cause of a failed connect, told from the transport's exception and
// from the first bytes the server sent: a refused connection, a host name
// that does not resolve, a time-out, a server that answered in another
// framing than the driver spoke (TLS or not, SASL or not, HTTP), or an HTTP
// path the server does not serve.
#pragma once

#include "ThriftExtension/TEEnums.h"

#include <chrono>
#include <string>

namespace apache {
namespace thrift {
class TException;
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace ThriftExtension {

// What the first bytes of a server's reply show it speaks.
enum class TEReplyFraming
{
    NOTHING,  // no byte arrived
    TLS,      // a TLS record (an alert or a handshake)
    SASL,     // a SASL negotiation frame (status byte and length)
    THRIFT,   // a plain Thrift binary message
    HTTP,     // an HTTP response
    OTHER
};

TEReplyFraming TEClassifyReply(const std::string& in_firstBytes);

// The connection the failure happened on, as the driver meant to make it.
struct TEConnectAttempt
{
    std::string host;
    int port;
    TETransportMode mode;
    bool isSSL;
    // HTTP: the path asked for.
    std::string httpPath;
};

// A server that sent nothing and closed the connection this long or more
// after the driver spoke is taken for one that held it unserved (a full
// server, closing at its login time-out) rather than one that refused the
// framing, which closes at once.
constexpr std::chrono::milliseconds TE_SILENCE_OF_A_FULL_SERVER{1000};

// Raises the 08001 error that names the cause, when the exception and the
// first reply on this thread tell it; returns when they do not.
// in_waited: how long the connect had run when it failed (zero: unknown).
void TEThrowIfConnectCauseKnown(const apache::thrift::TException& in_exception, const TEConnectAttempt& in_attempt,
                                std::chrono::steady_clock::duration in_waited = {});

// The same for the opening of a further connection, of which no reply was
// read: only the TCP connect's own causes (a refused connection, a host that
// does not resolve, a time-out), as the first connect names them.
void TEThrowIfOpenCauseKnown(const apache::thrift::TException& in_exception, const TEConnectAttempt& in_attempt);

} // namespace ThriftExtension
} // namespace Tavro
