#include "ThriftExtension/TEBoundedBinaryProtocol.h"

#include <thrift/TApplicationException.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <algorithm>
#include <cstring>

namespace apache {
namespace thrift {
namespace transport {

namespace {

// The buffer's first size, and the largest kept between replies: a larger
// one, grown for one big reply, is given back once empty.
const size_t REFILL_SIZE = 64u * 1024u;
const size_t KEPT_CAPACITY = 4u * 1024u * 1024u;
// The room first made for a call's bytes: a statement's call fits.
const size_t WRITE_SIZE = 4u * 1024u;

} // namespace

TEReadAheadTransport::TEReadAheadTransport(std::shared_ptr<TTransport> in_inner)
    : TVirtualTransport<TEReadAheadTransport>(in_inner->getConfiguration()),
      m_inner(std::move(in_inner)),
      m_socket(SocketUnder(*m_inner)),
      m_buffer(REFILL_SIZE)
{
}

TSocket* TEReadAheadTransport::SocketUnder(TTransport& in_inner)
{
    auto* const buffered = dynamic_cast<TBufferedTransport*>(&in_inner);
    return (nullptr == buffered) ? nullptr : dynamic_cast<TSocket*>(buffered->getUnderlyingTransport().get());
}

uint32_t TEReadAheadTransport::ReadInner(uint8_t* out_buffer, size_t in_room, size_t in_missing)
{
    // A socket hands over what has arrived and waits only while nothing has:
    // asked for the whole room it never waits for bytes past a reply, and
    // a page comes in a few large reads instead of one per buffer of the
    // buffered transport above it, once that holds nothing of its own.
    uint32_t held = 1;
    if ((nullptr != m_socket) && (nullptr == m_inner->borrow(nullptr, &held)))
    {
        return m_socket->read(out_buffer, static_cast<uint32_t>(in_room));
    }
    return m_inner->read(out_buffer, static_cast<uint32_t>(std::min(in_room, in_missing)));
}

void TEReadAheadTransport::open()
{
    m_position = m_end = 0;
    m_written = 0;
    m_inner->open();
}

void TEReadAheadTransport::close()
{
    m_position = m_end = 0;
    m_written = 0;
    m_inner->close();
}

void TEReadAheadTransport::GrowWriteBuffer(uint32_t in_length)
{
    const size_t needed = m_written + in_length;
    m_writeBuffer.resize(std::max<size_t>(needed, std::max<size_t>(2 * m_writeBuffer.size(), WRITE_SIZE)));
}

void TEReadAheadTransport::PassOnWritten()
{
    // Forgotten before it is passed on: a write that fails leaves nothing
    // for the next call to send again.
    const size_t written = m_written;
    m_written = 0;
    for (size_t sent = 0; sent < written;)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(written - sent, UINT32_MAX));
        m_inner->write(m_writeBuffer.data() + sent, chunk);
        sent += chunk;
    }
    if (m_writeBuffer.size() > KEPT_CAPACITY)
    {
        decltype(m_writeBuffer)().swap(m_writeBuffer);
    }
}

void TEReadAheadTransport::Compact()
{
    if (0 == m_position)
    {
        return;
    }
    if (m_end == m_position && m_buffer.size() > KEPT_CAPACITY)
    {
        decltype(m_buffer)(REFILL_SIZE).swap(m_buffer);
    }
    else if (m_end > m_position)
    {
        std::memmove(m_buffer.data(), m_buffer.data() + m_position, m_end - m_position);
    }
    m_end -= m_position;
    m_position = 0;
}

// Nothing is read ahead here: the inner transport is asked for no more than
// the caller wants, so that it never waits for bytes past a reply.
uint32_t TEReadAheadTransport::read(uint8_t* out_buffer, uint32_t in_length)
{
    if (m_end == m_position)
    {
        return m_inner->read(out_buffer, in_length);
    }
    const uint32_t handed = std::min(in_length, Buffered());
    std::memcpy(out_buffer, m_buffer.data() + m_position, handed);
    m_position += handed;
    if (m_end == m_position)
    {
        Compact();
    }
    return handed;
}

uint32_t TEReadAheadTransport::ReadAllUnbuffered(uint8_t* out_buffer, uint32_t in_length)
{
    if (m_end == m_position)
    {
        return m_inner->readAll(out_buffer, in_length);
    }
    return apache::thrift::transport::readAll(*this, out_buffer, in_length);
}

// With nothing of its own held, the inner transport's buffer is lent.
const uint8_t* TEReadAheadTransport::borrow(uint8_t* in_buffer, uint32_t* io_length)
{
    if (m_end == m_position)
    {
        return m_inner->borrow(in_buffer, io_length);
    }
    if (Buffered() >= *io_length)
    {
        *io_length = Buffered();
        return m_buffer.data() + m_position;
    }
    return nullptr;
}

void TEReadAheadTransport::consume(uint32_t in_length)
{
    if (m_end == m_position)
    {
        m_inner->consume(in_length);
        return;
    }
    if (in_length > Buffered())
    {
        throw TTransportException(TTransportException::BAD_ARGS, "consume did not follow a borrow.");
    }
    m_position += in_length;
}

void TEReadAheadTransport::Ensure(uint64_t in_length)
{
    if (Buffered() >= in_length)
    {
        return;
    }
    if (in_length > static_cast<uint64_t>(getConfiguration()->getMaxMessageSize()))
    {
        throw TTransportException(TTransportException::END_OF_FILE, "MaxMessageSize reached");
    }
    // Bytes the inner transport's own buffer holds need no copy.
    uint32_t lent = static_cast<uint32_t>(in_length);
    if ((m_end == m_position) && (nullptr != m_inner->borrow(nullptr, &lent)))
    {
        return;
    }
    Compact();
    // Grown as the bytes arrive, never ahead of them by more than its size;
    // a transport other than a socket is asked for the missing bytes only.
    while (m_end < in_length)
    {
        if (m_buffer.size() == m_end)
        {
            m_buffer.resize(std::min<size_t>(m_buffer.size() * 2, std::max<size_t>(in_length, REFILL_SIZE)));
        }
        const uint32_t got = ReadInner(m_buffer.data() + m_end, m_buffer.size() - m_end, in_length - m_end);
        if (0 == got)
        {
            throw TTransportException(TTransportException::END_OF_FILE, "No more data to read.");
        }
        m_end += got;
    }
}

} // namespace transport

