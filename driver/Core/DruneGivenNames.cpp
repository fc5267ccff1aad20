#include "driver/Core/DruneGivenNames.h"

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/NameCase.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

// Longer keys are not looked for among the names (any may be given).
constexpr int32_t MAX_ASCII_KEY_LENGTH = 128;

std::string LowerAscii(std::string in_name)
{
    std::transform(in_name.begin(), in_name.end(), in_name.begin(), Support::AsciiToLower);
    return in_name;
}

bool IsAscii(std::string_view in_name)
{
    for (const char c : in_name)
    {
        if (0 != (static_cast<unsigned char>(c) & 0x80))
        {
            return false;
        }
    }
    return true;
}

// For each alias of the product's table, in ASCII lower case, the keys it
// may supply. Made once: the table never changes.
struct AliasKeys
{
    std::multimap<std::string, std::string, std::less<>> keys;
    // A name of the table outside ASCII could equal a given ASCII name under
    // the locale's rule: then this table cannot answer.
    bool isAscii = true;
};

const AliasKeys& KeysOfAliases()
{
    static const AliasKeys s_aliases = [] {
        AliasKeys aliases;
        for (const auto& entry : GetConnectionKeyAliasesMap())
        {
            const std::string key = entry.first.GetAsUTF8();
            for (const tavro_wstring& alias : entry.second)
            {
                std::string name = alias.GetAsUTF8();
                aliases.isAscii = aliases.isAscii && IsAscii(key) && IsAscii(name);
                aliases.keys.emplace(LowerAscii(std::move(name)), key);
            }
        }
        return aliases;
    }();
    return s_aliases;
}

} // namespace

DruneGivenNames::DruneGivenNames(const SettingsMap& in_settings,
                                 const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    // Aliases of another table than the product's are not known here.
    if (&in_properties.m_aliasKeys != &GetConnectionKeyAliasesMap() || !KeysOfAliases().isAscii)
    {
        return;
    }
    const DriverSupport::DriverID* driverID = DriverSupport::DriverID::GetLoadedInstance();
    if (in_properties.m_useDriverIDValues && nullptr == driverID)
    {
        return;
    }
    m_isAnyGiven = false;
    m_settings = &in_settings;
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
    std::string name = in_name.GetAsUTF8();
    if (!IsAscii(name))
    {
        m_isAnyGiven = true;
        return;
    }
    const auto keys = KeysOfAliases().keys.equal_range(LowerAscii(name));
    for (auto key = keys.first; key != keys.second; ++key)
    {
        m_names.insert(key->second);
    }
    m_names.insert(std::move(name));
}

bool DruneGivenNames::MayGive(const char* in_key) const
{
    const std::string_view key(in_key);
    return m_isAnyGiven || !IsAscii(key) || m_names.end() != m_names.find(key);
}

bool DruneGivenNames::MayGive(const SettingsMap& in_settings, const tavro_wstring& in_key) const
{
    if (m_isAnyGiven || &in_settings != m_settings)
    {
        return true;
    }
    // Keys are short ASCII names: copied to a narrow name on the stack
    // instead of converted.
    char name[MAX_ASCII_KEY_LENGTH];
    const int32_t length = in_key.GetLength();
    if (length > MAX_ASCII_KEY_LENGTH)
    {
        return true;
    }
    const UChar* units = in_key.GetConstBuffer();
    size_t count = 0;
    for (const UChar* unit = units; unit != units + length; ++unit)
    {
        if (*unit >= 0x80)
        {
            return true;
        }
        name[count++] = static_cast<char>(*unit);
    }
    return m_names.end() != m_names.find(std::string_view(name, count));
}

bool DruneGivenNames::FoldedLess::operator()(std::string_view in_left, std::string_view in_right) const
{
    return Support::AsciiCompareNoCase(in_left, in_right) < 0;
}

} // namespace Drune
} // namespace Tavro
