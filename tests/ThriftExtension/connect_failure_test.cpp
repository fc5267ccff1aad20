// The cause of a failed connect, from the transport's exception and the
// first bytes a loopback peer (a thread of the test) sends back.
#include "ThriftExtension/TEConnectFailure.h"
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSocket.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>
#include <thrift/transport/TTransportException.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using apache::thrift::transport::TTransportException;
using Tavro::ThriftExtension::TEClassifyReply;
using Tavro::ThriftExtension::TEConnectAttempt;
using Tavro::ThriftExtension::TEReplyFraming;
using Tavro::ThriftExtension::TEThrowIfConnectCauseKnown;

TEST(ConnectFailure, TheFirstBytesTellTheFraming)
{
    const struct
    {
        std::string bytes;
        TEReplyFraming framing;
    } cases[] = {
        {"", TEReplyFraming::NOTHING},
        {std::string("\x15\x03\x03\x00\x02", 5), TEReplyFraming::TLS},
        {std::string("\x16\x03\x01\x00\x40", 5), TEReplyFraming::TLS},
        {"HTTP/1.1 404 Not Found", TEReplyFraming::HTTP},
        {std::string("\x80\x01\x00\x02", 4), TEReplyFraming::THRIFT},
        {std::string("\x04\x00\x00\x00\x10", 5), TEReplyFraming::SASL},
        {std::string("\x05\x00\x00\x00\x00", 5), TEReplyFraming::SASL},
        // A status outside START..COMPLETE, or a length no negotiation has.
        {std::string("\x06\x00\x00\x00\x00", 5), TEReplyFraming::OTHER},
        {std::string("\x02\x7f\x00\x00\x00", 5), TEReplyFraming::OTHER},
        {"garbage", TEReplyFraming::OTHER},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<int>(c.framing), static_cast<int>(TEClassifyReply(c.bytes))) << c.bytes;
    }
}

// The message key the classifier raises, or "" when it returns.
std::string CauseOf(const TTransportException& in_exception, const TEConnectAttempt& in_attempt)
{
    try
    {
        TEThrowIfConnectCauseKnown(in_exception, in_attempt);
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // A server that sent nothing in time timed out; every other cause
        // is a connect that failed.
        const std::string key = e.GetMessageKeyOrText().GetAsUTF8();
        EXPECT_STREQ(("TEServerDidNotAnswer" == key) ? "HYT01" : "08001",
                     Tavro::Support::SQLState(e.GetStateKey()).c_str());
        return e.GetMessageKeyOrText().GetAsUTF8();
    }
    return "";
}

TEST(ConnectFailure, SocketFailuresAreNamedBeforeAnyByte)
{
    const TEConnectAttempt binary{"db.test", 10000, Tavro::ThriftExtension::TE_TRANSPORT_BINARY, false, ""};
    const TEConnectAttempt http{"db.test", 10001, Tavro::ThriftExtension::TE_TRANSPORT_HTTP, false, ""};
    const struct
    {
        TTransportException exception;
        TEConnectAttempt attempt;
        const char* key;
    } cases[] = {
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ECONNREFUSED), binary,
         "TEConnectionRefused"},
        {TTransportException(TTransportException::NOT_OPEN, "Could not resolve host for client socket."), binary,
         "TEHostNotResolved"},
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ECONNREFUSED),
         {"", 10000, Tavro::ThriftExtension::TE_TRANSPORT_SASL, false, ""}, "TEHostNotResolved"},
        {TTransportException(TTransportException::NOT_OPEN, "open() timed out"), binary, "TEConnectTimedOut"},
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ETIMEDOUT), binary,
         "TEConnectTimedOut"},
        {TTransportException(TTransportException::UNKNOWN,
                             "Bad Status: Unrecognized response with no error message header. Status code: 404"),
         http, "TEHttpPathNotFound"},
        // A peer that closed on reading the first frame, before the second
        // was written: the write fails, reset or on a broken pipe.
        {TTransportException(TTransportException::NOT_OPEN, "write() send()", EPIPE),
         {"db.test", 10000, Tavro::ThriftExtension::TE_TRANSPORT_SASL, false, ""}, "TEServerClosedWithoutAnswer"},
        {TTransportException(TTransportException::NOT_OPEN, "write() send()", ECONNRESET), binary,
         "TEServerClosedWithoutAnswer"},
        // Nothing that names a cause: the caller reports it its own way.
        {TTransportException(TTransportException::UNKNOWN, "something else"), binary, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.key, CauseOf(c.exception, c.attempt)) << c.exception.what();
    }
}

