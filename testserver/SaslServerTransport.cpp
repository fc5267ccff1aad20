/*
 * Puts SASL negotiation and framing on top of another transport. The first read, write or flush
 * negotiates, and the security strength found then, m_ssf, selects the framing from there on: zero
 * means bare frames with a length in front, anything else passes the bytes through sasl_encode and
 * sasl_decode. Reads use up one decoded frame before fetching the next, while writes pile up until
 * flush sends them. The factory starts the library and gives both directions of a connection the
 * same object, because they share the negotiated state.
 */
#include "SaslServerTransport.h"

#include <sasl/sasl.h>

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace FerrowTestServer {

using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

// The first byte of a negotiation frame. ReadNegotiationFrame takes kStart and kComplete as the
// ends of the valid range, so the values must stay without gaps.
enum NegotiationStatus : unsigned char
{
    kStart = 1,
    kOk = 2,
    kBad = 3,
    kError = 4,
    kComplete = 5
};

// Negotiation payloads are small; a larger length is a broken or hostile
// client, not something to allocate for.
constexpr uint32_t kMaxNegotiationPayload = 16u * 1024 * 1024;

// The outcome is kept in a static: after a failed start each later caller gets the same exception,
// and the start is not tried again.
void StartLibraryOnce()
{
    static std::once_flag once;
    static int started = SASL_FAIL;
    std::call_once(once, [] { started = sasl_server_init(nullptr, "ferrow-test-server"); });
    if (SASL_OK != started)
    {
        throw std::runtime_error(std::string("SASL server library not started: ") + sasl_errstring(started, nullptr, nullptr));
    }
}

// PLAIN's password check: the one user and password of the options, or any.
int CheckPassword(sasl_conn_t*, void* context, const char* user, const char* password, unsigned length,
                  struct propctx*)
{
    // The context is the address of the transport's m_options, put into the callback list by
    // Negotiate.
    const SaslOptions& options = *static_cast<const SaslOptions*>(context);
    if (options.anyUser)
    {
        return SASL_OK;
    }
    // The password comes with its length, so it is compared over exactly that many bytes and need
    // not end in a zero.
    return (options.user == user && options.password == std::string(password, length)) ? SASL_OK : SASL_BADAUTH;
}

// Highest byte first: 300 is 0x12C and becomes 00 00 01 2C. ReadLength is the reverse.
std::string BigEndian(uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return std::string(bytes, 4);
}

} // namespace

SaslServerTransport::SaslServerTransport(std::shared_ptr<TTransport> inner, SaslOptions options)
    : m_inner(std::move(inner)), m_options(std::move(options))
{
}

SaslServerTransport::~SaslServerTransport()
{
    // Null when no SASL connection was made. It is disposed of in the body, while m_callbacks and
    // m_options, which the connection points to, still exist.
    if (nullptr != m_connection)
    {
        sasl_dispose(&m_connection);
    }
}

bool SaslServerTransport::isOpen() const
{
    return m_inner->isOpen();
}

bool SaslServerTransport::peek()
{
    // A frame can hold more than the last read took, so bytes left in the buffer count as data
    // before the inner transport is asked.
    return m_readPosition < m_readBuffer.size() || m_inner->peek();
}

void SaslServerTransport::close()
{
    m_inner->close();
}

const std::string SaslServerTransport::getOrigin() const
{
    return m_inner->getOrigin();
}

// Returns at most what is left of the current frame, so a caller can get fewer bytes than it asked
// for. Of a 10-byte frame, reads of 4 give 4, 4 and 2, and the read after that fetches a new
// frame.
uint32_t SaslServerTransport::read(uint8_t* buffer, uint32_t length)
{
    EnsureNegotiated();
    if (m_readPosition == m_readBuffer.size())
    {
        ReadDataFrame();
    }
    const std::size_t count = std::min<std::size_t>(length, m_readBuffer.size() - m_readPosition);
    std::copy_n(m_readBuffer.data() + m_readPosition, count, buffer);
    m_readPosition += count;
    return static_cast<uint32_t>(count);
}

void SaslServerTransport::write(const uint8_t* buffer, uint32_t length)
{
    EnsureNegotiated();
    // Nothing is sent yet: the length goes in front of the frame, so the whole message has to be
    // there first.
    m_writeBuffer.append(reinterpret_cast<const char*>(buffer), length);
}

