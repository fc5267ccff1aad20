// The driver's reply protocol: replies decode as with Thrift's binary
// protocol, and a length or count from the wire that the bytes received
// cannot hold ends the decoding in a transport error with the process's
// memory unchanged (Thrift's own protocol allocates what the prefix claims).
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TETSocket.h"

#include <thrift-generated/TCLIService.h>
#include <thrift-generated/TCLIService_types.h>
#include <thrift/TApplicationException.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace hs2 = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TECreateReplyProtocol;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TTransportException;

namespace {

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::shared_ptr<apache::thrift::protocol::TProtocol> ProtocolOver(const std::string& in_bytes)
{
    auto buffer = std::make_shared<TMemoryBuffer>(static_cast<uint32_t>(in_bytes.size()),
                                                  apache::thrift::transport::TEGetTransportConfiguration());
    buffer->write(reinterpret_cast<const uint8_t*>(in_bytes.data()), static_cast<uint32_t>(in_bytes.size()));
    return TECreateReplyProtocol(buffer);
}

template <class Record>
std::string Encoded(const Record& in_record)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    in_record.write(&protocol);
    return buffer->getBufferAsString();
}

struct HostileCase
{
    const char* name;
    std::string bytes;
    // Read as a TColumn, a TTypeDesc, a bare string or a message header.
    enum
    {
        COLUMN,
        TYPE_DESC,
        STRING,
        MESSAGE
    } what;
};