// A further connection, opened while others serve, is named by its TCP
// connect's causes as the first is; nothing of a reply was read, so a failed
// write names no framing.
TEST(ConnectFailure, AFurtherConnectionsOpenIsNamedByItsSocketCausesAlone)
{
    const TEConnectAttempt sasl{"db.test", 10000, Tavro::ThriftExtension::TE_TRANSPORT_SASL, false, ""};
    const std::pair<TTransportException, const char*> cases[] = {
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ECONNREFUSED), "TEConnectionRefused"},
        // Refused after the wait of a connect with a time-out.
        {TTransportException(TTransportException::NOT_OPEN, "socket open() error", ECONNREFUSED),
         "TEConnectionRefused"},
        {TTransportException(TTransportException::NOT_OPEN, "open() timed out"), "TEConnectTimedOut"},
        {TTransportException(TTransportException::NOT_OPEN, "write() send()", EPIPE), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first.what());
        std::string key;
        try
        {
            Tavro::ThriftExtension::TEThrowIfOpenCauseKnown(c.first, sasl);
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_STREQ("08001", Tavro::Support::SQLState(e.GetStateKey()).c_str());
            key = e.GetMessageKeyOrText().GetAsUTF8();
        }
        EXPECT_EQ(c.second, key);
    }
}

// A connect that got no answer in time names its cause in plain words, never
// the socket's own text (its functions) nor an error constant.
TEST(ConnectFailure, AConnectTimeOutsCauseIsPlainWords)
{
    const TEConnectAttempt binary{"db.test", 10000, Tavro::ThriftExtension::TE_TRANSPORT_BINARY, false, ""};
    const std::pair<TTransportException, const char*> cases[] = {
        {TTransportException(TTransportException::NOT_OPEN, "TSocket::open() timed out"), "login time-out"},
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ETIMEDOUT), "login time-out"},
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", EHOSTUNREACH), "no route to the host"},
        {TTransportException(TTransportException::NOT_OPEN, "connect() failed", ENETUNREACH),
         "the network is unreachable"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first.what());
        try
        {
            TEThrowIfConnectCauseKnown(c.first, binary);
            ADD_FAILURE() << "no cause raised";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ("TEConnectTimedOut", e.GetMessageKeyOrText().GetAsUTF8());
            ASSERT_EQ(2u, e.GetMessageParams().size());
            const std::string cause = e.GetMessageParams()[1].GetAsUTF8();
            EXPECT_NE(std::string::npos, cause.find(c.second)) << cause;
            EXPECT_EQ(std::string::npos, cause.find("()")) << cause;
            EXPECT_EQ(std::string::npos, cause.find("TSocket")) << cause;
        }
    }
}

// A server that closed without a byte after a silence held the connection
// unserved (a full server at its login time-out), and the message says so;
// one that closed at once, or a wait of unknown length, keeps the framing
// advice. A time-out stays a time-out however long the wait.
TEST(ConnectFailure, AServerThatClosesAfterASilenceIsNamedFull)
{
    using namespace std::chrono_literals;
    const TEConnectAttempt sasl{"db.test", 10000, Tavro::ThriftExtension::TE_TRANSPORT_SASL, false, ""};
    const TTransportException ended(TTransportException::END_OF_FILE, "No more data to read.");
    const TTransportException reset(TTransportException::NOT_OPEN, "ECONNRESET");
    const TTransportException timedOut(TTransportException::TIMED_OUT, "EAGAIN (timed out)");
    const struct
    {
        const TTransportException& exception;
        std::chrono::steady_clock::duration waited;
        const char* key;
        const char* seconds; // the last parameter of the full server's message
    } cases[] = {
        {ended, 20s, "TEServerClosedAfterSilence", "20"},
        {reset, 2500ms, "TEServerClosedAfterSilence", "2"},
        {ended, 1s, "TEServerClosedAfterSilence", "1"},
        {ended, 999ms, "TEServerClosedWithoutAnswer", nullptr},
        {reset, 30ms, "TEServerClosedWithoutAnswer", nullptr},
        {ended, {}, "TEServerClosedWithoutAnswer", nullptr},
        {timedOut, 20s, "TEServerDidNotAnswer", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.waited).count());
        try
        {
            TEThrowIfConnectCauseKnown(c.exception, sasl, c.waited);
            ADD_FAILURE() << "no cause raised";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ(c.key, e.GetMessageKeyOrText().GetAsUTF8());
            if (c.seconds)
            {
                EXPECT_STREQ("08001", Tavro::Support::SQLState(e.GetStateKey()).c_str());
                ASSERT_EQ(3u, e.GetMessageParams().size());
                EXPECT_EQ("db.test:10000", e.GetMessageParams()[0].GetAsUTF8());
                EXPECT_EQ("SASL framing (ThriftTransport=1)", e.GetMessageParams()[1].GetAsUTF8());
                EXPECT_EQ(c.seconds, e.GetMessageParams()[2].GetAsUTF8());
            }
        }
    }
}

