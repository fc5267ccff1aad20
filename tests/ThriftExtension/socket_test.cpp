// The plain and TLS sockets against a TLS peer on loopback with certificates
// made by openssl: trust, host names, versions, server name indication, the
// lazy handshake, writes to a closed peer, the debug and emulation sockets.
#include "FakeLogger.h"
#include "te_testing.h"
#include "te_tls_testing.h"

#include "DriverSupport/DSTrustStores.h"
#include "ThriftExtension/TEDefaultClientAccessManager.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TESocketWatch.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TETSSLSocketFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <netinet/tcp.h>
#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using apache::thrift::transport::AccessManager;
using apache::thrift::transport::TEDefaultClientAccessManager;
using apache::thrift::transport::TETSSLSocket;
using apache::thrift::transport::TETSSLSocketFactory;
using apache::thrift::transport::TTransportException;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSSLException;

// What a connection attempt ended with: "ok", the standardized key, the key
// of a raised driver error, or the bare transport text.
struct Outcome
{
    // The result is what the tables compare; the text is filled from a TETSSLException alone and
    // stays empty for a round trip that worked or a driver error.
    std::string result;
    std::string text;
};

// Each test gets fresh settings and a fresh log, but shares the certificates and, through the
// process, the trust stores and TLS contexts. Tests that count stores or contexts therefore use
// trust files of their own and compare differences, not totals.
class TlsSockets : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directory = new FerrowTest::TempDirectory("ferrow-sockets-");
        FerrowTest::CertificateMaker maker(*s_directory);
        // The chain of && stops at the first certificate that fails. The order matters for the
        // last issued one: undernotca is signed by notca, which must exist by then.
        s_made = maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1") &&
                 maker.Issue("wronghost", "/CN=wronghost", "subjectAltName=DNS:other.ferrow.test") &&
                 maker.Issue("expired", "/CN=localhost", "subjectAltName=DNS:localhost", -1) &&
                 maker.Issue("cnonly", "/CN=localhost", "basicConstraints=CA:FALSE") &&
                 maker.Issue("cnbesidesan", "/CN=localhost", "subjectAltName=DNS:other.ferrow.test") &&
                 maker.Issue("otherip", "/O=Ferrow", "subjectAltName=IP:10.1.2.3") &&
                 maker.Issue("notca", "/CN=Not A CA", "basicConstraints=CA:FALSE") &&
                 maker.Issue("undernotca", "/CN=localhost", "subjectAltName=DNS:localhost", 2, "notca") &&
                 maker.SelfSigned("selfsigned", "/CN=localhost", "subjectAltName=DNS:localhost");
        if (s_made)
        {
            // A server's chain file lists its own certificate first and the issuer after it. The
            // temporary stream is closed at the end of the statement, so the file is complete
            // before a peer loads it.
            std::ofstream(maker.At("undernotca-chain.pem"))
                << FerrowTest::FileText(maker.At("undernotca.pem")) << FerrowTest::FileText(maker.At("notca.pem"));
        }
    }

    static void TearDownTestSuite()
    {
        delete s_directory;
        s_directory = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so missing certificates show
        // up as one clear message with openssl's output and not as a series of odd handshake
        // results.
        ASSERT_TRUE(s_made) << FerrowTest::FileText(At("openssl.log"));
        m_settings.m_trustedCerts = At("ca.pem");
        m_settings.m_isSSL = true;
    }

    static std::string At(const std::string& in_name) { return *s_directory / in_name; }

    // A round trip of "ping" to a peer serving the certificate.
    Outcome Connect(const std::string& in_certificate, const std::string& in_host, int in_maxVersion = 0,
                    const std::string& in_chain = "")
    {
        // A chain replaces the certificate file alone; the private key is still the one named
        // after the certificate. An in_maxVersion of 0 sets no cap on the peer.
        FerrowTest::TlsPeer peer(in_chain.empty() ? At(in_certificate + ".pem") : in_chain, At(in_certificate + ".key"),
                                 in_maxVersion);
        peer.Serve();
        Outcome outcome = RoundTrip(in_host, peer.Port());
        // The join comes after the client has closed its socket, on success and on the failures
        // RoundTrip catches, so the peer is no longer waiting for input.
        peer.Join();
        return outcome;
    }

    // Runs one exchange and turns its end into an Outcome. Building the factory lies inside the
    // try, so a bad trust file is reported like a failed handshake. An exception of another type
    // than the two caught passes through to the test.
    Outcome RoundTrip(const std::string& in_host, int in_port, TETSSLSocketFactory* in_factory = nullptr)
    {
        Outcome outcome;
        try
        {
            // Declared outside the if, so a factory made here lives until the socket below, which
            // is destroyed first, is gone.
            std::unique_ptr<TETSSLSocketFactory> made;
            if (nullptr == in_factory)
            {
                made = std::make_unique<TETSSLSocketFactory>(m_settings, &m_log);
                in_factory = made.get();
            }
            std::shared_ptr<TETSSLSocket> socket = in_factory->createSocket(in_host, in_port, nullptr);
            // This connects TCP and no more. The handshake and the host name check happen inside
            // the first write, which is where most of the expected failures come from.
            socket->open();
            try
            {
                socket->write(reinterpret_cast<const uint8_t*>("ping"), 4);
                socket->flush();
                uint8_t reply[4] = {};
                socket->readAll(reply, 4);
                outcome.result = (0 == std::memcmp(reply, "ping", 4)) ? "ok" : "wrong reply";
            }
            catch (...)
            {
                // The socket is closed before the exception travels on, so the peer sees the end
                // of the connection; the outer handlers then classify the failure.
                socket->close();
                throw;
            }
            socket->close();
        }
        catch (const TETSSLException& failure)
        {
            outcome.text = failure.what();
            // Not every transport failure has a standardized error, and the pointer is null then.
            // The word transport keeps such a case apart from one with a key.
            outcome.result = (nullptr != failure.GetStandardizedError())
                                 ? failure.GetStandardizedError()->GetMessageKeyOrText().GetAsUTF8()
                                 : "transport";
        }
        catch (const Tavro::Support::ErrorException& failure)
        {
            outcome.result = failure.GetMessageKeyOrText().GetAsUTF8();
        }
        return outcome;
    }

    static FerrowTest::TempDirectory* s_directory;
    static bool s_made;
    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
};