std::string Bytes(std::initializer_list<int> in_bytes)
{
    std::string bytes;
    for (int byte : in_bytes)
    {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

} // namespace

TEST(BoundedProtocol, RepliesDecodeAsWithThriftsProtocol)
{
    hs2::TFetchResultsResp reply;
    reply.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    reply.__set_hasMoreRows(true);
    hs2::TColumn text;
    text.__set_stringVal(hs2::TStringColumn());
    text.stringVal.values = {"", "a", std::string(100000, 'x')};
    text.stringVal.nulls = std::string(1, '\x01');
    hs2::TColumn numbers;
    numbers.__set_i64Val(hs2::TI64Column());
    numbers.i64Val.values.assign(70000, 7);
    reply.results.__set_columns({text, numbers});
    reply.results.rows.resize(2);
    reply.results.__set_columnCount(2);

    hs2::TFetchResultsResp decoded;
    auto protocol = ProtocolOver(Encoded(reply) + Encoded(reply));
    decoded.read(protocol.get());
    EXPECT_EQ(reply, decoded);
    // The second copy comes from what the first one left read ahead.
    hs2::TFetchResultsResp again;
    again.read(protocol.get());
    EXPECT_EQ(reply, again);
}

// Each claims about 2 GiB or more from a reply of a few bytes: Thrift's
// binary protocol allocates that much before it finds the bytes missing
// (for a count whose byte size passes 2^32 its own check overflows).
TEST(BoundedProtocol, LengthsBeyondTheReplyAllocateNothing)
{
    const HostileCase cases[] = {
        {"string of 2 GiB", Bytes({0x7F, 0xFF, 0xFF, 0xF0, 'a', 'b', 'c'}), HostileCase::STRING},
        // TColumn.i64Val (field 4, a struct) whose values list claims 2^28 - 1.
        {"i64 list of 2 GiB", Bytes({0x0C, 0, 4, 0x0F, 0, 1, 0x0A, 0x0F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1}),
         HostileCase::COLUMN},
        // TColumn.i32Val (field 3): 2^30 + 1 values, 4 bytes each overflow to 4.
        {"i32 list of 4 GiB", Bytes({0x0C, 0, 3, 0x0F, 0, 1, 0x08, 0x40, 0x00, 0x00, 0x01, 0, 0, 0, 1}),
         HostileCase::COLUMN},
        // TColumn.stringVal (field 7): 2^29 strings.
        {"string list of 2^29", Bytes({0x0C, 0, 7, 0x0F, 0, 1, 0x0B, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 1, 'x'}),
         HostileCase::COLUMN},
        // TTypeDesc.types: 2^31 - 1 entries, structs Thrift counts as 0 bytes.
        {"type entry list of 2^31 - 1", Bytes({0x0F, 0, 1, 0x0C, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0}),
         HostileCase::TYPE_DESC},
        // An old-style message header: the name's length first.
        {"message name of 2 GiB", Bytes({0x7F, 0xFF, 0xFF, 0xFF, 'O', 'p', 'e', 'n'}), HostileCase::MESSAGE},
        {"versioned message name of 2 GiB", Bytes({0x80, 0x01, 0x00, 0x02, 0x7F, 0xFF, 0xFF, 0xF0, 'O', 'p'}),
         HostileCase::MESSAGE},
    };
    for (const HostileCase& hostile : cases)
    {
        const long before = PeakResidentKiB();
        auto protocol = ProtocolOver(hostile.bytes);
        try
        {
            if (HostileCase::COLUMN == hostile.what)
            {
                hs2::TColumn column;
                column.read(protocol.get());
            }
            else if (HostileCase::TYPE_DESC == hostile.what)
            {
                hs2::TTypeDesc type;
                type.read(protocol.get());
            }
            else if (HostileCase::STRING == hostile.what)
            {
                std::string text;
                protocol->readString(text);
            }
            else
            {
                std::string name;
                apache::thrift::protocol::TMessageType type;
                int32_t sequence = 0;
                protocol->readMessageBegin(name, type, sequence);
            }
            ADD_FAILURE() << hostile.name << " decoded";
        }
        catch (const TTransportException& e)
        {
            EXPECT_EQ(TTransportException::END_OF_FILE, e.getType()) << hostile.name;
        }
        EXPECT_LT(PeakResidentKiB() - before, 256 * 1024) << hostile.name;
    }
}

// Thrift stores a type byte into its type enumeration as it stands; a byte
// that names no type is refused before it is.
TEST(BoundedProtocol, TypeCodesOutsideThriftsTypesAreRefused)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"field type 93", Bytes({93, 0, 1, 0})},
        {"list element type 0x7F", Bytes({0x0C, 0, 4, 0x0F, 0, 1, 0x7F, 0, 0, 0, 1, 0, 0})},
        {"field type T_VOID", Bytes({1, 0, 1, 0})},
    };
    for (const auto& hostile : cases)
    {
        auto protocol = ProtocolOver(hostile.bytes);
        hs2::TColumn column;
        try
        {
            column.read(protocol.get());
            ADD_FAILURE() << hostile.name << " decoded";
        }
        catch (const apache::thrift::protocol::TProtocolException& e)
        {
            EXPECT_EQ(apache::thrift::protocol::TProtocolException::INVALID_DATA, e.getType()) << hostile.name;
        }
    }
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t sequence = 0;
    auto protocol = ProtocolOver(Bytes({0x80, 0x01, 0x00, 0x5D, 0, 0, 0, 1, 'X', 0, 0, 0, 1}));
    EXPECT_THROW(protocol->readMessageBegin(name, type, sequence), apache::thrift::protocol::TProtocolException);
}

// Every call written gets a number of its own, and the reply read after it
// must carry that number and the call's name: a reply to another call (one a
// cancel or a time-out cut short, still on the wire) is refused before any of
// it is read. A reply read with no call before it is taken as it is.
TEST(BoundedProtocol, AReplyIsReadOnlyByTheCallItAnswers)
{
    using apache::thrift::TApplicationException;
    using apache::thrift::protocol::T_CALL;
    using apache::thrift::protocol::T_EXCEPTION;
    using apache::thrift::protocol::T_REPLY;
    const struct
    {
        const char* name;
        int calls; // calls written before the reply
        std::string replyName;
        int32_t replySequence;
        apache::thrift::protocol::TMessageType replyType;
        int refusal; // -1: read; else the TApplicationException type
    } cases[] = {
        {"its own reply", 1, "GetInfo", 0, T_REPLY, -1},
        {"its own exception", 1, "GetInfo", 0, T_EXCEPTION, -1},
        {"the second call's own reply", 2, "GetInfo", 1, T_REPLY, -1},
        {"the reply to another call", 1, "CancelOperation", 0, T_REPLY, TApplicationException::WRONG_METHOD_NAME},
        {"the reply to an earlier call of the same name", 2, "GetInfo", 0, T_REPLY,
         TApplicationException::BAD_SEQUENCE_ID},
        {"a reply with no call", 0, "GetInfo", 9, T_REPLY, -1},
    };
    for (const auto& one : cases)
    {
        auto wire = std::make_shared<TMemoryBuffer>(4096, apache::thrift::transport::TEGetTransportConfiguration());
        auto protocol = TECreateReplyProtocol(wire);
        for (int call = 0; call < one.calls; ++call)
        {
            // The generated client numbers every call 0.
            protocol->writeMessageBegin("GetInfo", T_CALL, 0);
            protocol->writeMessageEnd();
        }
        wire->resetBuffer();
        apache::thrift::protocol::TBinaryProtocol server(wire);
        server.writeMessageBegin(one.replyName, one.replyType, one.replySequence);
        std::string name;
        apache::thrift::protocol::TMessageType type;
        int32_t sequence = -1;
        try
        {
            protocol->readMessageBegin(name, type, sequence);
            EXPECT_EQ(-1, one.refusal) << one.name << " was read";
            EXPECT_EQ(one.replyName, name) << one.name;
            EXPECT_EQ(one.replySequence, sequence) << one.name;
        }
        catch (const TApplicationException& e)
        {
            EXPECT_EQ(one.refusal, e.getType()) << one.name << ": " << e.what();
        }
    }
}

