// The HiveServer2 client a test of query-cancellation timing selects with
// "EnableQueryCancellationTest": the ordinary client, except that every
// execution must end in a cancellation that arrives within
// "QueryCancellationTestMaxDuration" seconds of its start. Anything else
// fails the execution with a driver error.
#pragma once

#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneTCLICancelTestServiceClient : public DruneTCLIServiceClient
{
public:
    // The ordinary client's arguments, passed on.
    DruneTCLICancelTestServiceClient(Support::ILogger& in_log, DruneSettings& in_settings,
                                     Support::IWarningListener& in_connectionListener,
                                     Support::IWarningListener* in_statementListener, DruneHiveCxnPool& in_pool,
                                     DruneSessionManager& in_sessionManager,
                                     std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers);
    ~DruneTCLICancelTestServiceClient() override;

    void Execute(DruneQueryExecutionContext& in_context) override;

    // Whole seconds between two readings of the execution's clock, the
    // fraction dropped.
    static int64_t ElapsedSeconds(std::chrono::steady_clock::time_point in_start,
                                  std::chrono::steady_clock::time_point in_end);

private:
    Support::ILogger& m_testLog;
    // The limit is read at each execution: a reconnect may change it.
    const DruneSettings& m_testSettings;
};

} // namespace Drune
} // namespace Tavro
