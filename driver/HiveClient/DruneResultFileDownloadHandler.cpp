#include "driver/HiveClient/DruneResultFileDownloadHandler.h"

namespace Tavro {
namespace Drune {

DruneResultFileDownloadHandler::~DruneResultFileDownloadHandler() = default;

} // namespace Drune
} // namespace Tavro
