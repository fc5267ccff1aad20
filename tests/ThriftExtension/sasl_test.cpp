// The SASL transport and client: the exact negotiation frames, PLAIN against
// the tests' own Cyrus SASL server peer, a raw peer that answers with scripted
// bytes (statuses, frame sizes, oversized payloads), the write buffer, the
// read-buffer clamp, and the callbacks.
#include "FakeLogger.h"
#include "te_sasl_testing.h"
#include "te_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSSLSocketFactory.h"
#include "ThriftExtension/TETSocket.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using apache::thrift::transport::TETSocket;
using apache::thrift::transport::TSaslClientTransport;
using apache::thrift::transport::TTransportException;
using Tavro::ThriftExtension::TESettings;
using Tavro::ThriftExtension::TETSaslClientTransport;

// A peer on loopback whose side of one connection is a function of its fd.
class RawPeer
{
public:
    // Listening starts in the initializer, which also fills m_port, so Port() is right and a
    // client can connect before the thread has reached accept.
    explicit RawPeer(std::function<void(int)> in_script) : m_listener(FerrowTest::ListenOnLoopback(m_port))
    {
        // The script is captured by value and outlives the constructor's argument. Exactly one
        // connection is accepted; its fd belongs to this lambda, so a script must not close it.
        m_thread = std::thread([this, in_script] {
            const int fd = accept(m_listener, nullptr, nullptr);
            in_script(fd);
            close(fd);
        });
    }
    // The join waits for accept and then for the script, so a test has to connect to the peer
    // before it leaves scope. The listener is closed last because the thread accepts on it.
    ~RawPeer()
    {
        m_thread.join();
        close(m_listener);
    }
    // The thread holds this, and a copy would close the same listener a second time.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    int Port() const { return m_port; }

private:
    // Must stay declared before m_listener: members are initialized in this order, and the
    // listener's initializer writes the port here. The other way round, the 0 would overwrite it.
    int m_port = 0;
    int m_listener;
    std::thread m_thread;
};

// Returns in_length bytes even after a short read, which is recorded as a failure without ending
// the script. Callers can therefore cut the result at fixed offsets.
std::string Receive(int in_fd, size_t in_length)
{
    std::string bytes(in_length, '\0');
    EXPECT_TRUE(FerrowTest::ReadFully(in_fd, &bytes[0], in_length));
    return bytes;
}

// The client's two start frames for PLAIN as user "ferrow" with password "pw".
const std::string PLAIN_START =
    FerrowTest::Frame(1, "PLAIN") + FerrowTest::Frame(2, std::string("\0ferrow\0pw", 10));

// Fixture for PLAIN as "ferrow" with "pw". GoogleTest builds a new one for each test, so a case
// may change m_settings without touching the next.
class SaslTransports : public ::testing::Test
{
protected:
    SaslTransports()
    {
        m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
        m_settings.m_uid = "ferrow";
        m_settings.m_pwd = "pw";
    }

    // Only makes the client; the connection waits for open(). That is why some cases pass port 1
    // with nobody listening.
    std::shared_ptr<TETSaslClientTransport> Client(int in_port)
    {
        return FerrowTest::SaslClient(in_port, m_settings, &m_log);
    }

    // What opening against a peer that reads the start and then sends the
    // bytes ends with: "open", the transport text or the driver error's key.
    std::string OpenAgainst(const std::string& in_reply)
    {
        // The start frames are read before answering because closing a TCP socket with unread
        // input can reset the connection and lose the reply. in_reply may be held by reference,
        // since the peer joins its thread before this function returns.
        RawPeer peer([&in_reply](int in_fd) {
            Receive(in_fd, PLAIN_START.size());
            FerrowTest::WriteFully(in_fd, in_reply.data(), in_reply.size());
        });
        std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
        // Broken protocol surfaces as a transport exception and a refusal by the server as a
        // driver error. Any other exception type leaves this function and fails the test.
        try
        {
            client->open();
            client->close();
            return "open";
        }
        catch (const TTransportException& failure)
        {
            client->close();
            return failure.what();
        }
        catch (const Tavro::Support::ErrorException& failure)
        {
            client->close();
            return failure.GetMessageKeyOrText().GetAsUTF8();
        }
    }

    TESettings m_settings;
    FerrowTest::FakeLogger m_log{Tavro::Support::LOG_TRACE};
};

