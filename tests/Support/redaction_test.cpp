// Which keys hold secrets, and how their values are shown in logs.
#include "Support/SecretRedaction.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;

TEST(RedactionTest, IsSecretKeyTable)
{
    struct Case
    {
        const char* key;
        bool secret;
    };
    const Case cases[] = {
        { "PWD", true },
        { "pwd", true },
        { "Password", true },
        { "ProxyPWD", true },
        { "TrustStorePwd", true },
        { "Auth_Client_Secret", true },
        { "Auth_AccessToken", true },
        { "auth_refreshtoken", true },
        { "SSLKeyPassPhrase", true },
        { "Key_Pass_Phrase", true },
        { "SSLKey", true },
        { "ApiKey", true },
        { "http.header.Authorization", true },
        { "HTTP.HEADER.X-Api", true },
        { "ZKAuthCert", true },
        { "zkauthcert", true },
        { "TrustedCerts", false },
        { "UID", false },
        { "Host", false },
        { "Port", false },
        { "Schema", false },
        { "DRIVER", false },
        { "DSN", false },
        { "AuthMech", false },
        { "HTTPPath", false },
        { "http.header", false },
        { "PW", false },
        { "", false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.secret, IsSecretKey(c.key)) << c.key;
        EXPECT_EQ(c.secret, IsSecretKey(std::string(c.key))) << c.key;
        EXPECT_EQ(c.secret, IsSecretKey(tavro_wstring(c.key))) << c.key;
    }
    EXPECT_FALSE(IsSecretKey(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(IsSecretKey(tavro_wstring()));
    // Non-ASCII around a fragment does not hide it.
    EXPECT_TRUE(IsSecretKey(tavro_wstring(L"\u00E9pwd\u00E9")));
}

TEST(RedactionTest, RedactForLogHidesNonEmptySecretsOnly)
{
    EXPECT_EQ("****", RedactForLog(std::string("PWD"), std::string("hunter2")));
    EXPECT_EQ("****", RedactForLog(std::string("Auth_AccessToken"), std::string("x")));
    EXPECT_EQ("", RedactForLog(std::string("PWD"), std::string("")));
    EXPECT_EQ("alice", RedactForLog(std::string("UID"), std::string("alice")));
    EXPECT_EQ("****", RedactForLog("ProxyPwd", "p"));
    EXPECT_EQ("h", RedactForLog("Host", "h"));
    EXPECT_EQ("", RedactForLog("PWD", nullptr));
    EXPECT_EQ("v", RedactForLog(nullptr, "v"));

    EXPECT_EQ(tavro_wstring(L"****"), RedactForLog(tavro_wstring(L"password"), tavro_wstring(L"s3cr\u00E9t")));
    EXPECT_EQ(tavro_wstring(L"h1"), RedactForLog(tavro_wstring(L"Host"), tavro_wstring(L"h1")));
    EXPECT_EQ(tavro_wstring(L""), RedactForLog(tavro_wstring(L"PWD"), tavro_wstring(L"")));
    EXPECT_TRUE(RedactForLog(tavro_wstring(L"PWD"), tavro_wstring()).IsNull());
}
