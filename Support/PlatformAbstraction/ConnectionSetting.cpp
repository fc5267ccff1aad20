#include "Support/ConnectionSetting.h"

namespace Tavro
{
namespace Support
{
ConnectionSetting::ConnectionSetting() : ConnectionSetting(CONN_SETTING_OPTIONAL) {}

ConnectionSetting::ConnectionSetting(ConnectionSettingStatus in_status)
    : m_status(in_status), m_allowEmpty(true)
{
}

void ConnectionSetting::InsertValue(const Variant& in_value)
{
    if (Variant::TYPE_NULL == in_value.GetValueType())
    {
        return;
    }
    if (IsProcessed() && !m_values.empty())
    {
        return;
    }
    m_values.push_back(in_value);
}
} // namespace Support
} // namespace Tavro
