// Which keys hold secrets, and how their values are shown in logs.
#include "Support/SecretRedaction.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;

// Each key goes through the const char*, std::string and tavro_wstring forms of IsSecretKey, so
// the three have to agree on every row.
TEST(RedactionTest, IsSecretKeyTable)
{
    struct Case
    {
        const char* key;
        bool secret;
    };
    // Case is ignored, and the place of a word counts. "TrustStorePwd" ends in the listed word and
    // is secret, while "PWDX" has a letter after it and is not. "http.header" needs a further
    // dotted part to be secret, as in "http.header.Authorization". "ClientPrivateKey" is not
    // secret by name, but "EncryptedClientPrivateKeyPWD" is.
    const Case cases[] = {
        { "PWD", true },
        { "pwd", true },
        { "Password", true },
        { "ProxyPWD", true },
        { "ProxyEncryptedPWD", true },
        { "AnonymousPWD", true },
        { "TrustStorePwd", true },
        { "Auth_Client_Secret", true },
        { "Auth_AccessToken", true },
        { "auth_refreshtoken", true },
        { "SSLKeyPassPhrase", true },
        { "EncryptedClientPrivateKeyPWD", true },
        { "keyFilePassword", true },
        { "EncryptedKeyFilePassword", true },
        { "pass_phrase", true },
        { "http.header.Authorization", true },
        { "HTTP.HEADER.X-Api", true },
        { "ZKAuthCert", true },
        { "zkauthcert", true },
        // A second endpoint's keys are as secret as the first's.
        { "OAuth_PWD", true },
        { "QLSD_PWD", true },
        { "OAuth_UID", false },
        // Server-side properties are named by the server: their names decide.
        { "SSP_fs.s3a.secret.key", true },
        { "SSP_javax.jdo.option.ConnectionPassword", true },
        { "SSP_spark.sql.shuffle.partitions", false },
        // Names that hold "Key" or "Token" but no secret.
        { "LCaseSspKeyName", false },
        { "UCaseSspKeyName", false },
        { "ZKUriLookupKey", false },
        { "OCIMaxTokenSize", false },
        { "OCITokenRefreshURL", false },
        { "SSOTokenResponsePortHeader", false },
        { "ClientPrivateKey", false },
        { "Keywords", false },
        { "PWDX", false },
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
    // Null is a legal argument in both forms and counts as no secret, so the pointer must be
    // tested before it is read.
    EXPECT_FALSE(IsSecretKey(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(IsSecretKey(tavro_wstring()));
    // Non-ASCII around a listed name makes another name.
    EXPECT_FALSE(IsSecretKey(tavro_wstring(L"\u00E9pwd\u00E9")));
}

TEST(RedactionTest, RedactForLogHidesNonEmptySecretsOnly)
{
    // The mask has one length for all values: the seven letters of "hunter2" and the single "x"
    // below both give four stars, so the log does not tell how long a secret is.
    EXPECT_EQ("****", RedactForLog(std::string("PWD"), std::string("hunter2")));
    EXPECT_EQ("****", RedactForLog(std::string("Auth_AccessToken"), std::string("x")));
    // An empty secret stays empty, which lets a log reader see that no value was given.
    EXPECT_EQ("", RedactForLog(std::string("PWD"), std::string("")));
    EXPECT_EQ("alice", RedactForLog(std::string("UID"), std::string("alice")));
    EXPECT_EQ("****", RedactForLog("ProxyPwd", "p"));
    EXPECT_EQ("h", RedactForLog("Host", "h"));
    // The narrow form turns a null value into empty text, even under a secret key. With a null key
    // there is no name to judge by, so the value passes unchanged.
    EXPECT_EQ("", RedactForLog("PWD", nullptr));
    EXPECT_EQ("v", RedactForLog(nullptr, "v"));

    EXPECT_EQ(tavro_wstring(L"****"), RedactForLog(tavro_wstring(L"password"), tavro_wstring(L"s3cr\u00E9t")));
    EXPECT_EQ(tavro_wstring(L"h1"), RedactForLog(tavro_wstring(L"Host"), tavro_wstring(L"h1")));
    EXPECT_EQ(tavro_wstring(L""), RedactForLog(tavro_wstring(L"PWD"), tavro_wstring(L"")));
    // The wide form keeps null as null, unlike the narrow form above, which answers "". The mask
    // must not appear here, as it would claim a value that was not there.
    EXPECT_TRUE(RedactForLog(tavro_wstring(L"PWD"), tavro_wstring()).IsNull());

    // A server-side property's own name decides.
    EXPECT_EQ("****", RedactPropertyForLog("fs.s3a.secret.key", "k"));
    // The name is passed without the "SSP_" prefix that the key table uses, and is judged by its
    // own words: "token" hides the value, "partitions" does not.
    EXPECT_EQ("****", RedactPropertyForLog("hive.metastore.token", "t"));
    EXPECT_EQ("200", RedactPropertyForLog("spark.sql.shuffle.partitions", "200"));
    EXPECT_EQ("", RedactPropertyForLog("secret", ""));
}

// The statement is kept up to the "=" and the blanks after it, and the mask takes the place of the
// rest. So "SET\tkey = x " logs as "SET\tkey = ****", with tab and case kept and the trailing
// blank gone.
TEST(RedactionTest, SetStatementsOfSecretNamedKeysHideTheirValue)
{
    struct Case
    {
        const char* statement;
        const char* logged;
    };
    const Case cases[] = {
        // What the driver sends for "SSP_fs.s3a.secret.key" and the like.
        { "set fs.s3a.secret.key=V1", "set fs.s3a.secret.key=****" },
        { "set spark.my.password=p w;", "set spark.my.password=****" },
        { "  SET\tjavax.jdo.option.ConnectionPassword = x ", "  SET\tjavax.jdo.option.ConnectionPassword = ****" },
        { "Set hivevar:api_token=abc", "Set hivevar:api_token=****" },
        // One of our own secret keys as a SET key.
        { "set PWD=hunter2", "set PWD=****" },
        { "set http.header.X-Api=k", "set http.header.X-Api=****" },
        // Everything after "=" goes: a value may hold "=" or ";".
        { "set a.secret=x=y; select 1", "set a.secret=****" },
        // Not secret-named, no value, or no SET statement: unchanged.
        { "set spark.sql.shuffle.partitions=200", "set spark.sql.shuffle.partitions=200" },
        { "set fs.s3a.secret.key=", "set fs.s3a.secret.key=" },
        { "set fs.s3a.secret.key", "set fs.s3a.secret.key" },
        { "set -v", "set -v" },
        { "set", "set" },
        { "settings.secret=x", "settings.secret=x" },
        { "select 'set a.secret=x'", "select 'set a.secret=x'" },
        { "SELECT password FROM users WHERE token='t'", "SELECT password FROM users WHERE token='t'" },
        { "", "" },
    };
    // Both string forms must give the same text. The rows that expect no change matter as much as
    // the masked ones, since an ordinary query has to reach the log as it was sent.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.logged, RedactStatementForLog(std::string(c.statement))) << c.statement;
        EXPECT_EQ(tavro_wstring(c.logged), RedactStatementForLog(tavro_wstring(c.statement))) << c.statement;
    }
    // Non-ASCII letters in the key or the value must not keep the word "secret" from being found.
    EXPECT_EQ(tavro_wstring(L"set \u00E9.secret=****"), RedactStatementForLog(tavro_wstring(L"set \u00E9.secret=\u00E9t\u00E9")));
    // A null statement stays null, as a null value does in RedactForLog.
    EXPECT_TRUE(RedactStatementForLog(tavro_wstring()).IsNull());
}
