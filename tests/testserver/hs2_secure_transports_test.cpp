// The test server's TLS and SASL transports against the driver's own sockets
// and SASL client (neither side shares the other's code): a query end to end
// over each pairing, PLAIN refusing a wrong password, and the server's TLS
// version cap as the driver sees it.
#include "FakeLogger.h"
#include "hs2_client_testing.h"
#include "te_sasl_testing.h"
#include "te_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TETSSLSocketFactory.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <thrift/transport/TBufferTransports.h>

#include <openssl/objects.h>
#include <openssl/ssl.h>

#include <chrono>
#include <thread>

namespace {

using namespace FerrowTestServerTesting;
using apache::thrift::transport::TETSocket;
using apache::thrift::transport::TETSSLSocketFactory;
using apache::thrift::transport::TTransport;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;
using Tavro::ThriftExtension::TETSSLException;

// Each test starts an HS2Server from Options, reaches it over a transport that ClientTransport
// builds from the same two flags, and sends one query through QueryOver. The temporary directory
// and its certificates belong to the suite and are made once; the settings, the logger and the TLS
// factory belong to the single test, so a password changed in one does not reach the next. The raw
// clients further down go around the driver and need only the port.
class SecureTransports : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // On the heap until TearDownTestSuite, because servers and clients open the certificates
        // by path long after the maker, a local, is gone.
        s_directory = new FerrowTest::TempDirectory("ferrow-secure-server-");
        FerrowTest::CertificateMaker maker(*s_directory);
        // A failure is only noted here. SetUp asserts it, so that each test shows the openssl log
        // instead of failing later in a handshake.
        s_made = maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }

    static void TearDownTestSuite()
    {
        delete s_directory;
        // Cleared so that a repeated run of the suite in one process starts from null and not from
        // a freed directory.
        s_directory = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_made) << FerrowTest::FileText(At("openssl.log"));
        m_settings.m_trustedCerts = At("ca.pem");
        // The same user and password as Options gives the server: a change on one side needs the
        // other. They are set for tests without SASL too, where ClientTransport simply builds no
        // SASL client.
        m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
        m_settings.m_uid = "ferrow";
        m_settings.m_pwd = "secret";
    }

    static std::string At(const std::string& name) { return *s_directory / name; }

    // The flags are independent: both set give SASL PLAIN inside TLS, and a layer whose flag is
    // false keeps the defaults of ServerOptions.
    static ServerOptions Options(bool tls, bool sasl)
    {
        ServerOptions options;
        if (tls)
        {
            options.tls.certificateFile = At("localhost.pem");
            options.tls.keyFile = At("localhost.key");
        }
        if (sasl)
        {
            options.sasl.mechanism = "PLAIN";
            options.sasl.user = "ferrow";
            options.sasl.password = "secret";
        }
        return options;
    }

    // The driver's socket (TLS or plain) to 127.0.0.1 as "localhost", in
    // its SASL client or Thrift's buffered transport.
    std::shared_ptr<TTransport> ClientTransport(int port, bool tls, bool sasl)
    {
        // Written on each call, since the same settings serve several calls in one test. Nothing
        // here opens the transport; that is left to the caller.
        m_settings.m_isSSL = tls;
        std::shared_ptr<TTransport> socket;
        if (tls)
        {
            // Held by the fixture so that the factory lives on beside the socket it made. A
            // further TLS call puts a new factory in its place.
            m_tlsFactory = std::make_shared<TETSSLSocketFactory>(m_settings, &m_log);
            socket = m_tlsFactory->createSocket("localhost", port, nullptr);
        }
        else
        {
            socket = std::make_shared<TETSocket>("127.0.0.1", port, m_settings);
        }
        if (sasl)
        {
            return std::make_shared<TETSaslClientTransport>(socket, m_settings, "localhost", &m_log);
        }
        return std::make_shared<apache::thrift::transport::TBufferedTransport>(socket);
    }

    // A session, a query and its one row, over the transport.
    static std::string QueryOver(std::shared_ptr<TTransport> transport)
    {
        Connection connection(std::move(transport));
        const hive::TSessionHandle session = connection.Session();
        // Both cells are computed, so "over the wire|42" can only come from a server that ran the
        // statement, not from one that echoed its text.
        const hive::TOperationHandle op = connection.Run(session, "SELECT 'over ' || 'the wire', 6 * 7");
        const hive::TFetchResultsResp page = connection.Fetch(op, 10);
        return CellText(page.results, 0, 0) + "|" + CellText(page.results, 1, 0);
    }

    static FerrowTest::TempDirectory* s_directory;
    static bool s_made;
    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
    std::shared_ptr<TETSSLSocketFactory> m_tlsFactory;
};

