#include "OAuthLogLines.h"

namespace Tavro {
namespace DriverOAuthSupport {

const char* const OAUTH_LOG_NAMESPACE = "DriverOAuthSupport";
const char* const OAUTH_PROVIDER_LOG_NAMESPACE = "Tavro::DriverOAuthSupport";

} // namespace DriverOAuthSupport
} // namespace Tavro
