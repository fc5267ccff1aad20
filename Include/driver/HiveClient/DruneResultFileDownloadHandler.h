#pragma once

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

// One download of a cloud result file; owned by the execution's download
// record while it is in flight.
class DruneResultFileDownloadHandler
{
public:
    virtual ~DruneResultFileDownloadHandler();

    // The libcurl version and features the downloads run on, into in_log.
    static void LogCurlInfo(Support::ILogger& in_log);
};

} // namespace Drune
} // namespace Tavro