FerrowTest::TempDirectory* TlsSockets::s_directory = nullptr;
bool TlsSockets::s_made = false;

struct HandshakeCase
{
    const char* certificate;
    const char* host;
    bool allowMismatch;
    bool allowSelfSigned;
    bool allowInvalidCa;
    const char* expected;
};

TEST_F(TlsSockets, TrustAndHostNamesThroughRealHandshakes)
{
    // Each row names the certificate, the host asked for, the three escapes and the expected
    // result. The rows also show that the escapes do not stand in for each other: selfsigned
    // passes with allowSelfSigned but is still an unknown issuer when allowInvalidCa alone is set.
    const HandshakeCase cases[] = {
        {"localhost", "localhost", false, false, false, "ok"},
        {"localhost", "LOCALHOST", false, false, false, "ok"},
        // The IP-address name is compared with the peer's address.
        {"localhost", "127.0.0.1", false, false, false, "ok"},
        {"wronghost", "localhost", false, false, false, "DSSslCertHostMismatch"},
        {"wronghost", "localhost", true, false, false, "ok"},
        {"cnonly", "localhost", false, false, false, "ok"},
        // A matching common name does not count beside DNS alternative names.
        {"cnbesidesan", "localhost", false, false, false, "DSSslCertHostMismatch"},
        // Nothing to match a host name against: refused even with the escape.
        {"otherip", "127.0.0.1", true, false, false, "DSSslCertHostMismatch"},
        // A refused certificate names its reason.
        {"expired", "localhost", false, false, false, "DSSslCertExpired"},
        {"selfsigned", "localhost", false, false, false, "DSSslCertUnknownIssuer"},
        {"selfsigned", "localhost", false, true, false, "ok"},
        {"selfsigned", "localhost", false, false, true, "DSSslCertUnknownIssuer"},
    };
    for (const HandshakeCase& c : cases)
    {
        // All three are assigned for every row because m_settings lives through the loop; an
        // escape left over from the row before would turn a refusal into ok.
        m_settings.m_allowHostNameCNMismatch = c.allowMismatch;
        m_settings.m_allowSelfSignedServerCert = c.allowSelfSigned;
        m_settings.m_allowInvalidCACert = c.allowInvalidCa;
        const Outcome outcome = Connect(c.certificate, c.host);
        EXPECT_EQ(c.expected, outcome.result) << c.certificate << " as " << c.host << ": " << outcome.text;
    }
}

TEST_F(TlsSockets, AnIssuerThatIsNoCaIsAcceptedOnlyWhenAllowed)
{
    // The peer sends notca along with its own certificate, so the client can build the whole path
    // up to the trusted CA. What remains wrong is that the middle certificate is marked CA:FALSE,
    // and this test is about that reason alone.
    const std::string chain = At("undernotca-chain.pem");
    EXPECT_EQ("DSSslNoCaError", Connect("undernotca", "localhost", 0, chain).result);
    m_settings.m_allowInvalidCACert = true;
    EXPECT_EQ("ok", Connect("undernotca", "localhost", 0, chain).result);
    m_settings.m_allowSelfSignedServerCert = true;
    EXPECT_EQ("ok", Connect("undernotca", "localhost", 0, chain).result);
}

TEST_F(TlsSockets, FailureTextsAndStandardizedErrors)
{
    // The two refusals come from different stages. A wrong host name is found after a handshake
    // that succeeded, so the text starts with authorize; an untrusted issuer makes the handshake
    // itself fail, so it starts with SSL_connect.
    const Outcome refused = Connect("wronghost", "localhost");
    EXPECT_EQ("authorize: cannot authorize peer", refused.text);

    const Outcome untrusted = Connect("selfsigned", "localhost");
    EXPECT_EQ(0u, untrusted.text.rfind("SSL_connect: ", 0)) << untrusted.text;
    EXPECT_NE(std::string::npos, untrusted.text.find("certificate verify failed")) << untrusted.text;

    // With details allowed, the separate keys for an unknown issuer and an expired certificate
    // both give way to one general key. The flag is taken back at once, since the checks below
    // expect specific keys again.
    m_settings.m_allowDetailedSSLErrorMessages = true;
    EXPECT_EQ("DSSslErrorMessage", Connect("selfsigned", "localhost").result);
    EXPECT_EQ("DSSslErrorMessage", Connect("expired", "localhost").result);
    m_settings.m_allowDetailedSSLErrorMessages = false;

    // A server capped below the minimum version.
    const Outcome capped = Connect("localhost", "localhost", TLS1_1_VERSION);
    EXPECT_EQ("DSSslConnectErrorLowerThanMinTls", capped.result) << capped.text;

    // The cause of a refused certificate is given whatever the
    // standardization setting says.
    m_settings.m_enableErrorMessageStandardization = false;
    m_settings.m_minTls = Tavro::DriverSupport::DS_MIN_TLS_1_2;
    EXPECT_EQ("DSSslCertHostMismatch", Connect("wronghost", "localhost").result);
}

TEST_F(TlsSockets, AMissingTrustedCertificatesFileFailsTheFactory)
{
    m_settings.m_trustedCerts = At("absent.pem");
    const Outcome outcome = RoundTrip("localhost", 1);
    EXPECT_EQ("DSSslTrustFileUnreadable", outcome.result);
    EXPECT_EQ(0u, outcome.text.rfind("loadTrustedCertificates: ", 0)) << outcome.text;
    // A constructor that throws gets no destructor call, so the factory has to take itself out of
    // the count on this path. Otherwise the number would stay at one and the shared OpenSSL set-up
    // would not be released later.
    EXPECT_EQ(0u, TETSSLSocketFactory::LiveFactories());
}

