#include "ThriftExtension/TETCLIServiceOCIWebBasedAuthClient.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "ThriftExtension/TEUtils.h"
#include "ThriftExtension/WebBrowser.h"
#include "ThriftExtension/WebServerOCI.h"

#include "DriverSupport/DSEncryptionUtils.h"
#include "Support/ILogger.h"
#include "Support/NumberCast.h"
#include "Tools/tools.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <memory>
#include <vector>

namespace Tavro {
namespace ThriftExtension {

namespace {

const char* const CLASS_NAME = "TETCLIServiceOCIWebBasedAuthClient";
const unsigned int RSA_KEY_BITS = 2048;
const unsigned long RSA_PUBLIC_EXPONENT = 65537;

using BigNumber = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// The number's minimal big-endian bytes in standard Base64.
std::string Base64OfBigNumber(const BIGNUM* in_number)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(BN_num_bytes(in_number)));
    BN_bn2bin(in_number, bytes.data());
    std::string text;
    DriverSupport::DSEncryptionUtils::Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), text);
    return text;
}

[[noreturn]] void ThrowKeyGenerationError()
{
    ThrowTEError("TEFailedGenerateRSAKey", {TEUtils::GetOpenSSLErrorMessage()});
}

EVP_PKEY* GenerateRsaKey(const BIGNUM* in_exponent)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!context || (EVP_PKEY_keygen_init(context.get()) <= 0) ||
        (EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), RSA_KEY_BITS) <= 0) ||
        (EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), const_cast<BIGNUM*>(in_exponent)) <= 0) ||
        (EVP_PKEY_generate(context.get(), &key) <= 0) || (nullptr == key))
    {
        ThrowKeyGenerationError();
    }
    return key;
}

} // namespace

TETCLIServiceOCIWebBasedAuthClient::TETCLIServiceOCIWebBasedAuthClient(
    std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol, TESettings& in_settings,
    Support::ILogger& in_logger)
    : TETCLIServiceWebBasedAuthClient(in_protocol, in_settings, in_logger),
      m_signInStartTime(-1),
      m_isSignInStartTimeSet(false)
{
    TELogLines(&m_logger, CLASS_NAME, "TETCLIServiceOCIWebBasedAuthClient").Entrance();
}

TETCLIServiceOCIWebBasedAuthClient::~TETCLIServiceOCIWebBasedAuthClient()
{
    TELogLines(&m_logger, CLASS_NAME, "~TETCLIServiceOCIWebBasedAuthClient").Entrance();
}

void TETCLIServiceOCIWebBasedAuthClient::BrowserAuthenticationIfNeeded()
{
    TELogLines(&m_logger, CLASS_NAME, "BrowserAuthenticationIfNeeded").Entrance();
    if (!m_isSignInStartTimeSet)
    {
        m_isSignInStartTimeSet = true;
        m_signInStartTime = m_clock->NowSeconds();
    }
    TEOCISettings& oci = m_settings.m_ociSettings;
    if ((TE_HTTP_AUTH_OCI != m_settings.m_httpAuthType) || !oci.m_isBrowserAuthNeeded || oci.m_isBrowserAuthDone)
    {
        return;
    }
    if (!m_settings.m_isDialogAllowed && !oci.m_ignoreDriverNoPrompt)
    {
        ThrowTEError("TEDriverNoPromptForOCIBrowserFlow");
    }
    // Destroyed on every way out, which ends its threads.
    WebServerOCI server(m_settings, m_logger, oci.m_webServerTimeout, oci.m_webServerPort);
    server.Start();
    BuildURI();
    server.ExpectNonce(m_nonce);
    const std::string url = oci.m_authUrl + oci.m_authQuery;
    TEUtils::CheckSignInUrlScheme(url, m_settings.m_samlSettings.m_testingAllowNonSsl);
    WebBrowser::OpenBrowser(url, m_logger, m_settings.m_isTestSettingsEnabled);
    server.Join();
    if (const Support::ErrorException* error = server.GetErrorException())
    {
        TAVROTHROW(Support::ErrorException(*error));
    }
    const WebConnectionContextOCI* context = static_cast<const WebConnectionContextOCI*>(server.GetWebConnectionContext());
    oci.SetToken(server.GetToken());
    oci.m_tokenExpiry = (nullptr != context) ? context->m_tokenExpiry : 0;
    oci.m_isBrowserAuthDone = true;
}

