// The test server over HTTP, seen on the wire: a raw socket sends POSTs
// whose bodies the generated client wrote, and the tests read the reply
// bytes the server's knobs shape (status lines, headers, framing, closing)
// and its refusal of bad credentials.
#include "hs2_client_testing.h"

#include <thrift/transport/TBufferTransports.h>

#include <gtest/gtest.h>

#include <string>

namespace FerrowTestServerTesting {
namespace {

using apache::thrift::transport::TMemoryBuffer;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::HttpReply;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

// An OpenSession call as the generated client writes it.
std::string OpenSessionBody()
{
    // The memory buffer takes the place of a socket, and only the sending half of the call runs,
    // so nothing waits for a reply and the buffer ends up holding exactly the message bytes.
    auto buffer = std::make_shared<TMemoryBuffer>();
    hive::TCLIServiceClient client(std::make_shared<TBinaryProtocol>(buffer));
    hive::TOpenSessionReq request;
    client.send_OpenSession(request);
    return buffer->getBufferAsString();
}

hive::TOpenSessionResp OpenSessionReply(const std::string& body)
{
    // Built this way the buffer only observes the bytes and does not copy them, so body has to
    // outlive the reading. The const_cast is there for the constructor's signature; the client
    // only reads.
    auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(body.data())),
                                                  static_cast<uint32_t>(body.size()));
    hive::TCLIServiceClient client(std::make_shared<TBinaryProtocol>(buffer));
    hive::TOpenSessionResp reply;
    // Reading an empty or cut-off body throws, so callers parse a body only where they expect the
    // call to have been answered.
    client.recv_OpenSession(reply);
    return reply;
}

struct RawReply
{
    std::string head; // status line and headers, up to the empty line
    std::string body; // de-chunked
};

// A minimal HTTP client on one kept-open connection. It handles one request at a time, and bytes
// read beyond what a step needs wait in m_pending for the next step.
class RawHttp
{
public:
    // No read timeout is set at first, so a reply that never comes blocks the test until
    // SetReadTimeout has been called.
    explicit RawHttp(int port) : m_socket(std::make_shared<TSocket>("127.0.0.1", port)) { m_socket->open(); }

    // The extra headers are pasted in as they are, so each must end with its own "\r\n". The
    // length header is added here and must not be passed in as well.
    RawReply Post(const std::string& body, const std::string& headers = "", const std::string& path = "/cliservice")
    {
        const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        m_socket->write(reinterpret_cast<const uint8_t*>(request.data()), static_cast<uint32_t>(request.size()));
        m_socket->flush();
        RawReply reply;
        std::size_t end;
        // The buffer is searched before the first read, as an earlier read may have brought the
        // head already. Searching all of it each time also finds an end mark split over two reads.
        while ((end = m_pending.find("\r\n\r\n")) == std::string::npos && Fill())
        {
        }
        // The 4 keeps the end mark "\r\n\r\n" in the head, so an expected text can run through the
        // empty line and prove that no further header follows.
        reply.head = m_pending.substr(0, end + 4);
        m_pending.erase(0, end + 4);
        if (reply.head.find("Transfer-Encoding: chunked") != std::string::npos)
        {
            for (;;)
            {
                // Chunk sizes are hexadecimal: a line "1a" announces 26 bytes.
                const std::size_t size = std::stoul(Line(), nullptr, 16);
                // Two more bytes cover the line break after the data. For
                // "5\r\nhello\r\n0\r\n\r\n" the first round takes 7 bytes. The last, of size 0,
                // takes the closing 2, which would otherwise stand in front of the next reply's
                // head.
                Need(size + 2);
                reply.body += m_pending.substr(0, size);
                m_pending.erase(0, size + 2);
                if (size == 0)
                {
                    break;
                }
            }
        }
        else
        {
            const std::size_t at = reply.head.find("Content-Length: ");
            // 16 is the length of "Content-Length: " with its space, and the conversion stops at
            // the carriage return after the digits.
            const std::size_t size = std::stoul(reply.head.substr(at + 16));
            Need(size);
            reply.body = m_pending.substr(0, size);
            // Exactly this body is removed, so the next Post finds the following head at the front
            // and Ended can tell whether stray bytes were sent.
            m_pending.erase(0, size);
        }
        return reply;
    }

