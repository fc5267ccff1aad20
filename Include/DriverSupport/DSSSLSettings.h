// The TLS, HTTP proxy and user-name/password settings of one endpoint of a
// connection (the server, the discovery endpoint, the OAuth token endpoint).
// Plain values, copied into the transports and REST calls that use them.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverSupport {

// The oldest protocol version a TLS connection may use.
enum DSMinTLSVersion : int32_t
{
    DS_MIN_TLS_1_0 = 0,
    DS_MIN_TLS_1_1 = 1,
    DS_MIN_TLS_1_2 = 2,
    // No minimum; SSL 2 and 3 only when the driver-ID file allows them.
    DS_MIN_TLS_UNRESTRICTED = 3,
    DS_MIN_TLS_1_3 = 4
};

// A user name and its password, both UTF-8.
struct DSUidPwdSettings
{
    std::string m_user;
    std::string m_password;
};

// Its first two fields are those of DSUidPwdSettings: the reader fills them
// as one pair.
struct DSHttpProxySettings
{
    std::string m_user;
    std::string m_password;
    std::string m_host;
    // Read only when m_useProxy is true.
    uint16_t m_port = 0;
    // 0: no proxy authentication; 1: user name and password.
    int32_t m_proxyAuthType = 0;
    bool m_useProxy = false;

    DSUidPwdSettings GetCredentials() const { return DSUidPwdSettings{m_user, m_password}; }
    void SetCredentials(const DSUidPwdSettings& in_credentials)
    {
        m_user = in_credentials.m_user;
        m_password = in_credentials.m_password;
    }
};

struct DSSSLSettings
{
    // Starts with minimum TLS 1.2, error-message standardization on and the
    // product's trust-store and revocation defaults.
    DSSSLSettings();

    // For the transport that owns the record; the readers leave it alone.
    Support::tavro_wstring m_endpointText;
    DSHttpProxySettings m_proxySettings;
    // For the transport that owns the record; the readers leave it alone.
    bool m_endpointFlag;

    // Empty: the system trust store (see DSCommonSSLUtils).
    std::string m_trustedCerts;
    std::string m_clientCert;
    std::string m_clientPrivateKey;
    std::string m_clientPrivateKeyPassword;
    DSMinTLSVersion m_minTls;
    bool m_isSSL;
    bool m_isTwoWaySSL;
    bool m_allowInvalidCACert;
    bool m_allowSelfSignedServerCert;
    bool m_allowHostNameCNMismatch;
    bool m_useSystemTrustStore;
    bool m_checkCertRevocation;
    bool m_allowMissingCRLDistributionPoints;
    bool m_enableErrorMessageStandardization;
    bool m_allowDetailedSSLErrorMessages;
    // The certificate-verification result the verification callbacks
    // recorded (0: none).
    int64_t m_certVerifyError;
    bool m_allowSSlNewErrorMessage;
};

} // namespace DriverSupport
} // namespace Tavro
