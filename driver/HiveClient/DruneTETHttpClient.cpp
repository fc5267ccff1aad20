#include "driver/HiveClient/DruneTETHttpClient.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneRetryExceptions.h"

#include "DriverOAuthSupport/OAuthProvider.h"
#include "DriverOAuthSupport/OAuthSettings.h"
#include "DriverSupport/DSErrorTexts.h"
#include "DriverSupport/DSLogLines.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEOAuthTokenExpiredException.h"

#include <map>

namespace Tavro {
namespace Drune {

using ThriftExtension::TERetryAfterSettings;

namespace {

const char CLASS_NAME[] = "DruneTETHttpClient";

DriverSupport::DSLogLines Lines(Support::ILogger* in_log, const char* in_function)
{
    return DriverSupport::DSLogLines(in_log, CLASS_NAME, in_function, DRUNE_LOG_NAMESPACE);
}

[[noreturn]] void ThrowCommunicationError(const char* in_key, const std::vector<std::string>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       DriverSupport::WideParameters(in_parameters)));
}

} // namespace

DruneTETHttpClient::DruneTETHttpClient(std::shared_ptr<apache::thrift::transport::TTransport> in_transport,
                                       const std::string& in_host, const std::string& in_port,
                                       ThriftExtension::TESettings& in_settings,
                                       DriverOAuthSupport::OAuthSettings& in_oauthSettings,
                                       ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                                       Support::ILogger* in_logger)
    : apache::thrift::transport::TETHttpClient(std::move(in_transport), in_host, in_port, in_settings,
                                               in_krbTokenFactory, in_logger),
      m_oauthSettings(in_oauthSettings)
{
}

DruneTETHttpClient::~DruneTETHttpClient() = default;

bool DruneTETHttpClient::IsClientCredentialsFlow() const
{
    return (ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) && (0 == m_settings.m_tokenAuthMode) &&
           (2 == m_settings.m_tokenAuthFlow);
}

bool DruneTETHttpClient::IsGivenTokenFlow() const
{
    return (ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) && (0 == m_settings.m_tokenAuthMode) &&
           (1 == m_settings.m_tokenAuthFlow);
}

void DruneTETHttpClient::FetchToken()
{
    std::map<unsigned short, std::string> reply;
    m_oauthProvider->DoAuth(reply);
    m_settings.SetAccessToken(m_oauthProvider->GetAccessToken());
}

void DruneTETHttpClient::EnsureProvider()
{
    if (m_oauthProvider.IsNull())
    {
        m_oauthProvider = DriverOAuthSupport::OAuthProvider::CreateOAuthProvider(
            DriverOAuthSupport::OAUTH_TYPE_CLIENT_CREDENTIALS, m_oauthSettings, m_logger);
        FetchToken();
    }
}

void DruneTETHttpClient::CheckOAuthAccessToken()
{
    Lines(m_logger, "CheckOAuthAccessToken").Entrance();
    if (IsClientCredentialsFlow())
    {
        EnsureProvider();
        if (m_oauthProvider->IsExpired())
        {
            FetchToken();
        }
    }
    else if (IsGivenTokenFlow())
    {
        // A token the application replaced after connect goes with the next
        // request.
        m_settings.SetAccessToken(m_oauthSettings.m_accessTokenSettings.m_password);
    }
}

void DruneTETHttpClient::HandleAccessTokenExpired(const std::string& in_text)
{
    Lines(m_logger, "HandleAccessTokenExpired").Entrance();
    ThriftExtension::TEOAuthTokenExpiredException expired(
        m_oauthSettings.m_tokenRefreshSqlState,
        in_text.empty() ? std::string("No error message from the server available") : in_text);
    if (IsClientCredentialsFlow())
    {
        EnsureProvider();
        FetchToken();
        expired.SetNewTokenObtained(true);
    }
    m_answer->m_processAuthTokenErr = false;
    m_answer->m_resetCxnWhenRetryOrException = true;
    TAVROTHROW(expired);
}

std::string DruneTETHttpClient::ServerMessageOr(const std::string& in_fallback) const
{
    if (m_answer->m_processThriftErrorMsg && !m_answer->m_lastServerErrorMessage.IsEmpty())
    {
        return m_answer->m_lastServerErrorMessage.GetAsUTF8();
    }
    return in_fallback;
}

void DruneTETHttpClient::HandleDisabledRetryAfter(TERetryAfterSettings& io_settings)
{
    Lines(m_logger, "HandleDisabledRetryAfter").Entrance();
    const std::string group = io_settings.GetRetryTypeName();
    if (nullptr != m_logger)
    {
        m_logger->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "HandleDisabledRetryAfter",
                           "Retry after is disabled for %s, generic exception %sthrown", group.c_str(),
                           io_settings.m_isThrowRetryException ? "" : "not ");
    }
    if (!io_settings.m_isThrowRetryException)
    {
        return;
    }
    const std::string message = ServerMessageOr("Unknown");
    io_settings.m_isRetryResponseReceived = false;
    ThrowCommunicationError("DruneDisabledRetryAfterError",
                            {group + "Retry", std::to_string(static_cast<int>(io_settings.m_retryType)), message});
}

void DruneTETHttpClient::HandleMissingRetryAfterValues(TERetryAfterSettings& io_settings)
{
    Lines(m_logger, "HandleMissingRetryAfterValues").Entrance();
    if (nullptr != m_logger)
    {
        m_logger->LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "HandleMissingRetryAfterValues",
                           "Missing retry-after timeout occured for %s, generic exception %s thrown",
                           io_settings.GetRetryTypeName().c_str(), io_settings.m_isThrowRetryException ? "" : "not");
    }
    if (!io_settings.m_isThrowRetryException)
    {
        return;
    }
    const std::string message = ServerMessageOr("Unknown");
    io_settings.m_isRetryResponseReceived = false;
    ThrowCommunicationError("DruneMissingRetryAfterError",
                            {std::to_string(static_cast<int>(io_settings.m_retryType)), message});
}

void DruneTETHttpClient::HandleTimeout(TERetryAfterSettings& io_settings)
{
    DriverSupport::DSLogLines lines = Lines(m_logger, "HandleTimeout");
    lines.Entrance();
    lines.Debug("Retry-after timeout occured for %s", io_settings.GetRetryTypeName().c_str());
    if (!io_settings.m_isThrowRetryException)
    {
        return;
    }
    throw DruneRetryTimeoutException(ServerMessageOr(
        "Received " + std::to_string(static_cast<int>(io_settings.m_retryType)) + " response"));
}

void DruneTETHttpClient::HandleRetryException(TERetryAfterSettings& io_settings)
{
    DriverSupport::DSLogLines lines = Lines(m_logger, "HandleRetryException");
    lines.Entrance();
    lines.Trace("RetryAfter exception needed for %s to signal retry", io_settings.GetRetryTypeName().c_str());
    io_settings.m_isRetryResponseReceived = false;
    m_answer->m_processThriftErrorMsg = false;
    if (io_settings.m_isThrowRetryException)
    {
        throw DruneRetryException();
    }
}

} // namespace Drune
} // namespace Tavro