    // A read waits at most this long, then throws.
    void SetReadTimeout(int milliseconds) { m_socket->setRecvTimeout(milliseconds); }
    // Whether the server ended the connection (blocks while it keeps it).
    bool Ended() { return m_pending.empty() && !Fill(); }

private:
    // Reads once, blocking until something arrives, and appends up to 4096 bytes. A read of 0
    // bytes is how TSocket reports that the other side closed; a timeout throws instead of
    // returning false.
    bool Fill()
    {
        uint8_t buffer[4096];
        const uint32_t count = m_socket->read(buffer, sizeof(buffer));
        m_pending.append(reinterpret_cast<const char*>(buffer), count);
        return count != 0;
    }
    // Returns quietly when the connection ends early, so a caller may find fewer bytes than it
    // asked for and a cut-off body comes out short.
    void Need(std::size_t count)
    {
        while (m_pending.size() < count && Fill())
        {
        }
    }
    // Takes one line off the front of the buffer, together with its line break, and returns it
    // without the break.
    std::string Line()
    {
        std::size_t end;
        while ((end = m_pending.find("\r\n")) == std::string::npos && Fill())
        {
        }
        const std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 2);
        return line;
    }

public:
    // Sends the bytes untouched and reads nothing, for requests that Post could not produce.
    void SendRaw(const std::string& bytes)
    {
        m_socket->write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        m_socket->flush();
    }

private:
    std::shared_ptr<TSocket> m_socket;
    // Bytes received but not yet consumed, shared by all the reading methods.
    std::string m_pending;
};

// An empty list scripts nothing, so the server answers every request in its plain way.
ServerOptions HttpOptions(std::vector<HttpReply> replies = {})
{
    ServerOptions options;
    options.transport = TransportKind::Http;
    options.http.replies = std::move(replies);
    return options;
}

HttpReply Scripted(int status, std::string reason, std::vector<std::pair<std::string, std::string>> headers = {})
{
    HttpReply reply;
    // Requests are numbered from 1, so a scripted reply applies to the first request a server
    // gets.
    reply.request = 1;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.headers = std::move(headers);
    return reply;
}

// Both calls go over one connection, so the test also shows that a plain reply leaves it open and
// is framed exactly.
TEST(HttpServer, EachPostIsOneCallAndItsRecordKeepsTheRequest)
{
    FerrowTestServer::HS2Server server(HttpOptions());
    RawHttp http(server.Start());
    for (int call = 0; call < 2; ++call)
    {
        const RawReply reply = http.Post(OpenSessionBody(), "X-Custom: v\r\n");
        // Comparing the position with 0 demands that the reply begins with this text, not merely
        // that it contains it.
        EXPECT_EQ(0u, reply.head.find("HTTP/1.1 200 OK\r\n")) << reply.head;
        EXPECT_NE(std::string::npos, reply.head.find("Content-Type: application/x-thrift\r\n"));
        EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, OpenSessionReply(reply.body).status.statusCode);
    }
    EXPECT_EQ(2u, server.CallCount("OpenSession"));
    const auto requests = server.HttpRequests();
    // An ASSERT, because the lines below index the second record and would read past the end if it
    // were absent.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(2, requests[1].number);
    EXPECT_EQ("/cliservice", requests[1].target);
    // The header was sent as "X-Custom" and is asked for in lower case, so the lookup has to
    // ignore case.
    EXPECT_EQ("v", requests[1].Header("x-custom"));
    // A body built afresh can be compared because a new client writes the same bytes for the same
    // empty request.
    EXPECT_EQ(OpenSessionBody(), requests[1].body);
    EXPECT_EQ(200, requests[1].status);
}

struct KnobCase
{
    // Also the source of the test's name, so names must stay distinct after their punctuation has
    // been replaced.
    const char* name;
    HttpReply reply;
    // Compared as a prefix. Where a real body follows, the text stops after "Content-Length: ", as
    // the length depends on the reply; for empty bodies it runs through the closing empty line.
    const char* head; // how the reply's head begins
    bool processed;   // the call reached the service
};

// GoogleTest finds this by argument lookup, so it has to live in the namespace of KnobCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const KnobCase& knob, std::ostream* out)
{
    *out << knob.name;
}

class HttpKnobs : public ::testing::TestWithParam<KnobCase>
{
};

