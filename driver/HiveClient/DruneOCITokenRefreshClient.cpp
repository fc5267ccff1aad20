#include "driver/HiveClient/DruneOCITokenRefreshClient.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneDriver.h"

#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/DSCURLInfoHelper.h"
#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSErrorTexts.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSLogLines.h"
#include "DriverSupport/DSRapidJSONUtils.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEComponentId.h"
#include "ThriftExtension/TEUtils.h"

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <cstring>
#include <limits>
#include <string>

namespace Tavro {
namespace Drune {

namespace {

const char CLIENT_CLASS[] = "DruneOCITokenRefreshClient";
const char HANDLER_CLASS[] = "OCITokenRefreshHandler";
// The interval of a handler whose retries are spent: silence.
const uint64_t SILENT_INTERVAL = 2147483647ULL;

DriverSupport::DSLogLines Lines(Support::ILogger* in_log, const char* in_class, const char* in_function)
{
    return DriverSupport::DSLogLines(in_log, in_class, in_function, DRUNE_LOG_NAMESPACE);
}

[[noreturn]] void ThrowError(int32_t in_component, const char* in_key, const std::vector<std::string>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_component, Support::tavro_wstring(in_key),
                                       DriverSupport::WideParameters(in_parameters)));
}

void CheckCurlError(CURLcode in_code, ThriftExtension::TESettings& in_settings, Support::ILogger* in_log)
{
    Lines(in_log, HANDLER_CLASS, "CheckCurlError").Entrance();
    std::string text;
    try
    {
        if (nullptr != in_log)
        {
            DriverSupport::CheckAndThrowStandardizedError(in_code, in_settings, *in_log, nullptr);
        }
    }
    catch (Support::ErrorException& e)
    {
        text = DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8();
    }
    if (CURLE_OK == in_code)
    {
        return;
    }
    if (text.empty())
    {
        const char* const description = curl_easy_strerror(in_code);
        text = (nullptr == description || '\0' == *description) ? "Unknown Error" : description;
    }
    ThrowError(DRUNE_ERROR, "DruneRefreshOCIError", {text});
}

extern "C" size_t ReceiveToken(void* in_data, size_t in_size, size_t in_count, void* io_response)
{
    const size_t bytes = in_size * in_count;
    static_cast<std::string*>(io_response)->append(static_cast<const char*>(in_data), bytes);
    return bytes;
}

// Frees the transfer and its header list on every way out.
struct Transfer
{
    Transfer() : handle(curl_easy_init()) {}
    ~Transfer()
    {
        curl_slist_free_all(headers);
        if (nullptr != handle)
        {
            curl_easy_cleanup(handle);
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle;
    curl_slist* headers = nullptr;
};

template <typename Value>
void SetOption(CURL* in_handle, CURLoption in_option, Value in_value, ThriftExtension::TESettings& in_settings,
               Support::ILogger* in_log)
{
    CheckCurlError(curl_easy_setopt(in_handle, in_option, in_value), in_settings, in_log);
}

} // namespace

// ---- The handler --------------------------------------------------------------

OCITokenRefreshHandler::OCITokenRefreshHandler(ThriftExtension::TESettings& in_settings, Support::ILogger& in_log,
                                               DriverSupport::DSHeartbeatClock& in_clock)
    : DriverSupport::DSHeartbeatHandler(in_log, in_clock),
      m_settings(in_settings),
      m_log(in_log),
      m_clock(in_clock),
      m_sensitiveHeaders{"Authorization"},
      m_uniqueId(ThriftExtension::TEUtils::NewUuid()),
      m_isReleased(false)
{
    Lines(&m_log, HANDLER_CLASS, "OCITokenRefreshHandler")
        .Debug("Creating OCI token refresh handler %s.", m_uniqueId.c_str());
}

OCITokenRefreshHandler::~OCITokenRefreshHandler() = default;

int64_t OCITokenRefreshHandler::NowSeconds() const
{
    return static_cast<int64_t>(m_clock.GetCurrentTimeMs(nullptr) / 1000);
}

uint64_t OCITokenRefreshHandler::GetHeartbeatInterval() const
{
    Support::CriticalSectionLock lock(m_releaseLock);
    if (m_isReleased)
    {
        return 0;
    }
    const ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    if (oci.m_tokenRefreshRetryCount > oci.m_maxTokenRefreshRetries)
    {
        return SILENT_INTERVAL;
    }
    if (0 != oci.m_tokenRefreshRetryCount)
    {
        return static_cast<uint64_t>(std::max<int32_t>(0, oci.m_tokenRefreshRetryInterval));
    }
    const int64_t due = oci.m_tokenExpiry - NowSeconds() - static_cast<int64_t>(oci.m_tokenRefreshBuffer);
    return (due > 0) ? static_cast<uint64_t>(due) : 0;
}

void OCITokenRefreshHandler::StopAndReleaseSettings()
{
    {
        Support::CriticalSectionLock lock(m_releaseLock);
        m_isReleased = true;
    }
    Stop();
}

void OCITokenRefreshHandler::HandleSendHeartbeat()
{
    DriverSupport::DSLogLines lines = Lines(&m_log, HANDLER_CLASS, "HandleSendHeartbeat");
    lines.Entrance();
    ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    try
    {
        Refresh();
    }
    catch (Support::ErrorException& e)
    {
        // The final failure is counted too, so that the interval falls silent
        // once the retries are spent instead of retrying for ever.
        if (oci.m_tokenRefreshRetryCount < std::numeric_limits<int32_t>::max())
        {
            ++oci.m_tokenRefreshRetryCount;
        }
        if (oci.m_tokenRefreshRetryCount > oci.m_maxTokenRefreshRetries)
        {
            m_log.LogError(DRUNE_LOG_NAMESPACE, HANDLER_CLASS, "HandleSendHeartbeat",
                           "Token cannot be refreshed after retried for %d times.", oci.m_maxTokenRefreshRetries);
            throw;
        }
        const std::string text = DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8();
        lines.Warning("An error happened when refreshing token: %s. The driver will retry for the %d time",
                      text.c_str(), oci.m_tokenRefreshRetryCount);
    }
}

void OCITokenRefreshHandler::SplitRefreshUrl()
{
    const std::string& url = m_settings.m_ociSettings.m_tokenRefreshUrl;
    const size_t scheme = url.find("https://");
    const size_t from = (std::string::npos == scheme) ? 0 : scheme + std::strlen("https://");
    const size_t slash = url.find('/', from);
    if (std::string::npos == slash)
    {
        // No path to sign: every attempt fails, and is counted.
        ThrowError(DRUNE_ERROR, "DruneRefreshOCIError", {"The token refresh URL has no path: " + url});
    }
    m_urlHostPart = url.substr(0, slash);
    m_urlPath = url.substr(slash);
}

void OCITokenRefreshHandler::Refresh()
{
    ThriftExtension::TESettings& settings = m_settings;
    Support::ILogger* const log = &m_log;
    Transfer transfer;
    if (nullptr == transfer.handle)
    {
        ThrowError(DRUNE_ERROR, "DruneRefreshOCIError", {"Unknown Error"});
    }
    CURL* const curl = transfer.handle;
    if (settings.m_isSSL)
    {
        SetOption(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1), settings, log);
        SetOption(curl, CURLOPT_SSL_CTX_FUNCTION, &DriverSupport::SslCtx_Callback, settings, log);
        SetOption(curl, CURLOPT_SSL_CTX_DATA, static_cast<void*>(static_cast<DriverSupport::DSSSLSettings*>(&settings)),
                  settings, log);
        SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L, settings, log);
        if (!settings.m_useSystemTrustStore && !settings.m_trustedCerts.empty())
        {
            SetOption(curl, CURLOPT_CAINFO, settings.m_trustedCerts.c_str(), settings, log);
        }
        SetOption(curl, CURLOPT_SSL_VERIFYHOST, settings.m_allowHostNameCNMismatch ? 0L : 2L, settings, log);
    }
    if (settings.m_isEnableDebugLogging)
    {
        Support::CriticalSectionLock lock(m_mutex);
        if (m_curlDebugData.IsNull())
        {
            m_curlDebugData.Attach(new DriverSupport::DSCURLDebugData{&m_log, &m_sensitiveHeaders, true});
        }
    }
    const DriverSupport::DSHttpProxySettings& proxy = settings.m_httpProxySettings;
    if (proxy.m_useProxy)
    {
        SetOption(curl, CURLOPT_PROXY, proxy.m_host.c_str(), settings, log);
        SetOption(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.m_port), settings, log);
        if (!proxy.m_user.empty())
        {
            SetOption(curl, CURLOPT_PROXYUSERNAME, proxy.m_user.c_str(), settings, log);
        }
        if (!proxy.m_password.empty())
        {
            SetOption(curl, CURLOPT_PROXYPASSWORD, proxy.m_password.c_str(), settings, log);
        }
    }
    SetOption(curl, CURLOPT_DEBUGFUNCTION, &DriverSupport::DSCURLDebugCallback, settings, log);
    SetOption(curl, CURLOPT_DEBUGDATA, static_cast<void*>(settings.m_isEnableDebugLogging ? m_curlDebugData.Get() : nullptr),
              settings, log);
    SetOption(curl, CURLOPT_VERBOSE, 1L, settings, log);
    m_response.clear();
    SetOption(curl, CURLOPT_WRITEFUNCTION, &ReceiveToken, settings, log);
    SetOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(&m_response), settings, log);
    SplitRefreshUrl();
    m_requestBody = "{\"currentToken\" : \"" + settings.m_ociSettings.GetToken() + "\"}";
    SetOption(curl, CURLOPT_URL, settings.m_ociSettings.m_tokenRefreshUrl.c_str(), settings, log);
    SetOption(curl, CURLOPT_POST, 1L, settings, log);
    SetOption(curl, CURLOPT_POSTFIELDS, m_requestBody.c_str(), settings, log);
    SetOption(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_requestBody.size()), settings, log);
    transfer.headers = CreateHttpHeaders();
    SetOption(curl, CURLOPT_HTTPHEADER, transfer.headers, settings, log);
    CheckCurlError(curl_easy_perform(curl), settings, log);
    long status = 0;
    CheckCurlError(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), settings, log);
    // The reply is judged by its body, whatever its status.
    ParseToken();
}

