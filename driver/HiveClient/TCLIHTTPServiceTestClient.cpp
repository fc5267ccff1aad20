#include "driver/HiveClient/TCLIHTTPServiceTestClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneRetryExceptions.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Tools/trace.h"

#include <thrift/TApplicationException.h>
#include <thrift/transport/TTransportException.h>

#include <vector>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using apache::thrift::TApplicationException;
using apache::thrift::transport::TTransportException;
using ThriftExtension::TERetryAfterSettings;

namespace {

const char LOG_CLASS[] = "TCLIHTTPServiceTestClient";
const char SERVER_THRIFT_EXCEPTION[] = "Emulating a server returned thrift exception.";

[[noreturn]] void ThrowServerThriftException()
{
    throw TApplicationException(TApplicationException::UNKNOWN, SERVER_THRIFT_EXCEPTION);
}

} // namespace

TCLIHTTPServiceTestClient::TCLIHTTPServiceTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                                     Support::ILogger* in_log,
                                                     DruneErrorEmulationSettings& in_emulation,
                                                     ThriftExtension::TESettings& in_settings)
    : ThriftExtension::TETCLIServiceWebBasedAuthClient(std::move(in_protocol), in_settings, *in_log),
      m_emulation(in_emulation)
{
}

TCLIHTTPServiceTestClient::~TCLIHTTPServiceTestClient() = default;

bool TCLIHTTPServiceTestClient::CheckHTTPEmulation()
{
    // The connection's own system-environment query keeps its normal path.
    if (m_emulation.m_isReadingSysEnvTable)
    {
        return false;
    }
    Support::OptionalCriticalSectionLock lock(m_emulation.m_emulationCriticalSection);
    const uint64_t index = m_emulation.m_httpApiCallCount++;
    if (tavro_trace_on())
    {
        tavro_trace(3, "CheckHTTPEmulation", __FILE__, __LINE__, "Current HTTP API Count: %llu",
                    static_cast<unsigned long long>(index));
    }
    m_logger.LogDebug(DRUNE_LOG_NAMESPACE, LOG_CLASS, "CheckHTTPEmulation", "Current HTTP API Count: %llu",
                      static_cast<unsigned long long>(index));
    const auto due = m_emulation.m_httpRespEmulationInfo.find(index);
    if (m_emulation.m_httpRespEmulationInfo.end() == due)
    {
        return false;
    }
    EmulateHTTPResponse(due->second);
    return true;
}

void TCLIHTTPServiceTestClient::EmulateHTTPResponse(const DruneHTTPRespEmulationInfo& in_info)
{
    auto& groups = m_answer->m_retryAfterSettings;
    for (auto& entry : groups)
    {
        if (static_cast<uint32_t>(entry.second.m_retryType) == in_info.m_httpStatus)
        {
            SetRetryResponseSettings(entry.second, in_info.m_retryAfter, in_info.m_hasRetryAfter);
        }
    }
    if (in_info.m_throwTransportError)
    {
        throw TTransportException(TTransportException::UNKNOWN,
                                  "Emulating server " + std::to_string(in_info.m_httpStatus) + " with TEST_ERR_MSG");
    }
    // Neither a retry group nor a server error: the call is skipped and
    // reported done, its response untouched.
}

void TCLIHTTPServiceTestClient::SetRetryResponseSettings(TERetryAfterSettings& io_group, uint16_t in_seconds,
                                                         bool in_present)
{
    if (!io_group.m_isRetryEnabled)
    {
        throw TTransportException(TTransportException::UNKNOWN,
                                  "Emulating unknown status code for " + io_group.GetRetryTypeName());
    }
    if (in_present)
    {
        if ((0 != io_group.m_retryTimeout) && (io_group.m_retryElapsed >= io_group.m_retryTimeout))
        {
            io_group.m_isRetryResponseReceived = true;
            EmulateTimeout(io_group);
        }
        io_group.m_retryAfterValue = in_seconds;
        io_group.m_isRetryResponseReceived = false;
        if (io_group.m_isThrowRetryException)
        {
            throw DruneRetryException("Emulating a " + io_group.GetRetryTypeName() +
                                      " HTTP response with a retry-after value of " + std::to_string(in_seconds));
        }
        ThrowServerThriftException();
    }
    if (io_group.m_isThrowRetryException)
    {
        io_group.m_isRetryResponseReceived = false;
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_COMM_LINK_FAILURE, DRUNE_ERROR, Support::tavro_wstring("DruneMissingRetryAfterError"),
            std::vector<Support::tavro_wstring>{
                Support::tavro_wstring(std::to_string(static_cast<int>(io_group.m_retryType))),
                Support::tavro_wstring("Emulating missing retry-after header")}));
    }
    io_group.m_isRetryResponseReceived = true;
    ThrowServerThriftException();
}

void TCLIHTTPServiceTestClient::EmulateTimeout(TERetryAfterSettings& io_group)
{
    const std::string name = io_group.GetRetryTypeName();
    if (tavro_trace_on())
    {
        tavro_trace(3, "EmulateTimeout", __FILE__, __LINE__, "Emulating retry timeout for %s retry-timeout settings.",
                    name.c_str());
    }
    m_logger.LogDebug(DRUNE_LOG_NAMESPACE, LOG_CLASS, "EmulateTimeout",
                      "Emulating retry timeout for %s retry-timeout settings.", name.c_str());
    io_group.m_isRetryTimedOut = true;
    io_group.m_retryAfterValue = 30;
    if (io_group.m_isThrowRetryException)
    {
        throw DruneRetryTimeoutException("Emulating a " + name + " HTTP response");
    }
    ThrowServerThriftException();
}

#define DRUNE_HTTP_EMULATED_CALL(name)                                                                           \
    void TCLIHTTPServiceTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                            \
        ClientLog::Entrance(m_logger, DRUNE_LOG_NAMESPACE, LOG_CLASS, #name);                                    \
        if (CheckHTTPEmulation())                                                                                \
        {                                                                                                        \
            return;                                                                                              \
        }                                                                                                        \
        cli::TCLIServiceClient::name(out_response, in_request);                                                  \
    }
#include "driver/HiveClient/DruneHTTPEmulatedCalls.def"
#undef DRUNE_HTTP_EMULATED_CALL

} // namespace Drune
} // namespace Tavro
