#pragma once

#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Tavro {
namespace Drune {

// The result-file downloads of one execution, touched only by the thread
// that fetches for it. Destruction deletes the downloads in flight, oldest
// first (each stops and waits for its transfer), before the pending links
// go: a download may still refer to the links.
struct DruneResultFilesDownloadContext
{
    DruneResultFilesDownloadContext() = default;
    ~DruneResultFilesDownloadContext() { DropDownloads(); }

    DruneResultFilesDownloadContext(const DruneResultFilesDownloadContext&) = delete;
    DruneResultFilesDownloadContext& operator=(const DruneResultFilesDownloadContext&) = delete;

    // Deletes the downloads oldest first; the byte window is then empty.
    void DropDownloads()
    {
        while (!m_downloadHandlers.empty())
        {
            m_downloadHandlers.pop_front();
        }
        m_bytesInFlight = 0;
    }

    // Drops the downloads, then the pending links.
    void DropAll()
    {
        DropDownloads();
        m_resultLinks.clear();
    }

    // Result files of the current reply not yet handed to a download, in the
    // server's row-offset order.
    std::vector<apache::hive::service::cli::thrift::TSparkArrowResultLink> m_resultLinks;

    // Downloads started and not yet handed over, oldest first. A list: an
    // execution without result files, nearly every one, allocates nothing
    // for it (a deque allocates as it is made).
    std::list<std::unique_ptr<DruneResultFileDownloadHandler>> m_downloadHandlers;

    // The rows the links of the last reply hold (set by the fetch code).
    uint64_t m_totalRowsInLinks = 0;

    // The bytes of the links of m_downloadHandlers.
    uint64_t m_bytesInFlight = 0;

    // Retries decided since the last file handed over successfully.
    uint64_t m_numConsecutiveRetries = 0;
};

} // namespace Drune
} // namespace Tavro
