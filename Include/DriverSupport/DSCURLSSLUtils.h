// What libcurl transfers share of the TLS settings: the standardized error
// of a failed transfer, and the certificate-verification callbacks that an
// SSL-context callback installs. The callbacks find the DSSSLSettings an SSL
// object carries under DSCommonSSLUtils::GetSslSettingsUserDataIdx() and
// record the store's verification error there when detailed messages are
// allowed.
#pragma once

#include "DriverSupport/DSSSLSettings.h"

#include <curl/curl.h>
#include <openssl/x509.h>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Raises the standardized driver-support error for an SSL-related libcurl
// result when the settings ask for standardized messages; returns for every
// other result. in_errorText may be null.
void CheckAndThrowStandardizedError(CURLcode in_code, const DSSSLSettings& in_settings, Support::ILogger& in_logger,
                                    char* in_errorText);

extern "C" {
// OpenSSL's verdict, after recording the error.
int SslDefaultVerifyCertCallback(int in_preverifyOk, X509_STORE_CTX* in_store);
// Also accepts an invalid CA (24, and 79 of OpenSSL 3) and an invalid
// purpose (26).
int SslAllowInvalidCaCallback(int in_preverifyOk, X509_STORE_CTX* in_store);
// Also accepts self-signed certificates (18, 19).
int SslAllowSelfSignedCertVerifyCallback(int in_preverifyOk, X509_STORE_CTX* in_store);
// Both of the above.
int SslAllowInvalidCaAndAllowSelfSignedCallback(int in_preverifyOk, X509_STORE_CTX* in_store);
}

// libcurl's SSL-context callback (CURLOPT_SSL_CTX_FUNCTION) for transfers
// whose CURLOPT_SSL_CTX_DATA is their DSSSLSettings: forbids the protocol
// versions below the settings' minimum, adds OpenSSL's default trust store
// when the settings use the system store, turns peer verification on with the
// verification callback the allowances choose, and attaches the settings to
// every SSL object of the context so that the callbacks can record errors.
// The settings must outlive the transfer.
CURLcode SslCtx_Callback(CURL* in_curl, void* in_sslContext, void* in_sslSettings);

} // namespace DriverSupport
} // namespace Tavro
