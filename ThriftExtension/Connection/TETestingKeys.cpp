#include "TETestingKeys.h"

#include "../Utils/TELogLines.h"

#include "ThriftExtension/TESettings.h"

#include "DriverSupport/DSConnectionUtils.h"

namespace Tavro {
namespace ThriftExtension {

bool AdmitTestingKey(const char* in_key, const DSI::DSIConnSettingRequestMap& in_settings, TESettings& io_settings,
                     Support::ILogger* in_logger, const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    Support::tavro_wstring value;
    const bool present = DriverSupport::DSConnectionUtils::ReadSetting(Support::tavro_wstring(in_key), in_settings,
                                                                       value, in_logger, false, in_properties);
    if (!io_settings.m_isTestSettingsEnabled)
    {
        if (present)
        {
            io_settings.m_ignoredTestSettings.insert(in_key);
        }
        return false;
    }
    if (present)
    {
        TELogLines(in_logger, "TEConnectionUtils", "AdmitTestingKey")
            .Warning("WARNING!!! The configuration %s is passed in. It should be use for testing purposes only!!!",
                     in_key);
    }
    return true;
}

} // namespace ThriftExtension
} // namespace Tavro
