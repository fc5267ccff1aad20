#include "ODBC/ODBCConnectionSettingsRequest.h"

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;
using Support::Variant;

ODBCConnectionSettingsRequest::ODBCConnectionSettingsRequest(DSI::DSIConnSettingRequestMap& io_settings,
                                                             const DSI::DSIConnSettingRequestMap& in_odbcSectionSettings,
                                                             const ConnectionSettingKeySet& in_userInputKeys)
    : m_settings(io_settings),
      m_odbcSectionSettings(in_odbcSectionSettings),
      m_userInputKeys(in_userInputKeys.begin(), in_userInputKeys.end(),
                      tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_DEFAULT))
{
}

void ODBCConnectionSettingsRequest::AddOrUpdateConnectionSetting(const tavro_wstring& in_key, const Variant& in_value)
{
    const DSI::DSIConnSettingRequestMap::iterator existing = m_settings.find(in_key);
    if (m_settings.end() != existing)
    {
        if (!(existing->second != in_value))
        {
            return;
        }
        existing->second = in_value;
    }
    else
    {
        m_settings.emplace(in_key, in_value);
    }
    m_userInputKeys.insert(in_key);
}

bool ODBCConnectionSettingsRequest::IsUserInputSetting(const tavro_wstring& in_key) const
{
    return m_userInputKeys.end() != m_userInputKeys.find(in_key);
}

void ODBCConnectionSettingsRequest::RemoveConnectionSetting(const tavro_wstring& in_key)
{
    const DSI::DSIConnSettingRequestMap::iterator existing = m_settings.find(in_key);
    if (m_settings.end() == existing)
    {
        return;
    }
    m_settings.erase(existing);
    m_userInputKeys.erase(in_key);
}

} // namespace ODBC
} // namespace Tavro