FerrowTest::TempDirectory* SecureTransports::s_directory = nullptr;
bool SecureTransports::s_made = false;

TEST_F(SecureTransports, AQueryEndToEndOverEachPairing)
{
    const struct
    {
        bool tls;
        bool sasl;
    } cases[] = {{false, true}, {true, true}, {true, false}};
    for (const auto& c : cases)
    {
        // A new server for each pairing, so that its call count starts at zero and exactly one
        // ExecuteStatement is expected below.
        HS2Server server(Options(c.tls, c.sasl));
        const int port = server.Start();
        EXPECT_EQ("over the wire|42", QueryOver(ClientTransport(port, c.tls, c.sasl)))
            << "tls " << c.tls << " sasl " << c.sasl;
        EXPECT_EQ(1u, server.CallCount("ExecuteStatement"));
    }
}

TEST_F(SecureTransports, PlainWithAWrongPasswordIsAnAuthenticationErrorAndTheServerServesOn)
{
    HS2Server server(Options(false, true));
    const int port = server.Start();
    m_settings.m_pwd = "not the secret";
    std::shared_ptr<TTransport> refused = ClientTransport(port, false, true);
    // The negotiation runs inside open, before any Thrift call, so this is where the refusal
    // surfaces.
    const FerrowTest::CaughtError error = FerrowTest::Caught([&refused] { refused->open(); });
    refused->close();
    EXPECT_TRUE(error.raised);
    EXPECT_EQ("TEAuthError", error.key);
    // No OpenSession arrived: the wrong password was stopped below the Thrift layer.
    EXPECT_EQ(0u, server.CallCount("OpenSession"));

    // The same server, still running, takes the right password from a new transport.
    m_settings.m_pwd = "secret";
    EXPECT_EQ("over the wire|42", QueryOver(ClientTransport(port, false, true)));
}

TEST_F(SecureTransports, TheServersVersionCapAsTheDriverSeesIt)
{
    const struct
    {
        const char* maxVersion;
        const char* expected;
    } cases[] = {{"1.1", "DSSslConnectErrorLowerThanMinTls"}, {"1.2", "ok"}, {"1.3", "ok"}};
    for (const auto& c : cases)
    {
        ServerOptions options = Options(true, false);
        options.tls.maxVersion = c.maxVersion;
        HS2Server server(options);
        const int port = server.Start();
        // Stays "ok" unless the driver throws its TLS exception. An exception of another type is
        // not caught and fails the test.
        std::string outcome = "ok";
        try
        {
            QueryOver(ClientTransport(port, true, false));
        }
        catch (const TETSSLException& failure)
        {
            // The message key is compared where there is one, as it does not depend on the
            // wording. Otherwise the exception's text goes into the outcome, so that an unexpected
            // failure shows its cause.
            outcome = (nullptr != failure.GetStandardizedError())
                          ? failure.GetStandardizedError()->GetMessageKeyOrText().GetAsUTF8()
                          : failure.what();
        }
        EXPECT_EQ(c.expected, outcome) << "capped at " << c.maxVersion;
    }
}

// The version and key-exchange group a bare OpenSSL client that offers the
// groups in their order and versions up to the cap gets from the server, as
// "TLSv1.3 X25519"; "refused" when the handshake fails.
std::string Negotiated(int port, int maxVersion, const char* groups)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string outcome = "refused";
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // A refusal of the old versions is the server's, not this client's.
    SSL_CTX_set_security_level(context, 0);
    // The floor lies below the lowest cap used, TLS 1.1, so that the client has a version to offer
    // in each case and the refusal is left to the server.
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context, maxVersion);
    SSL_CTX_set1_groups_list(context, groups);
    SSL* ssl = SSL_new(context);
    // Evaluated left to right: the handshake starts only on a connected socket that OpenSSL has
    // taken. A failure at any of the three steps leaves "refused".
    if (0 == connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) && 1 == SSL_set_fd(ssl, fd) &&
        1 == SSL_connect(ssl))
    {
        // Read while the handshake's state still exists. OBJ_nid2sn gives OpenSSL's short names,
        // so the group asked for as P-256 comes back as prime256v1 and P-384 as secp384r1.
        outcome = std::string(SSL_get_version(ssl)) + " " + OBJ_nid2sn(SSL_get_negotiated_group(ssl));
        SSL_shutdown(ssl);
    }
    // SSL_set_fd does not hand over the descriptor, so SSL_free leaves it open and it is closed
    // separately below.
    SSL_free(ssl);
    SSL_CTX_free(context);
    close(fd);
    return outcome;
}

