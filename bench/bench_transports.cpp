// Streaming 100 MB from a loopback peer through the driver's plain, TLS and
// SASL transports, each read in Thrift-sized pieces, beside Thrift's own
// TSocket under TBufferedTransport. Targets: plain and SASL within 1.5x of
// the reference, TLS at least 200 MB/s; the SASL read buffer at 2048 and at
// 65536 bytes. The TLS peer's certificate is made with the openssl command.
#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TETSSLSocketFactory.h"
#include "ThriftExtension/TETSaslClientTransport.h"
#include "ThriftExtension/TETSocket.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TETSocket;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TTransport;
using Tavro::ThriftExtension::TESettings;

namespace {

// This is 104,857,600 bytes, a whole multiple of both sizes below: 6,400 frames sent and 409,600
// pieces read. Keep it so, or the loops round up and the byte count reported in ReadStream no
// longer matches what was read.
const size_t STREAM_BYTES = 100u * 1024u * 1024u;
const size_t FRAME_BYTES = 16384;
// What a binary protocol asks of its transport for one small field.
const uint32_t READ_PIECE = 256;

// One connection on 127.0.0.1 at a port the system chose, served by a thread.
class LoopbackPeer
{
public:
    // The socket is already listening when the constructor returns, so a client may connect to
    // Port() at once and wait in the backlog until the thread reaches accept.
    explicit LoopbackPeer(std::function<void(int)> in_serve)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_listener, 1);
        // The zeroed address asked for port 0, so the number the system picked has to be read back
        // here.
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread holds this, so the object must stay where it is. The listener and port are
        // set before it starts and not changed afterwards while it runs.
        m_thread = std::thread([this, in_serve] {
            const int fd = accept(m_listener, nullptr, nullptr);
            in_serve(fd);
            close(fd);
        });
    }
    ~LoopbackPeer()
    {
        // Joining first keeps the listener open until accept and the serving function are done
        // with it. The benchmarks declare the peer before the transport, so the transport is
        // closed and destroyed before this wait.
        m_thread.join();
        close(m_listener);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

void SendAll(int in_fd, const char* in_data, size_t in_length)
{
    while (in_length > 0)
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t sent = send(in_fd, in_data, in_length, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return;
        }
        in_data += sent;
        in_length -= static_cast<size_t>(sent);
    }
}

void StreamPlain(int in_fd)
{
    const std::string block(FRAME_BYTES, 'p');
    for (size_t sent = 0; sent < STREAM_BYTES; sent += FRAME_BYTES)
    {
        SendAll(in_fd, block.data(), block.size());
    }
}

std::string Length(uint32_t in_value)
{
    // Most significant byte first, so 16384 becomes 00 00 40 00. The explicit length below keeps
    // the zero bytes in the string.
    const char bytes[4] = {static_cast<char>(in_value >> 24), static_cast<char>(in_value >> 16),
                           static_cast<char>(in_value >> 8), static_cast<char>(in_value)};
    return std::string(bytes, 4);
}

// PLAIN is complete after the client's start: read it, say COMPLETE, then
// stream data frames.
void StreamSasl(int in_fd)
{
    // "PLAIN" and the initial response "\0ferrow\0pw".
    std::vector<char> start(5 + 5 + 5 + 10);
    // The 25 bytes are two 5-byte headers (a status byte and a four-byte length), the 5 letters of
    // the mechanism name and 10 for the response: 1 + 6 + 1 + 2. The user and password set in
    // DriverSasl must keep these lengths.
    size_t got = 0;
    while (got < start.size())
    {
        const ssize_t count = recv(in_fd, start.data() + got, start.size() - got, 0);
        if (count <= 0)
        {
            return;
        }
        got += static_cast<size_t>(count);
    }
    // Status 5 with a payload length of zero. The size is passed explicitly because a C string
    // would end at the first zero byte.
    SendAll(in_fd, "\x05\0\0\0\0", 5);
    // Header and payload are joined once so that a frame goes out in one SendAll: 16,388 bytes on
    // the wire, of which the reader counts 16,384.
    const std::string frame = Length(FRAME_BYTES) + std::string(FRAME_BYTES, 's');
    for (size_t sent = 0; sent < STREAM_BYTES; sent += FRAME_BYTES)
    {
        SendAll(in_fd, frame.data(), frame.size());
    }
}

struct TlsFiles
{
    TlsFiles()
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ferrow-bench-tls-XXXXXX";
        directory = mkdtemp(pattern);
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                    "-days 2 -subj '/CN=localhost' -addext 'subjectAltName=DNS:localhost' -keyout " +
                                    directory + "/key.pem -out " + directory + "/cert.pem >/dev/null 2>&1";
        // The command's output is discarded, so its exit status is what tells DriverTls whether to
        // run.
        made = 0 == std::system(command.c_str());
    }
    ~TlsFiles()
    {
        std::error_code ignored;
        // The overload taking an error code reports failure without throwing, as a destructor
        // needs.
        std::filesystem::remove_all(directory, ignored);
    }
    std::string directory;
    bool made = false;
};

const TlsFiles& Files()
{
    // Made on the first call and removed at program exit. DriverTls makes that call before its
    // timed loop, so key generation stays out of the measurement.
    static const TlsFiles files;
    return files;
}

