#include "driver/Core/DruneGivenNames.h"

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/NameCase.h"
#include "Support/NumberCast.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

namespace {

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

// The hash of the units in ASCII lower case; false for a name of other
// units.
template <typename Unit>
bool FoldedHash(const Unit* in_units, size_t in_length, uint64_t& out_hash)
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
    if (i < in_length)
    {
        // The last four units again when there are as many, overlapping
        // the word before: the same for every name of these units.
        const uint64_t last = (in_length >= UNITS_A_WORD) ? FullWord(in_units + in_length - UNITS_A_WORD)
                                                          : FourUnits(in_units, in_length);
        if (!mix(last))
        {
            return false;
        }
    }
    out_hash = (hash ^ in_length) * HASH_MULTIPLIER;
    return true;
}

bool FoldedHashOf(const tavro_wstring& in_name, uint64_t& out_hash)
{
    return FoldedHash(in_name.GetConstBuffer(),
                      Support::tavro_number_cast_throw<size_t>(in_name.GetLength(), __func__, __FILE__, __LINE__),
                      out_hash);
}

// For the hash of each alias of the product's table, the hash of each key
// it may supply, sorted. Made once: the table never changes.
struct AliasKeys
{
    std::vector<std::pair<uint64_t, uint64_t>> keyByAlias;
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
            uint64_t key = 0;
            aliases.isAscii = FoldedHashOf(entry.first, key) && aliases.isAscii;
            for (const tavro_wstring& alias : entry.second)
            {
                uint64_t name = 0;
                aliases.isAscii = FoldedHashOf(alias, name) && aliases.isAscii;
                aliases.keyByAlias.emplace_back(name, key);
            }
        }
        std::sort(aliases.keyByAlias.begin(), aliases.keyByAlias.end());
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
    SortHashes();
}

void DruneGivenNames::Add(const tavro_wstring& in_name)
{
    uint64_t name = 0;
    if (!FoldedHashOf(in_name, name))
    {
        m_isAnyGiven = true;
        return;
    }
    // Two names of one hash are taken for the same: at worst more keys are
    // taken for given.
    const std::vector<std::pair<uint64_t, uint64_t>>& keyByAlias = KeysOfAliases().keyByAlias;
    auto key = std::lower_bound(keyByAlias.begin(), keyByAlias.end(), std::make_pair(name, uint64_t(0)));
    for (; key != keyByAlias.end() && name == key->first; ++key)
    {
        m_hashes.push_back(key->second);
    }
    m_hashes.push_back(name);
}

void DruneGivenNames::SortHashes()
{
    std::sort(m_hashes.begin(), m_hashes.end());
    m_hashes.erase(std::unique(m_hashes.begin(), m_hashes.end()), m_hashes.end());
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
    uint64_t hash = 0;
    return !FoldedHashOf(in_key, hash) || std::binary_search(m_hashes.begin(), m_hashes.end(), hash);
}

} // namespace Drune
} // namespace Tavro
