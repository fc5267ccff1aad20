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
    // "1.0"/"0", "1.1"/"1", "1.2"/"2", "1.3"/"3", "unrestricted" (trimmed,
    // any case); false for any other text, which leaves the version unchanged.
    static bool ParseMinTlsVersion(const std::string& in_text, DSMinTLSVersion& io_version);

    // The accepted texts of ParseMinTlsVersion, for a message.
    static const char* AcceptedMinTlsTexts();

    // Raises the error that names why the server's certificate was refused
    // (expired, not yet valid, issued by an authority not trusted), from the
    // verification error OpenSSL recorded; returns for any other error.
    static void ThrowIfCertificateRefusalKnown(const DSSSLSettings& in_settings, int in_verifyError);

    // The certificate was issued for none of the names of the host connected to.
    [[noreturn]] static void ThrowCertificateHostMismatch(const std::string& in_host);

    // The trusted certificates file cannot be read (in_reason: the system's words).
    [[noreturn]] static void ThrowTrustFileUnreadable(const std::string& in_path, const std::string& in_reason);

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
