// Which sources the setting readers consult for one connect: the driver-wide
// configuration and whether it wins, alias keys, the driver-ID file, and
// whether bad numbers raise.
#pragma once

#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <map>
#include <memory>
#include <vector>

namespace Tavro {
namespace DriverSupport {

// For a key, the alias keys that may supply its value, in trial order; keys
// compared code unit by code unit.
typedef std::map<Support::tavro_wstring, std::vector<Support::tavro_wstring>> DSAliasKeyMap;

// Knows which setting names the sources of one connect give, so that a read
// of a key none of them gives can end before it searches each source.
class DSGivenSettingNames
{
public:
    typedef std::map<Support::tavro_wstring, Support::Variant, Support::tavro_wstring::CaseInsensitiveComparator>
        SettingsMap;

    virtual ~DSGivenSettingNames() = default;

    // False only when neither in_settings (the map the names were taken
    // from) nor the other sources give in_key or one of its aliases.
    virtual bool MayGive(const SettingsMap& in_settings, const Support::tavro_wstring& in_key) const = 0;
};

class DSConnectionSettingProperties
{
    // The copy of an alias map the caller does not keep; empty for a shared
    // one. Declared first: m_aliasKeys refers into it.
    std::shared_ptr<const DSAliasKeyMap> m_ownAliasKeys;

public:
    // Takes its own copy of in_aliasKeys.
    DSConnectionSettingProperties(bool in_useDriverWideConfigurations, bool in_driverConfigTakePrecedence,
                                  const DSAliasKeyMap& in_aliasKeys, bool in_throwOnInvalidValue,
                                  bool in_useDriverIDValues);

    // Reads in_processAliasKeys in place: a map that outlives these
    // properties (and their copies) and is not changed while they last, such
    // as a product's alias table. Properties are made several times a
    // connect, and the table is not worth copying each time.
    static DSConnectionSettingProperties SharingAliases(bool in_useDriverWideConfigurations,
                                                        bool in_driverConfigTakePrecedence,
                                                        const DSAliasKeyMap& in_processAliasKeys,
                                                        bool in_throwOnInvalidValue, bool in_useDriverIDValues);

    const DSAliasKeyMap& m_aliasKeys;
    // Consult the "Driver" section of the configuration file (also when the
    // driver-ID file's "UseDriverWideConfigurations" is "1").
    bool m_useDriverWideConfigurations;
    // With the driver-wide configuration in use, read it before the
    // connection string.
    bool m_driverConfigTakePrecedence;
    // Numeric readers raise conversion errors instead of logging them.
    bool m_throwOnInvalidValue;
    // A key's driver-ID value is its default.
    bool m_useDriverIDValues;
    // How the driver-wide configuration's names compare (the process
    // locale's rule), asked once for the reads made with these properties.
    Support::tavro_wstring::CaseInsensitiveBehaviour m_driverWideBehaviour;
    // The names the connect's sources give, when known; null otherwise. It
    // outlives the reads made with these properties.
    const DSGivenSettingNames* m_givenNames = nullptr;

private:
    DSConnectionSettingProperties(bool in_useDriverWideConfigurations, bool in_driverConfigTakePrecedence,
                                  std::shared_ptr<const DSAliasKeyMap> in_ownAliasKeys,
                                  const DSAliasKeyMap& in_aliasKeys, bool in_throwOnInvalidValue,
                                  bool in_useDriverIDValues);
};

} // namespace DriverSupport
} // namespace Tavro