void SaslServerTransport::flush()
{
    EnsureNegotiated();
    std::string out;
    if (0 == m_ssf)
    {
        // Without a security layer the whole buffer is one frame, and the loop below is skipped by
        // its first condition.
        out = BigEndian(static_cast<uint32_t>(m_writeBuffer.size())) + m_writeBuffer;
    }
    // The security layer wraps pieces no longer than the client takes;
    // each wrapped packet carries its own length.
    for (std::size_t at = 0; 0 != m_ssf && at < m_writeBuffer.size(); at += m_maxOut)
    {
        // With m_maxOut at 64, a buffer of 150 bytes goes out in pieces of 64, 64 and 22.
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(m_maxOut, m_writeBuffer.size() - at));
        const char* wrapped = nullptr;
        unsigned wrappedLength = 0;
        if (SASL_OK != sasl_encode(m_connection, m_writeBuffer.data() + at, piece, &wrapped, &wrappedLength))
        {
            throw TTransportException(TTransportException::INTERNAL_ERROR,
                                      std::string("SASL wrap failed: ") + sasl_errdetail(m_connection));
        }
        // The wrapped bytes lie in the library's own buffer, which the next sasl_encode may reuse,
        // so they are copied at once.
        out.append(wrapped, wrappedLength);
    }
    // Cleared before the send, so a message whose send throws is not put in front of the next one.
    m_writeBuffer.clear();
    m_inner->write(reinterpret_cast<const uint8_t*>(out.data()), static_cast<uint32_t>(out.size()));
    m_inner->flush();
}

void SaslServerTransport::EnsureNegotiated()
{
    if (!m_negotiated)
    {
        Negotiate();
        m_negotiated = true;
    }
}

// Returns only when the client is authenticated; other outcomes throw. Its frames go straight to
// m_inner, because read and write would come back here through EnsureNegotiated while m_negotiated
// is still false.
void SaslServerTransport::Negotiate()
{
    // Cyrus keeps the list for the connection's life: it is the transport's.
    m_callbacks = {{SASL_CB_SERVER_USERDB_CHECKPASS,
                    reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(CheckPassword)), &m_options},
                   {SASL_CB_LIST_END, nullptr, nullptr}};
    if (SASL_OK != sasl_server_new(m_options.service.c_str(), m_options.host.c_str(), nullptr, nullptr, nullptr,
                                   m_callbacks.data(), 0, &m_connection))
    {
        throw TTransportException(TTransportException::INTERNAL_ERROR, "SASL server connection not made");
    }
    // Zeroed first, which leaves min_ssf at 0, so a client without a security layer is accepted.
    // The limits must be set before sasl_server_start, as the exchange it begins settles the
    // layer.
    sasl_security_properties_t properties = {};
    properties.max_ssf = m_options.maxSsf;
    properties.maxbufsize = m_options.maxBuffer;
    sasl_setprop(m_connection, SASL_SEC_PROPS, &properties);

    unsigned char status = 0;
    const std::string mechanism = ReadNegotiationFrame(status);
    if (kStart != status)
    {
        Fail("expected START, got status " + std::to_string(status));
    }
    // Checked before the library sees the name, so that only the configured mechanism is served
    // even where Cyrus has others installed.
    if (mechanism != m_options.mechanism)
    {
        Fail("mechanism " + mechanism + " is not served");
    }
    std::string response = ReadNegotiationFrame(status);
    const char* challenge = nullptr;
    unsigned challengeLength = 0;
    int result = sasl_server_start(m_connection, mechanism.c_str(), response.data(),
                                   static_cast<unsigned>(response.size()), &challenge, &challengeLength);
    while (SASL_CONTINUE == result)
    {
        WriteNegotiationFrame(kOk, std::string(challenge, challengeLength));
        response = ReadNegotiationFrame(status);
        // COMPLETE is accepted beside OK, because the client's side may be done while the library
        // here still has a step to run. BAD and ERROR have already thrown in ReadNegotiationFrame.
        if (kOk != status && kComplete != status)
        {
            Fail("the client ended the negotiation with status " + std::to_string(status));
        }
        result = sasl_server_step(m_connection, response.data(), static_cast<unsigned>(response.size()), &challenge,
                                  &challengeLength);
    }
    if (SASL_OK != result)
    {
        Fail(sasl_errdetail(m_connection));
    }
    // The last step may still have data for the client, which travels in this frame; with none the
    // payload is empty. This frame is never wrapped, even when a security layer was agreed.
    WriteNegotiationFrame(kComplete, (nullptr != challenge) ? std::string(challenge, challengeLength) : std::string());

    const void* value = nullptr;
    // The strength is known only once the exchange has succeeded. Both flush and ReadDataFrame
    // branch on it, so it has to be in place before the first data frame.
    m_ssf = (SASL_OK == sasl_getprop(m_connection, SASL_SSF, &value) && nullptr != value)
                ? *static_cast<const sasl_ssf_t*>(value)
                : 0;
    value = nullptr;
    m_maxOut = (SASL_OK == sasl_getprop(m_connection, SASL_MAXOUTBUF, &value) && nullptr != value)
                   ? *static_cast<const unsigned*>(value)
                   : m_options.maxBuffer;
    // Replies are cut by the server's own size too, so that a small one
    // shows the client putting a reply together from several packets.
    if (0 == m_maxOut || m_maxOut > m_options.maxBuffer)
    {
        // A client taking 65536 bytes and a maxBuffer of 4096 give pieces of 4096. A zero would
        // keep the loop in flush from advancing, so it is replaced as well.
        m_maxOut = m_options.maxBuffer;
    }
}

