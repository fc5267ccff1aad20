#pragma once

#include "Support/AutoPtr.h"
#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include <thrift-generated/TCLIService_types.h>

#include <vector>

namespace Tavro {
namespace Drune {

// The result-file downloads of one execution. Destruction deletes the
// downloads in flight, oldest first, before the pending links go: a download
// may still refer to the links.
struct DruneResultFilesDownloadContext
{
    // Result files of the current reply not yet handed to a download, in the
    // server's row-offset order.
    std::vector<apache::hive::service::cli::thrift::TSparkArrowResultLink> m_resultLinks;

    // Downloads started and not yet handed over, oldest first.
    Support::AutoVector<DruneResultFileDownloadHandler> m_downloadHandlers;
};

} // namespace Drune
} // namespace Tavro
