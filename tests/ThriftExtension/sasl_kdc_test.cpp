// GSSAPI through the SASL transport against a real MIT KDC: the script
// scripts/kdc/run-kdc-test.sh makes the realm, exports the service's keytab
// (service "ferrow" on host "localhost") and runs these cases with the user's
// ticket. The tests' own Cyrus SASL server peer accepts with that keytab,
// offering a security layer or not.
#include "FakeLogger.h"
#include "te_sasl_testing.h"


#include <gtest/gtest.h>

namespace {

using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

class KerberosKdc : public ::testing::Test
{
protected:
    KerberosKdc()
    {
        m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_KERBEROS;
        m_settings.m_krbServiceName = "ferrow";
        m_settings.m_krbHostFQDN = "_HOST";
    }

    std::shared_ptr<TETSaslClientTransport> Client(int in_port)
    {
        return FerrowTest::SaslClient(in_port, m_settings, &m_log);
    }

    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
};

TEST_F(KerberosKdc, GssapiWithoutASecurityLayer)
{
    FerrowTest::SaslServerPeer peer({"", "", 0, 65536, ""});
    peer.Serve();
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    EXPECT_FALSE(client->IsWrapping());
    EXPECT_EQ("select 1", FerrowTest::SaslRoundTrip(*client, "select 1"));
    client->close();
    peer.Join();
    EXPECT_TRUE(peer.Authenticated()) << peer.Failure();
    EXPECT_EQ("GSSAPI", peer.Mechanism());
    EXPECT_EQ(0u, peer.NegotiatedSsf());
}

TEST_F(KerberosKdc, GssapiWithASecurityLayerCutsWritesByTheMaximumOutputBuffer)
{
    FerrowTest::SaslServerPeer peer({"", "", 256, 1000, ""});
    peer.Serve();
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    ASSERT_TRUE(client->IsWrapping());
    const uint32_t piece = client->GetMaxOutBuf();
    EXPECT_GT(piece, 0u);
    EXPECT_LE(piece, 1000u);
    std::string message;
    for (int i = 0; i < 2500; ++i)
    {
        message += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(message, FerrowTest::SaslRoundTrip(*client, message));
    client->close();
    peer.Join();
    EXPECT_GT(peer.NegotiatedSsf(), 0u);
    std::vector<size_t> expected;
    for (size_t left = message.size(); left > 0; left -= std::min<size_t>(left, piece))
    {
        expected.push_back(std::min<size_t>(left, piece));
    }
    EXPECT_EQ(expected, peer.PacketSizes());
}

TEST_F(KerberosKdc, AWrappedFrameLongerThanGssapiAcceptsIsRefusedFromItsLength)
{
    // 16777212 bytes after the 4-byte length: one more than the 16777215
    // GSSAPI takes. Nothing follows the header: the client must not wait
    // for (or allocate) the frame.
    FerrowTest::SaslServerPeer peer({"", "", 256, 65536, FerrowTest::BigEndian(16777212)});
    peer.Serve();
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    ASSERT_TRUE(client->IsWrapping());
    client->write(reinterpret_cast<const uint8_t*>("x"), 1);
    client->flush();
    uint8_t byte = 0;
    EXPECT_THROW(client->read(&byte, 1), sasl::SaslExceedRecBufSizeException);
    client->close();
    peer.Join();
}

} // namespace

namespace {

// Run by the script with a credential cache that holds no ticket.
TEST(KerberosNoCredentials, WithoutATicketTheLibraryRefusesTheStart)
{
    TESettings settings;
    settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_KERBEROS;
    settings.m_krbServiceName = "ferrow";
    FerrowTest::SaslServerPeer peer({"", "", 0, 65536, ""});
    peer.Serve();
    const std::shared_ptr<TETSaslClientTransport> client = FerrowTest::SaslClient(peer.Port(), settings, nullptr);
    EXPECT_THROW(client->open(), sasl::SaslClientImplException);
    client->close();
    peer.Join();
    EXPECT_FALSE(peer.Authenticated());
}

} // namespace