curl_slist* OCITokenRefreshHandler::CreateHttpHeaders()
{
    if (m_urlPath.empty())
    {
        SplitRefreshUrl();
    }
    std::string digest;
    ThriftExtension::TEUtils::GenerateContentShaHeader(m_requestBody, digest);
    const std::string date = ThriftExtension::TEUtils::GetDFIReqDateHeaderVal();
    std::string host;
    const size_t scheme = m_urlHostPart.find("://");
    if (std::string::npos != scheme)
    {
        host = m_urlHostPart.substr(scheme + 3);
    }
    else if (std::string::npos != m_urlHostPart.find(':'))
    {
        host = m_urlHostPart.substr(0, m_urlHostPart.find(':'));
    }
    const std::string length = std::to_string(m_requestBody.size());
    m_signingString = "(request-target): post " + m_urlPath + "\ndate: " + date + "\nhost: " + host +
                      "\nx-content-sha256: " + digest + "\ncontent-type: application/json\ncontent-length: " + length;
    ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    if (oci.m_keyPair.IsNull() || nullptr == oci.m_keyPair->Get())
    {
        ThrowError(ThriftExtension::TE_ERROR, "DruneFailedToGetPrivateKey", {});
    }
    std::string signature;
    ThriftExtension::TEUtils::SignMessage(oci.m_keyPair->Get(), m_signingString, signature);
    const std::string authorization =
        "Signature headers=\"(request-target) date host x-content-sha256 content-type content-length\",keyId=\"ST$" +
        oci.GetToken() + "\",algorithm=\"rsa-sha256\",signature=\"" + signature + "\",version=\"1\"";
    curl_slist* headers = nullptr;
    for (const std::string& line : {"date: " + date, "x-content-sha256: " + digest,
                                    std::string("content-type: application/json"), "content-length: " + length,
                                    "Authorization: " + authorization})
    {
        curl_slist* const grown = curl_slist_append(headers, line.c_str());
        if (nullptr == grown)
        {
            curl_slist_free_all(headers);
            ThrowError(DRUNE_ERROR, "DruneRefreshOCIError", {"Unknown Error"});
        }
        headers = grown;
    }
    return headers;
}

