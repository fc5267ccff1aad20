// A 64 MB cloud result file through the download handler beside a bare
// libcurl transfer of the same link into a preallocated buffer, both against
// the same HTTPS file server on loopback; and the handler's LZ4 frame
// decompression beside a bare LZ4F_decompress loop.
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include "DriverSupport/DSLZ4Utilities.h"

#include "bench_reference.h"
#include "oauth_testing.h"
#include "result_files_testing.h"

#include <curl/curl.h>
#include <lz4frame.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Times two pairs over the same 64 MB of generated data: a download through the handler against a
// bare curl transfer, and the handler's LZ4 step against a bare decompression loop. The four
// benchmarks share one fixture, built by whichever runs first, which holds the plain bytes, their
// LZ4 frame and the server with its link. The downloads fetch the plain bytes, so no decompression
// enters their figures. Each benchmark reports its throughput in plain bytes, whatever the size of
// the frame.
const size_t FILE_BYTES = 64u << 20;

// Bytes that compress about as Arrow columns do: runs of small numbers.
std::string FileBytes()
{
    // 64 MB is a multiple of 8, so the 8-byte copies below end exactly at the last byte.
    std::string bytes(FILE_BYTES, '\0');
    unsigned seed = 12345;
    for (size_t i = 0; i < bytes.size(); i += 8)
    {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same file in every
        // run. The first step yields 3554416254; shifted right by 16 that is 54236, and its low
        // ten bits give 988. Values stay within 0 to 1023, so at least six of every eight bytes
        // are zero.
        seed = seed * 1103515245u + 12345u;
        const uint64_t value = (seed >> 16) & 0x3ff;
        std::memcpy(&bytes[i], &value, sizeof(value));
    }
    return bytes;
}

std::string Lz4Frame(const std::string& in_plain)
{
    // Sized for the worst case, which LZ4F_compressFrame requires of its destination, then cut to
    // the length actually written.
    std::string frame(LZ4F_compressFrameBound(in_plain.size(), nullptr), '\0');
    frame.resize(LZ4F_compressFrame(&frame[0], frame.size(), in_plain.data(), in_plain.size(), nullptr));
    return frame;
}

// The server, its certificates and the file, made once.
struct Fixture
{
    Fixture()
        : directory("ferrow-bench-result-files-"),
          certificates(directory),
          server(certificates.At("ip.pem"), certificates.At("ip.key")),
          plain(FileBytes()),
          frame(Lz4Frame(plain))
    {
        server.ServeFile("big", plain);
        url = server.Url("/files/big?sig=bench");
    }

    // Members are initialized in this order, whatever the constructor's list says: the
    // certificates need the directory, the server needs the certificates, and the frame is
    // compressed from plain.
    FerrowTest::TempDirectory directory;
    FerrowTest::TestCertificates certificates;
    FerrowTest::TokenServer server;
    std::string plain;
    std::string frame;
    std::string url;
};

Fixture& Shared()
{
    // Built on the first call rather than during static initialization, and never deleted, so the
    // server stays up for every benchmark until the process ends. Callers fetch it before their
    // timed loop, which keeps the setup out of the figures.
    static Fixture* s_fixture = new Fixture();
    return *s_fixture;
}

void ThroughHandler(benchmark::State& io_state)
{
    Fixture& fixture = Shared();
    FerrowTest::DownloadExecution execution(Tavro::Support::LOG_OFF);
    execution.settings.m_isSSL = true;
    execution.settings.m_trustedCerts = fixture.certificates.At("ca.pem");
    apache::hive::service::cli::thrift::TSparkArrowResultLink link;
    link.fileLink = fixture.url;
    link.expiryTime = -1;
    link.rowCount = 1;
    // The size of the plain file, since that is what the server hands out under this link.
    link.bytesNum = static_cast<int64_t>(FILE_BYTES);
    for (auto _ : io_state)
    {
        // A new handler for each iteration, so its construction and destruction are part of the
        // measured time.
        Tavro::Drune::DruneResultFileDownloadHandler handler(execution.Context(), link, false);
        handler.Run();
        if (!handler.IsFileDownloadedSuccessfully())
        {
            io_state.SkipWithError(handler.GetErrorMessage().c_str());
            // SkipWithError does not leave a range-based benchmark loop by itself.
            break;
        }
        benchmark::DoNotOptimize(handler.TakeFile());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * FILE_BYTES));
}

struct BareBuffer
{
    std::string bytes;
    size_t used = 0;
};

