// The driver-wide scheduler of cloud result-file downloads; the driver makes
// it on first use and owns it.
#pragma once

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneHS2AutoQueryExecutionContext;
class DruneRowSetBuffer;

class DruneResultFileDownloadManager
{
public:
    explicit DruneResultFileDownloadManager(Support::ILogger& in_log);
    // Stops its work.
    ~DruneResultFileDownloadManager();

    DruneResultFileDownloadManager(const DruneResultFileDownloadManager&) = delete;
    DruneResultFileDownloadManager& operator=(const DruneResultFileDownloadManager&) = delete;

    // Stores the next downloaded file of the execution into io_buffer (or
    // marks the end of the result); true when no file is at hand but the
    // server has more rows: the caller fetches the next links and calls
    // again.
    bool GetNextDownloadedFile(DruneHS2AutoQueryExecutionContext& io_context, DruneRowSetBuffer& io_buffer);

private:
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
