// Helpers of the SASL tests: a SASL server peer of the tests' own over Cyrus
// SASL's server API (its framing written here, apart from the driver's), on
// 127.0.0.1 at a port the system chose, in a thread of its own: PLAIN checked
// by a check-password callback against one user and password, GSSAPI with the
// keytab KRB5_KTNAME names, with or without a security layer. After the
// negotiation it answers every data frame with the same bytes.
#pragma once

#include "te_tls_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <gtest/gtest.h>

#include <sasl/sasl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace FerrowTest {

// Loops because recv may hand over fewer bytes than asked for: a 5-byte header can come as 2 and
// then 3. A count of 0 (the client closed) and -1 (an error) both give false, and what had arrived
// by then stays in the buffer. A length of 0 gives true without touching the socket.
inline bool ReadFully(int in_fd, void* out_data, size_t in_length)
{
    char* data = static_cast<char*>(out_data);
    while (in_length > 0)
    {
        const ssize_t count = recv(in_fd, data, in_length, 0);
        if (count <= 0)
        {
            return false;
        }
        data += count;
        in_length -= static_cast<size_t>(count);
    }
    return true;
}

// MSG_NOSIGNAL turns a write to a client that left into a return of -1; without it SIGPIPE would
// end the whole test process. Any count other than the full length gives false.
inline bool WriteFully(int in_fd, const void* in_data, size_t in_length)
{
    return static_cast<ssize_t>(in_length) == send(in_fd, in_data, in_length, MSG_NOSIGNAL);
}

// Most significant byte first, whatever the host's byte order: 258 gives 00 00 01 02.
inline std::string BigEndian(uint32_t in_value)
{
    const char bytes[4] = {static_cast<char>(in_value >> 24), static_cast<char>(in_value >> 16),
                           static_cast<char>(in_value >> 8), static_cast<char>(in_value)};
    // The explicit count of 4 matters: built from a plain character pointer, the string would end
    // at the first zero byte, which small lengths begin with.
    return std::string(bytes, 4);
}

inline uint32_t FromBigEndian(const unsigned char* in_bytes)
{
    // Each byte is widened to uint32_t before its shift; as a promoted int, a first byte of 0x80
    // or more would be shifted into the sign bit.
    return (uint32_t(in_bytes[0]) << 24) | (uint32_t(in_bytes[1]) << 16) | (uint32_t(in_bytes[2]) << 8) |
           uint32_t(in_bytes[3]);
}

// One negotiation frame: status, length, payload.
inline std::string Frame(unsigned char in_status, const std::string& in_payload)
{
    // The payload's size plus 5 bytes: status 5 with "ok" gives 05 00 00 00 02 6f 6b. Callers of
    // WriteFully count on that 5.
    return std::string(1, static_cast<char>(in_status)) + BigEndian(static_cast<uint32_t>(in_payload.size())) +
           in_payload;
}

// The driver's SASL client over a plain socket to 127.0.0.1, for the host
// "localhost".
inline std::shared_ptr<Tavro::ThriftExtension::TETSaslClientTransport> SaslClient(
    int in_port, Tavro::ThriftExtension::TESettings& in_settings, Tavro::Support::ILogger* in_logger)
{
    // "localhost" is also the host name ServeOne gives sasl_server_new, so both ends negotiate for
    // the same host.
    return std::make_shared<Tavro::ThriftExtension::TETSaslClientTransport>(
        std::make_shared<apache::thrift::transport::TETSocket>("127.0.0.1", in_port, in_settings), in_settings,
        "localhost", in_logger);
}

// Writes the message, flushes and reads as many bytes back.
inline std::string SaslRoundTrip(apache::thrift::transport::TTransport& io_client, const std::string& in_message)
{
    // Works against SaslServerPeer because Echo returns as many plain bytes as it got. readAll
    // waits for the full count, so a shorter answer ends in an exception from the transport, not
    // in a short string.
    io_client.write(reinterpret_cast<const uint8_t*>(in_message.data()), static_cast<uint32_t>(in_message.size()));
    io_client.flush();
    std::string echoed(in_message.size(), '\0');
    io_client.readAll(reinterpret_cast<uint8_t*>(&echoed[0]), static_cast<uint32_t>(echoed.size()));
    return echoed;
}

