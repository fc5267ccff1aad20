// How the test server answers over HTTP: the credentials it checks on each
// POST, the certificate of HTTPS, and scripted replies that change status,
// headers and framing of chosen requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTestServer {

enum class HttpAuthKind
{
    None,
    Basic,     // Authorization: Basic of user and password
    Bearer,    // Authorization: Bearer of the token
    Negotiate, // a Kerberos token the keytab's service accepts
    Oci,       // a request signature the public key verifies
    SignIn     // browser sign-in: a request without credentials is sent to
               // the sign-in page (302 with Location), one with a token the
               // server issued that way is taken while the token lasts
};

// A scripted reply. With status 200 it only adds to the processed answer
// (headers, chunked framing, closing); with any other status the server
// answers with it instead of processing the call.
struct HttpReply
{
    int request = 0; // the 1-based number of the POST it answers (counted over all connections); 0: every one
    int status = 200;
    std::string reason = "OK"; // empty: a status line without reason text
    std::vector<std::pair<std::string, std::string>> headers; // Retry-After, Set-Cookie, Location ...
    std::string body;                                         // of a reply that replaces the call
    bool chunked = false;
    bool close = false; // "Connection: close", then the server ends the connection
};

// A reply whose headers tell a token expired, as gateways word it.
HttpReply TokenExpiredReply(int request);

struct HttpOptions
{
    std::string path = "/cliservice"; // other paths get 404
    HttpAuthKind auth = HttpAuthKind::None;
    std::string user;        // Basic
    std::string password;    // Basic
    std::string bearerToken; // Bearer
    std::string keytab;      // Negotiate: the acceptor's keytab; empty: KRB5_KTNAME
    std::string ociPublicKey; // Oci: path of the PEM public key
    // SignIn: the Location of the redirect, followed by "?port=" and the
    // request's X-Hive-Token-Response-Port and "&token=" and a token issued
    // for it; empty: a redirect without Location.
    std::string signInPage;
    int signInTokenUses = 0; // SignIn: requests a token is taken for (0: no limit), then 401
    std::string certificate; // HTTPS: PEM certificate chain
    std::string privateKey;  // HTTPS: its PEM key
    std::vector<HttpReply> replies;
    // A cookie of this name, valued "c" and the connection's number, set by
    // the first reply on each connection; empty: none.
    std::string sessionCookie;
    // A keep-alive connection over which nothing arrived for this long is
    // closed by the server, as the servlet's Jetty does
    // (hive.server2.thrift.http.max.idle.time, 1800 s).
    std::int64_t idleCloseMs = 1800LL * 1000;

    // With sessionCookie, the real servers' cookie sign-in: a request that
    // sends back a cookie the server set since it last drew its signing
    // secret is signed in by it alone; any other is checked for credentials.
    // Each reply that signed in by credentials sets a new cookie, valued
    // "c", the connection's number, "g" and the secret's generation.
    bool sessionCookieSignsIn = false;
};

// What the server saw of one POST.
struct HttpRequestRecord
{
    int number = 0;
    int connection = 0; // the 1-based number of the connection it came over
    std::string target; // the request-target as sent
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case, in order
    std::string body;
    std::size_t headerBytes = 0; // the request line and the header lines as sent, line ends included
    bool authenticated = false;
    bool signedInByCookie = false; // sessionCookieSignsIn: by the cookie alone
    std::string principal; // Negotiate: the client's name; Oci: the key id; Basic: the user
    int status = 0;        // of the reply

    // The first value of the header (name in lower case), or "".
    std::string Header(const std::string& name) const;
};

} // namespace FerrowTestServer