// A peer on loopback that reads what the client sends and answers with the
// given bytes, then closes; or keeps the connection open and silent.
class Peer
{
public:
    Peer(std::string in_reply, bool in_silent) : m_reply(std::move(in_reply)), m_silent(in_silent)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (0 != bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) || 0 != listen(m_listener, 1) ||
            0 != getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length))
        {
            throw std::runtime_error("no loopback listener");
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~Peer()
    {
        m_thread.join();
        close(m_listener);
    }

    int Port() const { return m_port; }

private:
    void Serve()
    {
        const int connection = accept(m_listener, nullptr, nullptr);
        char request[64];
        if (connection >= 0 && recv(connection, request, sizeof(request), 0) > 0)
        {
            if (m_silent)
            {
                // Until the client gives up.
                while (recv(connection, request, sizeof(request), 0) > 0)
                {
                }
            }
            else if (!m_reply.empty())
            {
                send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            }
        }
        if (connection >= 0)
        {
            close(connection);
        }
    }

    std::string m_reply;
    bool m_silent;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// A client that writes a request as the driver's framing would and reads
// the answer, through the socket that records the first reply.
std::string ClientCause(const Peer& in_peer, Tavro::ThriftExtension::TETransportMode in_mode)
{
    Tavro::ThriftExtension::TESettings settings;
    apache::thrift::transport::TETSocket socket("127.0.0.1", in_peer.Port(), settings);
    socket.setRecvTimeout(1000);
    socket.open();
    const uint8_t request[] = {0x01, 0x00, 0x00, 0x00, 0x05, 'P', 'L', 'A', 'I', 'N'};
    socket.write(request, sizeof(request));
    // More than any reply of the peer: the read meets the end of it.
    uint8_t reply[64];
    try
    {
        socket.readAll(reply, sizeof(reply));
    }
    catch (const TTransportException& e)
    {
        return CauseOf(e, {"127.0.0.1", in_peer.Port(), in_mode, false, ""});
    }
    return "answered";
}

TEST(ConnectFailure, WhatThePeerSentNamesTheFramingItSpeaks)
{
    const auto BINARY = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
    const auto SASL = Tavro::ThriftExtension::TE_TRANSPORT_SASL;
    const struct
    {
        std::string reply;
        bool silent;
        Tavro::ThriftExtension::TETransportMode mode;
        const char* key;
    } cases[] = {
        {std::string("\x15\x03\x03\x00\x02\x02\x46", 7), false, SASL, "TEServerAnsweredTls"},
        {std::string("\x15\x03\x03\x00\x02\x02\x46", 7), false, BINARY, "TEServerAnsweredTls"},
        {std::string("\x04\x00\x00\x00\x0eInvalid status", 19), false, BINARY, "TEServerAnsweredSasl"},
        {std::string("\x80\x01\x00\x03\x00\x00\x00\x00", 8), false, SASL, "TEServerAnsweredPlainThrift"},
        {"HTTP/1.1 400 Bad Request\r\n", false, SASL, "TEServerAnsweredHttp"},
        {"", false, SASL, "TEServerClosedWithoutAnswer"},
        {"", true, BINARY, "TEServerDidNotAnswer"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Peer peer(c.reply, c.silent);
        EXPECT_EQ(c.key, ClientCause(peer, c.mode));
    }
}

} // namespace