namespace {

// A socket that counts the reads made of it.
class CountingSocket : public apache::thrift::transport::TSocket
{
public:
    explicit CountingSocket(THRIFT_SOCKET in_socket) : TSocket(in_socket) {}

    uint32_t read(uint8_t* out_buffer, uint32_t in_length) override
    {
        ++m_reads;
        return TSocket::read(out_buffer, in_length);
    }

    int m_reads = 0;
};

hs2::TFetchResultsResp PageOfShortText(size_t in_rows)
{
    hs2::TFetchResultsResp reply;
    hs2::TColumn text;
    text.__set_stringVal(hs2::TStringColumn());
    for (size_t row = 0; row < in_rows; ++row)
    {
        text.stringVal.values.push_back(std::string(20, static_cast<char>('a' + row % 26)) + std::to_string(row));
    }
    text.stringVal.nulls = std::string((in_rows + 7) / 8, '\0');
    hs2::TRowSet rows;
    rows.__set_columns({text});
    reply.__set_results(rows);
    return reply;
}

} // namespace

// Over a socket under Thrift's buffered transport, a reply comes in reads as
// large as what has arrived, not one per buffer of 512 bytes; and what is
// read never waits for bytes past the reply: the second reply is written only
// once the first one is decoded, and a read that waited for more would time
// out instead.
TEST(BoundedProtocol, ASocketsRepliesComeInLargeReadsAndEndWithTheReply)
{
    int ends[2] = {-1, -1};
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    auto socket = std::make_shared<CountingSocket>(ends[0]);
    socket->setRecvTimeout(10000);
    auto protocol =
        TECreateReplyProtocol(std::make_shared<apache::thrift::transport::TBufferedTransport>(socket, 512, 512));
    const hs2::TFetchResultsResp first = PageOfShortText(10000);
    const hs2::TFetchResultsResp second = PageOfShortText(3);
    const std::string firstBytes = Encoded(first);
    std::promise<void> firstDecoded;
    std::thread server([&] {
        // In pieces that cut strings and length prefixes apart.
        for (size_t at = 0; at < firstBytes.size(); at += 7001)
        {
            const size_t piece = std::min<size_t>(7001, firstBytes.size() - at);
            ASSERT_EQ(static_cast<ssize_t>(piece), send(ends[1], firstBytes.data() + at, piece, 0));
        }
        firstDecoded.get_future().wait();
        const std::string secondBytes = Encoded(second);
        ASSERT_EQ(static_cast<ssize_t>(secondBytes.size()), send(ends[1], secondBytes.data(), secondBytes.size(), 0));
    });
    hs2::TFetchResultsResp decoded;
    try
    {
        decoded.read(protocol.get());
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "the first reply: " << e.what();
    }
    firstDecoded.set_value();
    EXPECT_EQ(first, decoded);
    EXPECT_LT(socket->m_reads, static_cast<int>(firstBytes.size() / 4096)) << "of " << firstBytes.size() << " bytes";
    hs2::TFetchResultsResp again;
    try
    {
        again.read(protocol.get());
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "the second reply: " << e.what();
    }
    EXPECT_EQ(second, again);
    server.join();
    socket->close();
    close(ends[1]);
}

