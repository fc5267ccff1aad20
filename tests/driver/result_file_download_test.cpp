// Cloud result-file downloads against real components started here: the
// scripted HTTPS responder (python3's http.server with ssl) serving files
// the test wrote, with certificates made by openssl, and tinyproxy. The
// handler's outcomes form one table of server behaviours; the manager is
// driven through whole executions of links.
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"
#include "driver/HiveClient/DruneResultFileDownloadManager.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/OperationCanceledException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ThreadPool.h"

#include "oauth_testing.h"
#include "product_driver_testing.h"
#include "result_files_testing.h"

#include <gtest/gtest.h>
#include <lz4frame.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace Tavro::Drune;
using FerrowTest::DownloadExecution;
using FerrowTest::ManualDownloadClock;
using FerrowTest::ReadWholeFile;
using FerrowTest::TokenServer;
namespace cli = apache::hive::service::cli::thrift;

namespace {

std::string Bytes(size_t in_count, unsigned in_seed = 7)
{
    std::string bytes(in_count, '\0');
    for (size_t i = 0; i < in_count; ++i)
    {
        in_seed = in_seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>((in_seed >> 16) & 0xff);
    }
    return bytes;
}

std::string Lz4Frame(const std::string& in_plain)
{
    std::string frame(LZ4F_compressFrameBound(in_plain.size(), nullptr), '\0');
    const size_t size = LZ4F_compressFrame(&frame[0], frame.size(), in_plain.data(), in_plain.size(), nullptr);
    EXPECT_FALSE(LZ4F_isError(size));
    frame.resize(size);
    return frame;
}

// The servers of the suite: one per certificate (the right host, a wrong
// host, an unknown CA, self-signed), started once, stopped at the end.
struct Servers
{
    Servers()
        : directory("ferrow-result-files-"),
          certificates(directory),
          selfSignedMade(MakeSelfSigned()),
          ip(certificates.At("ip.pem"), certificates.At("ip.key")),
          otherHost(certificates.At("other.pem"), certificates.At("other.key")),
          unknownCa(certificates.At("unknown-chain.pem"), certificates.At("unknown.key")),
          selfSigned(certificates.At("self.pem"), certificates.At("self.key"))
    {
    }

    bool MakeSelfSigned()
    {
        return FerrowTest::Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                               "-subj /CN=self -addext subjectAltName=IP:127.0.0.1 -keyout " +
                               certificates.At("self.key") + " -out " + certificates.At("self.pem") +
                               " 2>/dev/null >/dev/null");
    }

    FerrowTest::TempDirectory directory;
    FerrowTest::TestCertificates certificates;
    bool selfSignedMade;
    TokenServer ip;
    TokenServer otherHost;
    TokenServer unknownCa;
    TokenServer selfSigned;
};

Servers* s_servers = nullptr;

// The configuration file of the process, with the download threads' maximum
// when FERROW_TEST_MAX_THREADS names one ("absent" or unset: no line).
std::string MaxThreadsLine()
{
    const char* value = std::getenv("FERROW_TEST_MAX_THREADS");
    return (nullptr == value || std::string("absent") == value)
               ? std::string()
               : "MaxNumResultFileDownloadThreads=" + std::string(value) + "\n";
}
::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new FerrowTest::ProductConfiguration(MaxThreadsLine()));

class ResultFileDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_servers = new Servers(); }
    static void TearDownTestSuite()
    {
        delete s_servers;
        s_servers = nullptr;
    }

    ResultFileDownloadTest()
    {
        m_execution.settings.m_isSSL = true;
        m_execution.settings.m_trustedCerts = s_servers->certificates.At("ca.pem");
        m_execution.settings.m_useSystemTrustStore = false;
    }

    // A link to a file the server holds; expiry one hour after the clock.
    cli::TSparkArrowResultLink Link(const TokenServer& in_server, const std::string& in_name, int64_t in_bytes,
                                    const std::string& in_query = "", int64_t in_start = 0, int64_t in_rows = 1)
    {
        cli::TSparkArrowResultLink link;
        link.fileLink = in_server.Url("/files/" + in_name + "?sig=Secr3tSignature" + in_query);
        link.expiryTime = static_cast<int64_t>(m_clock.m_epochMs.load()) + 3600000;
        link.startRowOffset = in_start;
        link.rowCount = in_rows;
        link.bytesNum = in_bytes;
        return link;
    }

    ManualDownloadClock m_clock;
    DownloadExecution m_execution;
};

