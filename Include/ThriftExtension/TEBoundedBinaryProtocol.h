// The binary protocol the driver reads replies with: Thrift's own, except that
// no length or count from the wire makes it allocate more than the bytes that
// have really arrived, and that a type code outside Thrift's types is refused
// (Thrift stores any byte into its type enumeration). Thrift sizes a string or a list from its length prefix
// before reading it, so a broken or hostile server could make one reply of a
// few bytes claim gigabytes; here the claimed bytes are read ahead first (a
// short reply then ends in an END_OF_FILE or the socket's time-out, with
// nothing but what arrived held in memory).
//
// Each call it writes gets a sequence number of its own, and the reply read
// after it must carry that number and the call's name: a reply to an earlier
// call (one a cancel or a time-out cut short) is refused with a
// TApplicationException before any of it is read as this call's, and the
// connection must then be given up, since the awaited reply may still come.
#pragma once

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TVirtualProtocol.h>
#include <thrift/transport/TVirtualTransport.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace apache {
namespace thrift {
namespace transport {

class TSocket;

// An allocator whose elements start uninitialised when no value is given:
// bytes read into a buffer need no zeroing first.
template <class T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }

    template <class U>
    void construct(U* in_place) noexcept
    {
        ::new (static_cast<void*>(in_place)) U;
    }
    template <class U, class... Args>
    void construct(U* in_place, Args&&... in_arguments)
    {
        ::new (static_cast<void*>(in_place)) U(std::forward<Args>(in_arguments)...);
    }
};

// A read buffer over the transport of a connection that can be asked to hold
// the next N bytes; writes and the rest pass through.
class TEReadAheadTransport : public TVirtualTransport<TEReadAheadTransport>
{
public:
    explicit TEReadAheadTransport(std::shared_ptr<TTransport> in_inner);

    bool isOpen() const override { return m_inner->isOpen(); }
    bool peek() override { return (m_end > m_position) || m_inner->peek(); }
    void open() override;
    void close() override;

    uint32_t read(uint8_t* out_buffer, uint32_t in_length);
    // Inline: a reply's fields are read a few bytes at a time, nearly always
    // from bytes the buffer holds.
    uint32_t readAll(uint8_t* out_buffer, uint32_t in_length)
    {
        return TakeBuffered(out_buffer, in_length) ? in_length : ReadAllUnbuffered(out_buffer, in_length);
    }
    uint32_t readEnd() override { return m_inner->readEnd(); }
    // A call's bytes are gathered here and handed to the inner transport in
    // one write when the call ends: a call of a few dozen fields costs no
    // virtual call through the transport per field.
    void write(const uint8_t* in_buffer, uint32_t in_length) { Put(in_buffer, in_length); }
    uint32_t writeEnd() override
    {
        PassOnWritten();
        return m_inner->writeEnd();
    }
    void flush() override
    {
        PassOnWritten();
        m_inner->flush();
    }
    const std::string getOrigin() const override { return m_inner->getOrigin(); }

    const uint8_t* borrow(uint8_t* in_buffer, uint32_t* io_length);
    void consume(uint32_t in_length);

    // Reads from the inner transport until in_length bytes are buffered (from
    // a socket, with what else has arrived that the buffer has room for).
    // TTransportException END_OF_FILE when the peer ends first, or when
    // in_length passes the configured maximum message size.
    void Ensure(uint64_t in_length);

    std::shared_ptr<TTransport> GetInner() const { return m_inner; }

    void Put(const uint8_t* in_bytes, uint32_t in_length)
    {
        if (m_writeBuffer.size() - m_written < in_length)
        {
            GrowWriteBuffer(in_length);
        }
        std::memcpy(m_writeBuffer.data() + m_written, in_bytes, in_length);
        m_written += in_length;
    }

    // Forgets the bytes of a call that was not ended (its writing failed):
    // the next call starts on nothing of it.
    void DropUnsent() { m_written = 0; }
    bool IsEmpty() const { return m_end == m_position; }