namespace {

// A transport that records what reaches it: the bytes, each write and where
// each flush fell.
class RecordingTransport : public apache::thrift::transport::TVirtualTransport<RecordingTransport>
{
public:
    RecordingTransport()
        : TVirtualTransport<RecordingTransport>(apache::thrift::transport::TEGetTransportConfiguration())
    {
    }

    bool isOpen() const override { return true; }
    uint32_t read(uint8_t*, uint32_t) { return 0; }
    void write(const uint8_t* in_bytes, uint32_t in_length)
    {
        m_bytes.append(reinterpret_cast<const char*>(in_bytes), in_length);
        ++m_writes;
    }
    void flush() override { m_flushedAt.push_back(m_bytes.size()); }

    std::string m_bytes;
    int m_writes = 0;
    std::vector<size_t> m_flushedAt;
};

using WriteAll = std::function<void(apache::thrift::protocol::TProtocol&)>;

// What Thrift's own binary protocol writes for the same calls.
std::string WrittenByThrift(const WriteAll& in_write)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    in_write(protocol);
    return buffer->getBufferAsString();
}

} // namespace

// Every value a call can hold is encoded as Thrift's binary protocol encodes
// it, and nothing reaches the transport before the call ends: then its bytes
// come in one write, before the flush.
TEST(BoundedProtocol, CallsAreWrittenAsWithThriftsProtocolInOneWriteAtTheirEnd)
{
    using namespace apache::thrift::protocol;
    const struct
    {
        const char* name;
        WriteAll write;
    } cases[] = {
        {"field headers and stop",
         [](TProtocol& p) {
             p.writeFieldBegin("a", T_I32, 1);
             p.writeFieldBegin("b", T_STRUCT, -2);
             p.writeFieldBegin("c", T_LIST, 0x7FFF);
             p.writeFieldStop();
         }},
        {"integers at their limits",
         [](TProtocol& p) {
             p.writeByte(-128);
             p.writeI16(-32768);
             p.writeI16(0x1234);
             p.writeI32(INT32_MIN);
             p.writeI32(0x01020304);
             p.writeI64(INT64_MIN);
             p.writeI64(0x0102030405060708);
         }},
        {"booleans and doubles",
         [](TProtocol& p) {
             p.writeBool(true);
             p.writeBool(false);
             p.writeDouble(-1.5e300);
             p.writeDouble(0.0);
         }},
        {"text and bytes",
         [](TProtocol& p) {
             p.writeString("");
             p.writeString(std::string("a\0b", 3));
             p.writeBinary(std::string(5000, '\xFF'));
         }},
        {"containers",
         [](TProtocol& p) {
             p.writeListBegin(T_STRING, 3);
             p.writeSetBegin(T_I64, 0);
             p.writeMapBegin(T_STRING, T_STRUCT, 70000);
             p.writeListEnd();
             p.writeSetEnd();
             p.writeMapEnd();
         }},
        {"a statement's request",
         [](TProtocol& p) {
             hs2::TExecuteStatementReq request;
             request.sessionHandle.sessionId.guid = std::string(16, '\x01');
             request.sessionHandle.sessionId.secret = std::string(16, '\x02');
             request.statement = "SELECT n, label FROM numbers WHERE n = 1";
             request.confOverlay = {{"spark.a", "1"}, {"spark.b", ""}};
             request.__set_runAsync(true);
             request.__set_queryTimeout(-7);
             request.__set_getDirectResults(hs2::TSparkGetDirectResults());
             request.getDirectResults.maxRows = 10000;
             request.write(&p);
         }},
    };
    for (const auto& one : cases)
    {
        auto wire = std::make_shared<RecordingTransport>();
        auto protocol = TECreateReplyProtocol(wire);
        const std::string expected = WrittenByThrift([&](TProtocol& p) {
            p.writeMessageBegin("ExecuteStatement", T_CALL, 0);
            one.write(p);
            p.writeMessageEnd();
        });
        protocol->writeMessageBegin("ExecuteStatement", T_CALL, 0);
        one.write(*protocol);
        protocol->writeMessageEnd();
        EXPECT_EQ(0, wire->m_writes) << one.name << ": written before the call ended";
        protocol->getTransport()->writeEnd();
        protocol->getTransport()->flush();
        EXPECT_EQ(expected, wire->m_bytes) << one.name;
        EXPECT_EQ(1, wire->m_writes) << one.name;
        EXPECT_EQ(std::vector<size_t>{expected.size()}, wire->m_flushedAt) << one.name;
    }
}