// Each case gets a server of its own with one scripted reply, so the call count starts at zero and
// the first request is the scripted one.
TEST_P(HttpKnobs, ShapeTheReplyOfTheirRequest)
{
    const KnobCase& knob = GetParam();
    FerrowTestServer::HS2Server server(HttpOptions({knob.reply}));
    RawHttp http(server.Start());
    const RawReply reply = http.Post(OpenSessionBody());
    EXPECT_EQ(0u, reply.head.find(knob.head)) << reply.head;
    // A scripted error status takes the place of the call: the service must not have seen it at
    // all, which the status line alone would not show.
    EXPECT_EQ(knob.processed ? 1u : 0u, server.CallCount("OpenSession"));
    if (knob.processed)
    {
        // Only a processed call has a Thrift message in its body; the error replies are empty and
        // could not be parsed.
        EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, OpenSessionReply(reply.body).status.statusCode);
    }
    if (knob.reply.close)
    {
        // Waits for the server to close, and also fails if any bytes follow the reply.
        EXPECT_TRUE(http.Ended());
    }
    else
    {
        // Only the first request is scripted: the next is a plain call.
        EXPECT_EQ(0u, http.Post(OpenSessionBody()).head.find("HTTP/1.1 200 OK\r\n"));
    }
}

HttpReply Chunked()
{
    HttpReply reply = Scripted(200, "OK");
    reply.chunked = true;
    return reply;
}

HttpReply Closing()
{
    HttpReply reply = Scripted(200, "OK");
    reply.close = true;
    return reply;
}