// Puts the text of another file in the trust file, with a modification time
// of its own: the version that follows is told apart even within one tick.
void ReplaceTrustFile(const std::string& in_trustFile, const std::string& in_source, int in_version)
{
    // The temporary stream is closed before the time is set; a later flush would replace the
    // chosen time. Versions 0, 1 and 2 lie 10 seconds apart, far more than one tick of the file
    // system's clock.
    std::ofstream(in_trustFile, std::ios::trunc) << FerrowTest::FileText(in_source);
    std::filesystem::last_write_time(in_trustFile, std::filesystem::file_time_type::clock::now() +
                                                       std::chrono::seconds(10 * in_version));
}

TEST_F(TlsSockets, TheTrustedCertificatesFileIsReadOncePerVersion)
{
    using Tavro::DriverSupport::DSTrustStores;
    // A file of this test's own: the stores are the process's.
    const std::string trustFile = At("trust-versions.pem");
    ReplaceTrustFile(trustFile, At("ca.pem"), 0);
    m_settings.m_trustedCerts = trustFile;

    // The counter belongs to the process and may already hold reads of other tests, so the checks
    // below use the difference to this value.
    const uint64_t before = DSTrustStores::GetReadCount();
    EXPECT_EQ("ok", Connect("localhost", "localhost").result);
    EXPECT_EQ("ok", Connect("localhost", "localhost").result);
    // Connect builds a new factory each time, so a count of one shows that the second factory took
    // the store the first one had loaded.
    EXPECT_EQ(1u, DSTrustStores::GetReadCount() - before);
    // What the file does not trust is refused from the shared store too.
    EXPECT_EQ("DSSslCertUnknownIssuer", Connect("selfsigned", "localhost").result);
    EXPECT_EQ(1u, DSTrustStores::GetReadCount() - before);

    // Another version trusts only the self-signed certificate: read again,
    // and the CA it no longer holds is refused.
    ReplaceTrustFile(trustFile, At("selfsigned.pem"), 1);
    EXPECT_EQ("DSSslCertUnknownIssuer", Connect("localhost", "localhost").result);
    EXPECT_EQ("ok", Connect("selfsigned", "localhost").result);
    EXPECT_EQ(2u, DSTrustStores::GetReadCount() - before);

    // The content is that of version 0 again, yet the file is read a third time: the modification
    // makes the version, not what the file holds.
    ReplaceTrustFile(trustFile, At("ca.pem"), 2);
    EXPECT_EQ("ok", Connect("localhost", "localhost").result);
    EXPECT_EQ(3u, DSTrustStores::GetReadCount() - before);

    // Another file is a store of its own.
    m_settings.m_trustedCerts = At("selfsigned.pem");
    EXPECT_EQ("DSSslCertUnknownIssuer", Connect("localhost", "localhost").result);
    m_settings.m_trustedCerts = trustFile;
    EXPECT_EQ("ok", Connect("localhost", "localhost").result);
    // The other file adds one read, 3 + 1 = 4, and going back to the first adds none. Its store
    // was kept while the other was in use.
    EXPECT_EQ(4u, DSTrustStores::GetReadCount() - before);
}

// Factories of the same settings share one context; a setting that differs
// gets a context of its own, so each connect still verifies by its own
// settings whatever the connects before it allowed.
TEST_F(TlsSockets, ContextsAreSharedOnlyBetweenTheSameSettings)
{
    // A trust file of this test's own: the contexts are the process's.
    const std::string trustFile = At("trust-shared.pem");
    ReplaceTrustFile(trustFile, At("ca.pem"), 0);
    m_settings.m_trustedCerts = trustFile;
    const std::string chain = At("undernotca-chain.pem");
    const uint64_t before = TETSSLSocketFactory::SharedContextsMade();
    // The last column is a running total. Step 0 makes the first context and step 1 reuses it.
    // Step 3 returns to the strict settings after a loosened step, finds the first context again
    // and must refuse what step 2 accepted. Step 6 changes the peer's cap, which is no setting of
    // the client, so the total stays at 3; the new minimum version in step 7 makes it 4.
    const struct
    {
        bool allowSelfSigned;
        bool allowInvalidCa;
        Tavro::DriverSupport::DSMinTLSVersion minTls;
        const char* certificate;
        int peerMaxVersion;
        const char* expected;
        uint64_t made; // contexts made so far
    } steps[] = {
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "localhost", 0, "ok", 1},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "localhost", 0, "ok", 1},
        {true, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "selfsigned", 0, "ok", 2},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "selfsigned", 0, "DSSslCertUnknownIssuer", 2},
        {false, true, Tavro::DriverSupport::DS_MIN_TLS_1_2, "undernotca", 0, "ok", 3},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "undernotca", 0, "DSSslNoCaError", 3},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "localhost", TLS1_2_VERSION, "ok", 3},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_3, "localhost", TLS1_2_VERSION,
         "DSSslConnectErrorLowerThanMinTls", 4},
        {false, false, Tavro::DriverSupport::DS_MIN_TLS_1_2, "localhost", TLS1_2_VERSION, "ok", 4},
    };
    int step = 0;
    for (const auto& s : steps)
    {
        m_settings.m_allowSelfSignedServerCert = s.allowSelfSigned;
        m_settings.m_allowInvalidCACert = s.allowInvalidCa;
        m_settings.m_minTls = s.minTls;
        const std::string certificate = s.certificate;
        // Just undernotca needs its issuer sent along; an empty chain makes Connect use the
        // certificate's own file.
        const Outcome outcome =
            Connect(certificate, "localhost", s.peerMaxVersion, certificate == "undernotca" ? chain : "");
        EXPECT_EQ(s.expected, outcome.result) << "step " << step << ": " << outcome.text;
        EXPECT_EQ(s.made, TETSSLSocketFactory::SharedContextsMade() - before) << "step " << step;
        ++step;
    }

    // A factory's own change to its context reaches no other factory.
    TETSSLSocketFactory loosened(m_settings, &m_log);
    // Turning off the peer check changes this factory alone. It accepts the self-signed peer,
    // while the next Connect, with the same settings and a factory of its own, still refuses it.
    loosened.authenticate(false);
    FerrowTest::TlsPeer peer(At("selfsigned.pem"), At("selfsigned.key"));
    peer.Serve();
    EXPECT_EQ("ok", RoundTrip("localhost", peer.Port(), &loosened).result);
    peer.Join();
    EXPECT_EQ("DSSslCertUnknownIssuer", Connect("selfsigned", "localhost").result);

    // A new version of the trust file is a new store, and so a new context.
    ReplaceTrustFile(trustFile, At("selfsigned.pem"), 1);
    EXPECT_EQ("ok", Connect("selfsigned", "localhost").result);
    EXPECT_EQ("DSSslCertUnknownIssuer", Connect("localhost", "localhost").result);
    // Of the five, four come from the steps and one from the new trust file. The loosened factory
    // added none to the count.
    EXPECT_EQ(5u, TETSSLSocketFactory::SharedContextsMade() - before);
}

