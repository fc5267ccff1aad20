/*
 * Gives a new SSL settings record its starting values, which stay in force wherever no key is read
 * over them.
 */
#include "DriverSupport/DSSSLSettings.h"

#include "DriverSupport/DSProductHelper.h"

namespace Tavro {
namespace DriverSupport {

// Two defaults, the system trust store and the revocation check, are asked of DSProductHelper for
// each new object.
DSSSLSettings::DSSSLSettings()
    : m_endpointText(""),
      m_endpointFlag(false),
      m_minTls(DS_MIN_TLS_1_2),
      m_isSSL(false),
      m_isTwoWaySSL(false),
      m_allowInvalidCACert(false),
      m_allowSelfSignedServerCert(false),
      m_allowHostNameCNMismatch(false),
      m_useSystemTrustStore(DSProductHelper::GetUseSystemTrustStoreDefaultSetting()),
      m_checkCertRevocation(DSProductHelper::GetCheckCertRevocationDefaultSetting()),
      m_allowMissingCRLDistributionPoints(false),
      m_enableErrorMessageStandardization(true),
      m_allowDetailedSSLErrorMessages(false),
      m_certVerifyError(0),
      m_allowSSlNewErrorMessage(false)
{
}

} // namespace DriverSupport
} // namespace Tavro
