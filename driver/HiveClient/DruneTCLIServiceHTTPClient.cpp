#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneRetryExceptions.h"

#include "DriverSupport/DSErrorTexts.h"
#include "DriverSupport/DSLogLines.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEOAuthTokenExpiredException.h"
#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"
#include "ThriftExtension/TETSSLException.h"
#include "ThriftExtension/TEUtils.h"

#include <thrift/TApplicationException.h>
#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::TApplicationException;
using apache::thrift::TException;
using apache::thrift::transport::TTransportException;
using ThriftExtension::TEHTTPResponseType;
using ThriftExtension::TERetryAfterSettings;

namespace {

const char CLASS_NAME[] = "DruneTCLIServiceHTTPClient";
// No group was waited for during the call.
const TEHTTPResponseType NO_GROUP = static_cast<TEHTTPResponseType>(0);
// The OAuth 2.0 authentication mechanism, whose renewed token allows a repeat.
const int32_t AUTH_MECH_OAUTH = 11;

DriverSupport::DSLogLines Lines(Support::ILogger* in_log, const char* in_function)
{
    return DriverSupport::DSLogLines(in_log, CLASS_NAME, in_function, DRUNE_LOG_NAMESPACE);
}

[[noreturn]] void ThrowError(Support::DiagState in_state, const std::string& in_key,
                             const std::vector<std::string>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(in_state, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       DriverSupport::WideParameters(in_parameters)));
}

} // namespace

DruneTCLIServiceHTTPClient::DruneTCLIServiceHTTPClient(DruneSettings& in_settings, DruneHiveCxnFactory& in_factory,
                                                       Support::ILogger& in_log)
    : DruneTCLIServiceIf(in_log),
      m_settings(in_settings),
      m_factory(in_factory),
      m_answer(in_settings.m_httpSettings),
      m_clock(&ThriftExtension::ITESignInClock::System())
{
}

DruneTCLIServiceHTTPClient::~DruneTCLIServiceHTTPClient() = default;

void DruneTCLIServiceHTTPClient::ResetTransport()
{
    Lines(m_log, "ResetTransport").Entrance();
    // The socket goes with the client: the slot never names a freed one.
    m_socket = nullptr;
    m_client.Attach(nullptr);
}

void DruneTCLIServiceHTTPClient::EnsureInnerClient()
{
    if (m_client.IsNull())
    {
        TSocket* socket = nullptr;
        m_client.Attach(m_factory.CreateNonThreadSafeHS2HttpCxn(socket, m_answer));
        m_socket = socket;
    }
}

void DruneTCLIServiceHTTPClient::ClearLastAnswer()
{
    m_answer.m_processRetryAfter = false;
    m_answer.m_processAuthTokenErr = false;
    m_answer.m_processThriftErrorMsg = false;
    m_answer.m_isCookieRefused = false;
    m_answer.m_lastServerErrorMessage.Clear();
    m_answer.m_lastHttpStatusCode.Clear();
}

void DruneTCLIServiceHTTPClient::ResetHTTPSettings()
{
    ClearLastAnswer();
    ThriftExtension::TEUtils::ResetRetryAfterValues(m_answer.m_retryAfterSettings);
    for (auto& entry : m_answer.m_retryAfterSettings)
    {
        entry.second.m_retryElapsed = 0;
    }
}

bool DruneTCLIServiceHTTPClient::IsBrowserSignInRepeatPossible() const
{
    return (ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) && (1 == m_settings.m_tokenAuthMode) &&
           (0 == m_settings.m_tokenAuthFlow) && m_settings.m_samlSettings.m_isBrowserAuthNeeded;
}