void StreamTls(int in_fd)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context, (Files().directory + "/cert.pem").c_str());
    SSL_CTX_use_PrivateKey_file(context, (Files().directory + "/key.pem").c_str(), SSL_FILETYPE_PEM);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, in_fd);
    if (1 == SSL_accept(ssl))
    {
        const std::string block(FRAME_BYTES, 't');
        for (size_t sent = 0; sent < STREAM_BYTES; sent += FRAME_BYTES)
        {
            // 16,384 bytes is the largest plaintext a TLS record holds, so each write fills one
            // record.
            if (SSL_write(ssl, block.data(), static_cast<int>(block.size())) <= 0)
            {
                break;
            }
        }
    }
    // SSL_set_fd leaves the descriptor open when the SSL object is freed; LoopbackPeer's thread
    // closes it.
    SSL_free(ssl);
    SSL_CTX_free(context);
}

void ReadStream(benchmark::State& io_state, TTransport& io_transport)
{
    std::vector<uint8_t> piece(READ_PIECE);
    for (size_t read = 0; read < STREAM_BYTES; read += READ_PIECE)
    {
        // readAll returns only with the full piece and throws if the stream ends early, so a short
        // stream cannot pass as a fast one.
        io_transport.readAll(piece.data(), READ_PIECE);
    }
    benchmark::DoNotOptimize(piece.data());
    // SetBytesProcessed replaces the total, and this runs once per round, so the earlier sum is
    // added back: three rounds report 314,572,800 bytes.
    io_state.SetBytesProcessed(io_state.bytes_processed() + static_cast<int64_t>(STREAM_BYTES));
}

void ThriftBufferedSocket(benchmark::State& io_state)
{
    // The whole body is timed, including starting the peer, connecting and joining its thread. The
    // other benchmarks have the same shape, so they carry the same kind of overhead.
    for (auto _ : io_state)
    {
        LoopbackPeer peer(StreamPlain);
        auto socket = std::make_shared<TSocket>("127.0.0.1", peer.Port());
        TBufferedTransport transport(socket);
        transport.open();
        ReadStream(io_state, transport);
        transport.close();
    }
}

void DriverPlainSocket(benchmark::State& io_state)
{
    TESettings settings;
    for (auto _ : io_state)
    {
        LoopbackPeer peer(StreamPlain);
        auto socket = std::make_shared<TETSocket>("127.0.0.1", peer.Port(), settings);
        // The same buffering as in the reference, so the two differ in the socket class beneath
        // it.
        TBufferedTransport transport(socket);
        transport.open();
        ReadStream(io_state, transport);
        transport.close();
    }
}

void DriverSasl(benchmark::State& io_state, uint32_t in_readBuffer)
{
    TESettings settings;
    settings.m_saslAuthMech = Tavro::ThriftExtension::TE_SASL_PLAIN;
    settings.m_uid = "ferrow";
    settings.m_pwd = "pw";
    settings.m_saslTransportBufSize = in_readBuffer;
    for (auto _ : io_state)
    {
        LoopbackPeer peer(StreamSasl);
        // No TBufferedTransport here: the small reads go straight to the SASL transport, whose own
        // read buffer is being measured.
        Tavro::ThriftExtension::TETSaslClientTransport transport(
            std::make_shared<TETSocket>("127.0.0.1", peer.Port(), settings), settings, "localhost", nullptr);
        transport.open();
        ReadStream(io_state, transport);
        transport.close();
    }
}

void DriverTls(benchmark::State& io_state)
{
    if (!Files().made)
    {
        io_state.SkipWithError("the openssl command made no certificate");
        return;
    }
    TESettings settings;
    // The self-signed certificate serves as its own trust anchor. The socket below is opened for
    // "localhost" because that is the name the certificate carries.
    settings.m_trustedCerts = Files().directory + "/cert.pem";
    settings.m_allowSelfSignedServerCert = true;
    apache::thrift::transport::TETSSLSocketFactory factory(settings, nullptr);
    for (auto _ : io_state)
    {
        LoopbackPeer peer(StreamTls);
        TBufferedTransport transport(factory.createSocket("localhost", peer.Port(), nullptr));
        transport.open();
        ReadStream(io_state, transport);
        transport.close();
    }
}

// The initializer runs before main for its side effect of registering the benchmarks; the value
// itself carries nothing.
const int REGISTERED = [] {
    const auto pair = FerrowBench::RegisterWithReference("Transport/PlainSocket", DriverPlainSocket,
                                                         "ThriftBufferedSocket", ThriftBufferedSocket);
    const auto sasl2048 = FerrowBench::RegisterWithReference(
        "Transport/SaslReadBuffer2048", [](benchmark::State& s) { DriverSasl(s, 2048); }, "ThriftBufferedSocket",
        ThriftBufferedSocket);
    benchmark::RegisterBenchmark("Transport/SaslReadBuffer65536", [](benchmark::State& s) { DriverSasl(s, 65536); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Transport/Tls", DriverTls)->Unit(benchmark::kMillisecond)->Iterations(3);
    // Both halves of each pair get the fixed three rounds and the unit that the two benchmarks
    // above set for themselves.
    for (benchmark::internal::Benchmark* b : {pair.first, pair.second, sasl2048.first, sasl2048.second})
    {
        b->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    return 0;
}();

} // namespace