    // The next in_length bytes when the buffer holds them all, left unread;
    // null otherwise. Valid until the next read.
    const uint8_t* PeekBuffered(uint32_t in_length) const
    {
        return (Buffered() >= in_length) ? m_buffer.data() + m_position : nullptr;
    }

    // Whether the buffer holds in_length bytes or more.
    bool HoldsBuffered(uint64_t in_length) const { return Buffered() >= in_length; }

    // Consumes in_length of the bytes PeekBuffered gave.
    void SkipBuffered(uint32_t in_length)
    {
        m_position += in_length;
        if (m_end == m_position)
        {
            Compact();
        }
    }

    // Copies and consumes the next in_length bytes when the buffer holds
    // them all; false, with nothing consumed, otherwise.
    bool TakeBuffered(uint8_t* out_buffer, uint32_t in_length)
    {
        const uint8_t* const bytes = PeekBuffered(in_length);
        if (nullptr == bytes)
        {
            return false;
        }
        std::memcpy(out_buffer, bytes, in_length);
        SkipBuffered(in_length);
        return true;
    }

private:
    // The socket under a buffered transport, read from directly; null for
    // any other transport.
    static TSocket* SocketUnder(TTransport& in_inner);

    uint32_t Buffered() const { return static_cast<uint32_t>(m_end - m_position); }
    void Compact();
    // readAll past the bytes the buffer holds.
    uint32_t ReadAllUnbuffered(uint8_t* out_buffer, uint32_t in_length);
    // Reads at least one byte into in_room bytes at out_buffer, of which
    // in_missing at least are still to come.
    uint32_t ReadInner(uint8_t* out_buffer, size_t in_room, size_t in_missing);
    void GrowWriteBuffer(uint32_t in_length);
    // Hands the gathered bytes to the inner transport.
    void PassOnWritten();

    std::shared_ptr<TTransport> m_inner;
    TSocket* m_socket;
    // Made with each connection: its 64 KiB are not zeroed.
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> m_buffer;
    size_t m_position = 0;
    size_t m_end = 0;
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> m_writeBuffer;
    size_t m_written = 0;
};

} // namespace transport