namespace protocol {

TEBoundedBinaryProtocol::TEBoundedBinaryProtocol(std::shared_ptr<transport::TEReadAheadTransport> in_transport)
    : TVirtualProtocol<TEBoundedBinaryProtocol, TBinaryProtocolT<transport::TTransport>>(in_transport),
      m_readAhead(*in_transport),
      m_inner(in_transport->GetInner().get())
{
    Route();
}

// Thrift's reading goes straight to the inner transport while the read-ahead
// holds nothing, through the read-ahead while it does: the checks then cost
// no call on the common path.
void TEBoundedBinaryProtocol::Route()
{
    trans_ = m_readAhead.IsEmpty() ? m_inner : static_cast<transport::TTransport*>(&m_readAhead);
}

int32_t TEBoundedBinaryProtocol::PeekI32(uint32_t in_offset)
{
    Ensure(in_offset + 4u);
    uint32_t length = in_offset + 4u;
    const uint8_t* bytes = m_readAhead.borrow(nullptr, &length) + in_offset;
    return static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                                (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]));
}

void TEBoundedBinaryProtocol::Ensure(uint64_t in_length)
{
    m_readAhead.Ensure(in_length);
    Route();
}

void TEBoundedBinaryProtocol::EnsureElements(uint32_t in_count, uint64_t in_elementBytes)
{
    Ensure(static_cast<uint64_t>(in_count) * in_elementBytes);
}

uint32_t TEBoundedBinaryProtocol::writeMessageBegin(const std::string& in_name, TMessageType in_type, int32_t)
{
    // A call is written once its reply before it was read whole: with the
    // read-ahead empty, the writes go straight to the inner transport.
    Route();
    // The generated client numbers every call 0: the number is ours.
    const int32_t sequenceId = m_nextSequenceId;
    m_nextSequenceId = (INT32_MAX == sequenceId) ? 0 : sequenceId + 1;
    AwaitCall(in_name, in_type, sequenceId);
    m_readAhead.DropUnsent();
    if (strict_write_)
    {
        writeI32(static_cast<int32_t>(VERSION_1) | static_cast<int32_t>(in_type));
        writeString(in_name);
        writeI32(sequenceId);
        return 12 + static_cast<uint32_t>(in_name.size());
    }
    writeString(in_name);
    writeByte(static_cast<int8_t>(in_type));
    writeI32(sequenceId);
    return 9 + static_cast<uint32_t>(in_name.size());
}

