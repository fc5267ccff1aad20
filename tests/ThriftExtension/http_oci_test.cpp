// OCI request signing: the signature of each request checked with the
// public key against the exact signing string, both key-identifier forms,
// an empty body, a failed signature, and the date under a German LC_TIME (a
// process of its own: the locale is process-wide).
#include "http_client_testing.h"

#include "CommaDecimalLocale.h"

#include "ThriftExtension/TEUtils.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <regex>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;

namespace {

// The value of a request header ("name: value").
std::string HeaderValue(const std::string& in_request, const std::string& in_name)
{
    // The leading CRLF ties the name to the start of a header line, so a name inside another
    // header's value is no match. The match is case-sensitive and takes the first hit.
    const size_t at = in_request.find("\r\n" + in_name + ": ");
    if (std::string::npos == at)
    {
        return std::string();
    }
    // Skips the CRLF, the name and the colon with its space: for "date" the value starts 8
    // characters after the match.
    const size_t start = at + 4 + in_name.size();
    return in_request.substr(start, in_request.find("\r\n", start) - start);
}

// EVP_DecodeBlock turns each 4 characters into 3 bytes and counts padding as zero bytes, so the
// result is shortened by the number of '=' signs. A 2048-bit signature is 344 characters with two
// '=': 258 bytes decoded, 256 kept.
std::vector<unsigned char> Base64Decoded(const std::string& in_text)
{
    std::vector<unsigned char> bytes(in_text.size());
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(in_text.data()),
                                       static_cast<int>(in_text.size()));
    bytes.resize(static_cast<size_t>(length) - std::count(in_text.begin(), in_text.end(), '='));
    return bytes;
}

// True only when both OpenSSL calls return 1, as a mismatch gives 0 and other failures may be
// negative. With no padding set, an RSA key verifies with PKCS#1 v1.5, which is what rsa-sha256
// means.
bool Verifies(EVP_PKEY* in_key, const std::string& in_message, const std::string& in_signature)
{
    const std::vector<unsigned char> signature = Base64Decoded(in_signature);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return (1 == EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, in_key)) &&
           (1 == EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                  reinterpret_cast<const unsigned char*>(in_message.data()), in_message.size()));
}

class OciSigning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = PlainSettings();
        m_settings.m_httpAuthType = TE_HTTP_AUTH_OCI;
        // One key for all tests: making an RSA key takes a while.
        static EVP_PKEY* const s_key = EVP_RSA_gen(2048);
        // Takes one more reference for the wrapper on the next line, so the static pointer keeps
        // its own for later tests.
        EVP_PKEY_up_ref(s_key);
        m_settings.m_ociSettings.m_keyPair = new TEAutoEVPPKey(s_key);
        m_settings.m_ociSettings.m_tenancy = "ocid1.tenancy.oc1..t";
        m_settings.m_ociSettings.m_user = "ocid1.user.oc1..u";
        m_settings.m_ociSettings.m_fingerprint = "12:34:56";
    }

    // Sends one signed request with the body and checks its signature
    // against the signing string rebuilt from what the server received.
    void CheckSignedRequest(const std::string& in_body, const std::string& in_keyId)
    {
        HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok")}}}, m_settings);
        ASSERT_EQ("ok", CallAndRead(*session.client, 2, in_body).body);
        const std::string request = session.responder.Requests().at(0);
        const std::string host = "127.0.0.1:" + std::to_string(session.responder.Port());
        const std::string date = HeaderValue(request, "date");
        const std::string digest = HeaderValue(request, "x-content-sha256");
        std::string expectedDigest;
        // The header is compared with the driver's own digest function here; the empty-body test
        // ties that function to a fixed value.
        TEUtils::GenerateContentShaHeader(in_body, expectedDigest);
        EXPECT_EQ(expectedDigest, digest);
        // SHA-256 gives 32 bytes, which Base64 writes as 11 groups of 4 characters.
        EXPECT_EQ(44u, digest.size());
        EXPECT_EQ(std::to_string(in_body.size()), HeaderValue(request, "Content-Length"));
        // The header names listed here must be in the order of the lines in signingString. Group 1
        // is the key identifier, group 2 the signature.
        const std::regex authorization("headers=\"\\(request-target\\) date host x-content-sha256 content-type "
                                       "content-length\",keyId=\"([^\"]*)\",algorithm=\"rsa-sha256\","
                                       "signature=\"([A-Za-z0-9+/=]+)\",version=\"1\"");
        std::smatch parts;
        const std::string value = HeaderValue(request, "Authorization");
        ASSERT_TRUE(std::regex_match(value, parts, std::regex("Signature (.*)")));
        // A named copy, because the next match refills parts with iterators into the string it
        // matches.
        const std::string parameters = parts[1];
        ASSERT_TRUE(std::regex_match(parameters, parts, authorization)) << value;
        EXPECT_EQ(in_keyId, parts[1].str());
        // Lines are joined by single newlines with none at the end; one differing byte fails the
        // verification. Host and length come from the test's own values, not from the received
        // headers.
        const std::string signingString = "(request-target): post /cliservice\ndate: " + date + "\nhost: " + host +
                                          "\nx-content-sha256: " + digest +
                                          "\ncontent-type: application/x-thrift\ncontent-length: " +
                                          std::to_string(in_body.size());
        EXPECT_TRUE(Verifies(m_settings.m_ociSettings.m_keyPair->Get(), signingString, parts[2].str()));
        // Signature lines come after the fixed headers, in this order.
        EXPECT_LT(request.find("Cache-Control"), request.find("Authorization: Signature"));
        EXPECT_LT(request.find("Authorization: Signature"), request.find("\r\ndate: "));
        EXPECT_LT(request.find("\r\ndate: "), request.find("\r\nx-content-sha256: "));
    }

    TESettings m_settings;
};