// As the real servers' JSSE: TLS 1.3 to a client that offers it, and the
// first group of the client's that the server has, so that a client which
// prefers a costly group is answered with it as a real server would.
TEST_F(SecureTransports, TheServerTakesTheClientsVersionAndGroupOrderOverTlsAndHttps)
{
    ServerOptions https;
    https.transport = FerrowTestServer::TransportKind::Https;
    // HTTPS reads its certificate from the http options; the tls options stay empty for it.
    https.http.certificate = At("localhost.pem");
    https.http.privateKey = At("localhost.key");
    const struct
    {
        const char* name;
        ServerOptions options;
    } servers[] = {{"TLS", Options(true, false)}, {"HTTPS", https}};
    const struct
    {
        int maxVersion;
        // The same two groups appear in both orders at each version: "P-384:X25519" must give
        // secp384r1 and "X25519:P-384" X25519. A server with an order of its own would fail one of
        // the pair.
        const char* groups;
        const char* expected;
    } cases[] = {
        {TLS1_3_VERSION, "P-384:X25519", "TLSv1.3 secp384r1"},
        {TLS1_3_VERSION, "X25519:P-384", "TLSv1.3 X25519"},
        {TLS1_2_VERSION, "P-256:X25519", "TLSv1.2 prime256v1"},
        {TLS1_2_VERSION, "X25519:P-256", "TLSv1.2 X25519"},
        {TLS1_1_VERSION, "X25519", "refused"},
    };
    for (const auto& server : servers)
    {
        // One server takes all five handshakes of its transport, so each case also shows that the
        // one before left it serving.
        HS2Server running(server.options);
        const int port = running.Start();
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.expected, Negotiated(port, c.maxVersion, c.groups)) << server.name << " " << c.groups;
        }
    }
}

// A client of raw bytes: what the server answers to a broken negotiation,
// until it closes the connection.
std::string RawNegotiation(int port, const std::string& bytes)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (0 == connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) &&
        FerrowTest::WriteFully(fd, bytes.data(), bytes.size()))
    {
        char buffer[512];
        ssize_t count = 0;
        // Ends when the server closes (0) or the read fails (-1). There is no time-out, so a case
        // belongs here only if the server ends the connection by itself.
        while ((count = recv(fd, buffer, sizeof buffer, 0)) > 0)
        {
            answer.append(buffer, static_cast<size_t>(count));
        }
    }
    close(fd);
    return answer;
}

TEST_F(SecureTransports, ABrokenNegotiationEndsItsConnectionAndTheServerServesOn)
{
    HS2Server server(Options(false, true));
    const int port = server.Start();
    // A valid first frame: status 1 and the mechanism's name. The cases that break the second step
    // put it in front, so that they get past the first.
    const std::string plainStart = FerrowTest::Frame(1, "PLAIN");
    const struct
    {
        const char* what;
        std::string sent;
        std::string answered;
    } cases[] = {
        {"another mechanism", FerrowTest::Frame(1, "GSSAPI") + FerrowTest::Frame(2, ""),
         FerrowTest::Frame(3, "mechanism GSSAPI is not served")},
        {"no START first", FerrowTest::Frame(2, "PLAIN"), FerrowTest::Frame(3, "expected START, got status 2")},
        // Refused from the length alone: nothing that large is read or kept.
        {"a huge payload", plainStart + std::string("\x02\x7f\xff\xff\xff", 5), ""},
        {"the client gave up", plainStart + FerrowTest::Frame(4, "client error"), ""},
        {"a wrong password", plainStart + FerrowTest::Frame(2, std::string("\0ferrow\0guess", 13)),
         FerrowTest::Frame(3, "")},
    };
    for (const auto& c : cases)
    {
        const std::string answer = RawNegotiation(port, c.sent);
        // Frame(3, "") in the table marks a reply whose text is not fixed. For it only the five
        // bytes of the header, a status and a four-byte length, and the status 3 are required.
        if (c.answered == FerrowTest::Frame(3, ""))
        {
            // BAD with the library's own detail.
            ASSERT_GE(answer.size(), 5u) << c.what;
            EXPECT_EQ('\x03', answer[0]) << c.what;
        }
        else
        {
            EXPECT_EQ(c.answered, answer) << c.what;
        }
    }
    // None of the broken negotiations got as far as a Thrift call, and the query after them shows
    // that the server still answers.
    EXPECT_EQ(0u, server.CallCount("OpenSession"));
    EXPECT_EQ("over the wire|42", QueryOver(ClientTransport(port, false, true)));
}