namespace protocol {

class TEBoundedBinaryProtocol
    : public TVirtualProtocol<TEBoundedBinaryProtocol, TBinaryProtocolT<transport::TTransport>>
{
public:
    explicit TEBoundedBinaryProtocol(std::shared_ptr<transport::TEReadAheadTransport> in_transport);

    uint32_t writeMessageBegin(const std::string& in_name, TMessageType in_type, int32_t in_sequenceId);
    // Thrift's own encoding, put straight into the read-ahead's gathered
    // bytes: every write of a call goes there, in the order made.
    uint32_t writeFieldBegin(const char*, TType in_type, int16_t in_id)
    {
        const uint8_t bytes[3] = {static_cast<uint8_t>(in_type),
                                  static_cast<uint8_t>(static_cast<uint16_t>(in_id) >> 8), static_cast<uint8_t>(in_id)};
        m_readAhead.Put(bytes, sizeof(bytes));
        return sizeof(bytes);
    }
    uint32_t writeFieldStop() { return writeByte(static_cast<int8_t>(T_STOP)); }
    uint32_t writeMapBegin(TType in_keyType, TType in_valueType, uint32_t in_size)
    {
        writeByte(static_cast<int8_t>(in_keyType));
        writeByte(static_cast<int8_t>(in_valueType));
        writeI32(static_cast<int32_t>(in_size));
        return 6;
    }
    uint32_t writeListBegin(TType in_elementType, uint32_t in_size)
    {
        writeByte(static_cast<int8_t>(in_elementType));
        writeI32(static_cast<int32_t>(in_size));
        return 5;
    }
    uint32_t writeSetBegin(TType in_elementType, uint32_t in_size) { return writeListBegin(in_elementType, in_size); }
    uint32_t writeBool(bool in_value) { return writeByte(in_value ? 1 : 0); }
    uint32_t writeByte(int8_t in_byte)
    {
        const uint8_t byte = static_cast<uint8_t>(in_byte);
        m_readAhead.Put(&byte, 1);
        return 1;
    }
    uint32_t writeI16(int16_t in_value)
    {
        const uint16_t wire = TNetworkBigEndian::toWire16(static_cast<uint16_t>(in_value));
        m_readAhead.Put(reinterpret_cast<const uint8_t*>(&wire), sizeof(wire));
        return sizeof(wire);
    }
    uint32_t writeI32(int32_t in_value)
    {
        const uint32_t wire = TNetworkBigEndian::toWire32(static_cast<uint32_t>(in_value));
        m_readAhead.Put(reinterpret_cast<const uint8_t*>(&wire), sizeof(wire));
        return sizeof(wire);
    }
    uint32_t writeI64(int64_t in_value)
    {
        const uint64_t wire = TNetworkBigEndian::toWire64(static_cast<uint64_t>(in_value));
        m_readAhead.Put(reinterpret_cast<const uint8_t*>(&wire), sizeof(wire));
        return sizeof(wire);
    }
    uint32_t writeDouble(double in_value)
    {
        const uint64_t wire = TNetworkBigEndian::toWire64(bitwise_cast<uint64_t>(in_value));
        m_readAhead.Put(reinterpret_cast<const uint8_t*>(&wire), sizeof(wire));
        return sizeof(wire);
    }
    template <typename StrType>
    uint32_t writeString(const StrType& in_text)
    {
        if (in_text.size() > static_cast<size_t>(INT32_MAX))
        {
            throw TProtocolException(TProtocolException::SIZE_LIMIT);
        }
        const uint32_t size = static_cast<uint32_t>(in_text.size());
        writeI32(static_cast<int32_t>(size));
        if (size > 0)
        {
            m_readAhead.Put(reinterpret_cast<const uint8_t*>(in_text.data()), size);
        }
        return 4 + size;
    }
    uint32_t writeBinary(const std::string& in_bytes) { return writeString(in_bytes); }
    uint32_t readMessageBegin(std::string& out_name, TMessageType& out_type, int32_t& out_sequenceId);
    // The common path of the reads below is inline: nearly every value of a
    // reply lies whole in the read-ahead, and is taken from it with no call
    // (and no virtual hop through the transport); any other case, and every
    // refusal, is left to the out-of-line path.
    uint32_t readString(std::string& out_text)
    {
        if (const uint8_t* const bytes = m_readAhead.PeekBuffered(4))
        {
            const uint32_t length = BigEndian32(bytes);
            if ((length <= static_cast<uint32_t>(INT32_MAX)) && (nullptr != m_readAhead.PeekBuffered(4u + length)))
            {
                out_text.assign(reinterpret_cast<const char*>(bytes) + 4, length);
                m_readAhead.SkipBuffered(4u + length);
                return 4u + length;
            }
        }
        return ReadStringSlowly(out_text);
    }
    uint32_t readBinary(std::string& out_bytes) { return readString(out_bytes); }
    // Struct names are not on the wire: the name is emptied without the
    // string assignment Thrift's own makes for every struct.
    uint32_t readStructBegin(std::string& out_name)
    {
        out_name.clear();
        return 0;
    }
    // The field name is not on the wire either: it is left untouched.
    uint32_t readFieldBegin(std::string&, TType& out_type, int16_t& out_id)
    {
        // A struct's stop is a byte alone, often the last of a reply.
        if (const uint8_t* const bytes = m_readAhead.PeekBuffered(1))
        {
            const int8_t code = static_cast<int8_t>(bytes[0]);
            if (T_STOP == code)
            {
                m_readAhead.SkipBuffered(1);
                out_type = T_STOP;
                out_id = 0;
                return 1;
            }
            if (m_readAhead.HoldsBuffered(3) && IsTypeCode(code, false))
            {
                out_type = static_cast<TType>(code);
                out_id = static_cast<int16_t>((static_cast<uint16_t>(bytes[1]) << 8) | static_cast<uint16_t>(bytes[2]));
                m_readAhead.SkipBuffered(3);
                return 3;
            }
        }
        return ReadFieldBeginSlowly(out_type, out_id);
    }
    uint32_t readBool(bool& out_value)
    {
        int8_t byte = 0;
        const uint32_t read = readByte(byte);
        out_value = (0 != byte);
        return read;
    }
    uint32_t readBool(std::vector<bool>::reference out_value)
    {
        bool value = false;
        const uint32_t read = readBool(value);
        out_value = value;
        return read;
    }
    uint32_t readByte(int8_t& out_byte)
    {
        uint8_t byte = 0;
        if (!m_readAhead.TakeBuffered(&byte, 1))
        {
            return TBinaryProtocolT<transport::TTransport>::readByte(out_byte);
        }
        out_byte = static_cast<int8_t>(byte);
        return 1;
    }
    uint32_t readI16(int16_t& out_value)
    {
        uint16_t wire = 0;
        if (!m_readAhead.TakeBuffered(reinterpret_cast<uint8_t*>(&wire), sizeof(wire)))
        {
            return TBinaryProtocolT<transport::TTransport>::readI16(out_value);
        }
        out_value = static_cast<int16_t>(TNetworkBigEndian::fromWire16(wire));
        return sizeof(wire);
    }
    uint32_t readI32(int32_t& out_value)
    {
        uint32_t wire = 0;
        if (!m_readAhead.TakeBuffered(reinterpret_cast<uint8_t*>(&wire), sizeof(wire)))
        {
            return TBinaryProtocolT<transport::TTransport>::readI32(out_value);
        }
        out_value = static_cast<int32_t>(TNetworkBigEndian::fromWire32(wire));
        return sizeof(wire);
    }
    uint32_t readI64(int64_t& out_value)
    {
        uint64_t wire = 0;
        if (!m_readAhead.TakeBuffered(reinterpret_cast<uint8_t*>(&wire), sizeof(wire)))
        {
            return TBinaryProtocolT<transport::TTransport>::readI64(out_value);
        }
        out_value = static_cast<int64_t>(TNetworkBigEndian::fromWire64(wire));
        return sizeof(wire);
    }
    uint32_t readDouble(double& out_value)
    {
        uint64_t wire = 0;
        if (!m_readAhead.TakeBuffered(reinterpret_cast<uint8_t*>(&wire), sizeof(wire)))
        {
            return TBinaryProtocolT<transport::TTransport>::readDouble(out_value);
        }
        out_value = bitwise_cast<double>(TNetworkBigEndian::fromWire64(wire));
        return sizeof(wire);
    }
    // A list whose elements' least bytes the read-ahead holds after its
    // header is begun at once.
    uint32_t readListBegin(TType& out_type, uint32_t& out_size)
    {
        if (const uint8_t* const bytes = m_readAhead.PeekBuffered(5))
        {
            const int8_t code = static_cast<int8_t>(bytes[0]);
            const uint32_t count = BigEndian32(bytes + 1);
            if (IsTypeCode(code, false) && (count <= static_cast<uint32_t>(INT32_MAX)) &&
                m_readAhead.HoldsBuffered(5u + count * ElementBytes(static_cast<TType>(code))))
            {
                out_type = static_cast<TType>(code);
                out_size = count;
                m_readAhead.SkipBuffered(5);
                return 5;
            }
        }
        return ReadListBeginSlowly(out_type, out_size);
    }
    uint32_t readSetBegin(TType& out_type, uint32_t& out_size) { return readListBegin(out_type, out_size); }
    uint32_t readMapBegin(TType& out_keyType, TType& out_valueType, uint32_t& out_size);

    // Whether the reply to a call written is still to be read.
    bool IsReplyAwaited() const { return 0 != m_awaitedCount; }

    // The next call written is awaited after the calls already awaited, its
    // reply read after theirs, instead of in their place: a caller sends two
    // calls before it reads the first reply.
    void QueueNextCall() { m_isNextCallQueued = true; }

    // Whether no byte past the reply read last is held above the socket: the
    // next reply has not begun to be read.
    bool IsNextReplyUnread();

private:
    // The 4 bytes in_offset bytes ahead as a big-endian i32, left unread.
    int32_t PeekI32(uint32_t in_offset);
    TType ReadType(bool in_stopAllowed);
    // Whether a type code from the wire names a type a field or an element
    // can have (T_STOP too when in_stopAllowed): stored into TType as it
    // stands, another byte would be a value outside the enumeration.
    static bool IsTypeCode(int8_t in_code, bool in_stopAllowed)
    {
        // One bit per type code a field or an element can have: one test
        // per field header instead of a branch table.
        constexpr uint32_t TYPE_CODES = (1u << T_BOOL) | (1u << T_BYTE) | (1u << T_DOUBLE) | (1u << T_I16) |
                                        (1u << T_I32) | (1u << T_I64) | (1u << T_STRING) | (1u << T_STRUCT) |
                                        (1u << T_MAP) | (1u << T_SET) | (1u << T_LIST);
        if (T_STOP == in_code)
        {
            return in_stopAllowed;
        }
        return (in_code > 0) && (in_code < 32) && (0 != ((TYPE_CODES >> in_code) & 1u));
    }
    [[noreturn]] static void ThrowInvalidTypeCode(int8_t in_code);
    static uint32_t BigEndian32(const uint8_t* in_bytes)
    {
        return (static_cast<uint32_t>(in_bytes[0]) << 24) | (static_cast<uint32_t>(in_bytes[1]) << 16) |
               (static_cast<uint32_t>(in_bytes[2]) << 8) | static_cast<uint32_t>(in_bytes[3]);
    }
    uint32_t ReadStringSlowly(std::string& out_text);
    // The header past its checks: the version word (or an old-style name's
    // length) and the name's length already peeked.
    uint32_t ReadMessageHeader(int32_t in_first, int32_t in_nameLength, std::string& out_name, TMessageType& out_type,
                               int32_t& out_sequenceId);
    uint32_t ReadFieldBeginSlowly(TType& out_type, int16_t& out_id);
    uint32_t ReadCount(uint64_t in_elementBytes);
    void Route();
    void Ensure(uint64_t in_length);
    // Thrift's least sizes of the types ReadType lets through, known here
    // without its virtual call; every element takes a byte at least:
    // Thrift counts none for a struct (whose field stop is a byte), and the
    // generated readers read the element type they expect, whatever type
    // the list names.
    static uint64_t ElementBytes(TType in_type)
    {
        switch (in_type)
        {
        case T_DOUBLE:
        case T_I64:
            return 8;
        case T_I16:
            return 2;
        case T_I32:
        case T_STRING:
        case T_MAP:
        case T_SET:
        case T_LIST:
            return 4;
        default:
            return 1;
        }
    }
    uint32_t ReadListBeginSlowly(TType& out_type, uint32_t& out_size);
    void EnsureElements(uint32_t in_count, uint64_t in_elementBytes);

    void AwaitCall(const std::string& in_name, TMessageType in_type, int32_t in_sequenceId);
    void CheckReplyBelongsToCall(const std::string& in_name, TMessageType in_type, int32_t in_sequenceId);

    transport::TEReadAheadTransport& m_readAhead;
    transport::TTransport* m_inner;
    // The calls whose replies are still to be read, in the order written.
    // The names keep their capacity from call to call.
    struct AwaitedCall
    {
        std::string m_name;
        int32_t m_sequenceId = 0;
    };
    std::array<AwaitedCall, 2> m_awaited;
    size_t m_awaitedFirst = 0;
    size_t m_awaitedCount = 0;
    bool m_isNextCallQueued = false;
    int32_t m_nextSequenceId = 0;
};

// The driver's protocol over a connection's transport: the bounded binary
// protocol over a read-ahead buffer on in_transport.
std::shared_ptr<TEBoundedBinaryProtocol> TECreateReplyProtocol(std::shared_ptr<transport::TTransport> in_transport);

} // namespace protocol
} // namespace thrift
} // namespace apache