// One server behaviour and what the handler makes of it.
struct HandlerCase
{
    const char* name;
    std::string served;      // the file's bytes on the server
    int64_t bytesNum;        // the link's size
    std::string query;       // the server's behaviour
    std::function<void(DruneSettings&, cli::TSparkArrowResultLink&, DruneHS2AutoQueryExecutionContext&)> adjust;
    bool success;
    bool expired;
    std::string message;     // part of the error message ("" for none)
    bool requested;          // a request reached the server
};

void NoChange(DruneSettings&, cli::TSparkArrowResultLink&, DruneHS2AutoQueryExecutionContext&) {}

std::vector<HandlerCase> HandlerCases(uint64_t in_now)
{
    const std::string file = Bytes(1000);
    const std::string frame = Lz4Frame(file);
    auto expiresIn = [in_now](int64_t in_ms) {
        return [in_now, in_ms](DruneSettings&, cli::TSparkArrowResultLink& io_link,
                               DruneHS2AutoQueryExecutionContext&) {
            io_link.expiryTime = static_cast<int64_t>(in_now) + in_ms;
        };
    };
    auto expiryCodes = [](DruneSettings& io_settings, cli::TSparkArrowResultLink&, DruneHS2AutoQueryExecutionContext&) {
        io_settings.m_resultFileUrlExpiryHttpCodes = {403, 410};
    };
    auto sizeCheck = [](const char* in_value) {
        return [in_value](DruneSettings& io_settings, cli::TSparkArrowResultLink&, DruneHS2AutoQueryExecutionContext&) {
            io_settings.m_isEnableCloudFetchResultFileSizeCheck = Tavro::Support::tavro_wstring(in_value);
        };
    };
    auto compressed = [](DruneSettings&, cli::TSparkArrowResultLink&, DruneHS2AutoQueryExecutionContext& io_context) {
        io_context.m_isLZ4Compressed = true;
    };
    const std::string overflow = "had exceeded the expected file size of 1000 bytes.";
    return {
        {"plain", file, 1000, "", NoChange, true, false, "", true},
        {"expires in 10 999 ms", file, 1000, "", expiresIn(10999), true, false, "", true},
        {"expires in 9 999 ms", file, 1000, "", expiresIn(9999), false, true, "", false},
        {"expires now", file, 1000, "", expiresIn(0), false, true, "", false},
        {"negative expiry", file, 1000, "", expiresIn(-3600000 - static_cast<int64_t>(in_now)), true, false, "", true},
        {"403, no status set", file, 1000, "&status=403", NoChange, false, true, "The result file URL had expired.",
         true},
        {"403 in the status set", file, 1000, "&status=403", expiryCodes, false, true,
         "The result file URL had expired.", true},
        {"500 outside the status set", file, 1000, "&status=500", expiryCodes, false, false,
         "The downloaded result file has 7 bytes which is different than the expected file size of 1000 bytes.",
         true},
        {"500, no status set", file, 1000, "&status=500", NoChange, false, true, "The result file URL had expired.",
         true},
        {"too many bytes, check empty", file, 1000, "&extra=5", NoChange, false, false, overflow, true},
        {"too many bytes, check 1", file, 1000, "&extra=5", sizeCheck("1"), false, false, overflow, true},
        {"too many bytes, check 0", file, 1000, "&extra=5", sizeCheck("0"), false, false,
         "The downloaded result file has 1005 bytes which is different than the expected file size of 1000 bytes.",
         true},
        {"too few bytes", file, 1000, "&short=5", NoChange, false, false,
         "The downloaded result file has 995 bytes which is different", true},
        {"compressed, exact", frame, 1000, "", compressed, true, false, "", true},
        {"compressed, unpacks short", frame, 1001, "", compressed, false, false,
         "An error had occurred while attempting to decompress a result file. Error Detail: ", true},
        {"compressed, frame longer than the file", Lz4Frame(Bytes(40)), 40, "", compressed, true, false, "", true},
        {"compressed, check 1, frame longer than the file", Lz4Frame(Bytes(40)), 40, "",
         [=](DruneSettings& io_settings, cli::TSparkArrowResultLink& io_link,
             DruneHS2AutoQueryExecutionContext& io_context) {
             compressed(io_settings, io_link, io_context);
             sizeCheck("1")(io_settings, io_link, io_context);
         },
         false, false, "had exceeded the expected file size of 40 bytes.", true},
        {"redirect, not followed", file, 1000, "&redirect=/files/elsewhere", NoChange, false, true,
         "The result file URL had expired.", true},
        {"negative bytesNum", file, -1, "", NoChange, false, false, "The result file link has a negative bytesNum",
         false},
        {"negative rowCount", file, 1000, "",
         [](DruneSettings&, cli::TSparkArrowResultLink& io_link, DruneHS2AutoQueryExecutionContext&) {
             io_link.rowCount = -2;
         },
         false, false, "The result file link has a negative rowCount of -2.", false},
        {"bytesNum too large to allocate", file, int64_t(1) << 62, "", NoChange, false, false,
         "bytes could be allocated for the result file.", false},
    };
}