// Serves one client. The order is: construct, Serve, connect the client at Port, close the client,
// Join, then read the results. The server thread writes the result fields without a lock, so they
// may be read only once Join has returned.
class SaslServerPeer
{
public:
    struct Options
    {
        std::string user;
        std::string password;
        // 0: no security layer offered.
        unsigned maxSsf = 0;
        // The largest buffer the server says it takes.
        unsigned maxBuffer = 65536;
        // Sent as it is in answer to the first data frame, when not empty.
        std::string firstReply;
    };

    explicit SaslServerPeer(const Options& in_options) : m_options(in_options), m_listener(ListenOnLoopback(m_port))
    {
        // A function-local static, so the library is initialised once per process however many
        // peers are made; later peers check the stored result again.
        static const int started = sasl_server_init(nullptr, "ferrow-test-server");
        EXPECT_EQ(SASL_OK, started);
        // The table's context is this object, which CheckPassword casts back. Cyrus stores
        // callbacks of differing signatures under one function type, hence the casts.
        // SASL_CB_LIST_END marks the table's end.
        m_callbacks = {{SASL_CB_SERVER_USERDB_CHECKPASS,
                        reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(CheckPassword)), this},
                       {SASL_CB_LIST_END, nullptr, nullptr}};
    }

    // Joins first, because the thread uses the listener and the fields, and destroying a
    // std::thread that is still joinable ends the process.
    ~SaslServerPeer()
    {
        Join();
        close(m_listener);
    }

    // A copy would hold callbacks pointing at the first object and would close the same listener a
    // second time.
    SaslServerPeer(const SaslServerPeer&) = delete;
    SaslServerPeer& operator=(const SaslServerPeer&) = delete;

    int Port() const { return m_port; }

    void Serve()
    {
        // The constructor already listens, so a client may connect before the thread reaches
        // accept. Join must come before a second call: assigning to a joinable thread ends the
        // process.
        m_thread = std::thread([this] { ServeOne(); });
    }

    void Join()
    {
        // Makes Join harmless without Serve and when repeated, as when a test joins and the
        // destructor follows. The client must have left by then, since Echo reads until the
        // connection ends.
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }

    // After Join().
    bool Authenticated() const { return m_authenticated; }
    // The name the client asked for, kept also when the negotiation then fails.
    const std::string& Mechanism() const { return m_mechanism; }
    unsigned NegotiatedSsf() const { return m_ssf; }
    // Plain bytes of each data frame (or decoded packet) received.
    const std::vector<size_t>& PacketSizes() const { return m_packetSizes; }
    const std::string& Failure() const { return m_failure; }

