#pragma once

#include "thrift-generated/TCLIService_types.h"

namespace Tavro {
namespace Support {
class ILogger;
}

namespace ThriftExtension {

// The debug dump of an operation handle (row count, result set, id, type);
// nothing at all below debug level.
void LogTOperationHandle(const apache::hive::service::cli::thrift::TOperationHandle& in_handle,
                         Support::ILogger& in_log);

} // namespace ThriftExtension
} // namespace Tavro