TEST_F(SaslTransports, StartFramesAreByteExactAndDataFramesFollowTheBuffer)
{
    std::string seen;
    RawPeer peer([&seen](int in_fd) {
        seen = Receive(in_fd, PLAIN_START.size());
        // The last argument is the frame's size, not its status: one status byte and four length
        // bytes, with no payload.
        FerrowTest::WriteFully(in_fd, FerrowTest::Frame(5, "").data(), 5);
        // 100 bytes, then 65500 that did not fit beside them, then 70000
        // written past the buffer.
        for (const size_t length : {100u, 65500u, 70000u})
        {
            seen += Receive(in_fd, 4 + length);
        }
        // Two frames in 11 bytes: length 3 with "abc", then length 0 with nothing behind it.
        const std::string reply = FerrowTest::BigEndian(3) + "abc" + FerrowTest::BigEndian(0);
        FerrowTest::WriteFully(in_fd, reply.data(), reply.size());
        // 0x80000000 is -2147483648 as a signed 32-bit length. The count of 4 is passed by hand
        // because the literal contains zero bytes.
        FerrowTest::WriteFully(in_fd, "\x80\0\0\0", 4);
    });
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    const std::string block(70000, 'z');
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
    // The 100 bytes wait in the buffer until the next write finds no room beside them. They then
    // leave as a frame of their own, so the peer sees three frames for three writes.
    client->write(bytes, 100);
    client->write(bytes, 65500);
    client->flush();
    // No flush follows. The peer answers only after this frame, so the read below would wait
    // forever if the write stayed in the buffer.
    client->write(bytes, 70000);
    uint8_t reply[8] = {};
    // Eight bytes are asked for and three returned: a read hands over what the current frame has
    // and does not go on to the next one.
    EXPECT_EQ(3u, client->read(reply, 8));
    EXPECT_EQ(0, std::memcmp(reply, "abc", 3));
    // A zero-length frame ends the data.
    try
    {
        // Reading the empty frame yields 0 bytes, which readAll turns into the END_OF_FILE
        // exception. The frame is used up by this, so the next read starts at the following
        // header.
        client->readAll(reply, 1);
        ADD_FAILURE() << "no end of data";
    }
    catch (const TTransportException& failure)
    {
        EXPECT_EQ(TTransportException::END_OF_FILE, failure.getType());
        EXPECT_STREQ("No more data to read.", failure.what());
    }
    try
    {
        client->read(reply, 1);
        ADD_FAILURE() << "a negative frame size was read";
    }
    catch (const TTransportException& failure)
    {
        EXPECT_STREQ("Frame size has negative value", failure.what());
    }
    client->close();
    // The peer finishes filling seen before it sends its reply, and that reply has been read
    // above.
    EXPECT_EQ(PLAIN_START, seen.substr(0, PLAIN_START.size()));
    // PLAIN_START is 25 bytes: 5 + 5 for the mechanism's name and 5 + 10 for the credentials. The
    // headers are therefore expected at 25, 129 (25 + 4 + 100) and 65633 (129 + 4 + 65500).
    size_t at = PLAIN_START.size();
    for (const uint32_t length : {100u, 65500u, 70000u})
    {
        EXPECT_EQ(FerrowTest::BigEndian(length), seen.substr(at, 4));
        at += 4 + length;
    }
}

TEST_F(SaslTransports, ReplyStatusesAndPayloadSizes)
{
    struct Case
    {
        std::string reply;
        std::string expected;
    };
    // Statuses 0 and 6 lie just outside the valid 1 to 5. The last header carries status 5 and
    // length 0x01000001, which is 16 * 1048576 + 1 = 16777217; its string needs an explicit size
    // because of the zero bytes.
    const Case cases[] = {
        {FerrowTest::Frame(5, ""), "open"},
        {FerrowTest::Frame(3, "bad password"), "TEAuthError"},
        {FerrowTest::Frame(4, "server error"), "TEAuthError"},
        {FerrowTest::Frame(0, ""), "invalid sasl status"},
        {FerrowTest::Frame(6, ""), "invalid sasl status"},
        // PLAIN is complete after its start: the server must say COMPLETE.
        {FerrowTest::Frame(2, "more"), "Expected COMPLETE or OK, got 2"},
        // Refused from the header, before 16 MiB are allocated or awaited.
        {std::string("\x05\x01\x00\x00\x01", 5), "sasl negotiation message too long: 16777217 bytes"},
    };
    // Each case gets its own peer and client, so a refused exchange leaves nothing behind for the
    // next.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, OpenAgainst(c.reply)) << c.expected;
    }
}

