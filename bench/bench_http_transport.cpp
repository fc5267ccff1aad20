// The HTTP client's cost per call and per reply byte beside Thrift's
// buffered socket transport carrying the same request and reply bytes: a
// small call the size of a GetOperationStatus exchange, and a 100 MB reply
// with Content-Length and chunked. The peer is a loopback thread answering
// every request with its canned reply.
#include "bench_reference.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETHttpClient.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TETHttpClient;
using apache::thrift::transport::TSocket;

// Answers each request (an HTTP head when asked, then a body of known size)
// with the reply, until the client goes.
class LoopbackPeer
{
public:
    LoopbackPeer(bool in_http, size_t in_bodySize, std::string in_reply)
        : m_http(in_http), m_bodySize(in_bodySize), m_reply(std::move(in_reply))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackPeer()
    {
        m_thread.join();
        ::close(m_listener);
    }

    int Port() const { return m_port; }

private:
    void Serve()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        const int yes = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        std::string pending;
        char buffer[4096];
        for (;;)
        {
            size_t need = m_bodySize;
            for (;;)
            {
                const size_t headEnd = m_http ? pending.find("\r\n\r\n") : 0;
                const size_t headSize = m_http ? headEnd + 4 : 0;
                if ((std::string::npos != headEnd) && (pending.size() >= headSize + m_bodySize))
                {
                    need = headSize + m_bodySize;
                    break;
                }
                const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                {
                    ::close(connection);
                    return;
                }
                pending.append(buffer, static_cast<size_t>(got));
            }
            pending.erase(0, need);
            for (size_t sent = 0; sent < m_reply.size();)
            {
                const ssize_t put = ::send(connection, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                {
                    ::close(connection);
                    return;
                }
                sent += static_cast<size_t>(put);
            }
        }
    }

    bool m_http;
    size_t m_bodySize;
    std::string m_reply;
    int m_listener;
    int m_port = 0;
    std::thread m_thread;
};

Tavro::ThriftExtension::TESettings BenchSettings()
{
    Tavro::ThriftExtension::TESettings settings;
    settings.m_httpPath = "/cliservice";
    settings.m_httpUserAgent = "FerrowBench/1.0";
    return settings;
}

std::string ContentLengthReply(const std::string& in_body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(in_body.size()) + "\r\n\r\n" + in_body;
}

std::string ChunkedReply(const std::string& in_body, size_t in_chunk)
{
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (size_t at = 0; at < in_body.size(); at += in_chunk)
    {
        const size_t piece = std::min(in_chunk, in_body.size() - at);
        std::snprintf(size, sizeof(size), "%zx\r\n", piece);
        reply += size;
        reply.append(in_body, at, piece);
        reply += "\r\n";
    }
    return reply + "0\r\n\r\n";
}

void HttpCalls(benchmark::State& io_state, const std::string& in_reply, size_t in_replyBody)
{
    const std::string request(40, 'q');
    LoopbackPeer peer(true, request.size(), in_reply);
    {
        const int port = peer.Port();
        Tavro::ThriftExtension::TESettings settings = BenchSettings();
        auto socket = std::make_shared<TSocket>("127.0.0.1", port);
        socket->setNoDelay(true);
        TETHttpClient client(socket, "127.0.0.1", std::to_string(port), settings, nullptr, nullptr);
        client.open();
        std::vector<uint8_t> body(in_replyBody);
        for (auto _ : io_state)
        {
            client.write(reinterpret_cast<const uint8_t*>(request.data()), static_cast<uint32_t>(request.size()));
            client.flush();
            client.readAll(body.data(), static_cast<uint32_t>(body.size()));
            client.readEnd();
            benchmark::DoNotOptimize(body.data());
        }
        client.close();
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * in_replyBody));
}

void BinaryCalls(benchmark::State& io_state, size_t in_replyBody)
{
    const std::string request(40, 'q');
    LoopbackPeer peer(false, request.size(), std::string(in_replyBody, 'r'));
    {
        const int port = peer.Port();
        auto socket = std::make_shared<TSocket>("127.0.0.1", port);
        socket->setNoDelay(true);
        TBufferedTransport transport(socket);
        transport.open();
        std::vector<uint8_t> body(in_replyBody);
        for (auto _ : io_state)
        {
            transport.write(reinterpret_cast<const uint8_t*>(request.data()), static_cast<uint32_t>(request.size()));
            transport.flush();
            transport.readAll(body.data(), static_cast<uint32_t>(body.size()));
            benchmark::DoNotOptimize(body.data());
        }
        transport.close();
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * in_replyBody));
}

const size_t SMALL_REPLY = 60;
const size_t LARGE_REPLY = 100 * 1024 * 1024;

const bool s_registered = [] {
    const std::string small(SMALL_REPLY, 's');
    FerrowBench::RegisterWithReference(
        "HttpCall/GetOperationStatusSized",
        [small](benchmark::State& io_state) { HttpCalls(io_state, ContentLengthReply(small), SMALL_REPLY); },
        "binary transport", [](benchmark::State& io_state) { BinaryCalls(io_state, SMALL_REPLY); });
    const std::string large(LARGE_REPLY, 'l');
    auto contentLength = FerrowBench::RegisterWithReference(
        "HttpReply/100MB/ContentLength",
        [large](benchmark::State& io_state) { HttpCalls(io_state, ContentLengthReply(large), LARGE_REPLY); },
        "binary transport", [](benchmark::State& io_state) { BinaryCalls(io_state, LARGE_REPLY); });
    auto chunked = FerrowBench::RegisterWithReference(
        "HttpReply/100MB/Chunked",
        [large](benchmark::State& io_state) { HttpCalls(io_state, ChunkedReply(large, 1024 * 1024), LARGE_REPLY); },
        "binary transport", [](benchmark::State& io_state) { BinaryCalls(io_state, LARGE_REPLY); });
    for (auto* benchmark : {contentLength.first, contentLength.second, chunked.first, chunked.second})
    {
        benchmark->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