// A call whose writing stopped before its end (a value that could not be
// encoded) sends nothing: the next call's bytes are all that is sent, under
// the next sequence number.
TEST(BoundedProtocol, ACallCutShortLeavesNothingForTheNextCall)
{
    using namespace apache::thrift::protocol;
    auto wire = std::make_shared<RecordingTransport>();
    auto protocol = TECreateReplyProtocol(wire);
    protocol->writeMessageBegin("GetInfo", T_CALL, 0);
    protocol->writeFieldBegin("req", T_STRUCT, 1);
    protocol->writeI32(7);
    protocol->writeMessageBegin("CloseSession", T_CALL, 0);
    protocol->writeFieldStop();
    protocol->writeMessageEnd();
    protocol->getTransport()->flush();
    const std::string expected = WrittenByThrift([](TProtocol& p) {
        p.writeMessageBegin("CloseSession", T_CALL, 1);
        p.writeFieldStop();
    });
    EXPECT_EQ(expected, wire->m_bytes);
    // A flush with nothing gathered passes no bytes on.
    protocol->getTransport()->flush();
    EXPECT_EQ(expected, wire->m_bytes);
    EXPECT_EQ(1, wire->m_writes);
}

namespace {

// A transport that hands over at most m_readSize bytes a read and lends none:
// a reply then lies partly in the read-ahead, partly still below it, its
// values cut at every place in turn.
class TricklingTransport : public apache::thrift::transport::TVirtualTransport<TricklingTransport>
{
public:
    TricklingTransport(std::string in_bytes, uint32_t in_readSize)
        : TVirtualTransport<TricklingTransport>(apache::thrift::transport::TEGetTransportConfiguration()),
          m_bytes(std::move(in_bytes)),
          m_readSize(in_readSize)
    {
    }

    bool isOpen() const override { return true; }
    uint32_t read(uint8_t* out_buffer, uint32_t in_length)
    {
        const size_t handed = std::min<size_t>({in_length, m_readSize, m_bytes.size() - m_at});
        std::memcpy(out_buffer, m_bytes.data() + m_at, handed);
        m_at += handed;
        return static_cast<uint32_t>(handed);
    }
    const uint8_t* borrow(uint8_t*, uint32_t*) { return nullptr; }
    void consume(uint32_t) {}

private:
    std::string m_bytes;
    uint32_t m_readSize;
    size_t m_at = 0;
};

// The first in_columns of a column of each type.
hs2::TFetchResultsResp PageOfEveryType(size_t in_columns)
{
    hs2::TFetchResultsResp reply;
    reply.status.statusCode = hs2::TStatusCode::SUCCESS_WITH_INFO_STATUS;
    reply.status.__set_infoMessages({"one", ""});
    reply.status.__set_errorCode(-3);
    reply.__set_hasMoreRows(false);
    std::vector<hs2::TColumn> columns(8);
    columns[0].__set_boolVal(hs2::TBoolColumn());
    columns[0].boolVal.values = {true, false, true};
    columns[1].__set_byteVal(hs2::TByteColumn());
    columns[1].byteVal.values = {-128, 0, 127};
    columns[2].__set_i16Val(hs2::TI16Column());
    columns[2].i16Val.values = {-32768, 1, 32767};
    columns[3].__set_i32Val(hs2::TI32Column());
    columns[3].i32Val.values = {INT32_MIN, 2, INT32_MAX};
    columns[4].__set_i64Val(hs2::TI64Column());
    columns[4].i64Val.values = {INT64_MIN, 3, INT64_MAX};
    columns[5].__set_doubleVal(hs2::TDoubleColumn());
    columns[5].doubleVal.values = {-0.5, 1e300, 0.0};
    columns[6].__set_stringVal(hs2::TStringColumn());
    columns[6].stringVal.values = {"", "ab", std::string(300, 'z')};
    columns[7].__set_binaryVal(hs2::TBinaryColumn());
    columns[7].binaryVal.values = {std::string("\0\1", 2), "", "x"};
    for (hs2::TColumn& column : columns)
    {
        // Each column's null bits, whichever member it sets.
        column.boolVal.nulls = column.byteVal.nulls = column.i16Val.nulls = column.i32Val.nulls = column.i64Val.nulls =
            column.doubleVal.nulls = column.stringVal.nulls = column.binaryVal.nulls = std::string(1, '\x02');
    }
    columns.resize(in_columns);
    hs2::TRowSet rows;
    rows.__set_columns(columns);
    rows.startRowOffset = 9;
    reply.__set_results(rows);
    return reply;
}

} // namespace

