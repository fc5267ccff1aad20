// The TCLIService client of every server connection over HTTP: before each
// wrapped call it resets the HTTP connection when a reset is due and, in
// browser sign-in mode while a sign-in is needed, signs in through the
// user's browser (the server's redirect opened in the browser, the token
// received on a loopback listener). It also decides for the connection's
// HTTP retry wrapper whether a failed call may be repeated. The settings are
// shared with the HTTP client under the protocol; calls must not overlap.
#pragma once

#include "ThriftExtension/TESettings.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/tavro_wstring.h"

#include <thrift-generated/TCLIService.h>

#include <cstdint>
#include <memory>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

// The clock and the sleep of the sign-in decorators: local wall-clock time
// in whole seconds. Tests give their own so that waits take no time.
class ITESignInClock
{
public:
    virtual ~ITESignInClock() = default;
    virtual int64_t NowSeconds() = 0;
    virtual void SleepSeconds(int64_t in_seconds) = 0;

    // The system's clock and sleep.
    static ITESignInClock& System();
};

class TETCLIServiceWebBasedAuthClient : public apache::hive::service::cli::thrift::TCLIServiceClient
{
public:
    TETCLIServiceWebBasedAuthClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                    TESettings& in_settings, Support::ILogger& in_logger);
    ~TETCLIServiceWebBasedAuthClient() override;

    // On an ErrorException of the call: HandleErrorException, then the call
    // again (preparation included).
    void OpenSession(apache::hive::service::cli::thrift::TOpenSessionResp& out_response,
                     const apache::hive::service::cli::thrift::TOpenSessionReq& in_request) override;

#define TE_WRAPPED_CALL(name)                                                                                     \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,                                    \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "ThriftExtension/TEWebBasedAuthCalls.def"
#undef TE_WRAPPED_CALL

    // Signs in through the browser when browser sign-in mode is on and a
    // sign-in is needed.
    virtual void BrowserAuthenticationIfNeeded();
    // After a failed call: true once it has waited and reset the transport
    // (the caller repeats the call), false when the call must fail.
    virtual bool ShouldRetry(const char* in_apiName, unsigned long long& io_remainingRetries);
    // The OpenSession error hook: raises a copy of the error.
    virtual void HandleErrorException(Support::ErrorException& in_error);
    // Closes and reopens the transport under the input protocol.
    virtual void ResetTransport();

    // The clock is not owned and must outlive the client; the time of the
    // last call is read from it anew.
    void SetClock(ITESignInClock& in_clock)
    {
        m_clock = &in_clock;
        m_lastApiCallTime = m_clock->NowSeconds();
    }

    // The record of the last HTTP answer the transport under this client
    // writes (TETHttpClient::SetAnswerRecord); the settings' own by default.
    // It must outlive the client.
    void SetAnswerRecord(TEHTTPSettings& io_record) { m_answer = &io_record; }

protected:
    void WaitAndResetTransportForHttpRetry(unsigned long long& io_remainingRetries);
    void CheckAndResetBackendConnection();
    // 0 for no status or text that is not an unsigned 16-bit number.
    uint16_t ConvertStatusCode(Support::tavro_wstring& in_text);

    // Bearer token, browser sign-in (token mode 1, flow 0).
    bool IsBrowserSignInMode() const;
    // The reset and the sign-in before a wrapped call.
    void PrepareApiCalls();

    Support::ILogger& m_logger;
    TESettings& m_settings;
    TEHTTPSettings* m_answer;
    int64_t m_lastApiCallTime;
    ITESignInClock* m_clock;

private:
    void SignInThroughBrowser();
};

} // namespace ThriftExtension
} // namespace Tavro