private:
    static int CheckPassword(sasl_conn_t*, void* in_context, const char* in_user, const char* in_password,
                             unsigned in_length, struct propctx*)
    {
        // Runs on the server thread, inside sasl_server_start or sasl_server_step. The password
        // comes with its length and is compared by it, not up to a terminating zero.
        const SaslServerPeer* peer = static_cast<const SaslServerPeer*>(in_context);
        return (peer->m_options.user == in_user) &&
                       (peer->m_options.password == std::string(in_password, in_length))
                   ? SASL_OK
                   : SASL_BADAUTH;
    }

    bool ReceiveFrame(int in_fd, unsigned char& out_status, std::string& out_payload)
    {
        unsigned char header[5];
        if (!ReadFully(in_fd, header, 5))
        {
            return false;
        }
        out_status = header[0];
        out_payload.assign(FromBigEndian(header + 1), '\0');
        // A frame with length 0 is complete after its header.
        return out_payload.empty() || ReadFully(in_fd, &out_payload[0], out_payload.size());
    }

    void ServeOne()
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        sasl_conn_t* connection = nullptr;
        if (SASL_OK ==
            sasl_server_new("ferrow", "localhost", nullptr, nullptr, nullptr, m_callbacks.data(), 0, &connection))
        {
            // Zeroed first, so the minimum strength is 0 and no security flag is set: a connection
            // without a layer is accepted and PLAIN is not ruled out. It has to be set before the
            // negotiation, which settles the layer.
            sasl_security_properties_t properties = {};
            properties.max_ssf = m_options.maxSsf;
            properties.maxbufsize = m_options.maxBuffer;
            sasl_setprop(connection, SASL_SEC_PROPS, &properties);
            if (Negotiate(fd, connection))
            {
                const void* ssf = nullptr;
                sasl_getprop(connection, SASL_SSF, &ssf);
                // Must be stored before Echo, which chooses between plain and wrapped frames by
                // it.
                m_ssf = (nullptr != ssf) ? *static_cast<const sasl_ssf_t*>(ssf) : 0;
                Echo(fd, connection);
            }
            sasl_dispose(&connection);
        }
        close(fd);
    }

    bool Negotiate(int in_fd, sasl_conn_t* in_connection)
    {
        unsigned char status = 0;
        std::string payload;
        // The client opens with two frames: the mechanism's name, then its initial response, which
        // may be empty.
        if (!ReceiveFrame(in_fd, status, m_mechanism) || !ReceiveFrame(in_fd, status, payload))
        {
            return false;
        }
        const char* out = nullptr;
        unsigned outLength = 0;
        int result = sasl_server_start(in_connection, m_mechanism.c_str(), payload.data(),
                                       static_cast<unsigned>(payload.size()), &out, &outLength);
        while (SASL_CONTINUE == result)
        {
            // Status 2 carries a challenge and asks for another response; a challenge of 20 bytes
            // makes a frame of 25.
            if (!WriteFully(in_fd, Frame(2, std::string(out, outLength)).data(), 5 + outLength) ||
                !ReceiveFrame(in_fd, status, payload))
            {
                return false;
            }
            result = sasl_server_step(in_connection, payload.data(), static_cast<unsigned>(payload.size()), &out,
                                      &outLength);
        }
        if (SASL_OK != result)
        {
            // The text is both kept for Failure() and sent with status 3, so a test can look for
            // it in the driver's error. A connection that merely breaks leaves it empty.
            const char* detail = sasl_errdetail(in_connection);
            m_failure = (nullptr != detail) ? detail : "failed";
            WriteFully(in_fd, Frame(3, m_failure).data(), 5 + m_failure.size());
            return false;
        }
        m_authenticated = true;
        // A mechanism may end without data for the client; the closing frame with status 5 then
        // has an empty payload.
        const std::string last = (nullptr != out) ? std::string(out, outLength) : std::string();
        return WriteFully(in_fd, Frame(5, last).data(), 5 + last.size());
    }

    void Echo(int in_fd, sasl_conn_t* in_connection)
    {
        for (;;)
        {
            // Data frames have only the 4-byte length in front, no status byte.
            unsigned char header[4];
            if (!ReadFully(in_fd, header, 4))
            {
                return;
            }
            std::string frame(FromBigEndian(header), '\0');
            if (!frame.empty() && !ReadFully(in_fd, &frame[0], frame.size()))
            {
                return;
            }
            if (!m_options.firstReply.empty())
            {
                // Sent without a length of its own, so a test can give any bytes, malformed frames
                // included. The connection then ends.
                WriteFully(in_fd, m_options.firstReply.data(), m_options.firstReply.size());
                return;
            }
            if (0 == m_ssf)
            {
                m_packetSizes.push_back(frame.size());
                const std::string reply = BigEndian(static_cast<uint32_t>(frame.size())) + frame;
                WriteFully(in_fd, reply.data(), reply.size());
                continue;
            }
            // sasl_decode is given the packet as it came over the wire, so the length already read
            // is put back in front.
            const std::string packet = std::string(reinterpret_cast<const char*>(header), 4) + frame;
            const char* plain = nullptr;
            unsigned plainLength = 0;
            if (SASL_OK != sasl_decode(in_connection, packet.data(), static_cast<unsigned>(packet.size()), &plain,
                                       &plainLength))
            {
                return;
            }
            m_packetSizes.push_back(plainLength);
            // The decoded bytes lie in a buffer the SASL connection owns, so they are copied
            // before the next call on it.
            const std::string copy(plain, plainLength);
            const char* wrapped = nullptr;
            unsigned wrappedLength = 0;
            // The encoded packet is sent as it is: sasl_encode's output has its length in front
            // already, unlike the plain reply above.
            if (SASL_OK != sasl_encode(in_connection, copy.data(), plainLength, &wrapped, &wrappedLength) ||
                !WriteFully(in_fd, wrapped, wrappedLength))
            {
                return;
            }
        }
    }

    Options m_options;
    // Must stay declared before m_listener: members are initialised in this order, and
    // ListenOnLoopback writes the port while m_listener is initialised. Declared after it, the
    // port would be set back to 0.
    int m_port = 0;
    int m_listener;
    // Has to live as long as the SASL connection, which is given a pointer to its elements.
    std::vector<sasl_callback_t> m_callbacks;
    std::thread m_thread;
    bool m_authenticated = false;
    unsigned m_ssf = 0;
    std::string m_mechanism;
    std::string m_failure;
    std::vector<size_t> m_packetSizes;
};

} // namespace FerrowTest