void OCITokenRefreshHandler::ParseToken()
{
    rapidjson::Document document;
    document.Parse(m_response.c_str(), m_response.size());
    if (document.HasParseError())
    {
        ThrowError(ThriftExtension::TE_ERROR, "JSONParseError",
                   {DriverSupport::JsonParseErrorKey(static_cast<int>(document.GetParseError()))});
    }
    DriverSupport::DSRapidJSONUtils::ValidateJsonFieldExists(document, "token");
    const rapidjson::Value& token = document["token"];
    if (!token.IsString())
    {
        ThrowError(ThriftExtension::TE_ERROR, "JSONParseError", {"DSkParseErrorValueInvalid"});
    }
    ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    oci.SetToken(std::string(token.GetString()));
    oci.m_tokenExpiry = ThriftExtension::TEUtils::RetriveOCITokenExpiry(oci.GetToken());
    oci.m_tokenRefreshRetryCount = 0;
}

// ---- The client ---------------------------------------------------------------

DruneOCITokenRefreshClient::DruneOCITokenRefreshClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                                       ThriftExtension::TESettings& in_settings,
                                                       Support::ILogger& in_log)
    : ThriftExtension::TETCLIServiceOCIWebBasedAuthClient(in_protocol, in_settings, in_log),
      m_refreshHandler(nullptr),
      m_manager(nullptr),
      m_handlerClock(&DriverSupport::DSHeartbeatClock::GetSystemClock())
{
    Lines(&m_logger, CLIENT_CLASS, "DruneOCITokenRefreshClient").Entrance();
}

