/*
 * Carries Thrift messages over another transport after a SASL negotiation. open() exchanges
 * messages made of a status byte, a 4-byte big-endian length and a payload, then decides from the
 * negotiated strength whether data is wrapped. Without wrapping, each frame is a 4-byte length and
 * its bytes; with it, the SASL library builds the packets, prefix included. Writes gather in a
 * buffer until it overflows or flush() is called, and reads hand out what is left of the current
 * frame before fetching another. Both directions depend on m_shouldWrap, so open() has to finish
 * before data is written or read.
 */
#include "ThriftExtension/TSaslTransport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace apache {
namespace thrift {
namespace transport {

namespace {

const uint32_t MIN_READ_BUFFER = 1024u;
const uint32_t MAX_READ_BUFFER = 65536u;
// One status byte and four length bytes.
const uint32_t HEADER_SIZE = 5u;

// The most significant byte goes first: 258 (0x0102) becomes 00 00 01 02.
void PutLength(uint32_t in_value, uint8_t* out_bytes)
{
    out_bytes[0] = static_cast<uint8_t>(in_value >> 24);
    out_bytes[1] = static_cast<uint8_t>(in_value >> 16);
    out_bytes[2] = static_cast<uint8_t>(in_value >> 8);
    out_bytes[3] = static_cast<uint8_t>(in_value);
}

uint32_t GetLength(const uint8_t* in_bytes)
{
    // The bytes are widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would shift into the sign bit.
    return (static_cast<uint32_t>(in_bytes[0]) << 24) | (static_cast<uint32_t>(in_bytes[1]) << 16) |
           (static_cast<uint32_t>(in_bytes[2]) << 8) | static_cast<uint32_t>(in_bytes[3]);
}

[[noreturn]] void ThrowUnexpectedStatus(int in_status)
{
    throw TTransportException(TTransportException::UNKNOWN,
                              "Expected COMPLETE or OK, got " + std::to_string(in_status));
}

} // namespace

// in_transport is dereferenced in the initialiser list and must not be null. The read buffer size
// is clamped: 100 becomes 1024 and 1000000 becomes 65536. m_readBuffer is sized from that member,
// which therefore has to be declared before it.
TSaslTransport::TSaslTransport(std::shared_ptr<sasl::TSasl> in_sasl, std::shared_ptr<TTransport> in_transport,
                               uint32_t in_bufferSize)
    : TVirtualTransport<TSaslTransport>(in_transport->getConfiguration()),
      m_transport(in_transport),
      m_sasl(in_sasl),
      m_isClient(true),
      m_shouldWrap(false),
      m_maxOutBuf(WRITE_BUFFER_SIZE),
      m_writeBuffer(WRITE_BUFFER_SIZE),
      m_writeFill(0),
      m_frameRemaining(0),
      m_readBufferSize(std::min(std::max(in_bufferSize, MIN_READ_BUFFER), MAX_READ_BUFFER)),
      m_readBuffer(m_readBufferSize),
      m_readPosition(0),
      m_readEnd(0),
      m_decoded(nullptr),
      m_decodedRemaining(0)
{
}

TSaslTransport::~TSaslTransport() = default;

// in_payload may be null when in_length is 0. Passing false for in_flush lets a following message
// leave together with this one.
void TSaslTransport::sendSaslMessage(NegotiationStatus in_status, const uint8_t* in_payload, uint32_t in_length,
                                     bool in_flush)
{
    uint8_t header[HEADER_SIZE];
    header[0] = static_cast<uint8_t>(in_status);
    PutLength(in_length, header + 1);
    m_transport->write(header, HEADER_SIZE);
    if (0 != in_length)
    {
        m_transport->write(in_payload, in_length);
    }
    if (in_flush)
    {
        m_transport->flush();
    }
}

// The returned payload belongs to m_negotiationBuffer and lasts until the next call. START, OK and
// COMPLETE get through, so the caller still has to check which one came.
uint8_t* TSaslTransport::receiveSaslMessage(NegotiationStatus* out_status, uint32_t* out_length)
{
    uint8_t header[HEADER_SIZE];
    m_transport->readAll(header, HEADER_SIZE);
    const int status = header[0];
    if ((TSASL_BAD == status) || (TSASL_ERROR == status))
    {
        throw TTransportException(TTransportException::UNKNOWN, "sasl Peer indicated failure: ");
    }
    if ((0 == status) || (status > TSASL_COMPLETE))
    {
        throw TTransportException(TTransportException::UNKNOWN, "invalid sasl status");
    }
    const uint32_t length = GetLength(header + 1);
    // The peer chooses this length, so it is bounded before memory is allocated for it.
    if (length > MAX_NEGOTIATION_PAYLOAD)
    {
        throw TTransportException(TTransportException::UNKNOWN,
                                  "sasl negotiation message too long: " + std::to_string(length) + " bytes");
    }
    // At least one byte is allocated, so an empty payload still has a buffer to point to.
    m_negotiationBuffer = Tavro::Support::AutoArrayPtr<uint8_t>(std::max<uint32_t>(length, 1u));
    if (0 != length)
    {
        m_transport->readAll(m_negotiationBuffer.Get(), length);
    }
    *out_status = static_cast<NegotiationStatus>(status);
    *out_length = length;
    return m_negotiationBuffer.Get();
}

void TSaslTransport::open()
{
    if (!m_transport->isOpen())
    {
        m_transport->open();
    }
    // Sends the mechanism and the first response, which may already complete the client's side;
    // the loop is then skipped.
    handleSaslStartMessage();
    int lastStatus = TSASL_INVALID;
    while (!m_sasl->isComplete())
    {
        NegotiationStatus status = TSASL_INVALID;
        uint32_t length = 0;
        uint8_t* challenge = receiveSaslMessage(&status, &length);
        lastStatus = status;
        if ((TSASL_OK != status) && (TSASL_COMPLETE != status))
        {
            ThrowUnexpectedStatus(status);
        }
        if ((TSASL_COMPLETE == status) && m_isClient)
        {
            break;
        }
        uint32_t responseLength = 0;
        const uint8_t* response = m_sasl->evaluateChallengeOrResponse(challenge, length, &responseLength);
        sendSaslMessage(m_sasl->isComplete() ? TSASL_COMPLETE : TSASL_OK, response, responseLength, true);
    }
    // The client's side can finish before the server has confirmed. Its COMPLETE must be taken off
    // the stream here, or the first data read would take those bytes for a frame length. With a
    // one-step mechanism the loop never runs, lastStatus is still TSASL_INVALID, and the
    // confirmation is read here.
    if (m_isClient && ((TSASL_INVALID == lastStatus) || (TSASL_OK == lastStatus)))
    {
        NegotiationStatus status = TSASL_INVALID;
        uint32_t length = 0;
        receiveSaslMessage(&status, &length);
        if (TSASL_COMPLETE != status)
        {
            ThrowUnexpectedStatus(status);
        }
    }
    // The strength is settled only once the negotiation is over, so this can't move further up.
    m_shouldWrap = 0 != m_sasl->GetNegotiatedSSF();
    if (m_shouldWrap)
    {
        // m_maxOutBuf keeps its initial WRITE_BUFFER_SIZE if the library reports no limit.
        m_sasl->GetMaxOutBuf(m_maxOutBuf);
    }
}

void TSaslTransport::SendBytes(const uint8_t* in_data, uint32_t in_length)
{
    if (!m_shouldWrap)
    {
        uint8_t length[4];
        PutLength(in_length, length);
        m_transport->write(length, 4);
        m_transport->write(in_data, in_length);
        return;
    }
    // A piece of 0 would never advance the loop. With a limit of 16000, 40000 bytes go out as
    // pieces of 16000, 16000 and 8000.
    const uint32_t piece = std::max<uint32_t>(m_maxOutBuf, 1u);
    for (uint32_t offset = 0; offset < in_length; offset += piece)
    {
        uint32_t encodedLength = 0;
        const uint8_t* encoded = m_sasl->wrap(in_data, offset, std::min(piece, in_length - offset), &encodedLength);
        // No length is written here because the encoded packet already begins with its own. It has
        // to be passed on before the next wrap reuses the library's buffer.
        m_transport->write(encoded, encodedLength);
    }
}

void TSaslTransport::write(const uint8_t* in_buffer, uint32_t in_length)
{
    // m_writeFill never exceeds the buffer size, so this subtraction can't wrap, whereas adding
    // in_length to the fill could.
    if (WRITE_BUFFER_SIZE - m_writeFill >= in_length)
    {
        std::memcpy(m_writeBuffer.Get() + m_writeFill, in_buffer, in_length);
        m_writeFill += in_length;
        return;
    }
    if (0 != m_writeFill)
    {
        // Older bytes go first, to keep the order of the stream.
        SendBytes(m_writeBuffer.Get(), m_writeFill);
        m_writeFill = 0;
    }
    if (in_length >= WRITE_BUFFER_SIZE)
    {
        // Data that would fill the whole buffer is sent straight from the caller's memory, without
        // a copy.
        SendBytes(in_buffer, in_length);
        return;
    }
    std::memcpy(m_writeBuffer.Get(), in_buffer, in_length);
    m_writeFill = in_length;
}

void TSaslTransport::flush()
{
    // An empty buffer sends no frame, but the transport below is still flushed.
    if (0 != m_writeFill)
    {
        SendBytes(m_writeBuffer.Get(), m_writeFill);
        m_writeFill = 0;
    }
    m_transport->flush();
}

uint32_t TSaslTransport::readLength()
{
    uint8_t length[4];
    m_transport->readAll(length, 4);
    // The length is a signed 32-bit number on the wire, so a set top bit means it is negative.
    if (0 != (length[0] & 0x80))
    {
        throw TTransportException(TTransportException::UNKNOWN, "Frame size has negative value");
    }
    return GetLength(length);
}

uint32_t TSaslTransport::read(uint8_t* out_buffer, uint32_t in_length)
{
    return m_shouldWrap ? ReadWrapped(out_buffer, in_length) : ReadPlain(out_buffer, in_length);
}

uint32_t TSaslTransport::ReadPlain(uint8_t* out_buffer, uint32_t in_length)
{
    // m_readPosition to m_readEnd is what is buffered, while m_frameRemaining counts the frame's
    // bytes still in the transport below.
    uint32_t handed = std::min(in_length, m_readEnd - m_readPosition);
    std::memcpy(out_buffer, m_readBuffer.Get() + m_readPosition, handed);
    m_readPosition += handed;
    if (handed == in_length)
    {
        return handed;
    }
    if (0 == m_frameRemaining)
    {
        m_frameRemaining = readLength();
        if (0 == m_frameRemaining)
        {
            return handed;
        }
    }
    const uint32_t wanted = in_length - handed;
    // Small requests refill the buffer to save calls below. With 10 bytes wanted, 100 left in the
    // frame and a 1024-byte buffer, all 100 are read, 10 are handed out and 90 wait for later
    // reads. The refill stops at the frame's end, so the next length is not swallowed as data.
    if ((wanted < m_frameRemaining) && (wanted < m_readBufferSize))
    {
        const uint32_t refill = std::min(m_frameRemaining, m_readBufferSize);
        m_transport->readAll(m_readBuffer.Get(), refill);
        m_frameRemaining -= refill;
        m_readPosition = 0;
        m_readEnd = refill;
        std::memcpy(out_buffer + handed, m_readBuffer.Get(), wanted);
        m_readPosition = wanted;
        return in_length;
    }
    // The buffer is empty by now, so reading past it keeps the order. The result may be shorter
    // than in_length when the frame ends first.
    const uint32_t direct = std::min(wanted, m_frameRemaining);
    m_transport->readAll(out_buffer + handed, direct);
    m_frameRemaining -= direct;
    return handed + direct;
}

uint32_t TSaslTransport::ReadWrapped(uint8_t* out_buffer, uint32_t in_length)
{
    // The next packet is fetched only when the last one is used up, because m_decoded points into
    // the library's buffer, which the next unwrap may replace.
    if (0 == m_decodedRemaining)
    {
        const uint32_t length = readLength();
        if (0 == length)
        {
            return 0;
        }
        // Checked before anything of the frame's size is allocated.
        if ((length > m_sasl->GetMaxReceiveSize()) || (length + 4u > m_sasl->GetMaxReceiveSize()))
        {
            throw sasl::SaslExceedRecBufSizeException();
        }
        // The prefix is put back in front of the body because unwrap expects the whole packet.
        // readLength keeps the length below 2^31, so adding 4 can't overflow.
        m_wrappedFrame = Tavro::Support::AutoArrayPtr<uint8_t>(length + 4u);
        PutLength(length, m_wrappedFrame.Get());
        m_transport->readAll(m_wrappedFrame.Get() + 4, length);
        uint32_t decodedLength = 0;
        m_decoded = m_sasl->unwrap(m_wrappedFrame.Get(), 0, length + 4u, &decodedLength);
        m_decodedRemaining = decodedLength;
    }
    // A read never spans two packets; a longer request gets what is left of this one.
    const uint32_t handed = std::min(in_length, m_decodedRemaining);
    std::memcpy(out_buffer, m_decoded, handed);
    m_decoded += handed;
    m_decodedRemaining -= handed;
    return handed;
}

void TSaslClientTransport::handleSaslStartMessage()
{
    const uint8_t* initialResponse = nullptr;
    uint32_t responseLength = 0;
    if (m_sasl->hasInitialResponse())
    {
        initialResponse = m_sasl->evaluateChallengeOrResponse(nullptr, 0, &responseLength);
    }
    // Asked for after the initial response, since the first evaluateChallengeOrResponse is what
    // settles the chosen mechanism.
    const std::string mechanism = m_sasl->getMechanismName();
    sendSaslMessage(TSASL_START, reinterpret_cast<const uint8_t*>(mechanism.data()),
                    static_cast<uint32_t>(mechanism.size()), false);
    // Sent even without an initial response, then with an empty payload; its flush also pushes out
    // the START message.
    sendSaslMessage(TSASL_OK, initialResponse, responseLength, true);
}

} // namespace transport
} // namespace thrift
} // namespace apache
