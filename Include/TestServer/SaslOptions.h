// SASL framing on the test server's binary transport: the mechanism it
// takes, the one user and password PLAIN accepts, and the security layer
// GSSAPI may offer.
#pragma once

#include <string>

namespace FerrowTestServer {

struct SaslOptions
{
    // "PLAIN" or "GSSAPI"; SASL is off while it is empty.
    std::string mechanism;
    // PLAIN: the only user and password accepted (no password database).
    std::string user;
    std::string password;
    // PLAIN: accept every user and password instead, as a Spark Thrift Server
    // without an authenticator does.
    bool anyUser = false;
    // GSSAPI: the service principal service/host in the keytab that
    // KRB5_KTNAME names.
    std::string service = "ferrow";
    std::string host = "localhost";
    // The strongest security layer offered: 0 offers none.
    unsigned maxSsf = 0;
    // The largest wrapped packet the server says it takes; with a security
    // layer also the largest piece it wraps in one packet of a reply.
    unsigned maxBuffer = 65536;

    bool Enabled() const { return !mechanism.empty(); }
};

} // namespace FerrowTestServer
