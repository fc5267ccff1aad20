// Which sources the setting readers consult for one connect: the driver-wide
// configuration and whether it wins, alias keys, the driver-ID file, and
// whether bad numbers raise.
#pragma once

#include "Support/tavro_wstring.h"

#include <map>
#include <memory>
#include <vector>

namespace Tavro {
namespace DriverSupport {

// For a key, the alias keys that may supply its value, in trial order; keys
// compared code unit by code unit.
typedef std::map<Support::tavro_wstring, std::vector<Support::tavro_wstring>> DSAliasKeyMap;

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

private:
    DSConnectionSettingProperties(bool in_useDriverWideConfigurations, bool in_driverConfigTakePrecedence,
                                  std::shared_ptr<const DSAliasKeyMap> in_ownAliasKeys,
                                  const DSAliasKeyMap& in_aliasKeys, bool in_throwOnInvalidValue,
                                  bool in_useDriverIDValues);
};

} // namespace DriverSupport
} // namespace Tavro