TEST_F(TlsSockets, ATrustFileWithoutCertificatesFailsEveryFactory)
{
    const std::string trustFile = At("trust-empty.pem");
    std::ofstream(trustFile) << "no certificate here\n";
    m_settings.m_trustedCerts = trustFile;
    // The second round shows that the failed load left nothing behind that a later factory could
    // take for a valid store: it fails with the same text as the first.
    for (int i = 0; i < 2; ++i)
    {
        const Outcome outcome = RoundTrip("localhost", 1);
        EXPECT_EQ(0u, outcome.text.rfind("SSL_CTX_load_verify_locations: ", 0)) << i << ": " << outcome.text;
    }
}

TEST_F(TlsSockets, RevocationCheckingIsWarnedAboutOncePerFactory)
{
    m_settings.m_checkCertRevocation = true;
    EXPECT_EQ("ok", Connect("localhost", "localhost").result);
    size_t warnings = 0;
    for (const FerrowTest::FakeLogger::Record& record : m_log.Records())
    {
        // Warnings are filtered by operation and by word, since this logger records at trace level
        // and holds other lines as well.
        warnings += (record.operation == "LogWarning" && std::string::npos != record.text.find("revocation")) ? 1 : 0;
    }
    EXPECT_EQ(1u, warnings);
}

TEST_F(TlsSockets, OpenConnectsWithoutTlsAndPeekIsFalseBeforeIo)
{
    int port = 0;
    const int listener = FerrowTest::ListenOnLoopback(port);
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", port, nullptr);
    socket->open();
    // The kernel completes the connection from the listen queue, so open() could return before
    // this accept and both can run on one thread.
    const int accepted = accept(listener, nullptr, nullptr);
    char byte = 0;
    // A peek without waiting tells three states apart: 1 would be a byte from the client, 0 a
    // closed connection, and -1 with EAGAIN an open connection on which nothing has been sent.
    EXPECT_EQ(-1, recv(accepted, &byte, 1, MSG_PEEK | MSG_DONTWAIT));
    EXPECT_TRUE(EAGAIN == errno || EWOULDBLOCK == errno);
    // Though TCP is connected, the socket does not count as open until the handshake is done. The
    // second look at the listener's side shows that peek() did not start one either.
    EXPECT_FALSE(socket->isOpen());
    EXPECT_FALSE(socket->peek());
    EXPECT_EQ(-1, recv(accepted, &byte, 1, MSG_PEEK | MSG_DONTWAIT));
    socket->close();
    close(accepted);
    close(listener);
}

TEST_F(TlsSockets, ServerNameIndicationAsTheServerSeesIt)
{
    struct SniCase
    {
        const char* host;
        bool enabled;
        bool expectName;
    };
    // The name is checked on the server's side. With the setting on, the host is sent just as the
    // caller gave it, also when it is an address; with it off, the server sees no name and the
    // expected text is empty.
    for (const SniCase& c :
         {SniCase{"localhost", true, true}, SniCase{"127.0.0.1", true, true}, SniCase{"localhost", false, false}})
    {
        m_settings.m_isEnableTlsSni = c.enabled;
        FerrowTest::TlsPeer peer(At("localhost.pem"), At("localhost.key"));
        peer.Serve();
        EXPECT_EQ("ok", RoundTrip(c.host, peer.Port()).result);
        peer.Join();
        EXPECT_EQ(c.expectName, peer.HadServerName()) << c.host;
        EXPECT_EQ(c.expectName ? c.host : "", peer.ServerName());
    }
}

TEST_F(TlsSockets, APeerThatFailedTheCheckGetsNoByte)
{
    FerrowTest::TlsPeer peer(At("wronghost.pem"), At("wronghost.key"));
    peer.Serve();
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), nullptr);
    socket->open();
    // The first write starts the handshake, and the host name check fails before the payload is
    // passed on.
    EXPECT_THROW(socket->write(reinterpret_cast<const uint8_t*>("secret"), 6), TETSSLException);
    try
    {
        // The failed check has closed the socket. The second write must report NOT_OPEN; a
        // different type would mean that it had tried a connection again.
        socket->write(reinterpret_cast<const uint8_t*>("secret"), 6);
        ADD_FAILURE() << "a second write went through";
    }
    catch (const TTransportException& failure)
    {
        EXPECT_EQ(TTransportException::NOT_OPEN, failure.getType());
    }
    peer.Join();
}