TEST_F(ResultFileDownloadTest, EachServerBehaviourGivesItsOutcome)
{
    ASSERT_TRUE(s_servers->certificates.IsMade());
    TokenServer& server = s_servers->ip;
    int number = 0;
    for (HandlerCase& c : HandlerCases(m_clock.m_epochMs))
    {
        SCOPED_TRACE(c.name);
        DownloadExecution execution;
        execution.settings.m_isSSL = true;
        execution.settings.m_trustedCerts = s_servers->certificates.At("ca.pem");
        execution.settings.m_useSystemTrustStore = false;
        const std::string name = "case-" + std::to_string(++number);
        server.ServeFile(name, c.served);
        cli::TSparkArrowResultLink link = Link(server, name, c.bytesNum, c.query);
        c.adjust(execution.settings, link, execution.Context());
        const std::string before = server.FileRequests();
        DruneResultFileDownloadHandler handler(execution.Context(), link, false);
        handler.Run();
        EXPECT_EQ(c.success, handler.IsFileDownloadedSuccessfully());
        EXPECT_EQ(c.expired, handler.IsDownloadLinkExpired());
        EXPECT_FALSE(handler.IsOperationCancelled());
        const std::string message = handler.GetErrorMessage();
        if (c.message.empty())
        {
            EXPECT_EQ("", message);
        }
        else
        {
            EXPECT_NE(std::string::npos, message.find(c.message)) << message;
            EXPECT_EQ(0u, message.find(handler.GetFileGuid())) << message;
        }
        EXPECT_EQ(c.requested, server.FileRequests().size() > before.size());
        std::unique_ptr<std::string> data = handler.TakeFile();
        if (c.success)
        {
            ASSERT_TRUE(data);
            EXPECT_EQ(execution.Context().m_isLZ4Compressed ? std::string(data->size(), 'x') : c.served,
                      execution.Context().m_isLZ4Compressed ? std::string(static_cast<size_t>(c.bytesNum), 'x')
                                                            : *data);
        }
        EXPECT_FALSE(handler.TakeFile());
        // The handler's own lines never show the link.
        for (const FerrowTest::FakeLogger::Record& record : execution.log.Snapshot())
        {
            EXPECT_EQ(std::string::npos, record.text.find("Secr3tSignature")) << record.text;
        }
    }
}

// Decompressed content is the original; checked apart from the table.
TEST_F(ResultFileDownloadTest, ACompressedFileArrivesDecompressed)
{
    const std::string plain = Bytes(5000) + std::string(5000, 'a');
    s_servers->ip.ServeFile("compressed", Lz4Frame(plain));
    m_execution.Context().m_isLZ4Compressed = true;
    DruneResultFileDownloadHandler handler(m_execution.Context(), Link(s_servers->ip, "compressed", 10000), false);
    handler.Run();
    ASSERT_TRUE(handler.IsFileDownloadedSuccessfully()) << handler.GetErrorMessage();
    EXPECT_EQ(plain, *handler.TakeFile());
}

// A transfer without a response is a transfer error, not an expired link;
// and links of any scheme but https never reach a transfer.
TEST_F(ResultFileDownloadTest, NoResponseAndOtherSchemesAreTransferErrors)
{
    s_servers->ip.ServeFile("local", "secret local bytes");
    const std::string localFile = s_servers->directory / "local-file";
    FerrowTest::WriteWholeFile(localFile, "local bytes");
    struct Case
    {
        std::string url;
        std::string message;
    };
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(s_servers->ip.Port()) + "/files/local";
    for (const Case& c : {Case{"https://127.0.0.1:" + std::to_string(FerrowTest::FreePort()) + "/files/x",
                               "Couldn't connect to server"},
                          Case{plainUrl, "Unsupported protocol"}, Case{"file://" + localFile, "Unsupported protocol"}})
    {
        SCOPED_TRACE(c.url);
        const std::string before = s_servers->ip.FileRequests();
        cli::TSparkArrowResultLink link = Link(s_servers->ip, "local", 11);
        link.fileLink = c.url;
        DruneResultFileDownloadHandler handler(m_execution.Context(), link, false);
        handler.Run();
        EXPECT_FALSE(handler.IsFileDownloadedSuccessfully());
        EXPECT_FALSE(handler.IsDownloadLinkExpired());
        EXPECT_NE(std::string::npos, handler.GetErrorMessage().find(c.message)) << handler.GetErrorMessage();
        EXPECT_EQ(std::string(11, '\0'), *handler.TakeFile());
        EXPECT_EQ(before, s_servers->ip.FileRequests());
    }
}