extern "C" size_t BareWrite(char* in_data, size_t in_size, size_t in_count, void* in_buffer)
{
    BareBuffer& buffer = *static_cast<BareBuffer*>(in_buffer);
    const size_t length = in_size * in_count;
    // Compares with the room left instead of adding to used, which cannot wrap because used never
    // exceeds the buffer's size. With 1000 bytes left, a chunk of 1001 is refused whole. Returning
    // 0 for a non-empty chunk makes curl abort the transfer with a write error.
    if (length > buffer.bytes.size() - buffer.used)
    {
        return 0;
    }
    std::memcpy(&buffer.bytes[buffer.used], in_data, length);
    buffer.used += length;
    return length;
}

void BareCurl(benchmark::State& io_state)
{
    Fixture& fixture = Shared();
    const std::string ca = fixture.certificates.At("ca.pem");
    for (auto _ : io_state)
    {
        BareBuffer buffer;
        // Sized before the transfer so that the callback never reallocates; the allocation and
        // zero fill still count in the time.
        buffer.bytes.resize(FILE_BYTES);
        // A fresh easy handle starts with no cached connection, so every iteration pays for its
        // own connect and TLS handshake.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, fixture.url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &BareWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        // The byte count is checked as well because curl reports CURLE_OK for an HTTP error page
        // too, unless told to fail on one.
        if (CURLE_OK != result || FILE_BYTES != buffer.used)
        {
            io_state.SkipWithError(curl_easy_strerror(result));
            break;
        }
        benchmark::DoNotOptimize(buffer.bytes.data());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * FILE_BYTES));
}

// The handler's step: the received frame into exactly bytesNum bytes.
void HandlerDecompression(benchmark::State& io_state)
{
    Fixture& fixture = Shared();
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        // The call below is handed this string itself and the result is read from it, so each
        // iteration needs a fresh copy of the frame, made while the timer is stopped.
        std::string buffer = fixture.frame;
        io_state.ResumeTiming();
        Tavro::DriverSupport::DSLZ4FDcompress(nullptr, buffer, buffer.size(), FILE_BYTES, "File bench: ");
        benchmark::DoNotOptimize(buffer.data());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * FILE_BYTES));
}

void BareLz4(benchmark::State& io_state)
{
    Fixture& fixture = Shared();
    for (auto _ : io_state)
    {
        io_state.PauseTiming();
        std::string input = fixture.frame;
        io_state.ResumeTiming();
        // Allocated with the timer running, so the reference includes the cost of obtaining its
        // output memory.
        std::string output(FILE_BYTES, '\0');
        LZ4F_dctx* context = nullptr;
        LZ4F_createDecompressionContext(&context, LZ4F_VERSION);
        size_t inputAt = 0;
        size_t outputAt = 0;
        while (inputAt < input.size())
        {
            // Both sizes go in as what is available and come back as what was used. A call may
            // stop short of either, hence the two offsets and the loop. Once the output is full,
            // written goes in as 0 and the call can only consume what remains of the frame.
            size_t consumed = input.size() - inputAt;
            size_t written = output.size() - outputAt;
            const size_t code = LZ4F_decompress(context, &output[outputAt], &written, &input[inputAt], &consumed, nullptr);
            if (LZ4F_isError(code))
            {
                io_state.SkipWithError(LZ4F_getErrorName(code));
                break;
            }
            inputAt += consumed;
            outputAt += written;
        }
        // Reached after a decoding error too, since the break above leaves only the inner loop.
        LZ4F_freeDecompressionContext(context);
        benchmark::DoNotOptimize(output.data());
    }
    io_state.SetBytesProcessed(static_cast<int64_t>(io_state.iterations() * FILE_BYTES));
}

// Runs during static initialization and registers only function pointers, so no server starts
// here. The downloads use wall-clock time because they mostly wait on the network and the server,
// which the benchmark thread's CPU time would miss; the LZ4 pair keeps the default. Both sides of
// a pair get the same options so that their ratio means something.
const bool s_registered = [] {
    const auto download = FerrowBench::RegisterWithReference("ResultFileDownload64MB", &ThroughHandler,
                                                             "bare curl_easy_perform", &BareCurl);
    download.first->Unit(benchmark::kMillisecond)->UseRealTime();
    download.second->Unit(benchmark::kMillisecond)->UseRealTime();
    const auto lz4 = FerrowBench::RegisterWithReference("ResultFileLZ4Decompress64MB", &HandlerDecompression,
                                                        "bare LZ4F_decompress loop", &BareLz4);
    lz4.first->Unit(benchmark::kMillisecond);
    lz4.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