TEST_F(TlsSockets, AWriteAfterThePeerClosedRaisesAndTheProcessLivesOn)
{
    // The default disposition would end the process on a signal.
    const sighandler_t previous = std::signal(SIGPIPE, SIG_DFL);
    FerrowTest::TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    // The peer takes one byte and returns, which ends its side. Joining it after the first write
    // ensures that the writes in the loop meet a peer that is gone.
    peer.Serve([](SSL* in_ssl) {
        char byte = 0;
        SSL_read(in_ssl, &byte, 1);
    });
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), nullptr);
    socket->open();
    socket->write(reinterpret_cast<const uint8_t*>("x"), 1);
    peer.Join();
    const std::string block(65536, 'y');
    bool raised = false;
    // The first writes may still succeed, because the kernel accepts the data before it learns
    // that the other side has closed. Repeating blocks of 64 KiB until one raises makes the
    // outcome independent of that timing, and the bound of 100 keeps a failing test from running
    // on.
    for (int i = 0; (i < 100) && !raised; ++i)
    {
        try
        {
            socket->write(reinterpret_cast<const uint8_t*>(block.data()), static_cast<uint32_t>(block.size()));
        }
        catch (const TETSSLException& failure)
        {
            raised = true;
            EXPECT_EQ(0u, std::string(failure.what()).rfind("SSL_write: ", 0)) << failure.what();
        }
    }
    EXPECT_TRUE(raised);
    socket->close();
    std::signal(SIGPIPE, previous);
}

// Atomic because the signal handler changes it while the test's thread may be at any point.
std::atomic<int> s_interruptions(0);

void CountInterruption(int)
{
    ++s_interruptions;
}

// Signals from a second thread interrupt the blocked receive: with fewer
// than five in a row the read goes on and returns the data; with a signal
// for every attempt it gives up after five with the system's text.
TEST_F(TlsSockets, InterruptedReadsAreRetriedFiveTimesInAll)
{
    struct sigaction action
    {
    };
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    // Leaving out SA_RESTART is essential: with it the kernel would resume the blocked receive by
    // itself, and the read would not see EINTR at all.
    action.sa_flags = 0;
    struct sigaction previous
    {
    };
    sigaction(SIGUSR1, &action, &previous);

    std::atomic<bool> release(false);
    FerrowTest::TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    // The peer moves in step with the test. It answers the first byte with a, holds back b until
    // release is set, and then waits for one more byte, so the connection stays open and silent
    // during the second half.
    peer.Serve([&release](SSL* in_ssl) {
        char byte = 0;
        SSL_read(in_ssl, &byte, 1);
        SSL_write(in_ssl, "a", 1);
        while (!release)
        {
            std::this_thread::yield();
        }
        SSL_write(in_ssl, "b", 1);
        SSL_read(in_ssl, &byte, 1);
    });
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), nullptr);
    socket->open();
    socket->write(reinterpret_cast<const uint8_t*>("x"), 1);
    uint8_t byte = 0;
    // Reading the a first finishes the handshake and leaves nothing for the application in flight,
    // so the next read has to block.
    socket->readAll(&byte, 1);
    // Signals are aimed at this one thread, since a signal sent to the process could be delivered
    // to a thread that is not reading.
    const pthread_t reader = pthread_self();

    // Three interruptions, then the data.
    s_interruptions = 0;
    std::thread interrupter([&] {
        for (int i = 0; i < 3; ++i)
        {
            // The pause lets each signal be handled before the next is sent; equal signals that
            // are still pending are merged into one. Three interruptions stay below the limit of
            // five, and then the byte b is released.
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        release = true;
    });
    uint32_t count = 0;
    try
    {
        count = socket->read(&byte, 1);
    }
    catch (const TETSSLException& failure)
    {
        ADD_FAILURE() << failure.what();
    }
    interrupter.join();
    EXPECT_EQ(1u, count);
    EXPECT_EQ('b', byte);

    // A signal for every attempt until the read gives up.
    std::atomic<bool> done(false);
    // A signal each millisecond and no data from the peer: every attempt of the read is
    // interrupted, until the fifth makes it give up.
    std::thread storm([&] {
        while (!done)
        {
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    try
    {
        socket->read(&byte, 1);
        ADD_FAILURE() << "the read returned";
    }
    catch (const TETSSLException& failure)
    {
        EXPECT_EQ(std::string("SSL_read: ") + std::strerror(EINTR), failure.what());
    }
    done = true;
    storm.join();
    EXPECT_GE(s_interruptions.load(), 5);
    // The peer is blocked in its last SSL_read, and this byte lets it finish, so the join below
    // returns. It also shows that a read that gave up after interruptions leaves the connection
    // usable.
    socket->write(reinterpret_cast<const uint8_t*>("y"), 1);
    socket->close();
    peer.Join();
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(TlsSockets, TheEmulationSocketFailsExactlyOneReadPerArming)
{
    // This setting makes the factory create the emulation socket, so it must be on before
    // createSocket; m_isEmulateSslError arms it later. Arming after the write keeps the handshake
    // out of the emulated failure.
    m_settings.m_testClientSettings.m_isEnableSslErrorEmulation = true;
    FerrowTest::TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    peer.Serve();
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), &m_log);
    socket->open();
    socket->write(reinterpret_cast<const uint8_t*>("ab"), 2);
    m_settings.m_testClientSettings.m_isEmulateSslError = true;
    uint8_t reply[2] = {};
    try
    {
        socket->read(reply, 2);
        ADD_FAILURE() << "no emulated failure";
    }
    catch (const TETSSLException& failure)
    {
        EXPECT_STREQ("SSL_read: Emulated SSL error message.", failure.what());
        EXPECT_EQ(nullptr, failure.GetStandardizedError());
    }
    // The failing read disarms itself. It took nothing off the connection, so the next read still
    // gets both bytes of the echo.
    EXPECT_FALSE(m_settings.m_testClientSettings.m_isEmulateSslError);
    socket->readAll(reply, 2);
    EXPECT_EQ(0, std::memcmp(reply, "ab", 2));
    socket->close();
    peer.Join();
}

TEST_F(TlsSockets, TheDebugSocketLogsCountsAndRedactedText)
{
    m_settings.m_isEnableDebugLogging = true;
    FerrowTest::TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    peer.Serve();
    TETSSLSocketFactory factory(m_settings, nullptr);
    std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), &m_log);
    socket->open();
    // The request holds two secrets in two different headers. The peer echoes it, so the same text
    // passes the socket in both directions, and the checks that neither secret occurs cover the
    // lines for writing and for reading.
    const std::string request = "POST / HTTP/1.1\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\nCookie: id=s3cr3t\r\n\r\n";
    socket->write(reinterpret_cast<const uint8_t*>(request.data()), static_cast<uint32_t>(request.size()));
    std::string echoed(request.size(), '\0');
    socket->readAll(reinterpret_cast<uint8_t*>(&echoed[0]), static_cast<uint32_t>(echoed.size()));
    // Eight bytes with zeros among them. Such a block is logged by its length alone, so the words
    // between the zeros do not reach the log.
    const uint8_t plain[] = {0, 'u', 's', 'e', 'r', 0, 'p', 'w'};
    socket->write(plain, sizeof(plain));
    socket->readAll(reinterpret_cast<uint8_t*>(&echoed[0]), sizeof(plain));
    socket->close();
    peer.Join();
    const std::string count = std::to_string(request.size());
    EXPECT_TRUE(FerrowTest::AnyLineHolds(m_log, "Written " + count +
                                                    " bytes of data. \nData Begin \nPOST / HTTP/1.1\\r\\n"
                                                    "Authorization: ****\\r\\nCookie: ****\\r\\n"));
    EXPECT_TRUE(FerrowTest::AnyLineHolds(m_log, "Read " + count + " bytes of data."));
    EXPECT_TRUE(FerrowTest::AnyLineHolds(m_log, "Written 8 bytes of data. \nData Begin \n<binary data>\nData End"));
    EXPECT_TRUE(FerrowTest::AnyLineHolds(m_log, "TETSSLSocket::isOpen() returns"));
    EXPECT_FALSE(FerrowTest::AnyLineHolds(m_log, "dXNlcjpzZWNyZXQ="));
    EXPECT_FALSE(FerrowTest::AnyLineHolds(m_log, "s3cr3t"));
}