template <typename Response, typename Request>
void DruneTCLIServiceHTTPClient::Call(const char* in_name, void (cli::TCLIServiceIf::*in_call)(Response&, const Request&),
                                      Response& out_response, const Request& in_request, bool& out_waited)
{
    ResetHTTPSettings();
    unsigned long long attemptsLeft = m_settings.m_httpSettings.m_maxNumHttpApiRtries;
    TEHTTPResponseType waitedGroup = NO_GROUP;
    out_waited = false;
    bool isResentWithCredentials = false;
    while (true)
    {
        try
        {
            EnsureInnerClient();
            cli::TCLIServiceIf& client = *m_client;
            (client.*in_call)(out_response, in_request);
            if (NO_GROUP != waitedGroup)
            {
                ResetRetryAfterCounters(waitedGroup);
            }
            return;
        }
        catch (ThriftExtension::TEOAuthTokenExpiredException& e)
        {
            CheckTokenExpiration(e);
            // The expired answer's error flags would fail the repeat's
            // good answer.
            ClearLastAnswer();
            EnsureInnerClient();
            cli::TCLIServiceIf& client = *m_client;
            (client.*in_call)(out_response, in_request);
            return;
        }
        catch (const ThriftExtension::TETSSLException&)
        {
            // A TLS failure keeps its kind and the cause it carries (an
            // expired or untrusted certificate, an unreadable trust file), so
            // that HTTPS names the cause as binary TLS does.
            throw;
        }
        catch (TTransportException& e)
        {
            throw TTransportException(e.getType(), e.what());
        }
        catch (DruneRetryException& e)
        {
            waitedGroup = HandleRetryAfterResponse(e);
            out_waited = true;
        }
        catch (TApplicationException& e)
        {
            waitedGroup = HandleRetryAfterResponse(e);
            out_waited = true;
        }
        catch (Support::ErrorException& e)
        {
            // Refused before the server read it: the call goes once more,
            // on a new connection with the credentials.
            if (m_answer.m_isCookieRefused && !isResentWithCredentials)
            {
                Lines(m_log, "Call").Debug("The server refused the cookie of %s: sending it with the credentials.",
                                           in_name);
                isResentWithCredentials = true;
                ClearLastAnswer();
                ResetTransport();
                continue;
            }
            if (!IsBrowserSignInRepeatPossible())
            {
                TAVROTHROW(Support::ErrorException(e));
            }
            EnsureInnerClient();
            if (!m_client->ShouldRetry(in_name, attemptsLeft))
            {
                TAVROTHROW(Support::ErrorException(e));
            }
        }
    }
}

TEHTTPResponseType DruneTCLIServiceHTTPClient::HandleRetryAfterResponse(TException& in_exception)
{
    Lines(m_log, "HandleRetryAfterResponse").Entrance();
    for (auto& entry : m_answer.m_retryAfterSettings)
    {
        TERetryAfterSettings& group = entry.second;
        if (group.m_isRetryResponseReceived)
        {
            group.m_isRetryResponseReceived = false;
            m_answer.m_resetCxnWhenRetryOrException = true;
            if (group.m_isRetryTimedOut)
            {
                group.m_isRetryTimedOut = false;
                ThrowError(Support::DIAG_COMM_LINK_FAILURE, "Drune" + group.GetRetryTypeName() + "RetryAfterTimeoutError",
                           {std::to_string(group.m_retryTimeout), in_exception.what()});
            }
            if (-1 == group.m_retryAfterValue)
            {
                ThrowError(Support::DIAG_GENERAL_ERROR, "DruneMissingRetryAfterError",
                           {std::to_string(static_cast<int>(group.m_retryType)), in_exception.what()});
            }
        }
        else if (-1 == group.m_retryAfterValue)
        {
            continue;
        }
        HandleRetryAfterValues(group);
        m_answer.m_resetCxnWhenRetryOrException = true;
        return group.m_retryType;
    }
    throw TException(in_exception.what());
}

// A server may announce up to 2^31 seconds: the wait is held in 64 bits and
// never outlasts what is left of the group's budget, so that the next
// answer of that status ends the call with the time-out error.
void DruneTCLIServiceHTTPClient::HandleRetryAfterValues(TERetryAfterSettings& io_group)
{
    DriverSupport::DSLogLines lines = Lines(m_log, "HandleRetryAfterValues");
    int64_t seconds = std::max<int64_t>(0, io_group.m_retryAfterValue);
    io_group.m_retryAfterValue = -1;
    if (0 != io_group.m_retryTimeout)
    {
        const int64_t left = static_cast<int64_t>(io_group.m_retryTimeout) - io_group.m_retryElapsed;
        seconds = std::min(seconds, std::max<int64_t>(0, left));
    }
    lines.Debug("Sleeping for %lld seconds according to retry-after value", static_cast<long long>(seconds));
    m_clock->SleepSeconds(seconds);
    const int64_t elapsed = static_cast<int64_t>(io_group.m_retryElapsed) + seconds;
    io_group.m_retryElapsed =
        static_cast<uint32_t>(std::min<int64_t>(elapsed, std::numeric_limits<uint32_t>::max()));
    if (0 != io_group.m_retryTimeout)
    {
        lines.Trace("Sleep succeeded, current timeout accumulator is: %u", io_group.m_retryElapsed);
    }
}

