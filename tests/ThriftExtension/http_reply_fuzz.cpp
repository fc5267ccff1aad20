// Fuzz entry point of the HTTP client's reading of replies: status lines,
// headers (cookies, authentication challenges, Retry-After in both forms),
// sized, chunked and unannounced bodies, several replies on one connection.
//
// Input: one byte choosing the size of the reads of a body (1 + byte % 64),
// then the server's bytes. The client sends a request and reads its reply's
// body, three times. Only Thrift's transport errors and the driver's errors
// (ErrorException) may end a run.
//
// Built as an ordinary program, it runs hand-written replies and their
// mutations; files named on the command line are run as they are.
#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETHttpClient.h"

#include "Support/Exceptions/ErrorException.h"

#include "FuzzCorpus.h"
#include "scripted_transport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A body larger than this is not read further: the entry point fuzzes the
// framing, not the size of what a reply may carry.
constexpr uint32_t MAX_BODY = 1u << 20;

// Body bytes read over all runs: a corpus that reaches no body tests little.
size_t g_bodyBytes = 0;

void ReadBody(apache::thrift::transport::TETHttpClient& io_client, uint32_t in_readSize)
{
    uint8_t buffer[64];
    uint32_t total = 0;
    for (uint32_t got = io_client.read(buffer, in_readSize); 0 != got && total < MAX_BODY;
         got = io_client.read(buffer, in_readSize))
    {
        total += got;
    }
    g_bodyBytes += total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    const uint32_t readSize = 1 + data[0] % 64;
    Tavro::ThriftExtension::TESettings settings;
    settings.m_httpPath = "/cliservice";
    settings.m_httpUserAgent = "FerrowFuzz/1.0";
    auto peer = std::make_shared<FerrowFuzz::ScriptedTransport>(data + 1, size - 1);
    apache::thrift::transport::TETHttpClient client(peer, "127.0.0.1", "10001", settings, nullptr, nullptr);
    try
    {
        client.open();
        for (int exchange = 0; exchange < 3; ++exchange)
        {
            const uint8_t request[] = {'r', 'e', 'q'};
            client.write(request, sizeof(request));
            client.flush();
            ReadBody(client, readSize);
        }
    }
    catch (const apache::thrift::TException&)
    {
    }
    catch (const Tavro::Support::ErrorException&)
    {
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
namespace {

std::vector<std::string> Seeds()
{
    const std::string sized = "HTTP/1.1 200 OK\r\nContent-Type: application/x-thrift\r\nContent-Length: 5\r\n\r\nhello";
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: a=b; Path=/\r\n\r\n"
                                "5\r\nhello\r\n1a;ext=1\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nTrailer: x\r\n\r\n";
    const std::vector<std::string> replies = {
        sized + sized + chunked,
        chunked + sized,
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nthe body runs to the end",
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 7\r\nContent-Length: 4\r\n\r\nbusy" + sized,
        "HTTP/1.1 429 Too Many Requests\r\nRetry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate abcd\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: https://elsewhere/\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\n" + sized,
        "HTTP/1.0 200 OK\r\nContent-Length: 4294967296\r\n\r\nab",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffff\r\nab",
        "HTTP/1.1 200 OK\r\nX-Long: " + std::string(3000, 'x') + "\r\nContent-Length: 1\r\n\r\nz",
        "HTTP/1.1 500 Internal Server Error\r\nx-thriftserver-error-message: went wrong\r\nContent-Length: 2\r\n\r\nno",
    };
    std::vector<std::string> seeds;
    for (size_t i = 0; i < replies.size(); ++i)
    {
        seeds.push_back(std::string(1, static_cast<char>(i * 7)) + replies[i]);
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    const int result = FerrowFuzz::RunCorpus(argc, argv, Seeds(), 1000, 1);
    std::printf("%zu body bytes read\n", g_bodyBytes);
    return (1 == argc && 0 == g_bodyBytes) ? 1 : result;
}
#endif
