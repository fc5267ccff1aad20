// The HTTP answer emulation client and the HTTP API retry, idle and TLS
// error emulation client over in-memory transports: what each call of the
// connection meets, the state of the retry groups and of the prepared
// status line, and what reaches the wire.
#include "driver/Core/DruneEmulationInfoParser.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneRetryExceptions.h"
#include "driver/HiveClient/TCLIHTTPServiceTestClient.h"
#include "driver/HiveClient/TETCLIServiceIfTestClient.h"
#include "driver/HiveClient/TETHttpTestClient.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"
#include "Support/CriticalSection.h"
#include "Support/DiagState.h"

#include <gtest/gtest.h>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

#include <thrift-generated/TCLIService.h>

#include <string>
#include <vector>

using namespace FerrowTest;
namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::TApplicationException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TTransportException;
using Tavro::ThriftExtension::TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE;
using Tavro::ThriftExtension::TE_HTTP_RESPONSE_TOO_MANY_REQUESTS;
using Tavro::ThriftExtension::TERetryAfterSettings;

namespace {

// The sign-in clients' clock: sleeps are recorded, never taken.
class RecordingClock : public Tavro::ThriftExtension::ITESignInClock
{
public:
    // Time stands still, so nothing in these tests depends on the real clock.
    int64_t NowSeconds() override { return 1000; }
    void SleepSeconds(int64_t in_seconds) override { m_sleeps.push_back(in_seconds); }
    std::vector<int64_t> m_sleeps;
};

// in_count FetchResults replies, one after the other, as a server writes
// them.
std::shared_ptr<TMemoryBuffer> FetchReplies(int in_count)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    for (int i = 0; i < in_count; ++i)
    {
        cli::TCLIService_FetchResults_result result;
        result.success.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
        // Thrift writes the success field of a result only when this flag is set. Without it the
        // reply would carry no response and the client would report a missing result.
        result.__isset.success = true;
        // The message name has to be that of the call which reads it, so these replies answer
        // FetchResults only.
        protocol.writeMessageBegin("FetchResults", apache::thrift::protocol::T_REPLY, 0);
        result.write(&protocol);
        protocol.writeMessageEnd();
    }
    return buffer;
}

class HttpAnswerEmulationTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, not as listed here: the lock comes before
    // the emulation and driver settings that take its address, and the client comes last because
    // it uses the rest.
    HttpAnswerEmulationTest()
        : m_log(Tavro::Support::LOG_OFF),
          m_emulation(&m_lock),
          m_wire(std::make_shared<TMemoryBuffer>()),
          m_client(std::make_shared<TBinaryProtocol>(m_wire), &m_log, m_emulation, m_settings)
    {
        // Only the group for 429 is prepared. A test that emulates 503 sets up that group itself.
        Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryEnabled = true;
        Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isThrowRetryException = true;
    }

    // Returns a reference into m_settings, so tests can arrange a group before a call and see
    // afterwards what the call did to it.
    TERetryAfterSettings& Group(Tavro::ThriftExtension::TEHTTPResponseType in_type)
    {
        return m_settings.m_httpSettings.m_retryAfterSettings[in_type];
    }

    // The call numbered in_index meets in_table's answer; "" when it returns.
    std::string CallAt(uint64_t in_index, const std::string& in_table)
    {
        // Drops the rows of an earlier call, so that in_table alone is in force.
        m_emulation.m_httpRespEmulationInfo.clear();
        Tavro::Drune::ParseHttpRespEmulationInfo(in_table, m_emulation.m_httpRespEmulationInfo, m_log);
        // The call count decides which row applies. Setting it to in_index makes the next call the
        // one numbered so, without having to make the calls before it: CallAt(3, "3:503:1:0")
        // meets its row at once.
        m_emulation.m_httpApiCallCount = in_index;
        cli::TGetInfoReq request;
        cli::TGetInfoResp response;
        try
        {
            // Each kind of exception gets its own prefix, so a test compares both the type and the
            // text of the outcome in one string.
            m_client.GetInfo(response, request);
        }
        catch (const Tavro::Drune::DruneRetryException& e)
        {
            return std::string("retry:") + e.what();
        }
        catch (const Tavro::Drune::DruneRetryTimeoutException& e)
        {
            return std::string("timeout:") + e.what();
        }
        catch (const TApplicationException& e)
        {
            return std::string("application:") + e.what();
        }
        catch (const TTransportException& e)
        {
            return std::string("transport:") + e.what();
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            // Component, message key and state are joined by colons, so that one comparison covers
            // all three.
            return "driver:" + std::to_string(e.GetComponentId()) + ":" + e.GetMessageKeyOrText().GetAsUTF8() + ":" +
                   std::to_string(static_cast<int>(e.GetStateKey()));
        }
        EXPECT_EQ(0, response.status.statusCode) << "an emulated success leaves the response untouched";
        return "";
    }

    FakeLogger m_log;
    Tavro::Support::CriticalSection m_lock;
    Tavro::Drune::DruneErrorEmulationSettings m_emulation;
    Tavro::Drune::DruneSettings m_settings{nullptr, &m_lock, nullptr};
    std::shared_ptr<TMemoryBuffer> m_wire;
    Tavro::Drune::TCLIHTTPServiceTestClient m_client;
};

} // namespace

