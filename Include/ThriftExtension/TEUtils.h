// Helpers shared by the transports, the sign-in code and the product: the
// standardized connection errors, Base64, header attributes, URL decoding,
// query rewriting, token expiry and small platform switches.
#pragma once

#include "ThriftExtension/TEEnums.h"
#include "ThriftExtension/TEHTTPSettings.h"

#include "DriverSupport/DSSSLProperties.h"
#include "DriverSupport/DSSSLSettings.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <string>

namespace apache {
namespace thrift {
namespace transport {
class TTransportException;
} // namespace transport
} // namespace thrift
} // namespace apache

typedef struct evp_pkey_st EVP_PKEY;

namespace sasl {
class SaslException;
} // namespace sasl

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class ITEKerberosTokenFactory;
class TETSSLException;

class TEUtils
{
public:
    // ---- Standardized connection errors: raise one, or return ----------

    static void CheckAndThrowConnectionError(const TETSSLException& in_exception, bool in_isSaslClient);
    static void CheckAndThrowConnectionError(const apache::thrift::transport::TTransportException& in_exception,
                                             bool in_isSaslClient, const DriverSupport::DSSSLSettings& in_ssl);
    static void CheckAndThrowConnectionError(const apache::thrift::transport::TTransportException& in_exception,
                                             const DriverSupport::DSSSLSettings& in_ssl, TETransportMode in_mode);

    // Always raises TETSSLException, carrying the standardized error of the
    // key (component 110) when standardization is on.
    [[noreturn]] static void ThrowStandardizedSSLException(const std::string& in_message, const std::string& in_key,
                                                           const DriverSupport::DSSSLSettings& in_ssl);

    // "TESaslError", SQLSTATE 28000.
    [[noreturn]] static void RethrowSaslException(const sasl::SaslException& in_exception);

    // ---- Encodings and headers --------------------------------------------

    // Standard Base64 with padding; an empty input leaves the output alone.
    static void EncodeBase64(const unsigned char* in_data, size_t in_length, std::string& out_text);
    static void EncodeBase64(std::string& io_text);

    static void GetBase64KrbToken(ITEKerberosTokenFactory& in_factory, std::string& out_token);

    // The value after the first "=" following the attribute's first
    // occurrence (any case), up to ";" or the end; untrimmed.
    static bool GetStringValueFromHttpHeader(const std::string& in_header, const std::string& in_attribute,
                                             std::string& out_value);
    static bool GetInt64ValueFromHttpHeader(const std::string& in_header, const std::string& in_attribute,
                                            int64_t& out_value);

    // "+" and "%hh" (either case of hex digit); a bad escape is kept and
    // warned about, with the text shown as "***" when masked. Cut at the
    // first NUL.
    static std::string UrlDecode(const std::string& in_text, Support::ILogger* in_logger, bool in_mask);

    // ---- Query text -------------------------------------------------------

    // Every non-overlapping match replaced (ICU syntax and "$n" groups in
    // the replacement); an empty text is left alone.
    static void RegexReplace(const std::string& in_pattern, const std::string& in_replacement, std::string& io_text,
                             Support::ILogger* in_logger);

    // Removes the qualifier "N." (N bare, in back-quotes, double quotes or
    // brackets) after white space or "(" (and after "." when asked) outside
    // single-quoted literals and comments. N is a pattern fragment.
    static void RemoveCatalogOrTempSchemaFromQueryString(const std::string& in_namePattern, std::string& io_query,
                                                         bool in_removeAfterDot, Support::ILogger* in_logger);
    // RegexReplace over the code of the query only: single-quoted literals
    // and comments stay as written.
    static void RegexReplaceOutsideLiterals(const std::string& in_pattern, const std::string& in_replacement,
                                            std::string& io_query, Support::ILogger* in_logger);

    // ---- Tokens, OpenSSL, Kerberos ---------------------------------------

    // The "exp" of the token's payload (base64url or standard Base64).
    static int64_t RetriveOCITokenExpiry(const std::string& in_token);
    // The JSON text of the token's payload (its second "."-separated part,
    // base64url or standard Base64); "JSONParseError" when there is none.
    static std::string DecodeTokenPayload(const std::string& in_token);

    // A random version-4 UUID in lower-case 8-4-4-4-12 form.
    static std::string NewUuid();

    // A sign-in address opens in the browser only with "https://" (or
    // "http://" when allowed for testing): "TEWebBrowserUnsafeURLScheme"
    // with the scheme otherwise.
    static void CheckSignInUrlScheme(const std::string& in_url, bool in_allowNonSsl);

    static std::string GetOpenSSLErrorMessage();

    // "_HOST" means the connection host; lower-cased either way.
    static std::string DeriveKerberosHostFQDN(const std::string& in_host, const std::string& in_configuredHost,
                                              Support::ILogger* in_logger);

    // The caller owns the result.
    static DriverSupport::DSUidPwdProperties* GetOCIPrivateKeyFilePassPhraseProps(
        const DriverSupport::DSEncryptionProperties& in_encryption);

    // Once per process.
    static void DisableThriftGlobalLogging();

    // The sockets suppress SIGPIPE themselves.
    static void IgnoreSIGPIPE() {}

    // ---- HTTP: Retry-After state and OCI request signing ---------------
    // Every group: not received, value -1; elapsed time and time-out stay.
    static void ResetRetryAfterValues(std::map<TEHTTPResponseType, TERetryAfterSettings>& io_settings);
    // Base64 of the SHA-256 digest of the body (44 characters).
    static void GenerateContentShaHeader(const std::string& in_body, std::string& out_digest);
    // The current UTC time in HTTP's date form, English names whatever the
    // locale.
    static std::string GetDFIReqDateHeaderVal();
    // Base64 of the key's SHA-256 signature (PKCS #1 v1.5 for RSA);
    // "TERSASignatureError" on any failure, a null key included.
    static void SignMessage(EVP_PKEY* in_key, const std::string& in_message, std::string& out_signature);
};

} // namespace ThriftExtension
} // namespace Tavro
