/*
 * Runs a connection's Thrift calls past the fault rules before, around or instead of serving them.
 * dispatchCall fetches the rule due for the call's name, lets ServeAroundCall act first, then
 * serves NextPage and OpenSession by hand and leaves other calls to the generated processor. The
 * handler is given the sequence id and the rule before it serves, so that it can record the call.
 * Wire faults serve into memory and change the finished bytes. The bool that comes back tells the
 * Thrift server whether to read another call from the connection or close it.
 */
#include "FaultingProcessor.h"
#include "KnownFieldsProtocol.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <fstream>
#include <random>

namespace FerrowTestServer {

using apache::thrift::TApplicationException;

namespace {

// Sends a complete message for the replies written by hand here. The flush comes last: without it
// a buffered transport could keep the reply while the client waits for it.
template <class Message>
void WriteMessage(apache::thrift::protocol::TProtocol* out, const std::string& name,
                  apache::thrift::protocol::TMessageType type, std::int32_t sequenceId, const Message& message)
{
    out->writeMessageBegin(name, type, sequenceId);
    message.write(out);
    out->writeMessageEnd();
    out->getTransport()->writeEnd();
    out->getTransport()->flush();
}

// A kind missing from this list is not served into memory, so its branch in MangledReply or
// ManglePage would never run.
bool IsWireFault(FaultKind kind)
{
    switch (kind)
    {
    case FaultKind::TruncatedReply:
    case FaultKind::GarbageReply:
    case FaultKind::HugeLength:
    case FaultKind::OtherCallReply:
    case FaultKind::BadMessageType:
    case FaultKind::UnequalColumns:
    case FaultKind::ShortNulls:
    case FaultKind::TruncatedArrow:
    case FaultKind::GarbageResultFile: return true;
    default: return false;
    }
}

// Calls f on every value list of the column that is set.
template <class F>
void ForEachMember(hive::TColumn& column, F f)
{
    // The lists differ in element type, so f has to be generic. Members without their flag are
    // left alone.
    if (column.__isset.boolVal) f(column.boolVal);
    if (column.__isset.byteVal) f(column.byteVal);
    if (column.__isset.i16Val) f(column.i16Val);
    if (column.__isset.i32Val) f(column.i32Val);
    if (column.__isset.i64Val) f(column.i64Val);
    if (column.__isset.doubleVal) f(column.doubleVal);
    if (column.__isset.stringVal) f(column.stringVal);
    if (column.__isset.binaryVal) f(column.binaryVal);
}

// The linked result file overwritten with as many random bytes as it held.
void GarbleResultFile(const hive::TSparkArrowResultLink& link, const ResultLinkOptions& links)
{
    // Only links under this server's own base lead to a file in the directory. An empty base has
    // to be ruled out first, since comparing zero characters matches any link.
    if (links.baseUrl.empty() || link.fileLink.compare(0, links.baseUrl.size(), links.baseUrl) != 0)
    {
        return;
    }
    // The file name lies between the base and the query string: with a base of 10 characters and
    // '?' at 15, substr(10, 5). Without a '?', find gives npos and the length is still large
    // enough to take the rest.
    const std::string name = link.fileLink.substr(links.baseUrl.size(), link.fileLink.find('?') - links.baseUrl.size());
    const std::string path = links.directory + "/" + name;
    // Opened at its end, so that tellg gives the size, which has to be known before the truncating
    // open below empties the file.
    std::ifstream original(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = original ? static_cast<std::streamoff>(original.tellg()) : 0;
    original.close();
    // Seeded with the size, so files of equal length get the same bytes and a test run can be
    // repeated.
    std::mt19937 random(static_cast<std::uint32_t>(size));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (char& byte : bytes)
    {
        byte = static_cast<char>(random());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void ManglePage(hive::TRowSet& set, FaultKind kind, const ResultLinkOptions& links)
{
    // The links in the reply stay as they are. Only the file behind them changes, so the client
    // meets the fault when it downloads the result.
    for (const hive::TSparkArrowResultLink& link : set.resultLinks)
    {
        if (kind == FaultKind::GarbageResultFile)
        {
            GarbleResultFile(link, links);
        }
    }
    if (kind == FaultKind::UnequalColumns && !set.columns.empty())
    {
        // One column loses its last value: two columns of 3 rows become 3 and 2 values. A lone
        // column is shortened itself. Empty lists are passed over, as pop_back needs an element.
        ForEachMember(set.columns.size() > 1 ? set.columns[1] : set.columns[0], [](auto& member) {
            if (!member.values.empty())
            {
                member.values.pop_back();
            }
        });
    }
    for (hive::TColumn& column : set.columns)
    {
        if (kind == FaultKind::ShortNulls)
        {
            // The null mask holds one bit per row, packed into bytes. Halving rounds down: 3 bytes
            // become 1, and a single byte becomes none, while the values keep their count.
            ForEachMember(column, [](auto& member) { member.nulls.resize(member.nulls.size() / 2); });
        }
    }
    for (hive::TSparkArrowBatch& batch : set.arrowBatches)
    {
        if (kind == FaultKind::TruncatedArrow)
        {
            batch.batch.resize(batch.batch.size() / 2);
        }
    }
}

// A FetchResults reply with its page mangled; any other reply as it is.
std::string MangledPageReply(const std::string& reply, const std::string& name, std::int32_t sequenceId, FaultKind kind,
                             const ResultLinkOptions& links)
{
    // Other replies hold a different result struct and could not be read as a page below.
    if (name != "FetchResults")
    {
        return reply;
    }
    // The buffer only observes the reply's bytes, without copying or owning them, so reply must
    // outlive the reading. The cast is there because the constructor takes a non-const pointer.
    auto read = std::make_shared<apache::thrift::transport::TMemoryBuffer>(
        reinterpret_cast<std::uint8_t*>(const_cast<char*>(reply.data())), static_cast<std::uint32_t>(reply.size()));
    apache::thrift::protocol::TBinaryProtocol in(read);
    std::string readName;
    apache::thrift::protocol::TMessageType type;
    std::int32_t readSequence = 0;
    // The header has to be read to reach the result behind it. Its message type is used again for
    // the new header.
    in.readMessageBegin(readName, type, readSequence);
    hive::TCLIService_FetchResults_result result;
    result.read(&in);
    // The page is changed as decoded data and then encoded afresh, so its lengths fit what is
    // written. The client gets well-formed Thrift whose contents disagree.
    ManglePage(result.success.results, kind, links);
    auto written = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol out(written);
    out.writeMessageBegin(name, type, sequenceId);
    result.write(&out);
    out.writeMessageEnd();
    return written->getBufferAsString();
}

// The binary protocol's byte order, highest byte first: 12 becomes 00 00 00 0C.
std::string BigEndian(std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return std::string(bytes, 4);
}

// The reply the wire fault makes of a served reply (a versioned message:
// version word, name length, name, sequence id, result).
std::string MangledReply(const std::string& reply, const std::string& name, std::int32_t sequenceId, FaultKind kind,
                         const ResultLinkOptions& links)
{
    // Where the sequence id begins: 4 bytes of version word, 4 of name length, then the name. For
    // "GetInfo" that is 8 + 7 = 15.
    const std::size_t nameEnd = 8 + name.size();
    switch (kind)
    {
    case FaultKind::TruncatedReply: return reply.substr(0, reply.size() / 2);
    case FaultKind::GarbageReply:
    {
        // Seeded with the sequence id, so the same call number gives the same 64 bytes each time.
        std::mt19937 random(static_cast<std::uint32_t>(sequenceId));
        std::string bytes(64, '\0');
        for (char& byte : bytes)
        {
            byte = static_cast<char>(random());
        }
        return bytes;
    }
    // Announces a name of 2147483647 bytes, the largest a signed 32-bit length can hold, and then
    // sends only the real name.
    case FaultKind::HugeLength: return reply.substr(0, 4) + BigEndian(0x7FFFFFFFu) + name;
    case FaultKind::OtherCallReply:
    {
        // The substitute must differ from the call's own name, so GetInfo itself is answered as
        // CloseSession. The length is written anew for it, and the sequence id and result follow
        // unchanged. The min keeps substr from throwing on a reply shorter than its header.
        const std::string other = name == "GetInfo" ? "CloseSession" : "GetInfo";
        return reply.substr(0, 4) + BigEndian(static_cast<std::uint32_t>(other.size())) + other +
               reply.substr(std::min(nameEnd, reply.size()));
    }
    case FaultKind::BadMessageType:
    {
        // The version word's low byte is the message type.
        std::string mangled = reply;
        // Byte 3 is the low byte of the version word. Thrift's message types run from 1 to 4, so
        // 105 is none of them.
        if (mangled.size() > 3)
        {
            mangled[3] = static_cast<char>(105);
        }
        return mangled;
    }
    default: return MangledPageReply(reply, name, sequenceId, kind, links);
    }
}

} // namespace

// On entry the header of the request has been read but not its arguments. A branch that answers
// and returns true has to consume them, or the next call would be read from the middle of this
// one.
std::optional<bool> ServeAroundCall(const std::optional<FaultRule>& in_fault, ServiceState& io_state,
                                    apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                                    const std::string& name, std::int32_t sequenceId, const ServeInto& in_serve)
{
    if (!in_fault)
    {
        return std::nullopt;
    }
    const FaultKind kind = in_fault->kind;
    if (kind == FaultKind::Delay)
    {
        io_state.Pause(in_fault->delayMilliseconds);
        return std::nullopt;
    }
    if (kind == FaultKind::ApplicationException || kind == FaultKind::DropConnection)
    {
        // The handler never sees these calls, so they are recorded here. The arguments are not
        // decoded, which leaves just the name and sequence id to note.
        io_state.Record({name, sequenceId, "", "", true});
        if (kind == FaultKind::DropConnection)
        {
            return false; // the connection ends without a reply
        }
        in->skip(apache::thrift::protocol::T_STRUCT);
        in->readMessageEnd();
        in->getTransport()->readEnd();
        const TApplicationException exception(
            static_cast<TApplicationException::TApplicationExceptionType>(in_fault->applicationExceptionType),
            in_fault->message);
        WriteMessage(out, name, apache::thrift::protocol::T_EXCEPTION, sequenceId, exception);
        return true;
    }
    if (kind == FaultKind::DropAfterServing)
    {
        // The call takes effect, its reply is lost with the connection.
        auto discarded = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
        apache::thrift::protocol::TBinaryProtocol sink(discarded);
        in_serve(&sink);
        return false;
    }
    if (IsWireFault(kind))
    {
        // The call is served into memory, and what the fault makes of its
        // reply written in its place; the connection closes after the
        // replies a client cannot read to their end.
        auto served = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
        apache::thrift::protocol::TBinaryProtocol sink(served);
        in_serve(&sink);
        const std::string bytes =
            MangledReply(served->getBufferAsString(), name, sequenceId, kind, io_state.Options().resultLinks);
        // The bytes go straight to the transport, since a protocol object would put its own
        // framing around them.
        out->getTransport()->write(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   static_cast<std::uint32_t>(bytes.size()));
        out->getTransport()->writeEnd();
        out->getTransport()->flush();
        // The remaining wire faults send a message of complete length, so the stream stays in step
        // and the connection can go on.
        return kind != FaultKind::TruncatedReply && kind != FaultKind::GarbageReply && kind != FaultKind::HugeLength;
    }
    // Kinds such as NextPage get here and are left to the caller.
    return std::nullopt;
}

bool FaultingProcessor::dispatchCall(apache::thrift::protocol::TProtocol* wire, apache::thrift::protocol::TProtocol* out,
                                     const std::string& name, std::int32_t sequenceId, void* context)
{
    KnownFieldsProtocol known(*wire);
    // The wrapper lives on this stack frame and reads from wire. Both the lambda below and the
    // hand-served calls must read through in, or they would bypass it.
    apache::thrift::protocol::TProtocol* in = ServesExtensions(m_state.Options().profile) ? wire : &known;
    // The server's event handler made the context for this connection.
    m_handler->BindConnection(static_cast<ConnectionRecord*>(context));
    std::optional<FaultRule> fault = m_state.NextFault(name);
    // The handler records a call it serves under a rule as faulted.
    const std::optional<bool> taken =
        ServeAroundCall(fault, m_state, in, out, name, sequenceId, [&](apache::thrift::protocol::TProtocol* sink) {
            // Handed over without a move, because ServeAroundCall still holds a reference to this
            // same rule.
            m_handler->Prepare(sequenceId, fault);
            hive::TCLIServiceProcessor::dispatchCall(in, sink, name, sequenceId, context);
        });
    if (taken)
    {
        return *taken;
    }
    // The kind is compared before the rule is moved away below. A NextPage rule on another call
    // falls through to ordinary serving.
    if (fault && fault->kind == FaultKind::NextPage && name == "FetchResults")
    {
        m_handler->Prepare(sequenceId, std::move(fault)); // recorded as faulted
        ServeNextPage(in, out, sequenceId);
        return true;
    }
    m_handler->Prepare(sequenceId, std::move(fault));
    if (name == "OpenSession")
    {
        ServeOpenSession(in, out, sequenceId);
        return true;
    }
    return hive::TCLIServiceProcessor::dispatchCall(in, out, name, sequenceId, context);
}

// A fresh request holds client_protocol's default with its flag set, so a
// request read into one could not tell an offered HIVE_CLI_SERVICE_PROTOCOL_V8
// from none. This one starts with the flag clear: set after the read, the
// client offered a version.
void FaultingProcessor::ServeOpenSession(apache::thrift::protocol::TProtocol* in,
                                         apache::thrift::protocol::TProtocol* out, std::int32_t sequenceId)
{
    hive::TCLIService_OpenSession_args args;
    args.req.__isset.client_protocol = false;
    args.read(in);
    in->readMessageEnd();
    in->getTransport()->readEnd();
    hive::TCLIService_OpenSession_result result;
    try
    {
        m_handler->OpenSession(result.success, args.req);
        // The generated write leaves success out unless this flag is set, and the client would
        // then report a missing result.
        result.__isset.success = true;
    }
    catch (const std::exception& e)
    {
        // A failure becomes an exception reply, so the client gets an answer and the connection
        // stays usable.
        WriteMessage(out, "OpenSession", apache::thrift::protocol::T_EXCEPTION, sequenceId,
                     TApplicationException(e.what()));
        return;
    }
    WriteMessage(out, "OpenSession", apache::thrift::protocol::T_REPLY, sequenceId, result);
}

// The page one page further than the request names: its rows and its true
// offset, as a server whose cursor had moved on would answer.
void FaultingProcessor::ServeNextPage(apache::thrift::protocol::TProtocol* in, apache::thrift::protocol::TProtocol* out,
                                      std::int32_t sequenceId)
{
    hive::TCLIService_FetchResults_args args;
    args.read(in);
    in->readMessageEnd();
    in->getTransport()->readEnd();
    // With offset 200 and maxRows 100 the handler is asked for offset 300. A request with no
    // offset, or a negative one, names no position to move on from and goes through unchanged.
    if (args.req.__isset.startRowOffset && args.req.startRowOffset >= 0)
    {
        args.req.startRowOffset += args.req.maxRows;
    }
    hive::TCLIService_FetchResults_result result;
    m_handler->FetchResults(result.success, args.req);
    result.__isset.success = true;
    WriteMessage(out, "FetchResults", apache::thrift::protocol::T_REPLY, sequenceId, result);
}

// Handler and processor are new for each connection, but they share m_state, so fault rules and
// call records span connections.
std::shared_ptr<apache::thrift::TProcessor>
ConnectionProcessorFactory::getProcessor(const apache::thrift::TConnectionInfo&)
{
    return std::make_shared<FaultingProcessor>(std::make_shared<ServiceHandler>(m_state), m_state);
}

} // namespace FerrowTestServer
