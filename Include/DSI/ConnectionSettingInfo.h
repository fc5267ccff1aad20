// What a driver tells about one of its connection settings, as a connection
// dialog would show it.
#pragma once

#include "Support/ConnectionSetting.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DSI {

struct ConnectionSettingInfo
{
    /// The setting's key in connection strings.
    Support::tavro_wstring m_key;
    /// Whether it is required, its label and the values it may take.
    Support::ConnectionSetting m_setting;
};

} // namespace DSI
} // namespace Tavro