// The expected heads fix the order as well as the content: status line, content type, scripted
// headers, then the framing. Without a reason text the status line ends right after the number,
// with no space left over.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpKnobs,
    ::testing::Values(
        KnobCase{"no reason text", Scripted(200, ""), "HTTP/1.1 200\r\nContent-Type: application/x-thrift\r\n"
                                                      "Content-Length: ", true},
        KnobCase{"Retry-After seconds", Scripted(503, "Service Unavailable", {{"Retry-After", "30"}}),
                 "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/x-thrift\r\nRetry-After: 30\r\n"
                 "Content-Length: 0\r\n\r\n", false},
        KnobCase{"Retry-After date", Scripted(429, "Too Many Requests", {{"Retry-After", "Sun, 06 Nov 1994 08:49:37 GMT"}}),
                 "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/x-thrift\r\n"
                 "Retry-After: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 0\r\n\r\n", false},
        KnobCase{"server error message", Scripted(500, "Internal Server Error", {{"X-ThriftServer-Error-Message", "boom"}}),
                 "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/x-thrift\r\n"
                 "X-ThriftServer-Error-Message: boom\r\nContent-Length: 0\r\n\r\n", false},
        KnobCase{"cookies with attributes", Scripted(200, "OK", {{"Set-Cookie", "s=1; Path=/; Max-Age=60; Secure"}}),
                 "HTTP/1.1 200 OK\r\nContent-Type: application/x-thrift\r\n"
                 "Set-Cookie: s=1; Path=/; Max-Age=60; Secure\r\nContent-Length: ", true},
        KnobCase{"redirect", Scripted(302, "Found", {{"Location", "https://idp.example/login"}}),
                 "HTTP/1.1 302 Found\r\nContent-Type: application/x-thrift\r\n"
                 "Location: https://idp.example/login\r\nContent-Length: 0\r\n\r\n", false},
        KnobCase{"token expired", FerrowTestServer::TokenExpiredReply(1),
                 "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/x-thrift\r\n"
                 "X-ThriftServer-Error-Message: Access token expired\r\nContent-Length: 0\r\n\r\n", false},
        KnobCase{"chunked", Chunked(),
                 "HTTP/1.1 200 OK\r\nContent-Type: application/x-thrift\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        KnobCase{"connection close", Closing(),
                 "HTTP/1.1 200 OK\r\nContent-Type: application/x-thrift\r\nConnection: close\r\nContent-Length: ", true}),
    [](const ::testing::TestParamInfo<KnobCase>& param) {
        std::string name = param.param.name;
        for (char& c : name)
        {
            // GoogleTest does not accept spaces or hyphens in a test name, so "Retry-After date"
            // becomes "Retry_After_date". The cast matters because isalnum is undefined for
            // negative values.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

struct CredentialCase
{
    HttpAuthKind auth;
    std::string header;
    bool accepted;
};

TEST(HttpServer, ChecksCredentialsBeforeTheCallAndRefusesOthersWith401)
{
    // The refused cases cover a value that differs only in its last character, a missing header,
    // another token, and the Basic scheme sent to a server that wants Bearer.
    const std::vector<CredentialCase> cases = {
        {HttpAuthKind::Basic, "Authorization: Basic dXNlcjpwYXNz\r\n", true}, // user:pass
        {HttpAuthKind::Basic, "Authorization: Basic dXNlcjpwYXN0\r\n", false},
        {HttpAuthKind::Basic, "", false},
        {HttpAuthKind::Bearer, "Authorization: Bearer tok-1\r\n", true},
        {HttpAuthKind::Bearer, "Authorization: Bearer tok-2\r\n", false},
        {HttpAuthKind::Bearer, "Authorization: Basic dG9rLTE=\r\n", false},
    };
    for (const CredentialCase& credential : cases)
    {
        ServerOptions options = HttpOptions();
        // All credentials are set in every case and only the kind varies, so this choice alone
        // decides which of them the server compares.
        options.http.auth = credential.auth;
        options.http.user = "user";
        options.http.password = "pass";
        options.http.bearerToken = "tok-1";
        // A new server for every case keeps the counts and the request record at one entry each.
        FerrowTestServer::HS2Server server(options);
        RawHttp http(server.Start());
        const RawReply reply = http.Post(OpenSessionBody(), credential.header);
        EXPECT_EQ(0u, reply.head.find(credential.accepted ? "HTTP/1.1 200 OK" : "HTTP/1.1 401 Unauthorized"))
            << credential.header;
        EXPECT_EQ(credential.accepted ? 1u : 0u, server.CallCount("OpenSession")) << credential.header;
        // A refused request is recorded too, with authenticated false. The ASSERT guards the index
        // on the next line.
        ASSERT_EQ(1u, server.HttpRequests().size());
        EXPECT_EQ(credential.accepted, server.HttpRequests()[0].authenticated);
    }
}

TEST(HttpServer, AMalformedRequestEndsItsConnectionOnly)
{
    FerrowTestServer::HS2Server server(HttpOptions());
    const int port = server.Start();
    // Three ways to be malformed here: a length that is not wholly a number, a method other than
    // POST, and a header line without a colon.
    for (const char* request : {"POST /cliservice HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
                                "GET /cliservice HTTP/1.1\r\n\r\n", "POST /cliservice HTTP/1.1\r\nno colon\r\n\r\n"})
    {
        // Each request needs a connection of its own, since the server is expected to close the
        // one it came over.
        RawHttp broken(port);
        broken.SendRaw(request);
        // This holds only if the connection closes without a single byte being sent, so an error
        // reply in place of a silent close would fail the test.
        EXPECT_TRUE(broken.Ended()) << request;
    }
    // A new connection to the same server still gets a normal answer, so the bad requests did no
    // harm beyond their own connections.
    RawHttp http(port);
    EXPECT_EQ(0u, http.Post(OpenSessionBody()).head.find("HTTP/1.1 200 OK\r\n"));
}

TEST(HttpServer, AnotherPathGets404)
{
    FerrowTestServer::HS2Server server(HttpOptions());
    RawHttp http(server.Start());
    EXPECT_EQ(0u, http.Post(OpenSessionBody(), "", "/other").head.find("HTTP/1.1 404 Not Found\r\n"));
    // The refusal comes before the service: the body was a valid call, yet it is not counted.
    EXPECT_EQ(0u, server.CallCount("OpenSession"));
}

// A keep-alive connection over which nothing more arrives is closed by the
// server after its idle time, whether it carried requests or none; the
// session opened over it lives on, as over HTTP nothing is tied to one.
TEST(HttpServer, ClosesAKeepAliveConnectionIdlePastItsIdleTime)
{
    ServerOptions options = HttpOptions();
    options.http.idleCloseMs = 300;
    FerrowTestServer::HS2Server server(options);
    const int port = server.Start();
    RawHttp used(port);
    // The constructor has already connected, so this one is idle from the start without having
    // sent a request.
    RawHttp unused(port);
    used.SetReadTimeout(30000); // guards: the server closes both long before
    unused.SetReadTimeout(30000);
    const RawReply reply = used.Post(OpenSessionBody());
    EXPECT_EQ(0u, reply.head.find("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, OpenSessionReply(reply.body).status.statusCode);

    // Post has consumed the whole reply, so the buffer is empty and this waits for the close
    // itself. The read timeout turns a server that never closes into an exception instead of a
    // hang.
    EXPECT_TRUE(used.Ended());
    EXPECT_TRUE(unused.Ended());
    // The session outlives the connection that opened it, so it is still listed after both have
    // been closed.
    EXPECT_EQ(1u, server.OpenSessions().size());
    RawHttp next(port);
    EXPECT_EQ(0u, next.Post(OpenSessionBody()).head.find("HTTP/1.1 200 OK\r\n"));
}

} // namespace
} // namespace FerrowTestServerTesting
