#include "driver/Core/DruneGivenNames.h"

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/NameCase.h"
#include "Support/NumberCast.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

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

// Units hashed a word at a time: four UTF-16 units of 16 bits each.
constexpr size_t UNITS_A_WORD = 4;
constexpr uint64_t HASH_SEED = 14695981039346656037ULL;
constexpr uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

constexpr uint64_t InEachUnit(uint64_t in_value)
{
    return in_value * 0x0001000100010001ULL;
}

// Up to four units in one word, those missing zero; a narrow name's bytes
// are laid out as its wide form's units are.
template <typename Unit>
uint64_t FourUnits(const Unit* in_units, size_t in_count)
{
    UChar units[UNITS_A_WORD] = {};
    std::copy(in_units, in_units + in_count, units);
    uint64_t word = 0;
    std::memcpy(&word, units, sizeof word);
    return word;
}

uint64_t FullWord(const UChar* in_units)
{
    uint64_t word = 0;
    std::memcpy(&word, in_units, sizeof word);
    return word;
}

uint64_t FullWord(const unsigned char* in_bytes)
{
    return FourUnits(in_bytes, UNITS_A_WORD);
}

// Lowers the ASCII letters among four units in place; false when a unit is
// not ASCII. Below 0x80 a unit plus 0x3F reaches 0x80 from 'A' on, plus 0x25
// from past 'Z' on, and neither sum leaves its unit.
bool LowerAsciiUnits(uint64_t& io_word)
{
    if (0 != (io_word & InEachUnit(0xFF80)))
    {
        return false;
    }
    const uint64_t fromA = io_word + InEachUnit(0x80 - 'A');
    const uint64_t pastZ = io_word + InEachUnit(0x80 - 'Z' - 1);
    io_word |= ((fromA ^ pastZ) & InEachUnit(0x80)) >> 2;
    return true;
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
    SortHashes();
}

void DruneGivenNames::Add(const tavro_wstring& in_name)
{
    const std::string name = in_name.GetAsUTF8();
    if (!IsAscii(name))
    {
        m_isAnyGiven = true;
        return;
    }
    const auto keys = KeysOfAliases().keys.equal_range(LowerAscii(name));
    for (auto key = keys.first; key != keys.second; ++key)
    {
        AddHash(key->second);
    }
    AddHash(name);
}

void DruneGivenNames::AddHash(const std::string& in_name)
{
    uint64_t hash = 0;
    if (FoldedHash(reinterpret_cast<const unsigned char*>(in_name.data()), in_name.size(), hash))
    {
        m_hashes.push_back(hash);
    }
}

void DruneGivenNames::SortHashes()
{
    std::sort(m_hashes.begin(), m_hashes.end());
    m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
}

template <typename Unit>
bool DruneGivenNames::FoldedHash(const Unit* in_units, size_t in_length, uint64_t& out_hash)
{
    // Four units at a time: a key is hashed for each read of a connect.
    uint64_t hash = HASH_SEED;
    const auto mix = [&hash](uint64_t in_word) {
        if (!LowerAsciiUnits(in_word))
        {
            return false;
        }
        hash = (hash ^ in_word) * HASH_MULTIPLIER;
        return true;
    };
    size_t i = 0;
    for (; i + UNITS_A_WORD <= in_length; i += UNITS_A_WORD)
    {
        if (!mix(FullWord(in_units + i)))
        {
            return false;
        }
    }
    if (i < in_length && !mix(FourUnits(in_units + i, in_length - i)))
    {
        return false;
    }
    out_hash = (hash ^ in_length) * HASH_MULTIPLIER;
    return true;
}

template <typename Unit>
bool DruneGivenNames::MayGiveUnits(const Unit* in_units, size_t in_length) const
{
    // Two names of one hash are taken for the same: at worst a key is read
    // that no source gives.
    uint64_t hash = 0;
    return !FoldedHash(in_units, in_length, hash) || std::binary_search(m_hashes.begin(), m_hashes.end(), hash);
}

bool DruneGivenNames::MayGive(const char* in_key) const
{
    return m_isAnyGiven || MayGiveUnits(reinterpret_cast<const unsigned char*>(in_key), std::strlen(in_key));
}

bool DruneGivenNames::MayGive(const SettingsMap& in_settings, const tavro_wstring& in_key) const
{
    if (m_isAnyGiven || &in_settings != m_settings)
    {
        return true;
    }
    return MayGiveUnits(in_key.GetConstBuffer(),
                        Support::tavro_number_cast_throw<size_t>(in_key.GetLength(), __func__, __FILE__, __LINE__));
}

} // namespace Drune
} // namespace Tavro