TEST_F(OciSigning, SignsWithTheUserKeyIdentifierAndThenTheSessionToken)
{
    CheckSignedRequest("thrift-body", "ocid1.tenancy.oc1..t/ocid1.user.oc1..u/12:34:56");
    // The token replaces the three-part identifier with "ST$" and the token, while the same key
    // goes on signing.
    m_settings.m_ociSettings.SetToken("session-token");
    CheckSignedRequest("thrift-body", "ST$session-token");
}

TEST_F(OciSigning, AnEmptyBodyIsSignedWithTheDigestOfNoBytes)
{
    std::string digest;
    TEUtils::GenerateContentShaHeader("", digest);
    // The Base64 form of SHA-256 over empty input, a fixed check that does not depend on the
    // driver's code.
    EXPECT_EQ("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=", digest);
    CheckSignedRequest("", "ocid1.tenancy.oc1..t/ocid1.user.oc1..u/12:34:56");
}

TEST_F(OciSigning, WithoutAKeyNothingIsSent)
{
    m_settings.m_ociSettings.m_keyPair = nullptr;
    HttpSession session({Exchange{{Reply("HTTP/1.1 200 OK", "ok")}}}, m_settings);
    const Outcome outcome = CallAndRead(*session.client, 2);
    EXPECT_EQ(0u, outcome.error.find("TERSASignatureError("));
    EXPECT_TRUE(session.responder.Requests().empty());
}

// strftime would follow LC_TIME: the date header must not.
class OciDateUnderAGermanLocale : public CommaDecimalLocaleTest
{
protected:
    void SetUp() override
    {
        CommaDecimalLocaleTest::SetUp();
        // A skip in the base SetUp returns only from that method, so this one has to stop by
        // itself.
        if (IsSkipped())
        {
            return;
        }
        ASSERT_NE(nullptr, std::setlocale(LC_TIME, s_name.c_str()));
    }
    void TearDown() override
    {
        std::setlocale(LC_TIME, "C");
        CommaDecimalLocaleTest::TearDown();
    }
};

TEST_F(OciDateUnderAGermanLocale, TheDateKeepsEnglishNames)
{
    // Some day of the week is named differently in the locale.
    bool localeDiffers = false;
    for (int day = 0; day < 7; ++day)
    {
        // %a and %b read only the two fields set below, so the rest may stay zero: day 0 gives
        // Sunday and January.
        std::tm time{};
        time.tm_wday = day;
        time.tm_mon = day;
        char text[32];
        std::strftime(text, sizeof(text), "%a %b", &time);
        const std::string english[] = {"Sun Jan", "Mon Feb", "Tue Mar", "Wed Apr", "Thu May", "Fri Jun", "Sat Jul"};
        localeDiffers = localeDiffers || (english[day] != text);
    }
    // Without a differing name the date check below would pass even if the header followed the
    // locale.
    EXPECT_TRUE(localeDiffers);
    const std::string date = TEUtils::GetDFIReqDateHeaderVal();
    EXPECT_TRUE(std::regex_match(date, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "20[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT")))
        << date;
}

} // namespace