TEST_F(SaslTransports, PlainAgainstTheServerPeer)
{
    FerrowTest::SaslServerPeer peer({"ferrow", "pw", 0, 65536, ""});
    peer.Serve();
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    EXPECT_FALSE(client->IsWrapping());
    EXPECT_EQ("a query's bytes", FerrowTest::SaslRoundTrip(*client, "a query's bytes"));
    client->close();
    peer.Join();
    EXPECT_TRUE(peer.Authenticated());
    EXPECT_EQ("PLAIN", peer.Mechanism());
    // The password never reaches the log.
    EXPECT_FALSE(FerrowTest::AnyLineHolds(m_log, "pw\n"));
}

TEST_F(SaslTransports, AWrongPasswordIsAnAuthenticationError)
{
    // The server knows another password than the "pw" the fixture sends.
    FerrowTest::SaslServerPeer peer({"ferrow", "another", 0, 65536, ""});
    peer.Serve();
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    // The error is kept rather than checked at once, so that the client is closed and the peer
    // joined whatever the outcome.
    const FerrowTest::CaughtError error = FerrowTest::Caught([&client] { client->open(); });
    client->close();
    peer.Join();
    EXPECT_TRUE(error.raised);
    EXPECT_EQ("TEAuthError", error.key);
    // 28000 is the ODBC state for an invalid authorization specification, by which an application
    // can tell a bad login from a network failure.
    EXPECT_EQ("28000", error.sqlState);
    EXPECT_FALSE(peer.Authenticated());
}

TEST_F(SaslTransports, AnUnknownMechanismIsRefused)
{
    m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_UNKNOWN;
    // The refusal comes while the client is being made, before any connection.
    const FerrowTest::CaughtError error = FerrowTest::Caught([this] { Client(1); });
    EXPECT_EQ("TEUnknownSaslMechanism", error.key);
    EXPECT_EQ(std::vector<std::string>{"3"}, error.params);
}

TEST_F(SaslTransports, ReadBufferClampedAndLibraryStartedOnce)
{
    const std::shared_ptr<TETSocket> socket = std::make_shared<TETSocket>("127.0.0.1", 1, m_settings);
    // The size is held between 1024 and 65536: 100 is raised, 2048 is kept and 100000 is lowered.
    // No mechanism is needed for this, hence the null pointer.
    for (const auto& sizes : {std::pair<uint32_t, uint32_t>{100, 1024}, {2048, 2048}, {100000, 65536}})
    {
        EXPECT_EQ(sizes.second, TSaslClientTransport(nullptr, socket, sizes.first).GetReadBufferSize());
    }
    // The library's start is process-wide and the order of tests is not fixed. This client makes
    // sure that the one logging to "second" is never the first.
    Client(1);
    EXPECT_TRUE(TETSaslClientTransport::IsSaslLibraryStarted());
    FerrowTest::FakeLogger second(Tavro::Support::LOG_TRACE);
    TETSaslClientTransport(std::make_shared<TETSocket>("127.0.0.1", 1, m_settings), m_settings, "localhost", &second);
    EXPECT_TRUE(FerrowTest::AnyLineHolds(second, "already been initialized by a previous connection attempt"));
    EXPECT_FALSE(FerrowTest::AnyLineHolds(second, "Initializing the SASL layer."));
    // No "SaslPlugDir" and no "sasl2" folder beside the driver: the
    // library's own plug-in path.
    EXPECT_EQ("", TETSaslClientTransport::GetPluginDirectory());
}

TEST_F(SaslTransports, CallbackListsByMechanism)
{
    // Makes a new client on each call, so the list reflects m_settings as they are at that moment.
    // The comparisons below cover the order too, including the end marker at which the library
    // stops walking the list.
    const auto ids = [this] {
        std::vector<unsigned long> list;
        const std::shared_ptr<TETSaslClientTransport> client = Client(1);
        for (const sasl_callback_t& callback : client->GetCallbacks())
        {
            list.push_back(callback.id);
        }
        return list;
    };
    EXPECT_EQ((std::vector<unsigned long>{SASL_CB_LOG, SASL_CB_AUTHNAME, SASL_CB_PASS, SASL_CB_LIST_END}), ids());
    // The user and password are still set from the fixture, yet Kerberos registers no password
    // callback.
    m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_KERBEROS;
    EXPECT_EQ((std::vector<unsigned long>{SASL_CB_LOG, SASL_CB_GETOPT, SASL_CB_LIST_END}), ids());
    m_settings.m_krbServiceName = "ferrow";
    m_settings.m_krbRealm = "FERROW.TEST";
    EXPECT_EQ((std::vector<unsigned long>{SASL_CB_LOG, SASL_CB_AUTHNAME, SASL_CB_GETREALM, SASL_CB_GETOPT,
                                          SASL_CB_LIST_END}),
              ids());
}

