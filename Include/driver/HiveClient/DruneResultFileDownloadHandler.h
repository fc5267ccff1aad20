#pragma once

namespace Tavro {
namespace Drune {

// One download of a cloud result file; owned by the execution's download
// record while it is in flight.
class DruneResultFileDownloadHandler
{
public:
    virtual ~DruneResultFileDownloadHandler();
};

} // namespace Drune
} // namespace Tavro