DruneOCITokenRefreshClient::~DruneOCITokenRefreshClient()
{
    Lines(&m_logger, CLIENT_CLASS, "~DruneOCITokenRefreshClient").Entrance();
    if (nullptr != m_refreshHandler)
    {
        m_refreshHandler->StopAndReleaseSettings();
    }
}

void DruneOCITokenRefreshClient::BrowserAuthenticationIfNeeded()
{
    Lines(&m_logger, CLIENT_CLASS, "BrowserAuthenticationIfNeeded").Entrance();
    ThriftExtension::TETCLIServiceOCIWebBasedAuthClient::BrowserAuthenticationIfNeeded();
    if ((nullptr == m_refreshHandler) && !m_settings.m_ociSettings.GetToken().empty())
    {
        RegisterTokenRefreshHandler();
    }
}

void DruneOCITokenRefreshClient::RegisterTokenRefreshHandler()
{
    if (nullptr != m_refreshHandler)
    {
        return;
    }
    const int64_t now = static_cast<int64_t>(m_handlerClock->GetCurrentTimeMs(&m_logger) / 1000);
    const ThriftExtension::TEOCISettings& oci = m_settings.m_ociSettings;
    if (now >= oci.m_tokenExpiry)
    {
        Lines(&m_logger, CLIENT_CLASS, "RegisterTokenRefreshHandler")
            .Debug("The token has expired, won't refresh it. Current time is: %lld, the expiry is : %lld",
                   static_cast<long long>(now), static_cast<long long>(oci.m_tokenExpiry));
        return;
    }
    DriverSupport::DSHeartbeatManager* manager = m_manager;
    if (nullptr == manager)
    {
        DruneDriver* const driver = dynamic_cast<DruneDriver*>(DSI::DSIDriverSingleton::GetDSIDriver());
        manager = (nullptr == driver) ? nullptr : driver->GetOCITokenRefreshManager();
    }
    if (nullptr == manager)
    {
        return;
    }
    Support::AutoPtr<DriverSupport::DSHeartbeatHandler> handler(
        new OCITokenRefreshHandler(m_settings, m_logger, *m_handlerClock));
    m_refreshHandler = static_cast<OCITokenRefreshHandler*>(handler.Get());
    manager->RegisterHeartbeatHandler(std::move(handler));
}

} // namespace Drune
} // namespace Tavro
