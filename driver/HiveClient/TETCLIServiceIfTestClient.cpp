#include "driver/HiveClient/TETCLIServiceIfTestClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"

#include "Support/CriticalSectionLock.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/trace.h"

#include <strings.h>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

const char LOG_CLASS[] = "TETCLIServiceIfTestClient";

} // namespace

TETCLIServiceIfTestClient::TETCLIServiceIfTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                                     ThriftExtension::TESettings& in_settings,
                                                     Support::ILogger& in_logger,
                                                     Support::CriticalSection* in_emulationLock)
    : ThriftExtension::TETCLIServiceWebBasedAuthClient(std::move(in_protocol), in_settings, in_logger),
      m_emulationLock(in_emulationLock)
{
}

TETCLIServiceIfTestClient::~TETCLIServiceIfTestClient()
{
    ThriftExtension::TETCLIServiceIfTestClientSettings& tls = m_settings.m_testClientSettings;
    if (m_settings.m_isConnected && tls.m_isDisableSslErrorEmulationAtDestruction)
    {
        Support::OptionalCriticalSectionLock lock(m_emulationLock);
        tls.m_isEnableSslErrorEmulation = false;
    }
}

void TETCLIServiceIfTestClient::ArmSslErrorEmulation(const char* in_apiName)
{
    ThriftExtension::TETCLIServiceIfTestClientSettings& tls = m_settings.m_testClientSettings;
    Support::OptionalCriticalSectionLock lock(m_emulationLock);
    if (!tls.m_isEnableSslErrorEmulation || (0 != strcasecmp(tls.m_thriftApiForSslErrorEmulation.c_str(), in_apiName)))
    {
        return;
    }
    // With K calls to skip, every (K+1)-th call of the API arms the error.
    if (static_cast<int64_t>(tls.m_numThriftApiCallsSeen) < tls.m_numThriftApiCallsToSkipBeforeSslErrorEmulation)
    {
        ++tls.m_numThriftApiCallsSeen;
        return;
    }
    tls.m_isEmulateSslError = true;
    tls.m_numThriftApiCallsSeen = 0;
}

void TETCLIServiceIfTestClient::WaitIdleTime()
{
    const ThriftExtension::TEHTTPSettings& http = m_settings.m_httpSettings;
    if (!http.m_enableHttpApiIdleEmulationTest || (0 == http.m_httpEmulatedApiIdleTime))
    {
        return;
    }
    const unsigned long long seconds = http.m_httpEmulatedApiIdleTime;
    if (tavro_trace_on())
    {
        tavro_trace(3, "WaitIdleTime", __FILE__, __LINE__,
                    "Emulate idle, wait %llu seconds before sending the api call", seconds);
    }
    m_logger.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, "WaitIdleTime",
                      "Emulate idle, wait %llu seconds before sending the api call", seconds);
    m_clock->SleepSeconds(static_cast<int64_t>(seconds));
}

bool TETCLIServiceIfTestClient::PrepareHttpApiRetryEmulation(const char* in_apiName)
{
    ThriftExtension::TEHTTPSettings& http = m_settings.m_httpSettings;
    // The prepared line is this connection's: the transport under it reads
    // it from the same record.
    ThriftExtension::TETHttpTestClientSettings& prepared = m_answer->m_httpTestClientSettings;
    Support::OptionalCriticalSectionLock lock(m_emulationLock);
    ThriftExtension::TEHttpApiRetryEmulationTestSettings& runs = http.m_httpApiRetryEmulationTestSettings;
    if (http.m_enableHttpApiRetryEmulationTest && (!runs.m_isStartAfterConnected || m_settings.m_isConnected))
    {
        ThriftExtension::TEHttpApiRetryEmulationTestSetting* const setting = runs.GetEmulationSetting(in_apiName);
        if (nullptr != setting)
        {
            m_logger.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, "PrepareHttpApiRetryEmulation",
                              "Attempting to apply HTTP API retry emulation setting for API call: %s", in_apiName);
            setting->ApplyEmulationSettings(prepared);
            return true;
        }
    }
    m_logger.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, "PrepareHttpApiRetryEmulation",
                      "HTTP API retry emulation setting is not being applied for API call: %s", in_apiName);
    prepared.m_isEmulating = false;
    prepared.m_statusLine.clear();
    return false;
}

bool TETCLIServiceIfTestClient::PrepareCall(const char* in_apiName)
{
    ClientLog::Entrance(m_logger, DRUNE_LOG_NAMESPACE, LOG_CLASS, in_apiName);
    if (m_settings.m_isConnected)
    {
        ArmSslErrorEmulation(in_apiName);
        WaitIdleTime();
    }
    PrepareHttpApiRetryEmulation(in_apiName);
    const ThriftExtension::TETHttpTestClientSettings& prepared = m_answer->m_httpTestClientSettings;
    if (m_settings.m_httpSettings.m_enableHttpApiRetryEmulationTest && prepared.m_isEmulating &&
        !prepared.m_isSendToServer)
    {
        m_logger.LogTrace(DRUNE_LOG_NAMESPACE, LOG_CLASS, in_apiName, "Emulate http request, not sends to the server");
        // The emulating transport drops the request and makes up the reply.
        getOutputProtocol()->getTransport()->flush();
        return true;
    }
    return false;
}

#define DRUNE_EMULATED_CALL(name)                                                                                 \
    void TETCLIServiceIfTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request)  \
    {                                                                                                             \
        if (PrepareCall(#name))                                                                                   \
        {                                                                                                         \
            recv_##name(out_response);                                                                            \
            return;                                                                                               \
        }                                                                                                         \
        ThriftExtension::TETCLIServiceWebBasedAuthClient::name(out_response, in_request);                        \
    }
DRUNE_EMULATED_CALL(OpenSession)
#define TE_WRAPPED_CALL(name) DRUNE_EMULATED_CALL(name)
#include "ThriftExtension/TEWebBasedAuthCalls.def"
#undef TE_WRAPPED_CALL
#undef DRUNE_EMULATED_CALL

} // namespace Drune
} // namespace Tavro
