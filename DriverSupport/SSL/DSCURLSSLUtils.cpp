#include "DriverSupport/DSCURLSSLUtils.h"

#include "../Core/DSLogLines.h"
#include "../Core/DSTextUtilities.h"

#include "DriverSupport/DSCommonSSLUtils.h"

#include <openssl/ssl.h>

#include <unistd.h>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

// Records a pending verification error in the settings the SSL object
// carries.
void RecordVerifyError(X509_STORE_CTX* in_store)
{
    const int error = X509_STORE_CTX_get_error(in_store);
    if (X509_V_OK == error)
    {
        return;
    }
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(in_store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (nullptr == ssl)
    {
        return;
    }
    DSSSLSettings* settings =
        static_cast<DSSSLSettings*>(SSL_get_ex_data(ssl, DSCommonSSLUtils::GetSslSettingsUserDataIdx()));
    // Kept whatever AllowDetailedSSLErrorMessages says: the reason goes into
    // the message either way, as OpenSSL's raw text only when it is on.
    if (nullptr != settings)
    {
        settings->m_certVerifyError = error;
    }
}

// OpenSSL 3 moved "invalid CA certificate" from 24 (now the non-CA
// certificate with CA markings) to 79: both are accepted as an invalid CA.
const int INVALID_CA_ERRORS[] = {24, X509_V_ERR_INVALID_CA, X509_V_ERR_INVALID_PURPOSE};
const int SELF_SIGNED_ERRORS[] = {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN};

// Clears the store's error when it is one of those accepted.
template <size_t N>
bool AcceptError(X509_STORE_CTX* in_store, const int (&in_accepted)[N])
{
    const int error = X509_STORE_CTX_get_error(in_store);
    for (const int accepted : in_accepted)
    {
        if (accepted == error)
        {
            X509_STORE_CTX_set_error(in_store, X509_V_OK);
            return true;
        }
    }
    return false;
}

bool AcceptInvalidCa(X509_STORE_CTX* in_store)
{
    return AcceptError(in_store, INVALID_CA_ERRORS);
}

bool AcceptSelfSigned(X509_STORE_CTX* in_store)
{
    return AcceptError(in_store, SELF_SIGNED_ERRORS);
}

// Hands each SSL object the settings its context carries, before the
// handshake runs the verification callbacks.
void AttachSettingsToSsl(const SSL* in_ssl, int in_where, int /* in_ret */)
{
    if (0 != (in_where & SSL_CB_HANDSHAKE_START))
    {
        SSL* ssl = const_cast<SSL*>(in_ssl);
        SSL_set_ex_data(ssl, DSCommonSSLUtils::GetSslSettingsUserDataIdx(),
                        SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    }
}

[[noreturn]] void ThrowStandardized(const char* in_key, const std::vector<tavro_wstring>& in_parameters = {})
{
    ThrowDSError(in_key, in_parameters);
}

} // namespace

void CheckAndThrowStandardizedError(CURLcode in_code, const DSSSLSettings& in_settings, Support::ILogger& in_logger,
                                    char* in_errorText)
{
    if (!in_settings.m_enableErrorMessageStandardization)
    {
        return;
    }
    DSLogLines lines(&in_logger, "DSCURLSSLUtils", "CheckAndThrowStandardizedError");
    lines.Debug("Standardizing libcurl result %d.", static_cast<int>(in_code));
    switch (in_code)
    {
    case CURLE_SSL_CONNECT_ERROR:
        DSCommonSSLUtils::ThrowStandardizedSslConnectError(in_settings);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        if (!in_settings.m_isSSL)
        {
            ThrowStandardized("DSCurlRecvError");
        }
        return;
    case CURLE_SSL_CERTPROBLEM:
        ThrowStandardized("DSClientCertOrKeyFileLoadError");
    case CURLE_PEER_FAILED_VERIFICATION:
        if (!DSCommonSSLUtils::UsesSystemTrustStore(in_settings) &&
            0 != access(in_settings.m_trustedCerts.c_str(), R_OK))
        {
            ThrowStandardized("DSSslNoCaError");
        }
        if (in_settings.m_allowSSlNewErrorMessage && nullptr != in_errorText)
        {
            ThrowStandardized("DSSLError", {tavro_wstring(in_errorText)});
        }
        ThrowStandardized("DSServerHostAndCnSubjectMismatch");
    case CURLE_SSL_CACERT_BADFILE:
        ThrowStandardized("DSCaCertsFileLoadError");
    default:
        return;
    }
}

extern "C" {

int SslDefaultVerifyCertCallback(int in_preverifyOk, X509_STORE_CTX* in_store)
{
    RecordVerifyError(in_store);
    return in_preverifyOk;
}

int SslAllowInvalidCaCallback(int in_preverifyOk, X509_STORE_CTX* in_store)
{
    RecordVerifyError(in_store);
    return AcceptInvalidCa(in_store) ? 1 : in_preverifyOk;
}

int SslAllowSelfSignedCertVerifyCallback(int in_preverifyOk, X509_STORE_CTX* in_store)
{
    RecordVerifyError(in_store);
    return AcceptSelfSigned(in_store) ? 1 : in_preverifyOk;
}

int SslAllowInvalidCaAndAllowSelfSignedCallback(int in_preverifyOk, X509_STORE_CTX* in_store)
{
    RecordVerifyError(in_store);
    if (AcceptInvalidCa(in_store) || 1 == in_preverifyOk)
    {
        return 1;
    }
    RecordVerifyError(in_store);
    return AcceptSelfSigned(in_store) ? 1 : in_preverifyOk;
}
}

CURLcode SslCtx_Callback(CURL* /* in_curl */, void* in_sslContext, void* in_sslSettings)
{
    SSL_CTX* context = static_cast<SSL_CTX*>(in_sslContext);
    DSSSLSettings* settings = static_cast<DSSSLSettings*>(in_sslSettings);
    SSL_CTX_set_options(context, DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(settings->m_minTls));
    if (DSCommonSSLUtils::UsesSystemTrustStore(*settings))
    {
        // OpenSSL's own default store too (SSL_CERT_FILE, SSL_CERT_DIR):
        // libcurl loads only the bundle it was built with.
        SSL_CTX_set_default_verify_paths(context);
    }
    SSL_CTX_set_app_data(context, settings);
    SSL_CTX_set_info_callback(context, AttachSettingsToSsl);
    int (*callback)(int, X509_STORE_CTX*) = SslDefaultVerifyCertCallback;
    if (settings->m_allowInvalidCACert && settings->m_allowSelfSignedServerCert)
    {
        callback = SslAllowInvalidCaAndAllowSelfSignedCallback;
    }
    else if (settings->m_allowInvalidCACert)
    {
        callback = SslAllowInvalidCaCallback;
    }
    else if (settings->m_allowSelfSignedServerCert)
    {
        callback = SslAllowSelfSignedCertVerifyCallback;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, callback);
    return CURLE_OK;
}

} // namespace DriverSupport
} // namespace Tavro
