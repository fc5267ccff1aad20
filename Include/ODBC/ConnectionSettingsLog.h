// How the ODBC layer writes connection settings to its logs and the trace:
// a value whose key is sensitive never appears, a stand-in takes its place.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "Support/tavro_wstring.h"

#include <string>

namespace Tavro {
namespace DSI {
class IConnection;
}
namespace Support {
class ILogger;
}

namespace ODBC {

// What a sensitive setting's value is shown as.
extern const char* const SENSITIVE_VALUE_STAND_IN; // "***"

// Whether the key's value must stay out of logs and traces: the data store
// says so (when a connection is given), or the key names a secret by the
// support layer's rule (passwords, tokens, client secrets, pass phrases,
// custom header values), whatever the data store answers.
bool IsSensitiveSetting(DSI::IConnection* in_connection, const Support::tavro_wstring& in_key);

// The value as a log line may show it, in UTF-8.
std::string SettingValueForLog(DSI::IConnection* in_connection,
                               const Support::tavro_wstring& in_key,
                               const Support::tavro_wstring& in_value);

// One line per setting, in key order: in_label followed by
// " setting: "key" = "value"", at info level in the log (when one is given)
// and in the trace.
void LogSettings(Support::ILogger* in_log,
                 DSI::IConnection* in_connection,
                 const DSI::DSIConnSettingRequestMap& in_settings,
                 const char* in_class,
                 const char* in_function,
                 const char* in_label);

} // namespace ODBC
} // namespace Tavro