TEST_F(HttpAnswerEmulationTest, EachListedCallEndsAsItsAnswerWouldWithoutBeingSent)
{
    // The row reads as call 0, status 429, retry after 5, and the 5 also ends up in the group's
    // m_retryAfterValue. The response-received mark stays unset, and the count goes from 0 to 1
    // although the call ends in an exception.
    EXPECT_EQ("retry:Emulating a RateLimit HTTP response with a retry-after value of 5", CallAt(0, "0:429:5"));
    EXPECT_EQ(5, Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_retryAfterValue);
    EXPECT_FALSE(Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryResponseReceived);
    EXPECT_EQ(1u, m_emulation.m_httpApiCallCount);

    // With retry off for the 503 group, the answer surfaces as a transport error instead of a
    // retry.
    Group(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE).m_isRetryEnabled = false;
    EXPECT_EQ("transport:Emulating unknown status code for TemporarilyUnavailable", CallAt(3, "3:503:1:0"));
    EXPECT_EQ("transport:Emulating server 500 with TEST_ERR_MSG", CallAt(2, "2:500:1:1:1"));
    // A 500 row with no further fields lets the call return normally, while the longer row above
    // makes it throw.
    EXPECT_EQ("", CallAt(2, "2:500"));
    EXPECT_EQ(0u, m_wire->available_read()) << "no emulated call reaches the wire";

    EXPECT_EQ("driver:100:DruneMissingRetryAfterError:" + std::to_string(static_cast<int>(Tavro::Support::DIAG_COMM_LINK_FAILURE)), CallAt(0, "0:429:1:0"));
    // The same row as in the line before now gives a Thrift application error instead of the
    // driver's own: this flag alone decides between the two.
    Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isThrowRetryException = false;
    EXPECT_EQ("application:Emulating a server returned thrift exception.", CallAt(0, "0:429:1:0"));
    EXPECT_TRUE(Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryResponseReceived);
}

TEST_F(HttpAnswerEmulationTest, ARetryGroupOutOfTimeGetsTheTimeOut)
{
    TERetryAfterSettings& group = Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS);
    group.m_retryTimeout = 10;
    // Elapsed time equal to the limit already counts as out of time, so the call ends in a
    // time-out rather than a retry.
    group.m_retryElapsed = 10;
    EXPECT_EQ("timeout:Emulating a RateLimit HTTP response", CallAt(7, "7:429:2"));
    EXPECT_TRUE(group.m_isRetryTimedOut);
    EXPECT_TRUE(group.m_isRetryResponseReceived);
    // The group holds 30 here, not the 2 from the row.
    EXPECT_EQ(30, group.m_retryAfterValue);
}

