#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include "ThriftExtension/TEOAuthTokenExpiredException.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "ThriftExtension/TEUtils.h"
#include "ThriftExtension/WebBrowser.h"
#include "ThriftExtension/WebServer.h"

#include "DriverSupport/DSLoggerFactory.h"
#include "Support/NumberConverter.h"

#include <thrift/transport/TTransportException.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace Tavro {
namespace ThriftExtension {

namespace hive = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransportException;

namespace {

const char* const CLASS_NAME = "TETCLIServiceWebBasedAuthClient";

class SystemSignInClock : public ITESignInClock
{
public:
    int64_t NowSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    void SleepSeconds(int64_t in_seconds) override
    {
        std::this_thread::sleep_for(std::chrono::seconds(in_seconds));
    }
};

} // namespace

ITESignInClock& ITESignInClock::System()
{
    static SystemSignInClock clock;
    return clock;
}

TETCLIServiceWebBasedAuthClient::TETCLIServiceWebBasedAuthClient(
    std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol, TESettings& in_settings,
    Support::ILogger& in_logger)
    : hive::TCLIServiceClient(in_protocol),
      m_logger(in_logger),
      m_settings(in_settings),
      m_answer(&in_settings.m_httpSettings),
      m_lastApiCallTime(0),
      m_clock(&ITESignInClock::System())
{
    TELogLines(&m_logger, CLASS_NAME, "TETCLIServiceWebBasedAuthClient").Entrance();
    m_lastApiCallTime = m_clock->NowSeconds();
}

TETCLIServiceWebBasedAuthClient::~TETCLIServiceWebBasedAuthClient()
{
    TELogLines(&m_logger, CLASS_NAME, "~TETCLIServiceWebBasedAuthClient").Entrance();
}

void TETCLIServiceWebBasedAuthClient::PrepareApiCalls()
{
    TELogLines(&m_logger, CLASS_NAME, "PrepareApiCalls").Entrance();
    CheckAndResetBackendConnection();
    BrowserAuthenticationIfNeeded();
}

void TETCLIServiceWebBasedAuthClient::OpenSession(hive::TOpenSessionResp& out_response,
                                                  const hive::TOpenSessionReq& in_request)
{
    TELogLines(&m_logger, CLASS_NAME, "OpenSession").Entrance();
    PrepareApiCalls();
    try
    {
        hive::TCLIServiceClient::OpenSession(out_response, in_request);
        return;
    }
    catch (TEOAuthTokenExpiredException&)
    {
        // Left whole to the connection's retry wrapper, which repeats the
        // call when the transport renewed the token.
        throw;
    }
    catch (Support::ErrorException& e)
    {
        HandleErrorException(e);
    }
    OpenSession(out_response, in_request);
}

#define TE_WRAPPED_CALL(name)                                                                                     \
    void TETCLIServiceWebBasedAuthClient::name(hive::T##name##Resp& out_response,                                 \
                                               const hive::T##name##Req& in_request)                              \
    {                                                                                                             \
        TELogLines(&m_logger, CLASS_NAME, #name).Entrance();                                                      \
        PrepareApiCalls();                                                                                        \
        hive::TCLIServiceClient::name(out_response, in_request);                                                  \
    }
#include "ThriftExtension/TEWebBasedAuthCalls.def"
#undef TE_WRAPPED_CALL

bool TETCLIServiceWebBasedAuthClient::IsBrowserSignInMode() const
{
    return (TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) && (1 == m_settings.m_tokenAuthMode) &&
           (0 == m_settings.m_tokenAuthFlow);
}

void TETCLIServiceWebBasedAuthClient::CheckAndResetBackendConnection()
{
    if (TE_TRANSPORT_HTTP != m_settings.m_transportMode)
    {
        return;
    }
    const TEHTTPSettings& http = m_settings.m_httpSettings;
    bool isResetPending = false;
    const int64_t now = m_clock->NowSeconds();
    if (http.m_enableResetHttpConnectionWithApiInterval &&
        (now - m_lastApiCallTime >= static_cast<int64_t>(http.m_resetHttpConnectionInterval)))
    {
        isResetPending = true;
    }
    if (http.m_enableHttpConnectionResetWithHttpReqCount && (0 != http.m_numHttpReqsToTriggerHttpCxnReset) &&
        (m_answer->m_httpRequestCount > http.m_numHttpReqsToTriggerHttpCxnReset))
    {
        isResetPending = true;
    }
    if (m_answer->m_resetCxnWhenRetryOrException)
    {
        m_answer->m_resetCxnWhenRetryOrException = false;
        isResetPending = true;
    }
    if (isResetPending)
    {
        TELogLines(&m_logger, CLASS_NAME, "CheckAndResetBackendConnection").Trace("Resetting HTTP transport");
        ResetTransport();
        m_answer->m_httpRequestCount = 0;
    }
    if (http.m_enableResetHttpConnectionWithApiInterval)
    {
        m_lastApiCallTime = now;
    }
}

void TETCLIServiceWebBasedAuthClient::BrowserAuthenticationIfNeeded()
{
    TELogLines(&m_logger, CLASS_NAME, "BrowserAuthenticationIfNeeded").Entrance();
    if (!IsBrowserSignInMode() || !m_settings.m_samlSettings.m_isBrowserAuthNeeded)
    {
        return;
    }
    if (!m_settings.m_isDialogAllowed && !m_settings.m_samlSettings.m_ignoreDriverNoPrompt)
    {
        ThrowTEError("TEDriverNoPromptForBrowserFlow");
    }
    SignInThroughBrowser();
}

void TETCLIServiceWebBasedAuthClient::SignInThroughBrowser()
{
    TESAMLSettings& saml = m_settings.m_samlSettings;
    hive::TOpenSessionReq request;
    hive::TOpenSessionResp response;
    // Destroyed on every way out: its destructor interrupts and joins the
    // listener thread.
    WebServer server(m_settings, m_logger, saml.m_webServerTimeout, saml.m_webServerPort);
    saml.m_tokenResponsePort = std::to_string(server.GetPort());
    saml.m_location.clear();
    server.Start();
    try
    {
        // The redirect's empty body ends the reply early.
        hive::TCLIServiceClient::OpenSession(response, request);
    }
    catch (const TTransportException& e)
    {
        if (TTransportException::END_OF_FILE != e.getType())
        {
            throw;
        }
    }
    if (saml.m_location.empty())
    {
        ThrowTEError("TEWebBrowserFailedToGetURL", {server.GetErrorMessage()});
    }
    // The address comes from the server's reply: only a secure one goes to
    // the browser (a plain one only where a testing key allows it).
    TEUtils::CheckSignInUrlScheme(saml.m_location, saml.m_testingAllowNonSsl);
    WebBrowser::OpenBrowser(saml.m_location, m_logger, m_settings.m_isTestSettingsEnabled);
    server.Join();
    if (const Support::ErrorException* error = server.GetErrorException())
    {
        TAVROTHROW(Support::ErrorException(*error));
    }
    saml.m_tokenResponsePort.clear();
    if ("true" != server.GetStatus())
    {
        ThrowTEError("TESSOFailedGetToken", {server.GetErrorMessage()});
    }
    const std::string token = server.GetToken();
    m_settings.SetAccessToken(token);
    if (!token.empty())
    {
        saml.m_isBrowserAuthNeeded = false;
    }
    if (saml.m_resetHttpTransportAfterBrowserAuth)
    {
        TELogLines(&m_logger, CLASS_NAME, "BrowserAuthenticationIfNeeded").Trace("Resetting HTTP transport");
        std::shared_ptr<apache::thrift::transport::TTransport> transport = getInputProtocol()->getTransport();
        transport->close();
        transport->open();
    }
    if (m_settings.m_isLoginTimeoutSet && !saml.m_webServerTimeoutTakesPrecedence && (0 == m_settings.m_loginTimeout))
    {
        saml.m_webServerTimeout = 0;
    }
}

bool TETCLIServiceWebBasedAuthClient::ShouldRetry(const char* in_apiName, unsigned long long& io_remainingRetries)
{
    TELogLines log(&m_logger, CLASS_NAME, "ShouldRetry");
    log.Entrance();
    const TEHTTPSettings& http = m_settings.m_httpSettings;
    if ((TE_TRANSPORT_HTTP != m_settings.m_transportMode) || !http.m_enableHttpApiRetry)
    {
        return false;
    }
    if (0 == http.m_retriableHttpApiNames.count(in_apiName))
    {
        return false;
    }
    if (0 == io_remainingRetries)
    {
        log.Debug("The number of attempts to retry the API call %s have exceeded the max retry limit %s.", in_apiName,
                  std::to_string(http.m_maxNumHttpApiRtries).c_str());
        return false;
    }
    Support::tavro_wstring statusText = m_answer->m_lastHttpStatusCode;
    const uint16_t code = ConvertStatusCode(statusText);
    if (0 == code)
    {
        return false;
    }
    if (0 != http.m_retriableHttpStatusCodes.count(code))
    {
        WaitAndResetTransportForHttpRetry(io_remainingRetries);
        return true;
    }
    log.Debug("The HTTP status code (%s) received is not one of the status codes that allows the failed API call %s "
              "to be retried.",
              std::to_string(code).c_str(), in_apiName);
    return false;
}

void TETCLIServiceWebBasedAuthClient::WaitAndResetTransportForHttpRetry(unsigned long long& io_remainingRetries)
{
    TELogLines(&m_logger, CLASS_NAME, "WaitAndResetTransportForHttpRetry").Entrance();
    const TEHTTPSettings& http = m_settings.m_httpSettings;
    const int64_t wait = (http.m_httpApiRetryInterval < 0)
                             ? static_cast<int64_t>(http.m_maxNumHttpApiRtries + 1 - io_remainingRetries)
                             : http.m_httpApiRetryInterval;
    m_clock->SleepSeconds(wait);
    --io_remainingRetries;
    ResetTransport();
}

void TETCLIServiceWebBasedAuthClient::HandleErrorException(Support::ErrorException& in_error)
{
    TAVROTHROW(Support::ErrorException(in_error));
}

void TETCLIServiceWebBasedAuthClient::ResetTransport()
{
    TELogLines(&m_logger, CLASS_NAME, "ResetTransport").Entrance();
    std::shared_ptr<apache::thrift::protocol::TProtocol> protocol = getInputProtocol();
    std::shared_ptr<apache::thrift::transport::TTransport> transport = protocol->getTransport();
    transport->close();
    transport->open();
}

uint16_t TETCLIServiceWebBasedAuthClient::ConvertStatusCode(Support::tavro_wstring& in_text)
{
    TELogLines log(&m_logger, CLASS_NAME, "ConvertStatusCode");
    log.Entrance();
    const std::string text = in_text.GetAsUTF8();
    try
    {
        return Support::NumberConverter::ConvertStringToUInt16(text, true);
    }
    catch (Support::ErrorException& e)
    {
        log.Debug("Unable to convert the HTTP status code string %s into a uint16 value. Error detail: %s",
                  text.c_str(), DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
    }
    catch (...)
    {
        log.Debug("Unable to convert the HTTP status code string %s into a uint16 value due to an unknown error.",
                  text.c_str());
    }
    return 0;
}

} // namespace ThriftExtension
} // namespace Tavro