// What a raw client that sent the bytes read back, and whether the server
// ended the connection (a read guard of 30 s, far past any time-out here).
struct RawAnswer
{
    std::string bytes;
    // Stays false when the connect or the write failed, or when the guard ran out first.
    bool ended = false;
};

RawAnswer SendAndReadToEnd(int port, const std::string& bytes)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Past 30 seconds recv fails with another error than ECONNRESET, so a server that keeps the
    // connection open shows as not ended instead of hanging the test.
    timeval guard{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    RawAnswer answer;
    if (0 == connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) &&
        FerrowTest::WriteFully(fd, bytes.data(), bytes.size()))
    {
        char buffer[512];
        ssize_t count = 0;
        while ((count = recv(fd, buffer, sizeof buffer, 0)) > 0)
        {
            answer.bytes.append(buffer, static_cast<size_t>(count));
        }
        // A reset counts as an end too: a server that closes with the client's bytes still unread
        // can cause one. errno is read directly after the failed recv, before another call can
        // change it.
        answer.ended = count == 0 || errno == ECONNRESET;
    }
    close(fd);
    return answer;
}

// With one worker thread, a connection past it is accepted and left
// unanswered for the login time-out, then closed; one that waits while the
// served connection ends is served. Over each binary transport.
TEST_F(SecureTransports, AConnectionPastTheWorkerThreadsWaitsUnansweredThenIsClosedOrServed)
{
    const struct
    {
        bool tls;
        bool sasl;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "tls " << c.tls << " sasl " << c.sasl);
        ServerOptions options = Options(c.tls, c.sasl);
        options.maxWorkerThreads = 1;
        // Long against the 300 ms pause below, so that the waiting client is still within its time
        // when the worker comes free.
        options.loginTimeoutMs = 1500;
        HS2Server server(options);
        const int port = server.Start();
        // A pointer, so that the connection can be ended in the middle of the test.
        auto served = std::make_unique<Connection>(ClientTransport(port, c.tls, c.sasl));
        // A completed call shows that this connection holds the only worker before the next one
        // arrives. Without it the two could race for the worker.
        served->Session();

        // The bytes are the same for each pairing, as no worker reads them: an empty answer is
        // expected whichever transport the server speaks.
        const RawAnswer turnedAway = SendAndReadToEnd(port, FerrowTest::Frame(1, "PLAIN"));
        EXPECT_TRUE(turnedAway.ended);
        EXPECT_EQ("", turnedAway.bytes);
        EXPECT_EQ(1u, server.ConnectionsTurnedAway());

        std::shared_ptr<TTransport> waitingTransport = ClientTransport(port, c.tls, c.sasl);
        std::string result;
        // The thread writes result through a reference; the test reads it only after join.
        std::thread waiting([&] { result = QueryOver(waitingTransport); });
        // Give it time to wait for the worker (a shorter wait only makes the
        // next check weaker, never wrong).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Still the one OpenSession of the served connection: the waiting client's own has not
        // reached the service.
        EXPECT_EQ(1, server.ArrivedCount("OpenSession"));
        // Must come before join. It frees the worker, and while it is held the waiting client
        // cannot be served.
        served.reset();
        waiting.join();
        EXPECT_EQ("over the wire|42", result);
        // Unchanged from before, so the second connection was served and not turned away.
        EXPECT_EQ(1u, server.ConnectionsTurnedAway());
    }
}

TEST(SecureServerOptions, AnUnknownVersionCapIsRefusedAtStart)
{
    ServerOptions options;
    options.tls.certificateFile = "unused.pem";
    options.tls.maxVersion = "1.4";
    HS2Server server(options);
    // The constructor takes the options as they are; the version is checked in Start.
    EXPECT_THROW(server.Start(), std::invalid_argument);
}

