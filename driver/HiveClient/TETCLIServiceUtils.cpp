#include "driver/HiveClient/TETCLIServiceUtils.h"

#include "DruneClientLog.h"
#include "driver/Utils/DruneUtils.h"

namespace Tavro {
namespace ThriftExtension {

namespace {

const char LOG_NAMESPACE[] = "Tavro::ThriftExtension";
const char LOG_CLASS[] = "TETCLIServiceUtils";

const char* BooleanText(bool in_value)
{
    return in_value ? "true" : "false";
}

void Line(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    Drune::ClientLog::Debug(in_log, LOG_NAMESPACE, LOG_CLASS, in_function, in_text);
}

} // namespace

void LogTOperationHandle(const apache::hive::service::cli::thrift::TOperationHandle& in_handle,
                         Support::ILogger& in_log)
{
    if (!Drune::ClientLog::IsDebug(in_log))
    {
        return;
    }
    const char* function = "LogTOperationHandle";
    Line(in_log, function, std::string("__isset.modifiedRowCount=") + BooleanText(in_handle.__isset.modifiedRowCount));
    Line(in_log, function, std::string("hasResultSet=") + BooleanText(in_handle.hasResultSet));
    if (in_handle.__isset.modifiedRowCount)
    {
        char count[64];
        std::snprintf(count, sizeof(count), "modifiedRowCount=%.0f", in_handle.modifiedRowCount);
        Line(in_log, function, count);
    }
    std::string guid;
    Drune::DruneUtils::EncodeToHex(in_handle.operationId.guid, guid);
    Line(in_log, "LogTHandleIdentifier", "guid=" + guid);
    const auto& names = apache::hive::service::cli::thrift::_TOperationType_VALUES_TO_NAMES;
    const auto name = names.find(static_cast<int>(in_handle.operationType));
    Line(in_log, function,
         std::string("operationType=") + ((names.end() == name) ? "Unknown Type" : name->second));
}

} // namespace ThriftExtension
} // namespace Tavro
