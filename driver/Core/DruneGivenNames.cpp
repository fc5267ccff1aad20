#include "driver/Core/DruneGivenNames.h"

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"

#include <map>
#include <string>
#include <utility>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

char LowerAscii(char in_char)
{
    return ('A' <= in_char && in_char <= 'Z') ? static_cast<char>(in_char - 'A' + 'a') : in_char;
}

// The name in ASCII lower case; false for a name with any other character.
bool FoldAscii(const std::string& in_name, std::string& out_folded)
{
    out_folded.resize(in_name.size());
    for (size_t i = 0; i < in_name.size(); ++i)
    {
        if (0 != (static_cast<unsigned char>(in_name[i]) & 0x80))
        {
            return false;
        }
        out_folded[i] = LowerAscii(in_name[i]);
    }
    return true;
}

// For each alias of the product's table, folded, the folded keys it may
// supply. Made once: the table never changes.
const std::multimap<std::string, std::string>& KeysOfAliases()
{
    static const std::multimap<std::string, std::string> s_keys = [] {
        std::multimap<std::string, std::string> keys;
        for (const auto& entry : GetConnectionKeyAliasesMap())
        {
            std::string key;
            const bool isAsciiKey = FoldAscii(entry.first.GetAsUTF8(), key);
            for (const tavro_wstring& alias : entry.second)
            {
                std::string folded;
                // A key or an alias not in ASCII is never the key of a read
                // this object answers for.
                if (isAsciiKey && FoldAscii(alias.GetAsUTF8(), folded))
                {
                    keys.emplace(folded, key);
                }
            }
        }
        return keys;
    }();
    return s_keys;
}

} // namespace

DruneGivenNames::DruneGivenNames(const SettingsMap& in_settings,
                                 const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    // Aliases of another table than the product's are not known here.
    if (&in_properties.m_aliasKeys != &GetConnectionKeyAliasesMap())
    {
        return;
    }
    const DriverSupport::DriverID* driverID = DriverSupport::DriverID::GetLoadedInstance();
    if (in_properties.m_useDriverIDValues && nullptr == driverID)
    {
        return;
    }
    m_isAnyGiven = false;
    for (const auto& setting : in_settings)
    {
        Add(setting.first);
    }
    for (const auto& setting :
         DriverSupport::DSProductHelper::GetDriverConfigurations(in_properties.m_driverWideBehaviour))
    {
        Add(setting.first);
    }
    if (in_properties.m_useDriverIDValues)
    {
        for (const auto& value : driverID->GetValues())
        {
            Add(value.first);
        }
    }
}

void DruneGivenNames::Add(const tavro_wstring& in_name)
{
    std::string folded;
    if (!FoldAscii(in_name.GetAsUTF8(), folded))
    {
        m_isAnyGiven = true;
        return;
    }
    const auto keys = KeysOfAliases().equal_range(folded);
    for (auto key = keys.first; key != keys.second; ++key)
    {
        m_names.insert(key->second);
    }
    m_names.insert(std::move(folded));
}

bool DruneGivenNames::MayGive(const char* in_key) const
{
    if (m_isAnyGiven)
    {
        return true;
    }
    std::string folded;
    return !FoldAscii(in_key, folded) || 0 != m_names.count(folded);
}

} // namespace Drune
} // namespace Tavro