TEST(SecureServerOptions, TheCommandLineTakesTlsAndSasl)
{
    const ServerOptions options =
        FerrowTestServer::ParseCommandLine({"--tls-cert", "c.pem", "--tls-key", "k.pem", "--tls-max-version", "1.1",
                                            "--sasl", "GSSAPI", "--sasl-service", "hive", "--sasl-host", "db.test",
                                            "--sasl-max-ssf", "256", "--sasl-max-buffer", "1024", "--port", "7"})
            .options;
    EXPECT_EQ("c.pem", options.tls.certificateFile);
    EXPECT_EQ("k.pem", options.tls.keyFile);
    EXPECT_EQ("1.1", options.tls.maxVersion);
    EXPECT_EQ("GSSAPI", options.sasl.mechanism);
    EXPECT_EQ("hive", options.sasl.service);
    EXPECT_EQ("db.test", options.sasl.host);
    EXPECT_EQ(256u, options.sasl.maxSsf);
    EXPECT_EQ(1024u, options.sasl.maxBuffer);
    EXPECT_EQ(7, options.port);
    const ServerOptions plain =
        FerrowTestServer::ParseCommandLine({"--sasl", "PLAIN", "--sasl-user", "u", "--sasl-password", "p"}).options;
    EXPECT_EQ("u", plain.sasl.user);
    EXPECT_EQ("p", plain.sasl.password);
    EXPECT_FALSE(plain.tls.Enabled());

    // Three kinds of refused input: a mechanism that is not known, a negative number where an
    // unsigned one is read, and an option without its value.
    EXPECT_THROW(FerrowTestServer::ParseCommandLine({"--sasl", "CRAM-MD5"}), std::invalid_argument);
    EXPECT_THROW(FerrowTestServer::ParseCommandLine({"--sasl-max-ssf", "-1"}), std::invalid_argument);
    EXPECT_THROW(FerrowTestServer::ParseCommandLine({"--tls-cert"}), std::invalid_argument);
}

TEST(SecureServerOptions, TheBinaryTransportDefaultsToSaslPlainTakingAnyUser)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string mechanism;
        // True only for PLAIN with neither a user nor a password given; in the table a password
        // alone already turns it off.
        bool anyUser;
    };
    const Case cases[] = {
        {{}, "PLAIN", true},
        {{"--tls-cert", "c.pem", "--tls-key", "k.pem"}, "PLAIN", true},
        {{"--sasl", "PLAIN"}, "PLAIN", true},
        {{"--sasl-user", "u", "--sasl-password", "p"}, "PLAIN", false},
        {{"--sasl", "PLAIN", "--sasl-password", "p"}, "PLAIN", false},
        {{"--sasl", "GSSAPI"}, "GSSAPI", false},
        {{"--no-sasl"}, "", false},
        {{"--no-sasl", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, "", false},
        {{"--http", "/cliservice"}, "", false},
        {{"--https", "/cliservice", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, "", false},
    };
    for (const Case& c : cases)
    {
        std::string shown;
        for (const std::string& argument : c.arguments)
        {
            shown += argument + " ";
        }
        SCOPED_TRACE(shown);
        const ServerOptions options = FerrowTestServer::ParseCommandLine(c.arguments).options;
        EXPECT_EQ(c.mechanism, options.sasl.mechanism);
        EXPECT_EQ(c.anyUser, options.sasl.anyUser);
    }
    // The two options contradict each other, so the parser refuses them instead of letting one
    // win.
    EXPECT_THROW(FerrowTestServer::ParseCommandLine({"--no-sasl", "--sasl", "PLAIN"}), std::invalid_argument);
}

TEST(SecureServerOptions, AnHttpPathWithoutItsLeadingSlashIsTheSamePath)
{
    for (const char* path : {"cliservice", "/cliservice"})
    {
        EXPECT_EQ("/cliservice", FerrowTestServer::ParseCommandLine({"--http", path}).options.http.path) << path;
        EXPECT_EQ("/cliservice", FerrowTestServer::ParseCommandLine({"--https", path}).options.http.path) << path;
    }
}

TEST(SecureServerOptions, TheCommandLineTakesHttpAndHttpsWithBasicCredentials)
{
    const ServerOptions http =
        FerrowTestServer::ParseCommandLine({"--http", "/gateway", "--http-user", "u", "--http-password", "p"}).options;
    EXPECT_TRUE(FerrowTestServer::TransportKind::Http == http.transport);
    EXPECT_EQ("/gateway", http.http.path);
    EXPECT_TRUE(FerrowTestServer::HttpAuthKind::Basic == http.http.auth);
    EXPECT_EQ("u", http.http.user);
    EXPECT_EQ("p", http.http.password);
    // HTTPS takes the certificate for itself: no TLS below the HTTP layer.
    const ServerOptions https =
        FerrowTestServer::ParseCommandLine({"--tls-cert", "c.pem", "--https", "/s", "--tls-key", "k.pem"}).options;
    EXPECT_TRUE(FerrowTestServer::TransportKind::Https == https.transport);
    EXPECT_TRUE(FerrowTestServer::HttpAuthKind::None == https.http.auth);
    // The certificate stands before --https and the key after it, and both land in the http
    // options: their place on the command line does not matter.
    EXPECT_EQ("c.pem", https.http.certificate);
    EXPECT_EQ("k.pem", https.http.privateKey);
    EXPECT_FALSE(https.tls.Enabled());
}

} // namespace
