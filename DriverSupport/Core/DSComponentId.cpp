#include "DriverSupport/DSComponentId.h"

namespace Tavro {
namespace DriverSupport {

const char* const DS_MESSAGES_FILE = "DSMessages";
const char* const DS_OAUTH_MESSAGES_FILE = "DSOAuthMessages";
const char* const DS_LOG_NAMESPACE = "Tavro::DriverSupport";

} // namespace DriverSupport
} // namespace Tavro