TEST(SaslCallbacks, Answers)
{
    TESettings settings;
    // Values no answer would give, so the null and 0 expected below prove that the callback wrote
    // both outputs.
    const char* result = "untouched";
    unsigned length = 99;
    EXPECT_EQ(SASL_BADPARAM, TETSaslClientTransport::OptionCallback(&settings, "PLAIN", "ADUserNameCase", &result,
                                                                    &length));
    // Plug-in and option names match in any letter case. An option that is not configured is still
    // SASL_OK, with a null result and length 0.
    EXPECT_EQ(SASL_OK, TETSaslClientTransport::OptionCallback(&settings, "gssapi", "aduSERnamecase", &result, &length));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(0u, length);
    settings.m_krbADUserNameCase = Tavro::ThriftExtension::TE_KRB_AD_UPPER_CASE;
    TETSaslClientTransport::OptionCallback(&settings, "GSSAPI", "ADUserNameCase", &result, &length);
    EXPECT_STREQ("Upper", result);
    // The name case stays set from above, so this also shows that the answer follows the option
    // asked for.
    settings.m_canonicalizePrincipalFqdn = true;
    TETSaslClientTransport::OptionCallback(&settings, "GSSAPI", "ServicePrincipalCanonicalization", &result, &length);
    EXPECT_STREQ("1", result);
    EXPECT_EQ(1u, length);

    std::string name = "ferrow-user";
    // The name is given out for SASL_CB_AUTHNAME and refused for SASL_CB_USER.
    EXPECT_EQ(SASL_BADPARAM, TETSaslClientTransport::AuthNameCallback(&name, SASL_CB_USER, &result, &length));
    EXPECT_EQ(SASL_OK, TETSaslClientTransport::AuthNameCallback(&name, SASL_CB_AUTHNAME, &result, &length));
    EXPECT_EQ(name, std::string(result, length));
    EXPECT_EQ(SASL_FAIL, TETSaslClientTransport::RealmCallback(&name, SASL_CB_AUTHNAME, nullptr, &result));

    FerrowTest::FakeLogger log(Tavro::Support::LOG_TRACE);
    // Without a logger the message is dropped and reported as handled; a null message is an error.
    // Neither adds a line, as the list compared below shows.
    EXPECT_EQ(SASL_OK, TETSaslClientTransport::LoggingCallback(nullptr, SASL_LOG_ERR, "nowhere"));
    EXPECT_EQ(SASL_BADPARAM, TETSaslClientTransport::LoggingCallback(&log, SASL_LOG_ERR, nullptr));
    // The library's text must reach the log as data. Used as a format string, %s and %n would
    // access arguments that do not exist.
    TETSaslClientTransport::LoggingCallback(&log, SASL_LOG_ERR, "100% %s %n");
    TETSaslClientTransport::LoggingCallback(&log, SASL_LOG_NOTE, "a note");
    TETSaslClientTransport::LoggingCallback(&log, SASL_LOG_DEBUG, "detail");
    EXPECT_EQ((std::vector<std::string>{"LogError|100% %s %n", "LogInfo|a note", "LogDebug|detail"}),
              FerrowTest::Lines(log));
}

} // namespace

