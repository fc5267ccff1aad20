#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include "DriverSupport/DSCURLInfoHelper.h"

namespace Tavro {
namespace Drune {

DruneResultFileDownloadHandler::~DruneResultFileDownloadHandler() = default;

void DruneResultFileDownloadHandler::LogCurlInfo(Support::ILogger& in_log)
{
    DriverSupport::DSCURLInfoHelper::LogCURLVersionInfo(in_log);
}

} // namespace Drune
} // namespace Tavro
