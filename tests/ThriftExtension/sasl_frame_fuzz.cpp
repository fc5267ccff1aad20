// Fuzz entry point of the SASL transport's reading: the negotiation frames
// (status, length, payload) and the data frames after them, without a
// security layer (wrapped frames need the library's negotiated layer).
//
// Input: one byte choosing after how many challenges the mechanism calls
// itself complete (byte % 4) and the size of the data reads (1 + byte / 4),
// then the server's bytes. The transport is opened, and its data read to the
// end (at most 1 MiB) and then as one reply through the driver's reply
// protocol. Only Thrift's errors may end a run.
//
// Built as an ordinary program, it runs hand-written exchanges and their
// mutations; files named on the command line are run as they are.
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TSaslTransport.h"

#include <thrift-generated/TCLIService.h>

#include "FuzzCorpus.h"
#include "scripted_transport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A mechanism without the library: empty responses, complete after the
// challenges the input chose.
class ScriptedSasl : public sasl::TSasl
{
public:
    explicit ScriptedSasl(int in_challenges) : m_challenges(in_challenges)
    {
        m_chosenMechanism = "PLAIN";
        m_complete = 0 == in_challenges;
    }

    uint8_t* evaluateChallengeOrResponse(const uint8_t*, uint32_t, uint32_t* out_length) override
    {
        *out_length = 0;
        m_complete = --m_challenges <= 0;
        return m_response;
    }
    bool hasInitialResponse() override { return true; }

private:
    int m_challenges;
    uint8_t m_response[1] = {0};
};

constexpr uint32_t MAX_DATA = 1u << 20;

// Data bytes read and replies decoded over all runs.
size_t g_dataBytes = 0;
size_t g_replies = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    const uint32_t readSize = 1 + data[0] / 4;
    auto peer = std::make_shared<FerrowFuzz::ScriptedTransport>(data + 1, size - 1);
    auto transport = std::make_shared<apache::thrift::transport::TSaslClientTransport>(
        std::make_shared<ScriptedSasl>(data[0] % 4), peer, 4096);
    try
    {
        transport->open();
        std::vector<uint8_t> buffer(readSize);
        uint32_t total = 0;
        for (uint32_t got = transport->read(buffer.data(), readSize); 0 != got && total < MAX_DATA;
             got = transport->read(buffer.data(), readSize))
        {
            total += got;
            g_dataBytes += got;
        }
    }
    catch (const apache::thrift::TException& e)
    {
        if (nullptr != std::getenv("FERROW_FUZZ_VERBOSE"))
        {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // The same bytes again, the data frames read as a reply by the client.
    peer = std::make_shared<FerrowFuzz::ScriptedTransport>(data + 1, size - 1);
    transport = std::make_shared<apache::thrift::transport::TSaslClientTransport>(
        std::make_shared<ScriptedSasl>(data[0] % 4), peer, 4096);
    try
    {
        transport->open();
        apache::hive::service::cli::thrift::TCLIServiceClient client(
            apache::thrift::protocol::TECreateReplyProtocol(transport));
        apache::hive::service::cli::thrift::TExecuteStatementResp reply;
        client.recv_ExecuteStatement(reply);
        ++g_replies;
    }
    catch (const apache::thrift::TException&)
    {
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
namespace {

std::string BigEndian(uint32_t in_value)
{
    const char bytes[4] = {static_cast<char>(in_value >> 24), static_cast<char>(in_value >> 16),
                           static_cast<char>(in_value >> 8), static_cast<char>(in_value)};
    return std::string(bytes, 4);
}

std::string Negotiation(int in_status, const std::string& in_payload)
{
    return std::string(1, static_cast<char>(in_status)) + BigEndian(static_cast<uint32_t>(in_payload.size())) +
           in_payload;
}

std::string DataFrame(const std::string& in_payload)
{
    return BigEndian(static_cast<uint32_t>(in_payload.size())) + in_payload;
}

std::vector<std::string> Seeds()
{
    // A versioned ExecuteStatement reply: status SUCCESS, nothing else.
    const std::string reply = std::string("\x80\x01\x00\x02\x00\x00\x00\x10", 8) + "ExecuteStatement" +
                              std::string("\x00\x00\x00\x01\x0c\x00\x00\x0c\x00\x01\x08\x00\x01\x00\x00\x00\x00"
                                          "\x00\x00\x00",
                                          20);
    const std::string complete = Negotiation(5, "");
    return {
        std::string(1, 4 * 7) + complete + DataFrame(reply),
        std::string(1, 4 * 2 + 1) + Negotiation(2, "challenge") + complete + DataFrame(reply.substr(0, 9)) +
            DataFrame(reply.substr(9)),
        std::string(1, static_cast<char>(4 * 31 + 2)) + Negotiation(2, "a") + Negotiation(2, "b") + complete + DataFrame(reply) +
            DataFrame("") + DataFrame(std::string(5000, 'd')),
        std::string(1, 0) + Negotiation(3, "bad password"),
        std::string(1, 4) + complete + BigEndian(0x7FFFFFFF) + "short",
    };
}

} // namespace

int main(int argc, char** argv)
{
    const int result = FerrowFuzz::RunCorpus(argc, argv, Seeds(), 1000, 1);
    std::printf("%zu data bytes read, %zu replies decoded\n", g_dataBytes, g_replies);
    return (1 == argc && 0 == g_replies) ? 1 : result;
}
#endif
