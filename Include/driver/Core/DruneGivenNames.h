// The setting names a connect's sources give, kept to answer cheaply whether
// a key may be among them before it is read through every source.
#pragma once

#include "DriverSupport/DSConnectionSettingProperties.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneGivenNames : public DriverSupport::DSGivenSettingNames
{
public:
    // Knows nothing: every key may be given.
    DruneGivenNames() = default;

    // The names of the connection string and DSN, of the driver-wide
    // configuration and of the driver-ID file, with the keys that the names
    // given as aliases stand for.
    DruneGivenNames(const SettingsMap& in_settings, const DriverSupport::DSConnectionSettingProperties& in_properties);

    // False only when no source can give in_key (an ASCII name) or one of its
    // aliases: a read of it would find nothing.
    bool MayGive(const char* in_key) const;

    // The same for a key read from in_settings: true unless in_settings is
    // the map the names were taken from.
    bool MayGive(const SettingsMap& in_settings, const Support::tavro_wstring& in_key) const override;

private:
    void Add(const Support::tavro_wstring& in_name);
    void SortHashes();
    // Whether the key may be given; a key of other than ASCII units may
    // always be.
    template <typename Unit>
    bool MayGiveUnits(const Unit* in_units, size_t in_length) const;

    // A name of other than ASCII letters may equal a key under the process
    // locale's comparison: then any key may be given.
    bool m_isAnyGiven = true;
    // The connection settings the names were taken from.
    const SettingsMap* m_settings = nullptr;
    // The hashes of the names and of the keys their aliases stand for, in
    // ASCII lower case, sorted and without repeats: searched once for each
    // key a connect reads.
    std::vector<uint64_t> m_hashes;
};

} // namespace Drune
} // namespace Tavro
