#include "DriverSupport/DSCommonSSLUtils.h"
#include "Support/NameCase.h"

#include "../Core/DSTextUtilities.h"

#include "DriverSupport/DSProductHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

// Made when the library is loaded, before any thread can ask for it; never
// freed.
const int SSL_SETTINGS_USER_DATA_IDX =
    CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, const_cast<char*>("sslConn index"), nullptr, nullptr, nullptr);

struct MinTlsText
{
    const char* m_text;
    DSMinTLSVersion m_version;
};

const MinTlsText MIN_TLS_TEXTS[] = {
    {"1.0", DS_MIN_TLS_1_0}, {"0", DS_MIN_TLS_1_0}, {"1.1", DS_MIN_TLS_1_1}, {"1", DS_MIN_TLS_1_1},
    {"1.2", DS_MIN_TLS_1_2}, {"2", DS_MIN_TLS_1_2}, {"1.3", DS_MIN_TLS_1_3}, {"3", DS_MIN_TLS_1_3},
    {"unrestricted", DS_MIN_TLS_UNRESTRICTED},
};

} // namespace

const char* DSCommonSSLUtils::AcceptedMinTlsTexts()
{
    return "1.0, 1.1, 1.2, 1.3 (or 0, 1, 2, 3) and unrestricted";
}

bool DSCommonSSLUtils::ParseMinTlsVersion(const std::string& in_text, DSMinTLSVersion& io_version)
{
    std::string text = Trimmed(in_text);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char in_char) { return Support::AsciiToLower(in_char); });
    for (const MinTlsText& entry : MIN_TLS_TEXTS)
    {
        if (text == entry.m_text)
        {
            io_version = entry.m_version;
            return true;
        }
    }
    return false;
}

namespace {

// A refused certificate leaves the client unable to connect (08001).
[[noreturn]] void ThrowCertificateRefusal(const char* in_key, const std::vector<tavro_wstring>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, DS_ERROR, tavro_wstring(in_key),
                                       in_parameters));
}

} // namespace

void DSCommonSSLUtils::ThrowCertificateHostMismatch(const std::string& in_host)
{
    ThrowCertificateRefusal("DSSslCertHostMismatch", {tavro_wstring(in_host)});
}

void DSCommonSSLUtils::ThrowTrustFileUnreadable(const std::string& in_path, const std::string& in_reason)
{
    ThrowCertificateRefusal("DSSslTrustFileUnreadable", {tavro_wstring(in_path), tavro_wstring(in_reason)});
}

void DSCommonSSLUtils::ThrowIfCertificateRefusalKnown(const DSSSLSettings& in_settings, int in_verifyError)
{
    switch (in_verifyError)
    {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        ThrowCertificateRefusal("DSSslCertExpired", {});
    case X509_V_ERR_CERT_NOT_YET_VALID:
        ThrowCertificateRefusal("DSSslCertNotYetValid", {});
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        ThrowCertificateRefusal("DSSslCertUnknownIssuer",
                     {tavro_wstring(UsesSystemTrustStore(in_settings) ? std::string("the system trust store")
                                                                      : in_settings.m_trustedCerts)});
    default:
        return;
    }
}

void DSCommonSSLUtils::GetDefaultMinTlsFromDID(DSMinTLSVersion& io_version)
{
    const tavro_wstring& value = DSProductHelper::GetDriverIDValue(tavro_wstring("min-tls"));
    if (!value.IsEmpty())
    {
        ParseMinTlsVersion(UTF8(value), io_version);
    }
}

uint64_t DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(const DSMinTLSVersion& in_version)
{
    switch (in_version)
    {
    case DS_MIN_TLS_UNRESTRICTED:
        if (IsAllowSsl2AndSsl3())
        {
            return 0;
        }
        return SSL_OP_NO_SSLv3;
    case DS_MIN_TLS_1_1:
        return SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1;
    case DS_MIN_TLS_1_2:
        return SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1;
    case DS_MIN_TLS_1_3:
        return SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1 | SSL_OP_NO_TLSv1_2;
    default:
        return SSL_OP_NO_SSLv3;
    }
}

bool DSCommonSSLUtils::IsAllowSsl2AndSsl3()
{
    return tavro_wstring("1") == DSProductHelper::GetDriverIDValue(tavro_wstring("allow-ssl2-and-ssl3"));
}

bool DSCommonSSLUtils::UsesSystemTrustStore(const DSSSLSettings& in_settings)
{
    return in_settings.m_useSystemTrustStore || in_settings.m_trustedCerts.empty();
}

int DSCommonSSLUtils::GetSslSettingsUserDataIdx()
{
    return SSL_SETTINGS_USER_DATA_IDX;
}

void DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(DSSSLSettings& in_settings)
{
    if (in_settings.m_useSystemTrustStore || 0 == in_settings.m_certVerifyError)
    {
        return;
    }
    const char* text = X509_verify_cert_error_string(static_cast<long>(in_settings.m_certVerifyError));
    if (nullptr != text && '\0' != text[0])
    {
        ThrowDSError("DSSslErrorMessage", {tavro_wstring(text)});
    }
}

void DSCommonSSLUtils::ThrowStandardizedSslConnectError(const DSSSLSettings& in_settings)
{
    ThrowStandardizedSslConnectError(in_settings.m_minTls, DS_ERROR);
}

void DSCommonSSLUtils::ThrowStandardizedSslConnectError(const DSMinTLSVersion& in_version, int32_t in_componentId)
{
    const char* key = "DSSslConnectErrorLowerThanMinTls";
    std::vector<tavro_wstring> parameters;
    switch (in_version)
    {
    case DS_MIN_TLS_UNRESTRICTED:
        key = IsAllowSsl2AndSsl3() ? "DSSslConnectionToNonSslServerError" : "DSSslConnectErrorSsl2AndSsl3NotAllowed";
        break;
    case DS_MIN_TLS_1_0:
        parameters.push_back(tavro_wstring("TLS 1.0"));
        break;
    case DS_MIN_TLS_1_1:
        parameters.push_back(tavro_wstring("TLS 1.1"));
        break;
    case DS_MIN_TLS_1_2:
        parameters.push_back(tavro_wstring("TLS 1.2"));
        break;
    case DS_MIN_TLS_1_3:
        parameters.push_back(tavro_wstring("TLS 1.3"));
        break;
    default:
        parameters.push_back(tavro_wstring("Internal TLS version " + std::to_string(static_cast<int32_t>(in_version))));
        break;
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_componentId, tavro_wstring(key), parameters));
}

} // namespace DriverSupport
} // namespace Tavro
