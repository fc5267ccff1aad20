#include "DriverSupport/DSConnectionSettingProperties.h"

#include "DriverSupport/DSODBCSemantics.h"

#include <utility>

namespace Tavro {
namespace DriverSupport {

DSConnectionSettingProperties::DSConnectionSettingProperties(bool in_useDriverWideConfigurations,
                                                             bool in_driverConfigTakePrecedence,
                                                             const DSAliasKeyMap& in_aliasKeys,
                                                             bool in_throwOnInvalidValue, bool in_useDriverIDValues)
    : DSConnectionSettingProperties(in_useDriverWideConfigurations, in_driverConfigTakePrecedence,
                                    std::make_shared<const DSAliasKeyMap>(in_aliasKeys), in_aliasKeys,
                                    in_throwOnInvalidValue, in_useDriverIDValues)
{
}

DSConnectionSettingProperties DSConnectionSettingProperties::SharingAliases(bool in_useDriverWideConfigurations,
                                                                            bool in_driverConfigTakePrecedence,
                                                                            const DSAliasKeyMap& in_processAliasKeys,
                                                                            bool in_throwOnInvalidValue,
                                                                            bool in_useDriverIDValues)
{
    return DSConnectionSettingProperties(in_useDriverWideConfigurations, in_driverConfigTakePrecedence, nullptr,
                                         in_processAliasKeys, in_throwOnInvalidValue, in_useDriverIDValues);
}

DSConnectionSettingProperties::DSConnectionSettingProperties(bool in_useDriverWideConfigurations,
                                                             bool in_driverConfigTakePrecedence,
                                                             std::shared_ptr<const DSAliasKeyMap> in_ownAliasKeys,
                                                             const DSAliasKeyMap& in_aliasKeys,
                                                             bool in_throwOnInvalidValue, bool in_useDriverIDValues)
    : m_ownAliasKeys(std::move(in_ownAliasKeys)),
      m_aliasKeys(m_ownAliasKeys ? *m_ownAliasKeys : in_aliasKeys),
      m_useDriverWideConfigurations(in_useDriverWideConfigurations),
      m_driverConfigTakePrecedence(in_driverConfigTakePrecedence),
      m_throwOnInvalidValue(in_throwOnInvalidValue),
      m_useDriverIDValues(in_useDriverIDValues),
      m_driverWideBehaviour(DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
{
}

} // namespace DriverSupport
} // namespace Tavro
