// The HTTP framing and the reading of replies, over a socket to a scripted
// raw responder on 127.0.0.1.
#include "http_client_testing.h"

#include <thrift/TConfiguration.h>
#include <thrift/protocol/TBinaryProtocol.h>

#include <gtest/gtest.h>

using namespace FerrowTest;

namespace {

// Each row becomes one parameterised test. A row expects either a body or an error, and the body
// is compared only when the error text is empty.
struct ReplyCase
{
    // Printed by PrintTo and turned into the test's name suffix, so it must stay unique even after
    // the other characters have become underscores: "a b" and "a-b" would collide.
    const char* name;
    std::vector<std::string> pieces;
    // Body bytes to read; -1 reads to the end of a chunked body.
    int64_t count;
    std::string body;
    std::string error;
};

// The length counts only the x characters. The whole line is 10 bytes longer, 8 for "X-Long: " and
// 2 for the line end, so LongHeader(1000) returns 1010 bytes.
std::string LongHeader(size_t in_length)
{
    return "X-Long: " + std::string(in_length, 'x') + "\r\n";
}

// Ends just before the number, so that each row can append its own status code, as in UNRECOGNIZED
// + "500".
const std::string UNRECOGNIZED = "transport: Bad Status: Unrecognized response with no error message header. "
                                 "Status code: ";

// The rows run from accepted framing through broken or oversized framing to status lines that the
// client reports as errors.
std::vector<ReplyCase> ReplyCases()
{
    std::string manyHeaders;
    // Many moderate lines are needed here, because one huge line would hit the line cap first. At
    // 1010 bytes each, the loop stops after 1039 lines with 1049390 bytes, just past the 1048576
    // of the block cap.
    while (manyHeaders.size() <= 1024 * 1024)
    {
        manyHeaders += LongHeader(1000);
    }
    // The error header's value is kept from right behind the colon. ": bad user" keeps its space
    // and shows two spaces after the comma in the expected text, while ":denied" shows one. The
    // row with the endless header sends no line end at all, so the cap has to act while the line
    // is still being collected.
    return {
        {"interim 100 then 200", {"HTTP/1.1 100 Continue\r\n\r\n", Reply("HTTP/1.1 200 OK", "hello")}, 5, "hello", ""},
        {"chunked with an extension and a trailer",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "5;name=value\r\nhello\r\n",
          "0\r\nX-Trailer: t\r\n\r\n"},
         -1,
         "hello",
         ""},
        {"chunked in two chunks", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"},
         -1, "abcde", ""},
        {"Content-Length body in pieces",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", "\r\n01234", "567", "89"}, 10, "0123456789", ""},
        {"body with the headers", {Reply("HTTP/1.1 200 OK", "0123456789")}, 10, "0123456789", ""},
        {"header line over 1024 bytes", {Reply("HTTP/1.1 200 OK", "ok", LongHeader(5000))}, 2, "ok", ""},
        {"no length and no chunking has no body", {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n"}, -1, "", ""},
        {"bare LF is no line end", {"HTTP/1.1 200 OK\nContent-Length: 2\n\nok"}, 2, "",
         "transport: Could not refill buffer"},
        {"end of stream in the headers", {"HTTP/1.1 200 OK\r\nContent-Le"}, 2, "", "transport: Could not refill buffer"},
        {"end of stream in the body", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}, 9, "",
         "transport: Could not refill buffer"},
        {"header line over the cap", {"HTTP/1.1 200 OK\r\nX-Endless: " + std::string(1024 * 1024 + 10, 'x')}, 2, "",
         "transport: HTTP header line longer than 1048576 bytes"},
        {"header block over the cap", {"HTTP/1.1 200 OK\r\n" + manyHeaders + "\r\n"}, 2, "",
         "transport: HTTP header block longer than 1048576 bytes"},
        {"no status code", {"HTTP/1.1\r\n\r\n"}, 2, "",
         "transport: Bad Status: No status code, status string is: HTTP/1.1"},
        {"no reason phrase", {"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"}, 2, "",
         "transport: Bad Status: No status message, status string is: HTTP/1.1 200"},
        {"204 is unrecognized", {"HTTP/1.1 204 No Content\r\n\r\n"}, -1, "",
         "transport: Bad Status: Unrecognized response:HTTP/1.1 204 No Content"},
        {"302 outside browser sign-in", {Reply("HTTP/1.1 302 Found", "", "Location: https://x/\r\n")}, -1, "",
         "transport: Bad Status: Unrecognized response:HTTP/1.1 302 Found"},
        {"401 without an error header", {Reply("HTTP/1.1 401 Unauthorized", "")}, -1, "",
         "TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "the server asks for credentials: set AuthMech with UID and PWD.)"},
        {"403 without an error header", {Reply("HTTP/1.1 403 Forbidden", "")}, -1, "",
         "TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 403 (Forbidden): "
        "the server asks for credentials: set AuthMech with UID and PWD.)"},
        {"401 with an error header", {Reply("HTTP/1.1 401 Unauthorized", "", "X-ThriftServer-Error-Message: bad user\r\n")},
         -1, "", "TEAuthErrorWithDetails(HTTP Response code: 401 ,  bad user)"},
        {"403 with an error header", {Reply("HTTP/1.1 403 Forbidden", "", "X-ThriftServer-Error-Message:denied\r\n")}, -1,
         "", "TEAuthErrorWithDetails(HTTP Response code: 403 , denied)"},
        {"500 with an error header", {Reply("HTTP/1.1 500 Server Error", "", "X-ThriftServer-Error-Message:msg\r\n")}, -1,
         "", "transport: HTTP Response code: 500 , msg"},
        {"500 without an error header", {Reply("HTTP/1.1 500 Server Error", "")}, -1, "", UNRECOGNIZED + "500"},
        {"400 without token words", {Reply("HTTP/1.1 400 Bad Request", "")}, -1, "", UNRECOGNIZED + "400"},
        {"429 with the base hooks", {Reply("HTTP/1.1 429 Too Many Requests", "", "Retry-After: 3\r\n")}, -1, "",
         UNRECOGNIZED + "429"},
    };
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReplyCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ReplyCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

// Holds no state, since every row builds its own session in the test body.
class ReplyTable : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyTable, DeliversTheBodyOrFails)
{
    const ReplyCase& reply = GetParam();
    // The responder closes the connection after the last piece, so the rows cut off in the headers
    // or the body meet an end of stream instead of waiting for more bytes.
    HttpSession session({Exchange{reply.pieces, true}});
    const Outcome outcome = CallAndRead(*session.client, reply.count);
    EXPECT_EQ(reply.error, outcome.error);
    // A failing row may have delivered some bytes before the error, and these are deliberately
    // left unchecked.
    if (reply.error.empty())
    {
        EXPECT_EQ(reply.body, outcome.body);
    }
}

// The generator below gives each row a readable name: "204 is unrecognized" runs as
// Replies/ReplyTable.DeliversTheBodyOrFails/204_is_unrecognized.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable, ::testing::ValuesIn(ReplyCases()),
                         [](const ::testing::TestParamInfo<ReplyCase>& in_info) {
                             std::string name;
                             for (const char* c = in_info.param.name; '\0' != *c; ++c)
                             {
                                 // GoogleTest accepts only letters, digits and underscores here.
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// Bytes left over from one reply would be taken for the status line of the next, as both arrive on
// the same connection.
TEST(HttpFraming, ReadEndFinishesAPartlyReadChunkedBodyAndTheNextCallIsRead)
{
    HttpSession session({Exchange{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3\r\nefg\r\n"
                                   "0\r\nX-Trailer: 1\r\n\r\n"}},
                         Exchange{{Reply("HTTP/1.1 200 OK", "second")}}});
    Send(*session.client, "one");
    // Stops in the middle of the first chunk. "cd", the chunk "efg", the last chunk and the
    // trailer are still unread when readEnd is called.
    EXPECT_EQ("ab", ReadExactly(*session.client, 2));
    EXPECT_EQ(0u, session.client->readEnd());
    EXPECT_EQ("second", CallAndRead(*session.client, 6).body);
    EXPECT_EQ(2u, session.responder.Requests().size());
}

// The long header line has 3010 bytes, which fit neither 1024 nor 2048, so two doublings lead to
// 4096.
TEST(HttpFraming, TheLineBufferGrowsByDoublingAndOpenAndCloseReplaceIt)
{
    // After the first reply the responder closes and goes back to accepting, so the second
    // exchange is served on the connection made by the later open().
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok", LongHeader(3000))}, true},
                         Exchange{{Reply("HTTP/1.1 200 OK", "again")}}});
    EXPECT_EQ(1024u, session.client->LineCapacity());
    EXPECT_EQ("ok", CallAndRead(*session.client, 2).body);
    // The buffer keeps its grown size after the reply has been read.
    EXPECT_EQ(4096u, session.client->LineCapacity());
    session.client->close();
    EXPECT_FALSE(session.client->HoldsLineBuffer());
    uint8_t byte = 0;
    // Reading while closed must raise an error, as there is no line buffer left to read into.
    EXPECT_EQ("transport: The HTTP transport is closed", Describe([&] { session.client->read(&byte, 1); }));
    session.client->open();
    EXPECT_TRUE(session.client->HoldsLineBuffer());
    // Opening starts again with the initial size and does not bring back the grown one.
    EXPECT_EQ(1024u, session.client->LineCapacity());
    EXPECT_EQ("again", CallAndRead(*session.client, 5).body);
}

// Thrift counts the bytes read against the largest message: the count
// starts over with every reply, so the total of many replies on one
// connection never reaches the limit, while one reply beyond it does.
TEST(HttpFraming, EveryReplyIsCountedAloneAgainstTheMessageSizeLimit)
{
    // Eight of these make 8000 body bytes. With a limit of 4096, a count that was not reset would
    // fail by the fifth reply at the latest.
    const std::string thousand(1000, 'm');
    // No exchange closes the connection, so all nine replies share it and a running total would
    // have the chance to build up.
    std::vector<Exchange> script(8, Exchange{{Reply("HTTP/1.1 200 OK", thousand)}});
    script.push_back(Exchange{{Reply("HTTP/1.1 200 OK", std::string(5000, 'b'))}});
    RawResponder responder(script);
    auto configuration = std::make_shared<apache::thrift::TConfiguration>(4096);
    // The limit reaches the client through the socket's configuration, which is why the socket is
    // built here by hand.
    auto socket = std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", responder.Port(), configuration);
    TESettings settings = PlainSettings();
    RecordingHttpClient client(socket, "127.0.0.1", std::to_string(responder.Port()), settings, nullptr, nullptr);
    client.open();
    for (int call = 0; call < 8; ++call)
    {
        EXPECT_EQ(thousand, CallAndRead(client, 1000).body) << call;
    }
    // The body of 5000 bytes is beyond 4096 on its own, which shows that the reset does not switch
    // the limit off.
    EXPECT_EQ("transport: MaxMessageSize reached", CallAndRead(client, 5000).error);
}

// Only the announcement arrives: the length alone is refused, before any
// body byte is awaited or buffered.
TEST(HttpFraming, AnnouncedLengthsBeyondTheLimitAreRefusedUpFront)
{
    // The first length is the largest 32-bit value, the second is only moderately above 4096, and
    // the third is the 32-bit maximum again as a hexadecimal chunk size.
    const std::vector<std::string> heads = {"HTTP/1.1 200 OK\r\nContent-Length: 4294967295\r\n\r\n",
                                            "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n",
                                            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\n"};
    for (const std::string& head : heads)
    {
        RawResponder responder({Exchange{{head}}});
        auto configuration = std::make_shared<apache::thrift::TConfiguration>(4096);
        auto socket =
            std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", responder.Port(), configuration);
        TESettings settings = PlainSettings();
        RecordingHttpClient client(socket, "127.0.0.1", std::to_string(responder.Port()), settings, nullptr, nullptr);
        client.open();
        // Asking for one byte is enough. The responder closes after the head, so a client that
        // waited for the body would meet the end of the stream and report another error.
        EXPECT_EQ("transport: MaxMessageSize reached", CallAndRead(client, 1).error) << head;
    }
}

// The reply is composed in memory by a second protocol object, so the test needs no hand-written
// message bytes.
TEST(HttpFraming, AThriftMessageRoundTripsThroughTheBinaryProtocol)
{
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol writer(buffer);
    writer.writeMessageBegin("GetInfo", apache::thrift::protocol::T_REPLY, 7);
    // Longer than the 1024 bytes the client's line buffer starts with, so the string cannot fit
    // into it at its first size.
    writer.writeString(std::string(3000, 'v'));
    writer.writeMessageEnd();
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", buffer->getBufferAsString())}}});
    // The protocol wants a shared pointer, but the session keeps ownership. The empty deleter
    // prevents the client from being destroyed twice.
    std::shared_ptr<RecordingHttpClient> shared(session.client.get(), [](RecordingHttpClient*) {});
    apache::thrift::protocol::TBinaryProtocol protocol(shared);
    protocol.writeMessageBegin("GetInfo", apache::thrift::protocol::T_CALL, 7);
    protocol.writeMessageEnd();
    // Ending the message in the protocol sends nothing. The request goes out only with this flush,
    // and the responder replies only after a complete request.
    session.client->flush();
    std::string name;
    apache::thrift::protocol::TMessageType type;
    int32_t sequence = 0;
    protocol.readMessageBegin(name, type, sequence);
    std::string value;
    protocol.readString(value);
    protocol.readMessageEnd();
    EXPECT_EQ("GetInfo", name);
    EXPECT_EQ(apache::thrift::protocol::T_REPLY, type);
    EXPECT_EQ(7, sequence);
    EXPECT_EQ(std::string(3000, 'v'), value);
}

} // namespace
