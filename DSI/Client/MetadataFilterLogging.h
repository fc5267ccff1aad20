// The trace records in which metadata filters show their values.
#pragma once

#include <functional>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
namespace MetadataFilterLogging {

// The text, made only when someone reads it, goes to the trace channel (level
// 4) when it is on and to the log when it records traces. A failure is logged
// and goes no further: logging never fails a catalog call.
void LogFilterText(Support::ILogger* in_log, const char* in_class, const std::function<std::string()>& in_text);

// Function entry only, for filters without a value.
void LogFilterEntry(Support::ILogger* in_log, const char* in_class);

} // namespace MetadataFilterLogging
} // namespace DSI
} // namespace Tavro