// Tells the client the reason and then throws. Callers rely on it not returning: the code after a
// call takes the check as passed.
void SaslServerTransport::Fail(const std::string& detail)
{
    WriteNegotiationFrame(kBad, detail);
    throw TTransportException(TTransportException::NOT_OPEN, "SASL negotiation failed: " + detail);
}

void SaslServerTransport::ReadDataFrame()
{
    const uint32_t length = ReadLength();
    // Bare frames are bounded by Thrift's message size, wrapped ones by the buffer size that
    // Negotiate gave the library as maxbufsize.
    const uint32_t limit = (0 == m_ssf) ? static_cast<uint32_t>(m_inner->getConfiguration()->getMaxMessageSize())
                                        : m_options.maxBuffer;
    std::string frame = ReadBytes(length, limit);
    m_readPosition = 0;
    if (0 == m_ssf)
    {
        m_readBuffer = std::move(frame);
        return;
    }
    // The security layer decodes the packet with its length in front.
    const std::string packet = BigEndian(length) + frame;
    const char* plain = nullptr;
    unsigned plainLength = 0;
    if (SASL_OK != sasl_decode(m_connection, packet.data(), static_cast<unsigned>(packet.size()), &plain, &plainLength))
    {
        throw TTransportException(TTransportException::CORRUPTED_DATA,
                                  std::string("SASL unwrap failed: ") + sasl_errdetail(m_connection));
    }
    m_readBuffer.assign(plain, plainLength);
}

uint32_t SaslServerTransport::ReadLength()
{
    uint8_t bytes[4];
    m_inner->readAll(bytes, 4);
    // Each byte is widened before the shift: a uint8_t would be promoted to a signed int, and a
    // first byte of 0x80 or more would be shifted into the sign bit.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

std::string SaslServerTransport::ReadBytes(uint32_t count, uint32_t limit)
{
    // Refused from the length alone: nothing that large is allocated.
    if (count > limit)
    {
        throw TTransportException(TTransportException::CORRUPTED_DATA,
                                  "SASL frame of " + std::to_string(count) + " bytes is over the limit of " +
                                      std::to_string(limit));
    }
    std::string bytes(count, '\0');
    // A length of zero is a valid frame with an empty payload, with nothing further to wait for.
    if (0 != count)
    {
        m_inner->readAll(reinterpret_cast<uint8_t*>(&bytes[0]), count);
    }
    return bytes;
}

std::string SaslServerTransport::ReadNegotiationFrame(unsigned char& status)
{
    // The status is judged before the length is read, since from a peer that does not speak this
    // format the next four bytes would be no length. A START for PLAIN is 01, then 00 00 00 05,
    // then the five letters.
    m_inner->readAll(&status, 1);
    // A strict binary Thrift message begins with 0x80 and is reported as status 128; a TLS
    // handshake begins with 0x16 and is reported as 22.
    if (status < kStart || status > kComplete)
    {
        // As a Spark server does: a client that is not negotiating (one
        // that speaks plain Thrift, or TLS) gets an ERROR frame saying so.
        const std::string detail = "Invalid status " + std::to_string(status);
        WriteNegotiationFrame(kError, detail);
        throw TTransportException(TTransportException::NOT_OPEN, "SASL negotiation failed: " + detail);
    }
    std::string payload = ReadBytes(ReadLength(), kMaxNegotiationPayload);
    if (kBad == status || kError == status)
    {
        throw TTransportException(TTransportException::NOT_OPEN, "the SASL client failed: " + payload);
    }
    return payload;
}

void SaslServerTransport::WriteNegotiationFrame(unsigned char status, const std::string& payload)
{
    // The frame leaves in one piece and is flushed at once, because the client waits for it before
    // it sends anything more.
    const std::string frame = std::string(1, static_cast<char>(status)) +
                              BigEndian(static_cast<uint32_t>(payload.size())) + payload;
    m_inner->write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<uint32_t>(frame.size()));
    m_inner->flush();
}

// The library is started here, before any connection: Cyrus's start is not
// safe beside another thread's use of the library (a client in the same
// process).
SaslServerTransportFactory::SaslServerTransportFactory(SaslOptions options) : m_options(std::move(options))
{
    StartLibraryOnce();
}

std::shared_ptr<TTransport> SaslServerTransportFactory::getTransport(std::shared_ptr<TTransport> inner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Comparing addresses is enough: the pending wrapper holds its inner transport, so no new
    // connection can get that address while it waits here.
    if (m_pending && m_pendingInner == inner.get())
    {
        // The output side of the connection just wrapped: handed over, the
        // factory keeps nothing of it.
        m_pendingInner = nullptr;
        // The move leaves m_pending null, so a further call, even for the same inner transport,
        // makes a new wrapper.
        return std::move(m_pending);
    }
    m_pending = std::make_shared<SaslServerTransport>(inner, m_options);
    m_pendingInner = inner.get();
    return m_pending;
}

} // namespace FerrowTestServer
