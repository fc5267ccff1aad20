#include "DriverSupport/DSConnectionSettingProperties.h"

#include "DriverSupport/DSODBCSemantics.h"

namespace Tavro {
namespace DriverSupport {

DSConnectionSettingProperties::DSConnectionSettingProperties(bool in_useDriverWideConfigurations,
                                                             bool in_driverConfigTakePrecedence,
                                                             const DSAliasKeyMap& in_aliasKeys,
                                                             bool in_throwOnInvalidValue, bool in_useDriverIDValues)
    : m_aliasKeys(in_aliasKeys),
      m_useDriverWideConfigurations(in_useDriverWideConfigurations),
      m_driverConfigTakePrecedence(in_driverConfigTakePrecedence),
      m_throwOnInvalidValue(in_throwOnInvalidValue),
      m_useDriverIDValues(in_useDriverIDValues),
      m_driverWideBehaviour(DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
{
}

} // namespace DriverSupport
} // namespace Tavro
