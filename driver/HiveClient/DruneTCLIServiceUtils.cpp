#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/SQLState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <thrift-generated/TCLIService.h>

#include <vector>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::tavro_wstring;

namespace {

std::string StatusName(cli::TStatusCode::type in_code)
{
    auto found = cli::_TStatusCode_VALUES_TO_NAMES.find(in_code);
    return cli::_TStatusCode_VALUES_TO_NAMES.end() == found ? std::to_string(static_cast<int>(in_code))
                                                          : std::string(found->second);
}

} // namespace

void DruneTCLIServiceUtils::ThrowOnNotSuccess(const cli::TStatus& in_status, const std::string& in_operationName,
                                              Support::ILogger& in_log, const DruneSettings& in_settings)
{
    if (cli::TStatusCode::SUCCESS_STATUS == in_status.statusCode ||
        cli::TStatusCode::SUCCESS_WITH_INFO_STATUS == in_status.statusCode)
    {
        return;
    }
    in_log.LogError(DRUNE_LOG_NAMESPACE, "DruneTCLIServiceUtils", "ThrowOnNotSuccess", "%s failed: %s",
                    in_operationName.c_str(), in_status.errorMessage.c_str());
    const bool useServerState =
        in_settings.m_useSqlStateFromServer && in_status.__isset.sqlState && 5 == in_status.sqlState.size();
    const Support::SQLState state =
        useServerState ? Support::SQLState(in_status.sqlState.c_str()) : Support::SQLState(Support::DIAG_GENERAL_ERROR);
    if (!in_status.errorMessage.empty())
    {
        TAVROTHROW(Support::ErrorException(
            state, DRUNE_ERROR, tavro_wstring("DruneTCLIServiceClientStatusError"),
            std::vector<tavro_wstring>{tavro_wstring(std::to_string(in_status.errorCode)),
                                       tavro_wstring(in_status.errorMessage)}));
    }
    TAVROTHROW(Support::ErrorException(
        state, DRUNE_ERROR, tavro_wstring("ErrorFromHiveWithEmptyErrorMsg"),
        std::vector<tavro_wstring>{tavro_wstring(in_operationName + " " + StatusName(in_status.statusCode))}));
}

void DruneTCLIServiceUtils::CloseOperation(const cli::TOperationHandle& in_operationHandle,
                                           cli::TCLIServiceIf& in_service, Support::ILogger& in_log,
                                           const DruneSettings& in_settings)
{
    cli::TCloseOperationReq request;
    request.operationHandle = in_operationHandle;
    cli::TCloseOperationResp response;
    in_service.CloseOperation(response, request);
    ThrowOnNotSuccess(response.status, "CloseOperation", in_log, in_settings);
}

} // namespace Drune
} // namespace Tavro