TEST_F(TlsSockets, FactoriesCountedAndOpenSSLSetUpAgainAfterTheLast)
{
    {
        // The first factory sets up OpenSSL and the last one to go takes the set-up down. The
        // exact counts hold because the factories of the other tests are local to them and already
        // gone.
        TETSSLSocketFactory first(m_settings, nullptr);
        TETSSLSocketFactory second(m_settings, nullptr);
        EXPECT_EQ(2u, TETSSLSocketFactory::LiveFactories());
        EXPECT_TRUE(TETSSLSocketFactory::IsOpenSSLInitialized());
    }
    EXPECT_EQ(0u, TETSSLSocketFactory::LiveFactories());
    EXPECT_FALSE(TETSSLSocketFactory::IsOpenSSLInitialized());
    TETSSLSocketFactory again(m_settings, nullptr);
    EXPECT_TRUE(TETSSLSocketFactory::IsOpenSSLInitialized());
}

TEST(TlsErrorText, QueuedErrorsElseTheSystemTextElseTheCode)
{
    // The error queue belongs to the thread and may hold entries of earlier tests, which would be
    // preferred to the number passed in.
    ERR_clear_error();
    std::string text;
    apache::thrift::transport::TEbuildErrors(text, 0);
    EXPECT_EQ("error code: 0", text);
    // The string still holds the text of the call before; the comparison shows that it is replaced
    // and not extended.
    apache::thrift::transport::TEbuildErrors(text, EINTR);
    EXPECT_EQ(std::strerror(EINTR), text);
    // Loads the library's reason texts, without which the first queued error would be shown by
    // number too.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS, nullptr);
    // Both queued errors are reported, oldest first and joined by a semicolon, and EINTR is
    // ignored while the queue has entries. The set receives the bare reason numbers, not the
    // packed codes that appear in the text.
    ERR_put_error(ERR_LIB_SSL, 0, 134, __FILE__, __LINE__);
    ERR_put_error(ERR_LIB_SSL, 0, 4095, __FILE__, __LINE__);
    std::set<int> reasons;
    apache::thrift::transport::TEbuildErrors(text, EINTR, &reasons);
    // A reason without a text of the library's is shown by its number.
    EXPECT_EQ("certificate verify failed; SSL error # " + std::to_string(ERR_PACK(ERR_LIB_SSL, 0, 4095)), text);
    EXPECT_EQ((std::set<int>{134, 4095}), reasons);
}

// ---- Host names: names x hosts x the mismatch escape --------------------------

struct NameCase
{
    const char* name;
    const char* host;
    bool matches;
};

TEST(TlsHostNames, Rfc6125Rules)
{
    const NameCase cases[] = {
        {"www.example.com", "www.example.com", true},
        {"WWW.Example.COM", "www.example.com", true},
        {"www.example.com", "www.example.com.", true},
        {"*.example.com", "www.example.com", true},
        {"*.example.com", "WWW.EXAMPLE.COM", true},
        {"*.example.com", "a.b.example.com", false},
        {"*.example.com", "example.com", false},
        {"*.example.com", ".example.com", false},
        {"*.com", "example.com", false},
        {"*", "localhost", false},
        {"f*.example.com", "foo.example.com", true},
        {"f*.example.com", "f.example.com", true},
        {"f*.example.com", "bar.example.com", false},
        {"*o.example.com", "foo.example.com", true},
        {"www.*.com", "www.example.com", false},
        {"*.*.example.com", "a.b.example.com", false},
        {"f**.example.com", "foo.example.com", false},
        {"xn--*.example.com", "xn--abc.example.com", false},
        {"www.example.com", "www.example.co", false},
        {"www.example.co", "www.example.com", false},
        {"localhost", "localhost", true},
    };
    for (const NameCase& c : cases)
    {
        // The host comes first and the certificate's name second, the reverse of the table's
        // columns. Swapped, the wildcard rows would fail.
        EXPECT_EQ(c.matches, TEDefaultClientAccessManager::MatchesHostName(c.host, c.name))
            << c.name << " for " << c.host;
    }
}

