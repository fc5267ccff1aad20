#include "driver/HiveClient/DruneTCLICancelTestServiceClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include "DSI/OperationCanceledException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace {

const char LOG_CLASS[] = "FOTCLICancelTestServiceClient";

[[noreturn]] void ThrowCancelTestError(const char* in_key)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       std::vector<Support::tavro_wstring>()));
}

} // namespace

DruneTCLICancelTestServiceClient::DruneTCLICancelTestServiceClient(
    Support::ILogger& in_log, DruneSettings& in_settings, Support::IWarningListener& in_connectionListener,
    Support::IWarningListener* in_statementListener, DruneHiveCxnPool& in_pool, DruneSessionManager& in_sessionManager,
    std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : DruneTCLIServiceClient(in_log, in_settings, in_connectionListener, in_statementListener, in_pool,
                             in_sessionManager, in_serverSidePropertyManagers),
      m_testLog(in_log),
      m_testSettings(in_settings)
{
}

DruneTCLICancelTestServiceClient::~DruneTCLICancelTestServiceClient()
{
    ClientLog::Entrance(m_testLog, DRUNE_LOG_NAMESPACE, LOG_CLASS, "~DruneTCLICancelTestServiceClient");
}

int64_t DruneTCLICancelTestServiceClient::ElapsedSeconds(std::chrono::steady_clock::time_point in_start,
                                                         std::chrono::steady_clock::time_point in_end)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(in_end - in_start).count() / 1000000;
}

// Measured on the steady clock: a change of the wall clock during the
// execution must not pass or fail the test.
void DruneTCLICancelTestServiceClient::Execute(DruneQueryExecutionContext& in_context)
{
    ClientLog::Entrance(m_testLog, DRUNE_LOG_NAMESPACE, LOG_CLASS, "Execute");
    // The test is of the application's statements: the driver's own read of
    // the server's settings (set -v, at connect where the session names no
    // Spark protocol) runs as it always does, or no connection could pass.
    if (in_context.m_isSysEnvTableQuery)
    {
        DruneTCLIServiceClient::Execute(in_context);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    try
    {
        DruneTCLIServiceClient::Execute(in_context);
    }
    catch (const DSI::OperationCanceledException& e)
    {
        if (ElapsedSeconds(start, std::chrono::steady_clock::now()) > m_testSettings.m_queryCancellationTestMaxDuration)
        {
            ThrowCancelTestError("DruneExceededMaxQueryCancellationTime");
        }
        TAVROTHROW(DSI::OperationCanceledException(e));
    }
    catch (...)
    {
        // A server error or a lost link is as much a failed test as a query
        // that ran to its end.
        ThrowCancelTestError("DruneQueryCancelNotCompleted");
    }
    ThrowCancelTestError("DruneQueryCancelNotCompleted");
}

} // namespace Drune
} // namespace Tavro