bool TEBoundedBinaryProtocol::IsNextReplyUnread()
{
    // A buffered transport lends what it holds without reading more.
    uint32_t length = 1;
    return m_readAhead.IsEmpty() && nullptr == m_inner->borrow(nullptr, &length);
}

void TEBoundedBinaryProtocol::AwaitCall(const std::string& in_name, TMessageType in_type, int32_t in_sequenceId)
{
    // A call written in the place of one whose reply never came (its
    // stream given up) is the only call awaited.
    const bool isQueued = m_isNextCallQueued && (m_awaitedCount < m_awaited.size());
    m_isNextCallQueued = false;
    if (!isQueued)
    {
        m_awaitedFirst = 0;
        m_awaitedCount = 0;
    }
    if (T_CALL != in_type)
    {
        return;
    }
    AwaitedCall& call = m_awaited[(m_awaitedFirst + m_awaitedCount) % m_awaited.size()];
    call.m_name = in_name;
    call.m_sequenceId = in_sequenceId;
    ++m_awaitedCount;
}

void TEBoundedBinaryProtocol::CheckReplyBelongsToCall(const std::string& in_name, TMessageType in_type,
                                                      int32_t in_sequenceId)
{
    // Only a call written through this protocol is awaited: a reply read
    // alone (no call before it) is taken as it is.
    if ((0 == m_awaitedCount) || ((T_REPLY != in_type) && (T_EXCEPTION != in_type)))
    {
        return;
    }
    const AwaitedCall& call = m_awaited[m_awaitedFirst];
    m_awaitedFirst = (m_awaitedFirst + 1) % m_awaited.size();
    --m_awaitedCount;
    if (in_name != call.m_name)
    {
        throw TApplicationException(TApplicationException::WRONG_METHOD_NAME,
                                    "Wrong method name: the reply to " + in_name + " came for " + call.m_name);
    }
    if (in_sequenceId != call.m_sequenceId)
    {
        throw TApplicationException(TApplicationException::BAD_SEQUENCE_ID,
                                    "Bad sequence id: the reply to call " + std::to_string(in_sequenceId) +
                                        " came for call " + std::to_string(call.m_sequenceId) + " (" + call.m_name +
                                        ")");
    }
}

uint32_t TEBoundedBinaryProtocol::ReadMessageHeader(int32_t in_first, int32_t in_nameLength, std::string& out_name,
                                                    TMessageType& out_type, int32_t& out_sequenceId)
{
    // A versioned header the read-ahead holds whole, sequence number too,
    // is taken from it at once; any other is left to Thrift's reading,
    // with its refusals.
    const uint64_t headerBytes = 12u + static_cast<uint64_t>(in_nameLength);
    if ((in_first < 0) && (VERSION_1 == (in_first & VERSION_MASK)) && (in_nameLength >= 0) &&
        m_readAhead.HoldsBuffered(headerBytes))
    {
        const uint32_t length = static_cast<uint32_t>(headerBytes);
        const uint8_t* const bytes = m_readAhead.PeekBuffered(length);
        out_name.assign(reinterpret_cast<const char*>(bytes) + 8, static_cast<size_t>(in_nameLength));
        out_type = static_cast<TMessageType>(in_first & 0xFF);
        out_sequenceId = static_cast<int32_t>(BigEndian32(bytes + 8 + in_nameLength));
        m_readAhead.SkipBuffered(length);
        return length;
    }
    return TBinaryProtocolT<transport::TTransport>::readMessageBegin(out_name, out_type, out_sequenceId);
}

uint32_t TEBoundedBinaryProtocol::readMessageBegin(std::string& out_name, TMessageType& out_type,
                                                   int32_t& out_sequenceId)
{
    Route();
    // A versioned header has the name's length after the version word, an
    // old-style one starts with it.
    const int32_t first = PeekI32(0);
    const int32_t nameLength = first < 0 ? PeekI32(4) : first;
    // A versioned header is read ahead to its sequence number, an old-style
    // one to its name.
    if ((first < 0) && (nameLength >= 0))
    {
        Ensure(12u + static_cast<uint64_t>(nameLength));
    }
    else if (nameLength > 0)
    {
        Ensure(4u + static_cast<uint64_t>(nameLength));
    }
    // The message type, checked before Thrift stores it into its enumeration:
    // the version word's low byte, or the byte after an old-style name.
    int type = first & 0xFF;
    if (first >= 0)
    {
        const uint32_t at = 4u + static_cast<uint32_t>(first);
        Ensure(static_cast<uint64_t>(at) + 1u);
        uint32_t length = at + 1u;
        type = m_readAhead.borrow(nullptr, &length)[at];
    }
    if ((type < T_CALL) || (type > T_ONEWAY))
    {
        throw TProtocolException(TProtocolException::INVALID_DATA, "invalid message type " + std::to_string(type));
    }
    const uint32_t read = ReadMessageHeader(first, nameLength, out_name, out_type, out_sequenceId);
    CheckReplyBelongsToCall(out_name, out_type, out_sequenceId);
    return read;
}