TEST(TlsHostNames, VerifyDecisionsWithAndWithoutTheEscape)
{
    TESettings settings;
    TEDefaultClientAccessManager manager(settings);
    const std::string wildcard = "*.example.com";
    // Names are passed with their length, 13 for *.example.com, because a name in a certificate
    // need not end in a zero byte. SKIP says that this name does not settle the matter, which
    // leaves other names to be tried.
    EXPECT_EQ(AccessManager::ALLOW, manager.verify("www.example.com", wildcard.c_str(), 13));
    EXPECT_EQ(AccessManager::SKIP, manager.verify("example.com", wildcard.c_str(), 13));
    EXPECT_EQ(AccessManager::SKIP, manager.verify("", wildcard.c_str(), 13));
    EXPECT_EQ(AccessManager::SKIP, manager.verify("www.example.com", nullptr, 13));
    EXPECT_EQ(AccessManager::SKIP, manager.verify("www.example.com", wildcard.c_str(), 0));
    // A name holding a zero byte is never a match.
    EXPECT_EQ(AccessManager::SKIP, manager.verify("www.example.com", "www.example.com\0.evil", 21));
    // The manager was built before this change and still follows it, so it reads the settings at
    // each call.
    settings.m_allowHostNameCNMismatch = true;
    EXPECT_EQ(AccessManager::ALLOW, manager.verify("elsewhere.test", wildcard.c_str(), 13));

    sockaddr_storage peer{};
    reinterpret_cast<sockaddr_in*>(&peer)->sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr);
    // An address in a certificate is raw bytes in network order, 4 for IPv4 and 16 for IPv6, not
    // text. A name of the other length cannot equal this peer's address, whatever its bytes are.
    const unsigned char same[4] = {127, 0, 0, 1};
    const unsigned char other[4] = {10, 1, 2, 3};
    const unsigned char six[16] = {};
    EXPECT_EQ(AccessManager::ALLOW, manager.verify(peer, reinterpret_cast<const char*>(same), 4));
    // The escape covers host names only.
    EXPECT_EQ(AccessManager::SKIP, manager.verify(peer, reinterpret_cast<const char*>(other), 4));
    EXPECT_EQ(AccessManager::SKIP, manager.verify(peer, reinterpret_cast<const char*>(six), 16));
    EXPECT_EQ(AccessManager::SKIP, manager.verify(peer));
}

} // namespace

namespace {

TEST(TlsWireText, CredentialHeadersRedactedBinaryAsLengthLongTextBounded)
{
    // One header is written in lower case to show that names are recognised in any case and
    // printed as they came. Host stays readable, and line ends appear as visible escapes, so that
    // one message remains one log line.
    const std::string request =
        "GET / HTTP/1.1\r\nproxy-authorization: Basic c2VjcmV0\r\nSet-Cookie: a=b\r\nHost: h\r\n\r\n";
    EXPECT_EQ("GET / HTTP/1.1\\r\\nproxy-authorization: ****\\r\\nSet-Cookie: ****\\r\\nHost: h\\r\\n\\r\\n",
              apache::thrift::transport::TEDescribeWireBytes(reinterpret_cast<const uint8_t*>(request.data()),
                                                             static_cast<uint32_t>(request.size())));
    const std::string longText(5000, 'a');
    const std::string shown = apache::thrift::transport::TEDescribeWireBytes(
        reinterpret_cast<const uint8_t*>(longText.data()), static_cast<uint32_t>(longText.size()));
    // Of the 5000 characters the first 1024 are kept, and the dots mark the cut.
    EXPECT_EQ(std::string(1024, 'a') + "...", shown);
}

} // namespace

