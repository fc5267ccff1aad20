// The driver-wide scheduler of cloud result-file downloads; the driver makes
// it on first use and owns it.
#pragma once

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

class DruneResultFileDownloadManager
{
public:
    explicit DruneResultFileDownloadManager(Support::ILogger& in_log);
    // Stops its work.
    ~DruneResultFileDownloadManager();

    DruneResultFileDownloadManager(const DruneResultFileDownloadManager&) = delete;
    DruneResultFileDownloadManager& operator=(const DruneResultFileDownloadManager&) = delete;

private:
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
