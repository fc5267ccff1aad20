// The tuple lists of the fault-emulation keys: "call:status:retryAfter:
// hasRetryAfter:throwTransportError" for HTTP answers and "fetch:flag:kind"
// for fetch errors, tuples joined by ",". A tuple with a wrong number of
// components is skipped with a warning; a component that is not a decimal
// number drops the whole value and leaves the map as it was.
#pragma once

#include "driver/Core/DruneSettings.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

void ParseHttpRespEmulationInfo(const std::string& in_text, std::map<uint64_t, DruneHTTPRespEmulationInfo>& io_info,
                                Support::ILogger& in_log);

void ParseFetchErrEmulationInfo(const std::string& in_text, std::map<uint64_t, DruneFetchErrorEmulationInfo>& io_info,
                                Support::ILogger& in_log);

} // namespace Drune
} // namespace Tavro