void TETCLIServiceOCIWebBasedAuthClient::HandleErrorException(Support::ErrorException& in_error)
{
    TELogLines log(&m_logger, CLASS_NAME, "HandleErrorException");
    log.Entrance();
    TEOCISettings& oci = m_settings.m_ociSettings;
    if (!oci.m_profile.empty() || oci.m_isBrowserAuthNeeded)
    {
        TAVROTHROW(Support::ErrorException(in_error));
    }
    oci.SetToken(std::string());
    oci.m_isBrowserAuthNeeded = true;
    oci.m_isBrowserAuthDone = false;
    if (!m_settings.m_isLoginTimeoutSet || oci.m_webServerTimeoutTakesPrecedence)
    {
        return;
    }
    if (0 == m_settings.m_loginTimeout)
    {
        oci.m_webServerTimeout = 0;
        return;
    }
    const int64_t elapsed = m_clock->NowSeconds() - m_signInStartTime;
    log.Info("Time used before falling back to token-based authentication: %" PRId64, elapsed);
    tavro_trace(3, "HandleErrorException", __FILE__, __LINE__,
                "Time used before falling back to token-based authentication: %" PRId64, elapsed);
    const int64_t remaining = static_cast<int64_t>(m_settings.m_loginTimeout) - elapsed;
    if (remaining <= 0)
    {
        ThrowTEError("TEOCILoginTimeout", {std::to_string(m_settings.m_loginTimeout)});
    }
    oci.m_webServerTimeout = static_cast<int32_t>(std::min<int64_t>(remaining, INT32_MAX));
}

void TETCLIServiceOCIWebBasedAuthClient::BuildURI()
{
    TELogLines(&m_logger, CLASS_NAME, "BuildURI").Entrance();
    GenerateKeyPair();
    TEOCISettings& oci = m_settings.m_ociSettings;
    m_nonce = TEUtils::NewUuid();
    oci.m_authQuery.clear();
    oci.m_authQuery += "?action=login";
    oci.m_authQuery += "&client_id=iaas_console";
    oci.m_authQuery += "&response_type=token+id_token";
    oci.m_authQuery += "&nonce=" + m_nonce;
    oci.m_authQuery += "&scope=openid";
    oci.m_authQuery += "&redirect_uri=http%3A%2F%2Flocalhost:" + std::to_string(oci.m_webServerPort);
    // Base64 text as it is: the identity service takes it unencoded.
    oci.m_authQuery += "&public_key=" + oci.m_publicKeyJwk;
}

void TETCLIServiceOCIWebBasedAuthClient::GenerateKeyPair()
{
    TELogLines(&m_logger, CLASS_NAME, "GenerateKeyPair").Entrance();
    BigNumber exponent(BN_new(), &BN_free);
    if (!exponent || (1 != BN_set_word(exponent.get(), RSA_PUBLIC_EXPONENT)))
    {
        ThrowKeyGenerationError();
    }
    const std::string exponentText = Base64OfBigNumber(exponent.get());
    Support::SharedPtr<TEAutoEVPPKey> keyPair(new TEAutoEVPPKey(GenerateRsaKey(exponent.get())));
    BIGNUM* modulus = nullptr;
    if (1 != EVP_PKEY_get_bn_param(keyPair->Get(), OSSL_PKEY_PARAM_RSA_N, &modulus))
    {
        ThrowKeyGenerationError();
    }
    BigNumber modulusHolder(modulus, &BN_free);
    const std::string modulusText = Base64OfBigNumber(modulus);
    TEOCISettings& oci = m_settings.m_ociSettings;
    oci.m_keyPair = keyPair;
    const std::string jwk =
        "{\"kty\":\"RSA\",\"n\":\"" + modulusText + "\", \"e\":\"" + exponentText + "\", \"kid\":\"Ignored\"}";
    oci.m_publicKeyJwk.clear();
    DriverSupport::DSEncryptionUtils::Base64Encode(reinterpret_cast<const unsigned char*>(jwk.data()),
                                                   static_cast<uint32_t>(jwk.size()), oci.m_publicKeyJwk);
}

} // namespace ThriftExtension
} // namespace Tavro