TEST_F(HttpAnswerEmulationTest, CallsDuringTheSystemTableReadAreNeitherCountedNorEmulated)
{
    // The table below lists call 0, the very call made here, so only this flag keeps the emulation
    // from answering it.
    m_emulation.m_isReadingSysEnvTable = true;
    Tavro::Drune::ParseHttpRespEmulationInfo("0:429:5", m_emulation.m_httpRespEmulationInfo, m_log);
    cli::TGetInfoReq request;
    cli::TGetInfoResp response;
    // Sent: the in-memory wire hands the request itself back as the reply.
    EXPECT_THROW(m_client.GetInfo(response, request), TApplicationException);
    EXPECT_EQ(0u, m_emulation.m_httpApiCallCount);
}

namespace {

// Settings are shared with the client by reference: tests alter them after StartClient and the
// next call must see the change.
class HttpApiEmulationTest : public ::testing::Test
{
protected:
    HttpApiEmulationTest() : m_log(Tavro::Support::LOG_OFF) {}

    // FetchResults answered in_calls times from canned replies: every call
    // is emulated without being sent, so each reads the next reply.
    void StartClient(int in_calls)
    {
        m_replies = FetchReplies(in_calls);
        m_client.reset(new Tavro::Drune::TETCLIServiceIfTestClient(std::make_shared<TBinaryProtocol>(m_replies),
                                                                   m_settings, m_log, &m_lock));
        // Replaces the real clock, so that emulated idle waits are recorded instead of holding up
        // the test.
        m_client->SetClock(m_clock);
    }

    // The statuses sit in a set and are therefore used in ascending order, however they are
    // written. in_count is the length of a run: after that many emulated answers one call is left
    // alone. in_send tells whether an emulated call still goes to the server.
    void EmulateStatuses(const char* in_api, std::set<uint16_t> in_statuses, uint64_t in_count, bool in_send)
    {
        m_settings.m_httpSettings.m_enableHttpApiRetryEmulationTest = true;
        m_settings.m_httpSettings.m_httpApiRetryEmulationTestSettings.m_emulationSettings.emplace(
            in_api, Tavro::ThriftExtension::TEHttpApiRetryEmulationTestSetting(in_statuses, in_count, nullptr, in_send));
    }

    // The status line each call of the sequence prepared, "-" for none.
    std::vector<std::string> Prepared(const std::vector<const char*>& in_calls)
    {
        std::vector<std::string> lines;
        for (const char* call : in_calls)
        {
            // Only prepares and sends nothing, which is why tests that use Prepared alone can
            // start the client with no replies.
            m_client->PrepareHttpApiRetryEmulation(call);
            const auto& prepared = m_settings.m_httpSettings.m_httpTestClientSettings;
            lines.push_back(prepared.m_isEmulating ? prepared.m_statusLine : "-");
        }
        return lines;
    }

    FakeLogger m_log;
    Tavro::Support::CriticalSection m_lock;
    Tavro::ThriftExtension::TESettings m_settings;
    RecordingClock m_clock;
    std::shared_ptr<TMemoryBuffer> m_replies;
    // Declared last so that it is destroyed first: its destructor may still write to m_settings.
    std::unique_ptr<Tavro::Drune::TETCLIServiceIfTestClient> m_client;
};

} // namespace

TEST_F(HttpApiEmulationTest, StatusesComeInRunsSeparatedByOneRealAnswer)
{
    EmulateStatuses("FetchResults", {429, 503}, 2, true);
    EmulateStatuses("GetInfo", {429, 500, 503}, 2, true);
    StartClient(0);
    // The setting is named "FetchResults", yet the lower-case name finds it: names match without
    // regard to case. These calls do not move the position of GetInfo, which begins its own run at
    // 429.
    const std::vector<std::string> fetches = Prepared(std::vector<const char*>(6, "fetchresults"));
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 429 TEST", "HTTP/1.1 503 TEST", "-", "HTTP/1.1 429 TEST",
                                        "HTTP/1.1 503 TEST", "-"}),
              fetches);
    // The status index moves on across runs.
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 429 TEST", "HTTP/1.1 500 TEST", "-", "HTTP/1.1 503 TEST",
                                        "HTTP/1.1 429 TEST", "-"}),
              Prepared(std::vector<const char*>(6, "GetInfo")));
    // An API without a setting clears what the call before prepared.
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 500 TEST", "-"}), Prepared({"GetInfo", "ExecuteStatement"}));
}

