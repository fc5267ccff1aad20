// TLS helpers shared by every transport: the minimum protocol version, the
// OpenSSL option bits that enforce it, the ex-data index under which an SSL
// object carries its connection's DSSSLSettings, and the standardized TLS
// errors.
#pragma once

#include "DriverSupport/DSSSLSettings.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverSupport {

class DSCommonSSLUtils
{
public:
    // "1.0"/"0", "1.1"/"1", "1.2"/"2", "unrestricted" (trimmed, any case);
    // any other text leaves the version unchanged.
    static void ParseMinTlsVersion(const std::string& in_text, DSMinTLSVersion& io_version);

    // Applies the driver-ID value "min-tls" when it is set.
    static void GetDefaultMinTlsFromDID(DSMinTLSVersion& io_version);

    // The bits for SSL_CTX_set_options; TLS 1.3 is never switched off.
    static uint64_t GetSSslProtocolVersionRestrictionFlag(const DSMinTLSVersion& in_version);

    // The driver-ID value "allow-ssl2-and-ssl3" is "1".
    static bool IsAllowSsl2AndSsl3();

    // "UseSystemTrustStore" is on, or no trusted-certificates file was
    // configured and none lies beside the driver (the reader then leaves
    // m_trustedCerts empty).
    static bool UsesSystemTrustStore(const DSSSLSettings& in_settings);

    // The SSL ex-data index of the DSSSLSettings pointer (made at load).
    static int GetSslSettingsUserDataIdx();

    // Raises "DSSslErrorMessage" with the recorded verification error's text,
    // unless the system trust store is in use or nothing was recorded.
    static void CheckAndThrowDetailedSSLErrorException(DSSSLSettings& in_settings);

    // Always raise the standardized connect error for the minimum version.
    [[noreturn]] static void ThrowStandardizedSslConnectError(const DSSSLSettings& in_settings);
    [[noreturn]] static void ThrowStandardizedSslConnectError(const DSMinTLSVersion& in_version,
                                                              int32_t in_componentId);
};

} // namespace DriverSupport
} // namespace Tavro