TEST_F(ResultFileDownloadTest, TheVerificationCallbacksFollowTheAllowances)
{
    struct Case
    {
        TokenServer* server;
        bool allowMismatch;
        bool allowSelfSigned;
        bool allowInvalidCa;
        bool success;
    };
    const Case cases[] = {
        {&s_servers->ip, false, false, false, true},
        {&s_servers->otherHost, false, false, false, false},
        {&s_servers->otherHost, true, false, false, true},
        {&s_servers->unknownCa, false, false, false, false},
        {&s_servers->unknownCa, false, false, true, false},
        {&s_servers->unknownCa, false, true, false, true},
        {&s_servers->selfSigned, false, false, false, false},
        {&s_servers->selfSigned, false, true, true, true},
    };
    ASSERT_TRUE(s_servers->selfSignedMade);
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(++number);
        DownloadExecution execution;
        execution.settings.m_isSSL = true;
        execution.settings.m_trustedCerts = s_servers->certificates.At("ca.pem");
        execution.settings.m_useSystemTrustStore = false;
        execution.settings.m_allowHostNameCNMismatch = c.allowMismatch;
        execution.settings.m_allowSelfSignedServerCert = c.allowSelfSigned;
        execution.settings.m_allowInvalidCACert = c.allowInvalidCa;
        c.server->ServeFile("tls", "0123456789");
        DruneResultFileDownloadHandler handler(execution.Context(), Link(*c.server, "tls", 10), false);
        handler.Run();
        EXPECT_EQ(c.success, handler.IsFileDownloadedSuccessfully()) << handler.GetErrorMessage();
        EXPECT_FALSE(handler.IsDownloadLinkExpired());
    }
}

// Without a trust file the system store decides: the test CA is not in the
// machine's store. With FERROW_TEST_CA_IN_SYSTEM_STORE set (a process of its
// own) OpenSSL's default file is pointed at a copy of the test CA; the
// machine's own store is never written.
TEST_F(ResultFileDownloadTest, WithoutATrustFileTheSystemStoreDecides)
{
    const bool caInSystemStore = nullptr != std::getenv("FERROW_TEST_CA_IN_SYSTEM_STORE");
    FerrowTest::TempDirectory storeDirectory;
    if (caInSystemStore)
    {
        const std::string storeFile = storeDirectory / "system-ca.pem";
        FerrowTest::WriteWholeFile(storeFile, ReadWholeFile(s_servers->certificates.At("ca.pem")));
        setenv("SSL_CERT_FILE", storeFile.c_str(), 1);
    }
    m_execution.settings.m_trustedCerts.clear();
    s_servers->ip.ServeFile("system", "0123456789");
    DruneResultFileDownloadHandler handler(m_execution.Context(), Link(s_servers->ip, "system", 10), false);
    handler.Run();
    EXPECT_EQ(caInSystemStore, handler.IsFileDownloadedSuccessfully()) << handler.GetErrorMessage();
}

TEST_F(ResultFileDownloadTest, CancelAndDestructionStopATransferMidway)
{
    s_servers->ip.ServeFile("slow", Bytes(100000));
    {
        DruneResultFileDownloadHandler handler(m_execution.Context(),
                                               Link(s_servers->ip, "slow", 100000, "&stall=60000"), false);
        std::thread canceller([this] {
            m_execution.log.AwaitLineHolding("Bytes downloaded so far: 50000", 20);
            m_execution.cancelled = true;
        });
        m_execution.log.SetLogLevel(Tavro::Support::LOG_TRACE);
        handler.Run();
        canceller.join();
        EXPECT_TRUE(handler.IsOperationCancelled());
        EXPECT_FALSE(handler.IsFileDownloadedSuccessfully());
        EXPECT_FALSE(handler.IsDownloadLinkExpired());
        EXPECT_EQ(handler.GetFileGuid() + "The query had been cancelled.", handler.GetErrorMessage());
    }
    m_execution.cancelled = false;
    // An asynchronous handler deleted while its transfer stalls: the
    // destructor returns once Run has ended, long before the stall would.
    Tavro::Support::ThreadPool pool(2);
    pool.Start();
    std::unique_ptr<DruneResultFileDownloadHandler> handler(new DruneResultFileDownloadHandler(
        m_execution.Context(), Link(s_servers->ip, "slow", 100000, "&stall=60000"), true));
    pool.PostTask(*handler);
    ASSERT_TRUE(m_execution.log.AwaitLineHolding("Bytes downloaded so far: 50000", 20));
    handler.reset();
    EXPECT_TRUE(m_execution.Logged("StopDownload() function was made to stop the download process"));
    pool.Stop();
}

