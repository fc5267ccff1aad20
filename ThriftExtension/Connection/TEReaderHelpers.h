// Helpers of the setting readers: the gate of the testing and fault-emulation
// keys and the strict conversion of numbers inside setting values.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DriverSupport/DSConnectionSettingProperties.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class TESettings;

// True when the testing key may be read: test settings are on (a present
// key is then announced as for testing only). Off, a present key is only
// named in m_ignoredTestSettings and false is returned.
bool AdmitTestingKey(const char* in_key, const DSI::DSIConnSettingRequestMap& in_settings, TESettings& io_settings,
                     Support::ILogger* in_logger, const DriverSupport::DSConnectionSettingProperties& in_properties);

// The text as an unsigned number (strict). A failure raises the key with
// "Unable to convert the <in_what> string '<text>' into an unsigned
// integer. Please check your configuration.", followed for a conversion
// error by " Detailed error: <its English text>.".
uint16_t ConvertUInt16OrRaise(const std::string& in_text, const char* in_what, const char* in_key);
uint64_t ConvertUInt64OrRaise(const std::string& in_text, const char* in_what, const char* in_key);

} // namespace ThriftExtension
} // namespace Tavro
