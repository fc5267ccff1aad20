// OCI request signing: an HTTP signature over the request target, date,
// host and body headers with the user's private key.
#include "ThriftExtension/TETHttpClient.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "TEHttpDate.h"
#include "ThriftExtension/TEUtils.h"
#include "DriverSupport/DSEncryptionUtils.h"
#include "Support/CriticalSectionLock.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace Tavro {
namespace ThriftExtension {

namespace {

const char* const OCI_SIGNED_HEADERS = "(request-target) date host x-content-sha256 content-type content-length";

[[noreturn]] void ThrowSignatureError()
{
    ThrowTEError("TERSASignatureError", {TEUtils::GetOpenSSLErrorMessage()});
}

} // namespace

void TEUtils::GenerateContentShaHeader(const std::string& in_body, std::string& out_digest)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(in_body.data()), in_body.size(), digest);
    out_digest.clear();
    DriverSupport::DSEncryptionUtils::Base64Encode(digest, SHA256_DIGEST_LENGTH, out_digest);
}

std::string TEUtils::GetDFIReqDateHeaderVal()
{
    return FormatHttpDate(static_cast<int64_t>(std::time(nullptr)));
}

void TEUtils::SignMessage(EVP_PKEY* in_key, const std::string& in_message, std::string& out_signature)
{
    if (nullptr == in_key)
    {
        ThrowSignatureError();
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    if (!context || (1 != EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, in_key)) ||
        (1 != EVP_DigestSignUpdate(context.get(), in_message.data(), in_message.size())) ||
        (1 != EVP_DigestSignFinal(context.get(), nullptr, &length)))
    {
        ThrowSignatureError();
    }
    std::vector<unsigned char> signature(length);
    if (1 != EVP_DigestSignFinal(context.get(), signature.data(), &length))
    {
        ThrowSignatureError();
    }
    out_signature.clear();
    DriverSupport::DSEncryptionUtils::Base64Encode(signature.data(), static_cast<uint32_t>(length), out_signature);
}

} // namespace ThriftExtension
} // namespace Tavro

namespace apache {
namespace thrift {
namespace transport {

void TETHttpClient::CreateSignature(const std::string& in_contentSha, uint32_t in_contentLength,
                                    std::string& out_dateLine, std::string& out_authorizationLine)
{
    using Tavro::ThriftExtension::TEUtils;
    Tavro::ThriftExtension::TELogLines(m_logger, "TEHttpClient", "CreateSignature").Entrance();
    out_dateLine = "date: " + TEUtils::GetDFIReqDateHeaderVal();
    const auto& oci = m_settings.m_ociSettings;
    const std::string token = oci.GetToken();
    const std::string keyId =
        token.empty() ? oci.m_tenancy + "/" + oci.m_user + "/" + oci.m_fingerprint : "ST$" + token;
    const std::string signingString = "(request-target): post " + m_path + "\n" + out_dateLine + "\n" + "host: " +
                                      m_host + m_port + "\n" + "x-content-sha256: " + in_contentSha + "\n" +
                                      "content-type: application/x-thrift\n" +
                                      "content-length: " + std::to_string(in_contentLength);
    std::string signature;
    TEUtils::SignMessage(oci.m_keyPair.Get() ? oci.m_keyPair->Get() : nullptr, signingString, signature);
    out_authorizationLine = std::string("Authorization: Signature headers=\"") +
                            Tavro::ThriftExtension::OCI_SIGNED_HEADERS + "\",keyId=\"" + keyId +
                            "\",algorithm=\"rsa-sha256\",signature=\"" + signature + "\",version=\"1\"";
}

} // namespace transport
} // namespace thrift
} // namespace apache