// Replies that reach the protocol a few bytes at a time decode as wholes: a
// field header, a number or a text cut by the end of what was read ahead is
// read across it.
TEST(BoundedProtocol, RepliesPartlyReadAheadDecodeAsWholes)
{
    // What is read ahead for a list ends a byte per element after its
    // header: a list of one or two structs ends it inside a field header.
    for (const size_t columns : {1u, 2u, 8u})
    {
        const hs2::TFetchResultsResp reply = PageOfEveryType(columns);
        const std::string bytes = Encoded(reply) + Encoded(reply);
        for (const uint32_t readSize : {1u, 3u, 4096u})
        {
            auto protocol = TECreateReplyProtocol(std::make_shared<TricklingTransport>(bytes, readSize));
            for (int copy = 0; copy < 2; ++copy)
            {
                hs2::TFetchResultsResp decoded;
                try
                {
                    decoded.read(protocol.get());
                }
                catch (const std::exception& e)
                {
                    ADD_FAILURE() << columns << " columns, reads of " << readSize << ", copy " << copy << ": "
                                  << e.what();
                    break;
                }
                EXPECT_EQ(reply, decoded) << columns << " columns, reads of " << readSize << ", copy " << copy;
            }
        }
    }
}

// A message header read ahead whole is read as Thrift reads it, and what
// follows it is left in place; Thrift's refusals stay.
TEST(BoundedProtocol, MessageHeadersReadAheadReadAsThriftReadsThem)
{
    using namespace apache::thrift::protocol;
    const struct
    {
        const char* name;
        std::string messageName;
        bool versioned;
        int32_t versionWord; // 0: the version Thrift writes
        int refusal;         // -1: read; else the TProtocolException type
    } cases[] = {
        {"a versioned header", "ExecuteStatement", true, 0, -1},
        {"an empty name", "", true, 0, -1},
        {"an old-style header", "GetInfo", false, 0, -1},
        {"another version", "GetInfo", true, static_cast<int32_t>(0x80020000u | T_REPLY),
         TProtocolException::BAD_VERSION},
    };
    for (const auto& one : cases)
    {
        const hs2::TFetchResultsResp body = PageOfEveryType(2);
        auto buffer = std::make_shared<TMemoryBuffer>();
        TBinaryProtocol server(buffer);
        server.setStrict(false, one.versioned);
        if (0 != one.versionWord)
        {
            server.writeI32(one.versionWord);
            server.writeString(one.messageName);
            server.writeI32(41);
        }
        else
        {
            server.writeMessageBegin(one.messageName, T_REPLY, 41);
        }
        body.write(&server);
        for (const uint32_t readSize : {1u, 4096u})
        {
            auto protocol =
                TECreateReplyProtocol(std::make_shared<TricklingTransport>(buffer->getBufferAsString(), readSize));
            std::string name;
            TMessageType type = T_CALL;
            int32_t sequence = 0;
            try
            {
                protocol->readMessageBegin(name, type, sequence);
                EXPECT_EQ(-1, one.refusal) << one.name << " was read";
                EXPECT_EQ(one.messageName, name) << one.name;
                EXPECT_EQ(T_REPLY, type) << one.name;
                EXPECT_EQ(41, sequence) << one.name;
                hs2::TFetchResultsResp decoded;
                decoded.read(protocol.get());
                EXPECT_EQ(body, decoded) << one.name;
            }
            catch (const TProtocolException& e)
            {
                EXPECT_EQ(one.refusal, e.getType()) << one.name << ": " << e.what();
            }
        }
    }
}

