// The gate of the testing and fault-emulation keys.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DriverSupport/DSConnectionSettingProperties.h"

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

} // namespace ThriftExtension
} // namespace Tavro
