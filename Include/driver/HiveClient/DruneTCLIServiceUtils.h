// Status checks and operation clean-up shared by the HiveServer2 client and
// the session manager.
#pragma once

#include <thrift-generated/TCLIService.h>

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;

class DruneTCLIServiceUtils
{
public:
    // Raises the server's error, naming the operation, unless the status is
    // SUCCESS or SUCCESS_WITH_INFO. The server's SQLSTATE is used when it
    // has five characters and UseSqlStateFromServer is on, else HY000.
    static void ThrowOnNotSuccess(const apache::hive::service::cli::thrift::TStatus& in_status,
                                  const std::string& in_operationName, Support::ILogger& in_log,
                                  const DruneSettings& in_settings);

    // Sends CloseOperation for the handle; raises when it fails.
    static void CloseOperation(const apache::hive::service::cli::thrift::TOperationHandle& in_operationHandle,
                               apache::hive::service::cli::thrift::TCLIServiceIf& in_service,
                               Support::ILogger& in_log, const DruneSettings& in_settings);
};

} // namespace Drune
} // namespace Tavro