TEST_F(HttpApiEmulationTest, StartingAfterConnectLeavesTheConnectCallsAlone)
{
    EmulateStatuses("OpenSession", {503}, 1, true);
    m_settings.m_httpSettings.m_httpApiRetryEmulationTestSettings.m_isStartAfterConnected = true;
    StartClient(0);
    // Not counted either. With runs of one, a counted call here would make the next one the real
    // answer, and the check after connecting would find "-".
    EXPECT_EQ((std::vector<std::string>{"-"}), Prepared({"OpenSession"}));
    m_settings.m_isConnected = true;
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 503 TEST"}), Prepared({"OpenSession"}));
}

TEST_F(HttpApiEmulationTest, EveryThirdFetchArmsTheTlsErrorAndIdleWaitsComeOnceConnected)
{
    auto& tls = m_settings.m_testClientSettings;
    tls.m_isEnableSslErrorEmulation = true;
    tls.m_thriftApiForSslErrorEmulation = "FetchResults";
    // Two calls pass between armed ones, so the period is three.
    tls.m_numThriftApiCallsToSkipBeforeSslErrorEmulation = 2;
    m_settings.m_httpSettings.m_enableHttpApiIdleEmulationTest = true;
    m_settings.m_httpSettings.m_httpEmulatedApiIdleTime = 1;
    // Answered from the canned replies, nothing sent.
    EmulateStatuses("FetchResults", {200}, 1000, false);
    StartClient(8);
    std::vector<bool> armed;
    for (int call = 0; call < 8; ++call)
    {
        // Call 0 is made before connecting, calls 1 to 7 after. The third and sixth connected
        // fetches are calls 3 and 6, which are the two true entries expected below.
        m_settings.m_isConnected = call >= 1;
        cli::TFetchResultsReq request;
        cli::TFetchResultsResp response;
        m_client->FetchResults(response, request);
        EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, response.status.statusCode);
        // Reads the mark and clears it, so each entry speaks for its own call; a mark left
        // standing would show up again in the next.
        armed.push_back(tls.m_isEmulateSslError.TakeIfSet());
    }
    // Before connect nothing counts; then every (2+1)-th call.
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, false, true, false}), armed);
    // Seven waits of one second for eight calls: the one made before connecting does not wait.
    EXPECT_EQ(std::vector<int64_t>(7, 1), m_clock.m_sleeps);

    // The idle emulation stays switched on; a time of 0 is enough to stop the waits.
    m_settings.m_httpSettings.m_httpEmulatedApiIdleTime = 0;
    m_clock.m_sleeps.clear();
    // GetInfo has no setting, so this clears what was prepared for the last fetch and the call
    // below is really sent. The eight fetches have used up the canned replies, so the wire then
    // holds nothing but that request.
    m_client->PrepareHttpApiRetryEmulation("GetInfo");
    cli::TGetInfoReq request;
    cli::TGetInfoResp response;
    // Sent: the in-memory wire hands the request itself back as the reply.
    EXPECT_THROW(m_client->GetInfo(response, request), TApplicationException);
    EXPECT_TRUE(m_clock.m_sleeps.empty());

    // The client's end ends the TLS error emulation when asked to.
    tls.m_isDisableSslErrorEmulationAtDestruction = true;
    // Runs the destructor, which looks at the flag set just above; the settings belong to the
    // fixture and can still be read afterwards.
    m_client.reset();
    EXPECT_FALSE(tls.m_isEnableSslErrorEmulation);
}

