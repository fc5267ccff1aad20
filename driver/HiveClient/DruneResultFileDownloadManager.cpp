/*
 * Holds the caller's logger by reference and answers a request for the next downloaded result file
 * by throwing an invalid-operation error that carries the method's name, so a caller gets neither
 * a file nor a true or false back.
 */
#include "driver/HiveClient/DruneResultFileDownloadManager.h"

#include "driver/Core/DruneConstants.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

DruneResultFileDownloadManager::DruneResultFileDownloadManager(Support::ILogger& in_log) : m_log(in_log)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, "DruneResultFileDownloadManager",
                              "DruneResultFileDownloadManager");
}

DruneResultFileDownloadManager::~DruneResultFileDownloadManager() = default;

bool DruneResultFileDownloadManager::GetNextDownloadedFile(DruneHS2AutoQueryExecutionContext&, DruneRowSetBuffer&)
{
    // Downloading result files is built with the download handler.
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"GetNextDownloadedFile"));
}

} // namespace Drune
} // namespace Tavro
