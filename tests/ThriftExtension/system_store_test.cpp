// The system trust store stands in for the trusted-certificates file when
// "UseSystemTrustStore" is on or no file is configured; SSL_CERT_FILE, which
// OpenSSL reads for it, names the test CA. A process of its own: the
// once-per-process log line and the environment are the process's.
#include "FakeLogger.h"
#include "te_testing.h"
#include "te_tls_testing.h"

#include "DriverSupport/DSTrustStores.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TETSSLSocketFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using apache::thrift::transport::TETSSLSocket;
using apache::thrift::transport::TETSSLSocketFactory;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSSLException;

// These tests run real TLS handshakes against a peer on localhost and check which certificates the
// client ended up trusting. A test sets m_settings and SSL_CERT_FILE, then calls Handshake, which
// reports the outcome as text. m_log collects the records of all handshakes of one test, so
// FallbackLines counts over the whole test so far.
class TlsSystemStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
        m_settings.m_isSSL = true;
    }

    // The variable belongs to the process, so a value left set would reach the next test.
    void TearDown() override { unsetenv("SSL_CERT_FILE"); }

    // Builds a new factory on each call, so whatever two calls share is held outside the factory.
    // Gives "ok", or the message key of the TLS failure, or what() when the failure carries no
    // standardized error.
    std::string Handshake()
    {
        FerrowTest::TlsPeer peer(m_maker.At("localhost.pem"), m_maker.At("localhost.key"));
        peer.Serve();
        std::string result = "ok";
        try
        {
            TETSSLSocketFactory factory(m_settings, &m_log);
            std::shared_ptr<TETSSLSocket> socket = factory.createSocket("localhost", peer.Port(), nullptr);
            socket->open();
            socket->write(reinterpret_cast<const uint8_t*>("x"), 1);
            socket->close();
        }
        catch (const TETSSLException& failure)
        {
            result = (nullptr != failure.GetStandardizedError())
                         ? failure.GetStandardizedError()->GetMessageKeyOrText().GetAsUTF8()
                         : failure.what();
        }
        // Reached after success and after a TLS failure alike, so the peer is finished before the
        // result is compared.
        peer.Join();
        return result;
    }

    size_t FallbackLines() const
    {
        size_t lines = 0;
        for (const FerrowTest::FakeLogger::Record& record : m_log.Records())
        {
            lines += (std::string::npos != record.text.find("the system trust store is used")) ? 1 : 0;
        }
        return lines;
    }

    // Must stay declared before m_maker, which is constructed from it and destroyed first.
    FerrowTest::TempDirectory m_directory{"ferrow-system-store-"};
    FerrowTest::CertificateMaker m_maker{m_directory};
    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
};

TEST_F(TlsSystemStore, UseSystemTrustStoreIgnoresTheFile)
{
    m_settings.m_useSystemTrustStore = true;
    m_settings.m_trustedCerts = m_directory / "absent.pem";
    setenv("SSL_CERT_FILE", m_maker.At("ca.pem").c_str(), 1);
    // The configured file does not exist, so success shows that it was not consulted.
    EXPECT_EQ("ok", Handshake());
    // The system's own store does not know the test CA.
    setenv("SSL_CERT_FILE", (m_directory / "absent.pem").c_str(), 1);
    EXPECT_EQ("DSSslCertUnknownIssuer", Handshake());
    EXPECT_EQ(0u, FallbackLines());
}

TEST_F(TlsSystemStore, TheSystemStoreIsReadOncePerLocation)
{
    using Tavro::DriverSupport::DSTrustStores;
    m_settings.m_useSystemTrustStore = true;
    const std::string bundle = m_directory / "bundle.pem";
    std::filesystem::copy_file(m_maker.At("ca.pem"), bundle);
    setenv("SSL_CERT_FILE", bundle.c_str(), 1);
    // The count outlives a single test, so only differences from this value are compared.
    const uint64_t before = DSTrustStores::GetReadCount();
    EXPECT_EQ("ok", Handshake());
    EXPECT_EQ("ok", Handshake());
    EXPECT_EQ(1u, DSTrustStores::GetReadCount() - before);

    // The bundle emptied of the CA is read again.
    std::ofstream(bundle, std::ios::trunc) << "";
    // Moves the timestamp well past that of the first read, even where the file clock is coarse.
    std::filesystem::last_write_time(bundle, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
    EXPECT_EQ("DSSslCertUnknownIssuer", Handshake());
    EXPECT_EQ(2u, DSTrustStores::GetReadCount() - before);
}

TEST_F(TlsSystemStore, NoFileConfiguredOrBesideTheDriverLoggedOncePerProcess)
{
    m_settings.m_trustedCerts.clear();
    setenv("SSL_CERT_FILE", m_maker.At("ca.pem").c_str(), 1);
    EXPECT_EQ("ok", Handshake());
    EXPECT_EQ("ok", Handshake());
    // An earlier test in this process that logged the line would use it up, leaving 0 here.
    EXPECT_EQ(1u, FallbackLines());
}

} // namespace