namespace {

// The emulating HTTP transport over an in-memory wire, which holds what the
// server would answer and, after it, what the transport sent.
class EmulatingTransportTest : public ::testing::Test
{
protected:
    // The transport is made in the body, once the settings it works on are switched to emulation.
    // No connection is opened, since the in-memory wire stands where the socket would.
    EmulatingTransportTest() : m_log(Tavro::Support::LOG_OFF), m_wire(std::make_shared<TMemoryBuffer>())
    {
        m_settings.m_httpSettings.m_enableHttpApiRetryEmulationTest = true;
        m_transport = std::make_shared<Tavro::Drune::TETHttpTestClient>(m_wire, "127.0.0.1", "1", m_settings,
                                                                        nullptr, &m_log);
    }

    // An empty status line means that nothing is emulated, and in_sendToServer then has no effect.
    void Prepare(const std::string& in_statusLine, bool in_sendToServer)
    {
        m_settings.m_httpSettings.m_httpTestClientSettings = {in_statusLine, !in_statusLine.empty(), in_sendToServer};
    }

    // Sends a request body and reads what the reply gives; the status the
    // transport took from the reply.
    std::string Exchange()
    {
        const uint8_t body[] = {'a', 'b', 'c'};
        // The body is only gathered here; flush completes the request and, unless the prepared
        // status says not to send, puts it on the wire.
        m_transport->write(body, sizeof(body));
        m_transport->flush();
        uint8_t reply[8] = {};
        try
        {
            m_transport->read(reply, sizeof(reply));
        }
        catch (const apache::thrift::TException&)
        {
            // What the status makes of the reply is the HTTP transport's
            // own affair; the status it read is what is checked.
        }
        // Read from the shared settings, where the transport leaves the status it took, so it is
        // available even when the read throws.
        return m_settings.m_httpSettings.m_lastHttpStatusCode.GetAsUTF8();
    }

    FakeLogger m_log;
    Tavro::ThriftExtension::TESettings m_settings;
    std::shared_ptr<TMemoryBuffer> m_wire;
    std::shared_ptr<Tavro::Drune::TETHttpTestClient> m_transport;
};

// Content-Length must match the three bytes of the body, as the transport relies on it to know
// where the reply ends.
const char SERVER_REPLY[] = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxyz";

// Must be called before Exchange. The buffer gives bytes back in the order they were written, so a
// reply added after the request would leave the transport reading its own request.
void Answer(TMemoryBuffer& io_wire, const std::string& in_reply)
{
    io_wire.write(reinterpret_cast<const uint8_t*>(in_reply.data()), static_cast<uint32_t>(in_reply.size()));
}

} // namespace

TEST_F(EmulatingTransportTest, AnUnsentCallGetsAMadeUpReplyOfItsStatusLine)
{
    // Nothing is put on the wire beforehand, so the 503 can only come from the prepared line.
    Prepare("HTTP/1.1 503 TEST", false);
    EXPECT_EQ("503", Exchange());
    EXPECT_EQ(0u, m_settings.m_httpSettings.m_httpRequestCount) << "nothing was sent";
    EXPECT_EQ(0u, m_wire->available_read());
}

TEST_F(EmulatingTransportTest, ASentCallHasTheStatusOfItsRealReplyReplaced)
{
    Answer(*m_wire, SERVER_REPLY);
    // The real reply is still read, but its 200 gives way to the prepared 429; the request count
    // of 1 shows that the call did go out.
    Prepare("HTTP/1.1 429 TEST", true);
    EXPECT_EQ("429", Exchange());
    EXPECT_EQ(1u, m_settings.m_httpSettings.m_httpRequestCount);
}

TEST_F(EmulatingTransportTest, WithoutAPreparedStatusTheRealReplyStands)
{
    Answer(*m_wire, SERVER_REPLY);
    // The emulation stays enabled in the settings, yet with no status prepared the call is sent
    // and the 200 is kept, although the second argument is false.
    Prepare("", false);
    EXPECT_EQ("200", Exchange());
    EXPECT_EQ(1u, m_settings.m_httpSettings.m_httpRequestCount);
}