void DruneTCLIServiceHTTPClient::ResetRetryAfterCounters(TEHTTPResponseType in_type)
{
    const auto entry = m_answer.m_retryAfterSettings.find(in_type);
    if (m_answer.m_retryAfterSettings.end() != entry)
    {
        Lines(m_log, "ResetRetryAfterCounters")
            .Trace("Reseting timeout counter for %s settings.", entry->second.GetRetryTypeName().c_str());
        entry->second.m_retryElapsed = 0;
    }
}

bool DruneTCLIServiceHTTPClient::CheckTokenExpiration(ThriftExtension::TEOAuthTokenExpiredException& in_exception)
{
    if ((AUTH_MECH_OAUTH == m_settings.m_authMech) && in_exception.IsNewTokenObtained())
    {
        Lines(m_log, "CheckTokenExpiration").Debug("Token expired while executing API call. Retrying the request again.");
        return true;
    }
    TAVROTHROW(ThriftExtension::TEOAuthTokenExpiredException(in_exception));
}

// ---- The calls ---------------------------------------------------------------

#define DRUNE_HTTP_PLAIN_CALL(name)                                                             \
    void DruneTCLIServiceHTTPClient::name(cli::T##name##Resp& out_response,                   \
                                          const cli::T##name##Req& in_request)                \
    {                                                                                           \
        Lines(m_log, #name).Entrance();                                                         \
        bool waited = false;                                                                    \
        Call(#name, &cli::TCLIServiceIf::name, out_response, in_request, waited);               \
    }

void DruneTCLIServiceHTTPClient::OpenSession(cli::TOpenSessionResp& out_response, const cli::TOpenSessionReq& in_request)
{
    Lines(m_log, "OpenSession").Entrance();
    m_settings.AddSessionTagHeader(*m_log);
    bool waited = false;
    Call("OpenSession", &cli::TCLIServiceIf::OpenSession, out_response, in_request, waited);
}

void DruneTCLIServiceHTTPClient::CloseSession(cli::TCloseSessionResp& out_response,
                                              const cli::TCloseSessionReq& in_request)
{
    Lines(m_log, "CloseSession").Entrance();
    bool waited = false;
    try
    {
        Call("CloseSession", &cli::TCLIServiceIf::CloseSession, out_response, in_request, waited);
    }
    catch (...)
    {
        m_settings.RemoveSessionTagHeader(*m_log);
        throw;
    }
    m_settings.RemoveSessionTagHeader(*m_log);
}

void DruneTCLIServiceHTTPClient::FetchResults(cli::TFetchResultsResp& out_response,
                                              const cli::TFetchResultsReq& in_request)
{
    Lines(m_log, "FetchResults").Entrance();
    bool waited = false;
    Call("FetchResults", &cli::TCLIServiceIf::FetchResults, out_response, in_request, waited);
    if (waited)
    {
        throw DruneRetryOccuredException();
    }
}

DRUNE_HTTP_PLAIN_CALL(GetInfo)
DRUNE_HTTP_PLAIN_CALL(Compile)
DRUNE_HTTP_PLAIN_CALL(ExecuteStatement)
DRUNE_HTTP_PLAIN_CALL(GetTypeInfo)
DRUNE_HTTP_PLAIN_CALL(GetCatalogs)
DRUNE_HTTP_PLAIN_CALL(GetSchemas)
DRUNE_HTTP_PLAIN_CALL(GetTables)
DRUNE_HTTP_PLAIN_CALL(GetTableTypes)
DRUNE_HTTP_PLAIN_CALL(GetColumns)
DRUNE_HTTP_PLAIN_CALL(GetFunctions)
DRUNE_HTTP_PLAIN_CALL(GetPrimaryKeys)
DRUNE_HTTP_PLAIN_CALL(GetCrossReference)
DRUNE_HTTP_PLAIN_CALL(GetOperationStatus)
DRUNE_HTTP_PLAIN_CALL(CancelOperation)
DRUNE_HTTP_PLAIN_CALL(CloseOperation)
DRUNE_HTTP_PLAIN_CALL(GetResultSetMetadata)
DRUNE_HTTP_PLAIN_CALL(GetDelegationToken)
DRUNE_HTTP_PLAIN_CALL(CancelDelegationToken)
DRUNE_HTTP_PLAIN_CALL(RenewDelegationToken)
DRUNE_HTTP_PLAIN_CALL(GetQueryId)
DRUNE_HTTP_PLAIN_CALL(SetClientInfo)

#undef DRUNE_HTTP_PLAIN_CALL

} // namespace Drune
} // namespace Tavro