namespace {

int TcpOption(int in_socket, int in_option)
{
    // The start value of -1 remains when getsockopt fails, and none of the expected option values
    // equals it.
    int value = -1;
    socklen_t length = sizeof(value);
    getsockopt(in_socket, IPPROTO_TCP, in_option, &value, &length);
    return value;
}

TEST(PlainSockets, KeepAliveTimesAndTheMessageSizeLimit)
{
    int port = 0;
    const int listener = FerrowTest::ListenOnLoopback(port);
    TESettings settings;
    for (const bool keepAlive : {false, true})
    {
        // The round with keep-alive off sets the two times as well, which shows that they do not
        // switch it on by themselves. A new socket is made in each round, because the options are
        // applied when it opens.
        settings.m_isEnableTcpKeepAlive = keepAlive;
        // Seconds, as the key reading leaves them; two values that are no
        // system default, so that each option shows which key set it.
        settings.m_tcpKeepaliveTime = 17;
        settings.m_tcpKeepaliveInterval = 7;
        apache::thrift::transport::TETSocket socket("127.0.0.1", port, settings);
        socket.open();
        int value = -1;
        socklen_t length = sizeof(value);
        getsockopt(socket.getSocketFD(), SOL_SOCKET, SO_KEEPALIVE, &value, &length);
        EXPECT_EQ(keepAlive ? 1 : 0, value);
        if (keepAlive)
        {
            EXPECT_EQ(17, TcpOption(socket.getSocketFD(), TCP_KEEPIDLE));
            EXPECT_EQ(7, TcpOption(socket.getSocketFD(), TCP_KEEPINTVL));
        }
        // Thrift's 100 MB default would refuse large fetch replies.
        EXPECT_EQ(INT_MAX, socket.getConfiguration()->getMaxMessageSize());
        socket.close();
        // Takes the finished connection off the listen queue, so the next round does not find it
        // there.
        close(accept(listener, nullptr, nullptr));
    }
    close(listener);
}

// The whole seconds of a socket time-out option.
long TimeoutSeconds(int in_socket, int in_option)
{
    // Fractions of a second are dropped, so the tests use whole seconds. Zero is the system's
    // value for no time-out.
    timeval timeout{};
    socklen_t length = sizeof(timeout);
    getsockopt(in_socket, SOL_SOCKET, in_option, &timeout, &length);
    return static_cast<long>(timeout.tv_sec);
}

// Time-outs set before the socket opens reach it at the open; a value
// already in force is skipped, so the options must still follow every
// change after one the socket took from Thrift's own setters.
TEST(PlainSockets, TimeOutsFollowEveryChangeAcrossTheOpen)
{
    int port = 0;
    const int listener = FerrowTest::ListenOnLoopback(port);
    TESettings settings;
    apache::thrift::transport::TETSocket socket("127.0.0.1", port, settings);
    // The value is in milliseconds and there is no descriptor yet, so it has to be remembered and
    // applied by open().
    socket.SetTimeouts(5000);
    socket.open();
    EXPECT_EQ(5, TimeoutSeconds(socket.getSocketFD(), SO_RCVTIMEO));
    EXPECT_EQ(5, TimeoutSeconds(socket.getSocketFD(), SO_SNDTIMEO));
    // Thrift's own setter changes the option behind the back of SetTimeouts. If the skip compared
    // with the last value given to SetTimeouts, the next call with 5000 would do nothing and the
    // option would stay at 2 seconds.
    socket.setRecvTimeout(2000);
    socket.SetTimeouts(5000);
    EXPECT_EQ(5, TimeoutSeconds(socket.getSocketFD(), SO_RCVTIMEO));
    socket.SetTimeouts(0);
    EXPECT_EQ(0, TimeoutSeconds(socket.getSocketFD(), SO_RCVTIMEO));
    EXPECT_EQ(0, TimeoutSeconds(socket.getSocketFD(), SO_SNDTIMEO));
    // The second call repeats the value in force and may be skipped; both options must still read
    // 3 seconds after it.
    socket.SetTimeouts(3000);
    socket.SetTimeouts(3000);
    EXPECT_EQ(3, TimeoutSeconds(socket.getSocketFD(), SO_RCVTIMEO));
    EXPECT_EQ(3, TimeoutSeconds(socket.getSocketFD(), SO_SNDTIMEO));
    socket.close();
    close(accept(listener, nullptr, nullptr));
    close(listener);
}

// A socket watch whose wake-up descriptor is the read end of a pipe, woken
// as a cancel would wake it.
class PipeWatch : public Tavro::ThriftExtension::TESocketWatch
{
public:
    PipeWatch() { EXPECT_EQ(0, pipe(m_ends)); }
    ~PipeWatch() override
    {
        close(m_ends[0]);
        close(m_ends[1]);
    }
    void Opened(int) override {}
    void Closing(int) override {}
    int WakeUpDescriptor() const override { return m_ends[0]; }
    // Nothing in this class reads the byte back, so after one call the descriptor stays readable
    // and the wake-up remains in force for every later wait.
    void WakeUp() { EXPECT_EQ(1, write(m_ends[1], "x", 1)); }

private:
    int m_ends[2] = {-1, -1};
};

// The type of the transport exception one read of a byte raises, -1 when
// it reads one.
int ReadOneByte(apache::thrift::transport::TETSocket& io_socket, uint8_t& out_byte)
{
    try
    {
        EXPECT_EQ(1u, io_socket.read(&out_byte, 1));
        return -1;
    }
    catch (const TTransportException& failure)
    {
        return failure.getType();
    }
}

// A wake-up ends only the wait for a reply's first byte; the rest of a begun
// reply is read whatever the wake-up says, and a reply that stops halfway
// still ends with the receive time-out rather than waiting for ever.
TEST(PlainSockets, AWakeUpEndsOnlyTheWaitForTheFirstByteAndTheTimeOutBoundsTheRest)
{
    int port = 0;
    const int listener = FerrowTest::ListenOnLoopback(port);
    TESettings settings;
    apache::thrift::transport::TETSocket socket("127.0.0.1", port, settings);
    PipeWatch watch;
    // The watch is in place before the socket opens and until the end of the test, so all the
    // reads below see its descriptor.
    const Tavro::ThriftExtension::TESocketWatch::Scope watched(&watch);
    // Short, because the last read really waits this long.
    socket.SetTimeouts(200);
    socket.open();
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_LE(0, peer);
    const uint8_t request[] = {'q'};
    socket.write(request, sizeof(request));
    watch.WakeUp();
    uint8_t byte = 0;
    // The peer has not answered, so the wake-up is the one thing to be seen, and the read ends as
    // interrupted. No byte of the reply was taken, so the socket is still at its start.
    EXPECT_EQ(TTransportException::INTERRUPTED, ReadOneByte(socket, byte));
    EXPECT_TRUE(socket.IsAtReplyStart());
    ASSERT_EQ(2, send(peer, "ab", 2, 0));
    // Socket and wake-up both readable: the reply's bytes win.
    EXPECT_EQ(-1, ReadOneByte(socket, byte));
    EXPECT_EQ('a', byte);
    EXPECT_FALSE(socket.IsAtReplyStart());
    // The wake-up is still pending, but the reply has begun, so this read does not heed it.
    EXPECT_EQ(-1, ReadOneByte(socket, byte));
    EXPECT_EQ('b', byte);
    // Neither byte nor close follows from the peer. The result tells the two ends apart:
    // INTERRUPTED would mean that the pending wake-up had broken into a begun reply, while
    // TIMED_OUT shows that the 200 milliseconds ended the wait.
    EXPECT_EQ(TTransportException::TIMED_OUT, ReadOneByte(socket, byte));
    socket.close();
    close(peer);
    close(listener);
}

} // namespace