TEST_F(ResultFileDownloadTest, ASynchronousHandlerQueriedBeforeRunRaisesNotCompleted)
{
    DruneResultFileDownloadHandler handler(m_execution.Context(), Link(s_servers->ip, "never", 10), false);
    try
    {
        handler.IsFileDownloadedSuccessfully();
        ADD_FAILURE() << "no error";
    }
    catch (Tavro::Support::ErrorException& error)
    {
        EXPECT_EQ("DruneResultFileDownloadNotCompletedError", error.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(1u, error.GetMessageParams().size());
        EXPECT_EQ(handler.GetFileGuid(), error.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_THROW(handler.TakeFile(), Tavro::Support::ErrorException);
    EXPECT_EQ(0u, handler.GetFileGuid().find("File "));
    EXPECT_EQ(std::string("File ").size() + 36 + 2, handler.GetFileGuid().size());
}

// Every attempt straggles (a clock that moves a second per reading against
// a norm of 1 GB/s): restarts go ahead while the query's count is within
// MaximumStragglersPerQuery, then the download fails, and with the fallback
// the query downloads synchronously from then on.
TEST_F(ResultFileDownloadTest, StragglersRestartUpToTheQueryLimitThenFallBack)
{
    for (bool fallback : {false, true})
    {
        SCOPED_TRACE(fallback);
        DownloadExecution execution;
        execution.settings.m_isSSL = true;
        execution.settings.m_trustedCerts = s_servers->certificates.At("ca.pem");
        execution.settings.m_isEnableStragglerDownloadMitigation = true;
        execution.settings.m_maximumStragglersPerQuery = 1;
        execution.settings.m_stragglerDownloadPadding = 0;
        execution.settings.m_isEnableSynchronousDownloadFallback = fallback;
        DruneHS2AutoQueryExecutionContext& context = execution.Context();
        context.m_stragglerManager.DownloadCompleted("File done: ", m_clock.m_monotonicMs - 1, 1000000);
        m_clock.m_stepMs = 1000;
        s_servers->ip.ServeFile("straggler", Bytes(200000));
        DruneResultFileDownloadHandler handler(context, Link(s_servers->ip, "straggler", 200000, "&stall=500"), false);
        handler.Run();
        m_clock.m_stepMs = 0;
        EXPECT_FALSE(handler.IsFileDownloadedSuccessfully());
        EXPECT_EQ(fallback, handler.IsStragglerRetriesExceeded());
        EXPECT_EQ(!fallback, context.m_isAsyncResultDownload.load());
        EXPECT_EQ(handler.GetFileGuid() + "The maximum straggler reattempts has been exceeded.",
                  handler.GetErrorMessage());
        // The first attempt and two restarts (counts 0 and 1); the third
        // restart (count 2) is refused.
        EXPECT_TRUE(execution.Logged("The query has been marked as a straggler. Total straggler retries count: 2"));
        EXPECT_FALSE(execution.Logged("Total straggler retries count: 3"));
        EXPECT_EQ(3u, context.m_stragglerRestartCount);
    }
}

// The first NumStragglers handlers made on the connection stall their first
// NumEmulationPerStraggler chunks; later ones do not.
TEST_F(ResultFileDownloadTest, StragglerEmulationPicksTheFirstHandlersOfTheConnection)
{
    DruneCloudFetchTestSettings& test = m_execution.settings.m_cloudFetchTestSettings;
    test.m_enableStragglerDownloadEmulation = true;
    test.m_numStragglers = 2;
    test.m_numEmulationPerStraggler = 2;
    test.m_stragglerSleepDurationMs = 1;
    m_execution.log.SetLogLevel(Tavro::Support::LOG_TRACE);
    s_servers->ip.ServeFile("emulated", Bytes(3000));
    std::vector<std::string> guids;
    for (int i = 0; i < 3; ++i)
    {
        DruneResultFileDownloadHandler handler(m_execution.Context(), Link(s_servers->ip, "emulated", 3000), false);
        handler.Run();
        EXPECT_TRUE(handler.IsFileDownloadedSuccessfully()) << handler.GetErrorMessage();
        guids.push_back(handler.GetFileGuid());
    }
    EXPECT_EQ(0u, test.m_numStragglers);
    for (size_t i = 0; i < guids.size(); ++i)
    {
        size_t stalls = 0;
        for (const FerrowTest::FakeLogger::Record& record : m_execution.log.Snapshot())
        {
            stalls += (0 == record.text.find(guids[i] + "The number of remaining straggler emulation is")) ? 1 : 0;
        }
        EXPECT_EQ(i < 2 ? 2u : 0u, stalls) << i;
    }
}

// Proxy credentials, the link's signature and the file's bytes stay out of
// the curl debug log; the masked proxy header does appear.
TEST_F(ResultFileDownloadTest, CurlDebugLoggingThroughAProxyShowsNoSecret)
{
    FerrowTest::TinyProxy proxy("proxyuser", "Pr0xyPassw0rd");
    const std::string file = "FILEBYTES-" + std::string(90, 'q');
    s_servers->ip.ServeFile("proxied", file);
    m_execution.settings.m_isEnableCurlDebugLogging = true;
    m_execution.settings.m_httpProxySettings.m_useProxy = true;
    m_execution.settings.m_httpProxySettings.m_host = "127.0.0.1";
    m_execution.settings.m_httpProxySettings.m_port = static_cast<uint16_t>(proxy.Port());
    m_execution.settings.m_httpProxySettings.m_user = "proxyuser";
    m_execution.settings.m_httpProxySettings.m_password = "Pr0xyPassw0rd";
    DruneResultFileDownloadHandler handler(m_execution.Context(), Link(s_servers->ip, "proxied", 100), false);
    handler.Run();
    ASSERT_TRUE(handler.IsFileDownloadedSuccessfully()) << handler.GetErrorMessage();
    bool sawMaskedProxyHeader = false;
    bool sawRequestLine = false;
    for (const FerrowTest::FakeLogger::Record& record : m_execution.log.Snapshot())
    {
        for (const char* secret : {"Pr0xyPassw0rd", "cHJveHl1c2VyOlByMHh5UGFzc3cwcmQ", "Secr3tSignature", "FILEBYTES"})
        {
            EXPECT_EQ(std::string::npos, record.text.find(secret)) << record.text;
        }
        sawMaskedProxyHeader |= std::string::npos != record.text.find("Proxy-Authorization: **********");
        sawRequestLine |= std::string::npos != record.text.find("GET /files/proxied HTTP/1.1");
    }
    EXPECT_TRUE(sawMaskedProxyHeader);
    EXPECT_TRUE(sawRequestLine);
}

// The manager over whole executions of links.
class ResultFileManagerTest : public ResultFileDownloadTest
{
protected:
    ResultFileManagerTest() : m_manager(m_execution.log) {}

    // Links of in_count files of in_rows rows each, from row 0, each
    // in_bytes long, with the query given per file.
    std::vector<cli::TSparkArrowResultLink> Links(int in_count, int64_t in_rows, int64_t in_bytes,
                                                  const std::function<std::string(int)>& in_query)
    {
        std::vector<cli::TSparkArrowResultLink> links;
        for (int i = 0; i < in_count; ++i)
        {
            const std::string name = "part-" + std::to_string(in_bytes) + "-" + std::to_string(i);
            s_servers->ip.ServeFile(name, Bytes(static_cast<size_t>(in_bytes), static_cast<unsigned>(i)));
            links.push_back(Link(s_servers->ip, name, in_bytes, in_query(i), i * in_rows, in_rows));
        }
        return links;
    }

    // The next file handed over: its start row, or -1 for "fetch links".
    int64_t Next(DruneRowSetBuffer& io_buffer)
    {
        if (m_manager.GetNextDownloadedFile(m_execution.Context(), io_buffer))
        {
            return -1;
        }
        if (!io_buffer.m_hasRows)
        {
            return -2;
        }
        EXPECT_TRUE(io_buffer.m_isResultFileRowSet);
        m_execution.Context().m_driverRowOffset += io_buffer.m_rowCount - io_buffer.m_rowSetBufferStartRowIdx;
        return io_buffer.m_fetchResultsResp.results.startRowOffset;
    }

    size_t RequestCount() const
    {
        const std::string requests = s_servers->ip.FileRequests();
        return static_cast<size_t>(std::count(requests.begin(), requests.end(), '\n')) - m_requestsBefore;
    }

    void Expect(const char* in_key, const std::function<void()>& in_call)
    {
        try
        {
            in_call();
            ADD_FAILURE() << "no error, expected " << in_key;
        }
        catch (Tavro::Support::ErrorException& error)
        {
            EXPECT_EQ(in_key, error.GetMessageKeyOrText().GetAsUTF8());
        }
    }

    DruneResultFileDownloadManager m_manager;
    DruneRowSetBuffer m_buffer;
    size_t m_requestsBefore = 0;
};

// The first file finishes last; the files still come in row order, each
// whole, and then the end of the result.
TEST_F(ResultFileManagerTest, FilesAreHandedOverInRowOrderWhateverOrderTheyFinish)
{
    m_execution.Context().m_hasMoreRows = false;
    m_execution.Context().m_downloadContext.m_resultLinks =
        Links(3, 10, 300, [](int i) { return 0 == i ? std::string("&delay=700") : std::string(); });
    for (int64_t start : {0, 10, 20})
    {
        EXPECT_EQ(start, Next(m_buffer));
        EXPECT_EQ(0, m_buffer.m_rowSetBufferStartRowIdx);
        EXPECT_EQ(10, m_buffer.m_rowCount);
        ASSERT_TRUE(m_buffer.m_resultFile);
        EXPECT_EQ(Bytes(300, static_cast<unsigned>(start / 10)), *m_buffer.m_resultFile);
    }
    EXPECT_EQ(-2, Next(m_buffer));
    EXPECT_FALSE(m_buffer.m_hasRows);
}

// Synchronous downloads, so that the requests made show the window exactly.
TEST_F(ResultFileManagerTest, TheByteWindowBoundsTheDownloadsAhead)
{
    struct Case
    {
        int64_t bytes;
        size_t requestsAfterFirst;
    };
    for (const Case& c : {Case{200, 2}, Case{100, 3}})
    {
        SCOPED_TRACE(c.bytes);
        DownloadExecution& execution = m_execution;
        execution.settings.m_maxBytesPerFetchReq = 250;
        execution.Context().m_isAsyncResultDownload = false;
        execution.Context().m_driverRowOffset = 0;
        execution.Context().m_hasMoreRows = false;
        execution.Context().m_downloadContext.m_resultLinks = Links(3, 10, c.bytes, [](int) { return ""; });
        m_requestsBefore = 0;
        m_requestsBefore = RequestCount();
        EXPECT_EQ(0, Next(m_buffer));
        EXPECT_EQ(c.requestsAfterFirst, RequestCount());
        EXPECT_EQ(10, Next(m_buffer));
        EXPECT_EQ(20, Next(m_buffer));
        EXPECT_EQ(3u, RequestCount());
        EXPECT_EQ(-2, Next(m_buffer));
    }
}

TEST_F(ResultFileManagerTest, FilesOfRowsAlreadyDeliveredAreSkippedAndAGapAsksForLinks)
{
    struct Case
    {
        int64_t offset;
        int64_t startIdx;
    };
    for (const Case& c : {Case{100, 0}, Case{150, 50}})
    {
        SCOPED_TRACE(c.offset);
        m_execution.Context().m_driverRowOffset = c.offset;
        m_execution.Context().m_hasMoreRows = false;
        std::vector<cli::TSparkArrowResultLink> links = Links(2, 100, 50, [](int) { return ""; });
        links.insert(links.begin() + 1, links[1]);
        links[1].rowCount = 0;
        m_execution.Context().m_downloadContext.m_resultLinks = links;
        m_requestsBefore = 0;
        m_requestsBefore = RequestCount();
        ASSERT_EQ(100, Next(m_buffer));
        EXPECT_EQ(c.startIdx, m_buffer.m_rowSetBufferStartRowIdx);
        EXPECT_EQ(1u, RequestCount());
        EXPECT_EQ(-2, Next(m_buffer));
    }
    EXPECT_TRUE(m_execution.Logged("We are skipping this next file as either the file is empty"));
    // A first file that begins after the next needed row: nothing handed
    // over, everything dropped, fetch again from the offset.
    m_execution.Context().m_driverRowOffset = 0;
    m_execution.Context().m_hasMoreRows = false;
    std::vector<cli::TSparkArrowResultLink> links = Links(3, 100, 50, [](int) { return ""; });
    links.erase(links.begin());
    m_execution.Context().m_downloadContext.m_resultLinks = links;
    EXPECT_EQ(-1, Next(m_buffer));
    EXPECT_TRUE(m_execution.Context().m_hasMoreRows);
    EXPECT_TRUE(m_execution.Context().m_downloadContext.m_resultLinks.empty());
    EXPECT_TRUE(m_execution.Context().m_downloadContext.m_downloadHandlers.empty());
    EXPECT_EQ(0u, m_execution.Context().m_downloadContext.m_bytesInFlight);
}

// An expired link every time: retries up to the limit, then the error.
TEST_F(ResultFileManagerTest, RetryLimitsCountConsecutiveFailures)
{
    struct Case
    {
        int32_t limit;
        int retries;
        const char* key;
    };
    for (const Case& c : {Case{-1, 0, "DruneResultFileDownloadRetryNotAllowedError"},
                          Case{-5, 0, "DruneResultFileDownloadRetryNotAllowedError"},
                          Case{0, 1, "DruneResultFileDownloadNoMoreRetryError"},
                          Case{10, 11, "DruneResultFileDownloadNoMoreRetryError"}})
    {
        SCOPED_TRACE(c.limit);
        DownloadExecution execution;
        execution.settings.m_isSSL = true;
        execution.settings.m_trustedCerts = s_servers->certificates.At("ca.pem");
        execution.settings.m_maxConsecutiveResultFileDownloadRetries = c.limit;
        execution.settings.m_isConsiderAllResultFileDownloadErrorsRetriable = false;
        DruneHS2AutoQueryExecutionContext& context = execution.Context();
        context.m_isAsyncResultDownload = false;
        DruneRowSetBuffer buffer;
        for (int attempt = 0; attempt < c.retries; ++attempt)
        {
            context.m_hasMoreRows = false;
            context.m_downloadContext.m_resultLinks = Links(2, 10, 20, [](int) { return "&status=403"; });
            EXPECT_TRUE(m_manager.GetNextDownloadedFile(context, buffer)) << attempt;
            EXPECT_TRUE(context.m_hasMoreRows);
        }
        context.m_downloadContext.m_resultLinks = Links(2, 10, 20, [](int) { return "&status=403"; });
        Expect(c.key, [&] { m_manager.GetNextDownloadedFile(context, buffer); });
        EXPECT_TRUE(context.m_downloadContext.m_resultLinks.empty());
        EXPECT_TRUE(context.m_downloadContext.m_downloadHandlers.empty());
    }
}

// A transfer error is final unless all errors count as retriable; a good
// file in between resets the count of consecutive retries.
TEST_F(ResultFileManagerTest, TransferErrorsRetryOnlyWhenAllErrorsAreRetriable)
{
    m_execution.settings.m_maxConsecutiveResultFileDownloadRetries = 0;
    DruneHS2AutoQueryExecutionContext& context = m_execution.Context();
    auto refused = [this] {
        std::vector<cli::TSparkArrowResultLink> links = Links(1, 10, 20, [](int) { return ""; });
        links[0].fileLink = "https://127.0.0.1:" + std::to_string(FerrowTest::FreePort()) + "/files/x";
        return links;
    };
    context.m_downloadContext.m_resultLinks = refused();
    EXPECT_EQ(-1, Next(m_buffer));
    context.m_downloadContext.m_resultLinks = Links(1, 10, 20, [](int) { return ""; });
    EXPECT_EQ(0, Next(m_buffer));
    context.m_downloadContext.m_resultLinks = refused();
    context.m_downloadContext.m_resultLinks[0].startRowOffset = 10;
    EXPECT_EQ(-1, Next(m_buffer));
    m_execution.settings.m_isConsiderAllResultFileDownloadErrorsRetriable = false;
    context.m_downloadContext.m_resultLinks = refused();
    context.m_downloadContext.m_resultLinks[0].startRowOffset = 10;
    Expect("DruneResultFileDownloadError", [&] { Next(m_buffer); });
}

TEST_F(ResultFileManagerTest, DownloadsNeedSslUnlessTheConnectionWaivesIt)
{
    m_execution.settings.m_isSSL = false;
    m_execution.Context().m_downloadContext.m_resultLinks = Links(1, 10, 20, [](int) { return ""; });
    Expect("DruneResultFileDownloadSslRequiredError", [&] { Next(m_buffer); });
    EXPECT_EQ(1u, m_execution.Context().m_downloadContext.m_resultLinks.size());
}

TEST_F(ResultFileManagerTest, ACancelledQueryStopsTheDownloads)
{
    m_execution.Context().m_downloadContext.m_resultLinks = Links(2, 10, 50000, [](int) { return "&stall=60000"; });
    std::thread canceller([this] {
        m_execution.log.AwaitLineHolding("Bytes downloaded so far: 25000", 20);
        m_execution.cancelled = true;
    });
    m_execution.log.SetLogLevel(Tavro::Support::LOG_TRACE);
    EXPECT_THROW(Next(m_buffer), Tavro::DSI::OperationCanceledException);
    canceller.join();
    EXPECT_TRUE(m_execution.Context().m_downloadContext.m_downloadHandlers.empty());
}

// Run once per configured value, each in a process of its own.
TEST_F(ResultFileManagerTest, TheConfiguredThreadMaximumIsReadOnce)
{
    const std::string line = MaxThreadsLine();
    const std::string expected = line.empty() || std::string::npos != line.find("=many") ? "80" : "0";
    Tavro::Support::ThreadPool& pool = m_manager.GetThreadPool(m_execution.log);
    EXPECT_EQ(&pool, &m_manager.GetThreadPool(m_execution.log));
    EXPECT_TRUE(m_execution.Logged("The maximum number of query result file download threads for the thread pool is " +
                                   expected + "."));
    EXPECT_EQ(std::string::npos != line.find("=many"),
              m_execution.Logged("An error had occurred while attempting to convert the value many"));
    EXPECT_FALSE(pool.IsStopped());
}

} // namespace