// Replies that arrived whole over a socket are read from the read-ahead at
// once, headers, lists and values alike, each as Thrift reads it.
TEST(BoundedProtocol, RepliesReadAheadWholeDecodeAsWholes)
{
    using namespace apache::thrift::protocol;
    int ends[2] = {-1, -1};
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    auto socket = std::make_shared<apache::thrift::transport::TSocket>(ends[0]);
    socket->setRecvTimeout(10000);
    auto protocol =
        TECreateReplyProtocol(std::make_shared<apache::thrift::transport::TBufferedTransport>(socket, 512, 512));
    const std::vector<hs2::TFetchResultsResp> replies = {PageOfEveryType(8), PageOfEveryType(1), PageOfEveryType(2)};
    std::string bytes;
    for (size_t i = 0; i < replies.size(); ++i)
    {
        auto buffer = std::make_shared<TMemoryBuffer>();
        TBinaryProtocol server(buffer);
        server.writeMessageBegin("FetchResults", T_REPLY, static_cast<int32_t>(i));
        replies[i].write(&server);
        server.writeMessageEnd();
        bytes += buffer->getBufferAsString();
    }
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), send(ends[1], bytes.data(), bytes.size(), 0));
    for (size_t i = 0; i < replies.size(); ++i)
    {
        std::string name;
        TMessageType type = T_CALL;
        int32_t sequence = -1;
        hs2::TFetchResultsResp decoded;
        try
        {
            protocol->readMessageBegin(name, type, sequence);
            decoded.read(protocol.get());
            protocol->readMessageEnd();
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "reply " << i << ": " << e.what();
            break;
        }
        EXPECT_EQ("FetchResults", name) << "reply " << i;
        EXPECT_EQ(T_REPLY, type) << "reply " << i;
        EXPECT_EQ(static_cast<int32_t>(i), sequence) << "reply " << i;
        EXPECT_EQ(replies[i], decoded) << "reply " << i;
    }
    socket->close();
    close(ends[1]);
}

namespace {

// Serves one canned reply and keeps what is written.
class CannedReplyTransport : public apache::thrift::transport::TVirtualTransport<CannedReplyTransport>
{
public:
    explicit CannedReplyTransport(std::string in_reply)
        : TVirtualTransport<CannedReplyTransport>(apache::thrift::transport::TEGetTransportConfiguration()),
          m_reply(std::move(in_reply))
    {
    }

    bool isOpen() const override { return true; }
    uint32_t read(uint8_t* out_bytes, uint32_t in_length)
    {
        const uint32_t length = std::min(in_length, static_cast<uint32_t>(m_reply.size() - m_read));
        std::memcpy(out_bytes, m_reply.data() + m_read, length);
        m_read += length;
        return length;
    }
    void write(const uint8_t* in_bytes, uint32_t in_length)
    {
        m_written.append(reinterpret_cast<const char*>(in_bytes), in_length);
    }