uint32_t TEBoundedBinaryProtocol::ReadStringSlowly(std::string& out_text)
{
    Route();
    // A string the read-ahead holds whole was taken inline; one the
    // transport below it holds whole, with the read-ahead empty, is taken
    // from there.
    uint32_t available = 4;
    const uint8_t* bytes = m_readAhead.IsEmpty() ? trans_->borrow(nullptr, &available) : nullptr;
    if (nullptr != bytes)
    {
        const int32_t length =
            static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                                 (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]));
        if ((length >= 0) && (static_cast<uint64_t>(length) + 4u <= available))
        {
            out_text.assign(reinterpret_cast<const char*>(bytes) + 4, static_cast<size_t>(length));
            trans_->consume(4u + static_cast<uint32_t>(length));
            return 4u + static_cast<uint32_t>(length);
        }
    }
    const int32_t length = PeekI32(0);
    if (length > 0)
    {
        Ensure(4 + static_cast<uint64_t>(length));
    }
    return TBinaryProtocolT<transport::TTransport>::readString(out_text);
}

void TEBoundedBinaryProtocol::ThrowInvalidTypeCode(int8_t in_code)
{
    throw TProtocolException(TProtocolException::INVALID_DATA, "invalid type code " + std::to_string(in_code));
}

TType TEBoundedBinaryProtocol::ReadType(bool in_stopAllowed)
{
    int8_t code = 0;
    readByte(code);
    if (!IsTypeCode(code, in_stopAllowed))
    {
        ThrowInvalidTypeCode(code);
    }
    return static_cast<TType>(code);
}

// A count from the wire: not negative, and its elements' bytes there.
uint32_t TEBoundedBinaryProtocol::ReadCount(uint64_t in_elementBytes)
{
    int32_t count = 0;
    readI32(count);
    if (count < 0)
    {
        throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
    }
    const uint32_t size = static_cast<uint32_t>(count);
    EnsureElements(size, in_elementBytes);
    return size;
}

uint32_t TEBoundedBinaryProtocol::ReadFieldBeginSlowly(TType& out_type, int16_t& out_id)
{
    Route();
    // A field's type and id, taken from the read-ahead at once when it
    // holds them: the header of nearly every field of a reply.
    if (const uint8_t* const bytes = m_readAhead.PeekBuffered(3))
    {
        const int8_t code = static_cast<int8_t>(bytes[0]);
        if (!IsTypeCode(code, true))
        {
            ThrowInvalidTypeCode(code);
        }
        out_type = static_cast<TType>(code);
        if (T_STOP == out_type)
        {
            m_readAhead.SkipBuffered(1);
            out_id = 0;
            return 1;
        }
        out_id = static_cast<int16_t>((static_cast<uint16_t>(bytes[1]) << 8) | static_cast<uint16_t>(bytes[2]));
        m_readAhead.SkipBuffered(3);
        return 3;
    }
    out_type = ReadType(true);
    if (T_STOP == out_type)
    {
        out_id = 0;
        return 1;
    }
    return 1 + readI16(out_id);
}

uint32_t TEBoundedBinaryProtocol::ReadListBeginSlowly(TType& out_type, uint32_t& out_size)
{
    out_type = ReadType(false);
    out_size = ReadCount(ElementBytes(out_type));
    return 5;
}

uint32_t TEBoundedBinaryProtocol::readMapBegin(TType& out_keyType, TType& out_valueType, uint32_t& out_size)
{
    out_keyType = ReadType(false);
    out_valueType = ReadType(false);
    out_size = ReadCount(ElementBytes(out_keyType) + ElementBytes(out_valueType));
    return 6;
}

std::shared_ptr<TEBoundedBinaryProtocol> TECreateReplyProtocol(std::shared_ptr<transport::TTransport> in_transport)
{
    return std::make_shared<TEBoundedBinaryProtocol>(
        std::make_shared<transport::TEReadAheadTransport>(std::move(in_transport)));
}

} // namespace protocol
} // namespace thrift
} // namespace apache