namespace {

// No MapR security plug-in exists here: the library has no such mechanism.
TEST_F(SaslTransports, MaprSecurityFailsWithTheLibrarysNoMechanismError)
{
    m_settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_MAPR_SECURITY;
    // The script holds the connection until the client closes it, when recv returns. open() has to
    // connect before the mechanism is refused, or the peer's destructor would wait in accept.
    RawPeer peer([](int in_fd) {
        char byte = 0;
        recv(in_fd, &byte, 1, 0);
    });
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    try
    {
        client->open();
        ADD_FAILURE() << "MapR security was negotiated";
    }
    catch (const sasl::SaslClientImplException& failure)
    {
        EXPECT_NE(std::string::npos, std::string(failure.what()).find("mechanism")) << failure.what();
    }
    client->close();
}

// SASL framing inside TLS: the PLAIN exchange and a data frame travel through
// the TLS socket to a TLS peer that answers them as a SASL server would.
TEST_F(SaslTransports, PlainOverTls)
{
    FerrowTest::TempDirectory directory("ferrow-sasl-tls-");
    FerrowTest::CertificateMaker maker(directory);
    ASSERT_TRUE(maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
    std::string seen;
    FerrowTest::TlsPeer peer(maker.At("localhost.pem"), maker.At("localhost.key"));
    peer.Serve([&seen](SSL* in_ssl) {
        // 25 bytes of start frames, a 4-byte length and "hello": 34 in all.
        std::string bytes(PLAIN_START.size() + 4 + 5, '\0');
        size_t got = 0;
        int count = 0;
        // One SSL_read returns at most one TLS record, so the bytes are gathered in a loop.
        while (got < bytes.size() && (count = SSL_read(in_ssl, &bytes[got], static_cast<int>(bytes.size() - got))) > 0)
        {
            got += static_cast<size_t>(count);
            // The client sends no data before it has COMPLETE, so the count stops at exactly this
            // size once. Without the answer here both sides would wait for each other.
            if (got == PLAIN_START.size())
            {
                SSL_write(in_ssl, "\x05\0\0\0\0", 5);
            }
        }
        seen = bytes;
        const std::string reply = FerrowTest::BigEndian(2) + "ok";
        SSL_write(in_ssl, reply.data(), static_cast<int>(reply.size()));
    });
    // The TLS client trusts the test's own authority, and the host name passed below has to match
    // the certificate's subjectAltName.
    m_settings.m_trustedCerts = maker.At("ca.pem");
    apache::thrift::transport::TETSSLSocketFactory factory(m_settings, nullptr);
    TETSaslClientTransport client(factory.createSocket("localhost", peer.Port(), nullptr), m_settings, "localhost",
                                  nullptr);
    client.open();
    client.write(reinterpret_cast<const uint8_t*>("hello"), 5);
    client.flush();
    uint8_t reply[2] = {};
    client.readAll(reply, 2);
    EXPECT_EQ(0, std::memcmp(reply, "ok", 2));
    client.close();
    // seen is written on the peer's thread, so it is compared only after the join.
    peer.Join();
    EXPECT_EQ(PLAIN_START + FerrowTest::BigEndian(5) + "hello", seen);
}

} // namespace

namespace {

// Frames of many sizes read back in pieces of many sizes, through the read
// buffer (small pieces) and straight into the caller's memory (large ones):
// the stream arrives whole and in order.
TEST_F(SaslTransports, DataFramesReadInPiecesOfEverySize)
{
    // Lengths from a single byte to 70000, more than the largest read buffer of 65536; 145654
    // bytes in total.
    const std::vector<uint32_t> frames = {1, 1000, 5000, 70000, 3, 2048, 2049, 65536, 17};
    size_t total = 0;
    for (const uint32_t frame : frames)
    {
        total += frame;
    }
    RawPeer peer([&frames](int in_fd) {
        Receive(in_fd, PLAIN_START.size());
        std::string bytes = FerrowTest::Frame(5, "");
        // Counts over the whole stream and does not restart with a frame, so the reader can check
        // the bytes without knowing where frames begin.
        size_t position = 0;
        for (const uint32_t frame : frames)
        {
            bytes += FerrowTest::BigEndian(frame);
            for (uint32_t i = 0; i < frame; ++i, ++position)
            {
                // 251 is prime and shares no factor with the buffer sizes. Losing or repeating a
                // block of 2048 bytes would shift the pattern by 40 and show up.
                bytes += static_cast<char>(position % 251);
            }
        }
        FerrowTest::WriteFully(in_fd, bytes.data(), bytes.size());
        // Keeps the connection open until the client has read everything and closed.
        char byte = 0;
        recv(in_fd, &byte, 1, 0);
    });
    std::shared_ptr<TETSaslClientTransport> client = Client(peer.Port());
    client->open();
    const uint32_t pieces[] = {1, 7, 100, 3000, 65536, 13, 2047, 4};
    std::vector<uint8_t> received;
    for (size_t i = 0; received.size() < total; ++i)
    {
        // The last piece is cut to what is left, or readAll would wait for bytes the peer never
        // sends. Two rounds of pieces take 141416 bytes; in the third, after 1, 7, 100 and 3000,
        // the 65536 becomes 1130.
        const uint32_t piece = std::min<uint32_t>(pieces[i % 8], static_cast<uint32_t>(total - received.size()));
        std::vector<uint8_t> chunk(piece);
        client->readAll(chunk.data(), piece);
        received.insert(received.end(), chunk.begin(), chunk.end());
    }
    client->close();
    // Collected into one flag, so a shifted stream gives one failure instead of one for each byte.
    bool inOrder = received.size() == total;
    for (size_t i = 0; inOrder && i < received.size(); ++i)
    {
        inOrder = received[i] == static_cast<uint8_t>(i % 251);
    }
    EXPECT_TRUE(inOrder);
}

} // namespace