    std::string m_reply;
    size_t m_read = 0;
    std::string m_written;
};

// A statement's reply with its direct results: the columns (one with type
// qualifiers), a page of string and i32 values, the operation closed.
std::string StatementReply(hs2::TExecuteStatementResp& out_reply)
{
    hs2::TExecuteStatementResp& reply = out_reply;
    reply.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    reply.status.__set_infoMessages({"one", ""});
    reply.operationHandle.operationId.guid = std::string(16, '\x03');
    reply.operationHandle.operationId.secret = std::string(16, '\x04');
    reply.operationHandle.operationType = hs2::TOperationType::EXECUTE_STATEMENT;
    reply.operationHandle.hasResultSet = true;
    hs2::TSparkDirectResults& direct = reply.directResults;
    direct.operationStatus.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    direct.operationStatus.__set_operationState(hs2::TOperationState::FINISHED_STATE);
    direct.__isset.operationStatus = true;
    hs2::TColumnDesc label;
    label.columnName = "label";
    label.position = 2;
    hs2::TTypeEntry varchar;
    varchar.primitiveEntry.type = hs2::TTypeId::VARCHAR_TYPE;
    hs2::TTypeQualifierValue length;
    length.__set_i32Value(40);
    varchar.primitiveEntry.typeQualifiers.qualifiers["characterMaximumLength"] = length;
    varchar.primitiveEntry.__isset.typeQualifiers = true;
    varchar.__isset.primitiveEntry = true;
    label.typeDesc.types = {varchar};
    hs2::TColumnDesc n;
    n.columnName = "n";
    n.position = 1;
    n.typeDesc.types.resize(1);
    n.typeDesc.types[0].__set_primitiveEntry(hs2::TPrimitiveTypeEntry());
    n.typeDesc.types[0].primitiveEntry.type = hs2::TTypeId::INT_TYPE;
    direct.resultSetMetadata.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    direct.resultSetMetadata.__set_schema(hs2::TTableSchema());
    direct.resultSetMetadata.schema.columns = {n, label};
    direct.__isset.resultSetMetadata = true;
    hs2::TColumn numbers;
    numbers.__set_i32Val(hs2::TI32Column());
    numbers.i32Val.values = {1, -7};
    numbers.i32Val.nulls = std::string(1, '\x02');
    hs2::TColumn labels;
    labels.__set_stringVal(hs2::TStringColumn());
    labels.stringVal.values.push_back("one");
    labels.stringVal.values.push_back(std::string("a\0b", 3));
    direct.resultSet.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    direct.resultSet.__set_hasMoreRows(false);
    direct.resultSet.__set_results(hs2::TRowSet());
    direct.resultSet.results.__set_columns({numbers, labels});
    direct.__isset.resultSet = true;
    direct.closeOperation.status.statusCode = hs2::TStatusCode::SUCCESS_STATUS;
    direct.__isset.closeOperation = true;
    reply.__isset.directResults = true;

    hs2::TCLIService_ExecuteStatement_result result;
    result.success = reply;
    result.__isset.success = true;
    auto buffer = std::make_shared<TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    protocol.writeMessageBegin("ExecuteStatement", apache::thrift::protocol::T_REPLY, 0);
    result.write(&protocol);
    protocol.writeMessageEnd();
    return buffer->getBufferAsString();
}

} // namespace

// The driver's client, made on the bounded protocol itself, writes a call as
// the generated client over Thrift's protocol does and reads its reply to
// the same records.
TEST(BoundedProtocol, TheClientOnTheProtocolCallsAndReadsAsThriftsClient)
{
    hs2::TExecuteStatementResp sent;
    const std::string reply = StatementReply(sent);
    hs2::TExecuteStatementReq request;
    request.sessionHandle.sessionId.guid = std::string(16, '\x01');
    request.sessionHandle.sessionId.secret = std::string(16, '\x02');
    request.statement = "SELECT n, label FROM numbers";
    request.confOverlay = {{"spark.a", "1"}};
    request.__set_runAsync(false);
    request.__set_getDirectResults(hs2::TSparkGetDirectResults());
    request.getDirectResults.maxRows = 10000;

    auto thriftsWire = std::make_shared<CannedReplyTransport>(reply);
    hs2::TCLIServiceClient thrifts(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(thriftsWire));
    hs2::TExecuteStatementResp expected;
    thrifts.ExecuteStatement(expected, request);
    ASSERT_EQ(sent, expected);

    // Over a socket, whose reply the read-ahead holds whole: the reads take
    // their inline paths.
    int ends[2] = {-1, -1};
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    auto socket = std::make_shared<apache::thrift::transport::TSocket>(ends[0]);
    socket->setRecvTimeout(10000);
    hs2::TCLIServiceClientT<apache::thrift::protocol::TEBoundedBinaryProtocol> client(
        TECreateReplyProtocol(std::make_shared<apache::thrift::transport::TBufferedTransport>(socket, 512, 512)));
    ASSERT_EQ(static_cast<ssize_t>(reply.size()), send(ends[1], reply.data(), reply.size(), 0));
    hs2::TExecuteStatementResp received;
    try
    {
        client.ExecuteStatement(received, request);
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(expected, received);
    std::string written(thriftsWire->m_written.size() + 1, '\0');
    const ssize_t length = recv(ends[1], &written[0], written.size(), MSG_DONTWAIT);
    written.resize(static_cast<size_t>(std::max<ssize_t>(0, length)));
    EXPECT_EQ(thriftsWire->m_written, written);
    socket->close();
    close(ends[1]);
}
