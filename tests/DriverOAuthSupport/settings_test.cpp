// The OAuth settings of a connection (key lists per OAuth type, their
// browse-connect report and loading, with the token endpoint's "OAuth_" SSL
// keys), the credential records of OAuthUtils and the OAuth connection base
// (token-refresh SQLSTATE, sensitive attributes, custom properties).
#include "DriverOAuthSupport/OAuthConnection.h"
#include "DriverOAuthSupport/OAuthSettings.h"
#include "DriverOAuthSupport/OAuthUtils.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IEnvironment.h"
#include "Support/UtilityFactory.h"

#include "../DriverSupport/ds_connection_testing.h"
#include "../DriverSupport/ds_testing.h"
#include "../DriverSupport/ssl_testing.h"
#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Tavro::DriverOAuthSupport::OAuthConnection;
using Tavro::DriverOAuthSupport::OAuthSettings;
using Tavro::DriverOAuthSupport::OAuthType;
using Tavro::DriverOAuthSupport::OAuthUtils;
using Tavro::DriverSupport::DSEncryptionProperties;
using Tavro::DriverSupport::DSUidPwdProperties;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// The array fills its 32 elements and has no terminating null, so it is raw bytes with a known
// length and not a C string. The records keep its address, which is why it lives at namespace
// scope.
const unsigned char PASSPHRASE[32] = {'o', 'a', 'u', 't', 'h', '-', 'p', 'a', 's', 's', 'p', 'h', 'r', 'a', 's', 'e',
                                      '-', 'o', 'f', '-', 't', 'h', 'e', '-', 't', 'e', 's', 't', 's', '-', '3', '2'};
// EncryptToHex gets this salt and the passphrase above in the tests, and ENCRYPTION holds the same
// pair. Change one side alone and the encrypted cases no longer decrypt.
const unsigned char SALT[8] = {0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb, 0xed, 0x0f};
// Every call of OAuthUtils in this program passes these: its records are
// built once per process from the first call.
const DSEncryptionProperties ENCRYPTION("DPAPI_", "_", "_", PASSPHRASE, SALT, 1, false);
// Must follow ENCRYPTION: objects in one source file are built in the order they are written, and
// this constructor takes it. The client secret record keeps a pointer to BASE as its alias, so it
// has to live as long as the process.
const DSUidPwdProperties BASE(ENCRYPTION, tavro_wstring("UID"), tavro_wstring("PWD"), tavro_wstring("EncryptedPWD"),
                              true, tavro_wstring(""), nullptr);

const OAuthType PASSTHROUGH = Tavro::DriverOAuthSupport::OAUTH_TYPE_TOKEN_PASSTHROUGH;
const OAuthType CLIENT_CREDENTIALS = Tavro::DriverOAuthSupport::OAUTH_TYPE_CLIENT_CREDENTIALS;

// Turns the keys into UTF-8 strings so that a list can be compared with literals. Order counts in
// that comparison.
std::vector<std::string> Texts(const std::vector<tavro_wstring>& in_keys)
{
    std::vector<std::string> texts;
    for (const tavro_wstring& key : in_keys)
    {
        texts.push_back(key.GetAsUTF8());
    }
    return texts;
}

// Runs the two steps of a connect on one map: first the key lists, then the load. An error raised
// by either passes to the caller, which the missing-key check relies on.
OAuthSettings Loaded(OAuthType in_type, const std::vector<std::pair<std::string, std::string>>& in_entries,
                     const DSUidPwdProperties* in_base = &BASE)
{
    OAuthSettings settings;
    const Tavro::DSI::DSIConnSettingRequestMap map = Settings(in_entries);
    settings.UpdateRequiredAndOptionalKeys(in_type, map, nullptr, in_base);
    settings.Load(map, nullptr, ENCRYPTION, in_base, ConnectionStringOnly(), Tavro::Support::SQLState("28000"));
    return settings;
}

// A missing key reads as "<absent>" and a key with an empty value as "", so a test can tell the
// two apart.
std::string Value(const OAuthSettings& in_settings, const char* in_key)
{
    const auto found = in_settings.m_values.find(tavro_wstring(in_key));
    return (in_settings.m_values.end() == found) ? "<absent>" : found->second.GetAsUTF8();
}

} // namespace

TEST(OAuthSettingsTest, KeyListsPerType)
{
    // One object serves all the calls below, so they also show that each call replaces both lists
    // and does not add to them.
    OAuthSettings settings;
    settings.UpdateRequiredAndOptionalKeys(CLIENT_CREDENTIALS, Settings({}), nullptr, &BASE);
    EXPECT_EQ((std::vector<std::string>{"AuthorizationUrl", "Auth_Client_ID"}), Texts(settings.m_requiredKeys));
    EXPECT_EQ((std::vector<std::string>{"Auth_Scope", "Auth_Client_Secret", "Auth_Encrypted_Client_Secret"}),
              Texts(settings.m_optionalKeys));
    // A "UID" entry, even an empty one, makes the client ID optional.
    settings.UpdateRequiredAndOptionalKeys(CLIENT_CREDENTIALS, Settings({{"uid", ""}}), nullptr, &BASE);
    // The entry is written "uid" while the base record's key is "UID", so letter case does not
    // matter. Auth_Client_ID moves from the required list to the front of the optional one.
    EXPECT_EQ((std::vector<std::string>{"AuthorizationUrl"}), Texts(settings.m_requiredKeys));
    EXPECT_EQ((std::vector<std::string>{"Auth_Client_ID", "Auth_Scope", "Auth_Client_Secret",
                                        "Auth_Encrypted_Client_Secret"}),
              Texts(settings.m_optionalKeys));
    // Without a base record there is no user key to look for: the "UID" entry has no effect and
    // Auth_Client_ID is required again.
    settings.UpdateRequiredAndOptionalKeys(CLIENT_CREDENTIALS, Settings({{"UID", "u"}}), nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"AuthorizationUrl", "Auth_Client_ID"}), Texts(settings.m_requiredKeys));

    // Either form of the token will do, so neither can be required alone and both are optional.
    settings.UpdateRequiredAndOptionalKeys(PASSTHROUGH, Settings({}), nullptr, &BASE);
    EXPECT_TRUE(settings.m_requiredKeys.empty());
    EXPECT_EQ((std::vector<std::string>{"Auth_AccessToken", "Auth_Encrypted_Access_Token"}),
              Texts(settings.m_optionalKeys));
    // A value with no key lists empties them: the two optional token keys of the previous call are
    // gone.
    settings.UpdateRequiredAndOptionalKeys(static_cast<OAuthType>(3), Settings({}), nullptr, &BASE);
    EXPECT_TRUE(settings.m_requiredKeys.empty());
    EXPECT_TRUE(settings.m_optionalKeys.empty());
}

TEST(OAuthSettingsTest, BrowseConnectReportsMissingKeys)
{
    // The object is fresh and no key lists were worked out beforehand, so UpdateConnectionSettings
    // has to do that itself.
    OAuthSettings settings;
    NeededSettings needed;
    settings.UpdateConnectionSettings(CLIENT_CREDENTIALS, Settings({}), needed.m_map, nullptr, ENCRYPTION, &BASE,
                                      ConnectionStringOnly());
    // Gives three answers, so that a key left out of the report is not mistaken for an optional
    // one. The end check comes before the entry is dereferenced.
    const auto status = [&](const char* in_key) -> std::string {
        const auto found = needed.m_map.find(tavro_wstring(in_key));
        return (needed.m_map.end() == found) ? "absent" : (found->second->IsRequired() ? "required" : "optional");
    };
    EXPECT_EQ("required", status("AuthorizationUrl"));
    EXPECT_EQ("required", status("Auth_Client_ID"));
    EXPECT_EQ("optional", status("Auth_Scope"));
    // The client secret, from the credential record: required unless the
    // encrypted form is given.
    EXPECT_EQ("required", status("Auth_Client_Secret"));
    EXPECT_EQ("optional", status("OAuth_TrustedCerts"));
    // Two-way SSL is not offered for the token endpoint, which agrees with the load test below,
    // where setting it changes nothing.
    EXPECT_EQ("absent", status("TwoWaySSL"));
}

TEST(OAuthSettingsTest, LoadsClientCredentials)
{
    const OAuthSettings plain = Loaded(CLIENT_CREDENTIALS, {{"AuthorizationUrl", "https://idp/token"},
                                                            {"Auth_Client_ID", "client"},
                                                            {"Auth_Client_Secret", "secret"},
                                                            {"Auth_Scope", "sql read"}});
    EXPECT_EQ("https://idp/token", Value(plain, "AuthorizationUrl"));
    EXPECT_EQ("sql read", Value(plain, "Auth_Scope"));
    // An optional key that was not given is still stored, with an empty value; otherwise this
    // would read "<absent>".
    EXPECT_EQ("", Value(plain, "Auth_Encrypted_Client_Secret"));
    EXPECT_EQ("client", plain.m_clientCredentials.m_user);
    EXPECT_EQ("secret", plain.m_clientCredentials.m_password);
    EXPECT_EQ(Tavro::Support::SQLState("28000"), plain.m_tokenRefreshSqlState);
    // SSL is on for the token endpoint, whatever "SSL" says.
    EXPECT_TRUE(plain.m_sslSettings.m_isSSL);

    // The encrypted secret alone starts the reading; the client ID comes
    // through the base record.
    const OAuthSettings encrypted = Loaded(
        CLIENT_CREDENTIALS, {{"AuthorizationUrl", "https://idp/token"},
                             {"UID", "base-user"},
                             {"Auth_Encrypted_Client_Secret", EncryptToHex("enc&secret", PASSPHRASE, SALT)}});
    // No Auth_Client_ID was given. The "UID" entry made it optional, so the load raises nothing
    // and the user name is taken from "UID".
    EXPECT_EQ("base-user", encrypted.m_clientCredentials.m_user);
    EXPECT_EQ("enc&secret", encrypted.m_clientCredentials.m_password);

    // Empty secrets read no credentials.
    const OAuthSettings none =
        Loaded(CLIENT_CREDENTIALS,
               {{"AuthorizationUrl", "u"}, {"Auth_Client_ID", "c"}, {"Auth_Client_Secret", ""}, {"PWD", "p"}});
    // The secret key is present but empty. "PWD" does not stand in for it, and the client ID "c"
    // is not copied to the credentials either, though the load succeeds.
    EXPECT_EQ("", none.m_clientCredentials.m_user);
    EXPECT_EQ("", none.m_clientCredentials.m_password);

    // The required key that is missing is named at the end of the error text.
    EXPECT_EQ("2|DSIReqSettingNotFound|AuthorizationUrl",
              RaisedErrorText([] { Loaded(CLIENT_CREDENTIALS, {{"Auth_Client_ID", "c"}}); }));
}

TEST(OAuthSettingsTest, LoadsAccessTokenAndTokenEndpointSsl)
{
    // Both certificate keys are given, to show which one wins. The host name and two-way keys
    // appear only in their plain form.
    const OAuthSettings token = Loaded(PASSTHROUGH, {{"Auth_AccessToken", "tok"},
                                                     {"OAuth_TrustedCerts", "/oauth.pem"},
                                                     {"TrustedCerts", "/server.pem"},
                                                     {"AllowHostNameCNMismatch", "1"},
                                                     {"TwoWaySSL", "1"}});
    EXPECT_EQ("tok", token.m_accessTokenSettings.m_password);
    // The "OAuth_" key wins over the plain one. With only the plain key, as in the last check of
    // this group, "/server.pem" is used.
    EXPECT_EQ("/oauth.pem", token.m_sslSettings.m_trustedCerts);
    EXPECT_TRUE(token.m_sslSettings.m_allowHostNameCNMismatch);
    EXPECT_FALSE(token.m_sslSettings.m_isTwoWaySSL);
    EXPECT_EQ("/server.pem", Loaded(PASSTHROUGH, {{"TrustedCerts", "/server.pem"}}).m_sslSettings.m_trustedCerts);

    const OAuthSettings encrypted =
        Loaded(PASSTHROUGH, {{"Auth_Encrypted_Access_Token", EncryptToHex("enc-token", PASSPHRASE, SALT)}});
    EXPECT_EQ("enc-token", encrypted.m_accessTokenSettings.m_password);

    // "PWD" is the base record's password key, yet it is not taken as an access token.
    const OAuthSettings nothing = Loaded(PASSTHROUGH, {{"PWD", "p"}});
    EXPECT_EQ("", nothing.m_accessTokenSettings.m_password);
    // A type without key lists stores no values, even for a key that another type would read, but
    // SSL is still switched on.
    const OAuthSettings other = Loaded(static_cast<OAuthType>(7), {{"Auth_AccessToken", "tok"}});
    EXPECT_TRUE(other.m_values.empty());
    EXPECT_TRUE(other.m_sslSettings.m_isSSL);
}

TEST(OAuthUtilsTest, RecordsAreFixedAtTheFirstCall)
{
    const DSEncryptionProperties other("", "", "", nullptr, nullptr, 0, true);
    const DSUidPwdProperties& first = OAuthUtils::GetClientSecretProps(ENCRYPTION, &BASE);
    // Quite different arguments return the same object, with the passphrase and alias of the first
    // call: later arguments are ignored.
    const DSUidPwdProperties& second = OAuthUtils::GetClientSecretProps(other, nullptr);
    EXPECT_EQ(&first, &second);
    // Compares addresses, not bytes: the record points at the caller's passphrase and holds no
    // copy.
    EXPECT_EQ(PASSPHRASE, second.m_passphrase);
    EXPECT_EQ(&BASE, second.m_aliasProperties);
    EXPECT_TRUE(second.m_isUidRequired && second.m_isPwdRequired);
    const DSUidPwdProperties& token = OAuthUtils::GetAccessTokenProps(other, nullptr);
    EXPECT_EQ("UID", token.m_uidKey.GetAsUTF8());
    EXPECT_EQ("Auth_AccessToken", token.m_pwdKey.GetAsUTF8());
    // A token is enough by itself, so this record needs no user name, unlike the client secret
    // record above.
    EXPECT_FALSE(token.m_isUidRequired);
    EXPECT_TRUE(token.m_isPwdRequired);
    const std::vector<Tavro::Support::SQLState> states = OAuthUtils::GetOAuthErrSQLStates();
    // Stops the test here on a wrong size, since the next lines index the vector. These are the
    // two states that the connection test below sees accepted.
    ASSERT_EQ(2u, states.size());
    EXPECT_STREQ("28000", states[0].c_str());
    EXPECT_STREQ("08006", states[1].c_str());
}

namespace {

// A product connection on the OAuth base that logs to the test's logger.
class ProductConnection : public OAuthConnection
{
public:
    // Keeps a reference to the logger, so the logger must outlive the connection.
    ProductConnection(Tavro::DSI::IEnvironment* in_environment, RecordingLogger& in_log)
        : OAuthConnection(in_environment), m_log(in_log)
    {
    }

    AutoPtr<Tavro::DSI::IStatement> CreateStatement() override { return AutoPtr<Tavro::DSI::IStatement>(); }
    void Disconnect() override {}
    Tavro::Support::ILogger* GetLog() override { return &m_log; }
    // Copies the state at the moment of the call. This shows that the base has already read the
    // setting when it hands over to the product.
    void HandleConnect(const SettingsMap&) override { m_connectedWith = m_tokenRefreshSqlState.c_str(); }
    void HandleDoReset() override {}
    void HandleUpdateConnectionSettings(const SettingsMap&, Tavro::DSI::DSIConnSettingResponseMap&) override {}

    std::string State() const { return m_tokenRefreshSqlState.c_str(); }

    // The state the product saw in its connect.
    std::string m_connectedWith;

private:
    RecordingLogger& m_log;
};

class OAuthConnectionTest : public ::testing::Test
{
protected:
    OAuthConnectionTest() : m_environment(m_driver)
    {
        // The driver is installed before the connection is made, so it is in place for the whole
        // life of the connection.
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, 1);
        m_connection.Attach(new ProductConnection(&m_environment, m_log));
    }
    // Undoes the set-up in reverse: the connection is let go while the driver is still installed,
    // then the singleton is cleared, because m_driver is destroyed straight after this body.
    ~OAuthConnectionTest() override
    {
        m_connection.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }

    // Declaration order matters: m_environment is built from m_driver, and the connection,
    // declared last, uses both the logger and the environment.
    RecordingLogger m_log;
    Driver m_driver;
    Environment m_environment;
    AutoPtr<ProductConnection> m_connection;
};

} // namespace

TEST_F(OAuthConnectionTest, TokenRefreshSqlState)
{
    EXPECT_EQ("08006", m_connection->State());
    // Pairs of the setting and the state expected. The match is exact: a trailing space, a missing
    // character or another well-formed state such as HY000 gives 08006. All cases use one
    // connection, so "28000 " after 28000 also shows that an earlier state is not kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"28000", "28000"}, {"08006", "08006"}, {"28000 ", "08006"}, {"HY000", "08006"},
        {"", "08006"},      {"2800", "08006"},  {"28000", "28000"},  {"08001", "08006"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE("'" + entry.first + "'");
        // Without this, a defaulting record from an earlier case would be found again.
        m_log.Clear();
        m_connection->Connect(Request(Settings({{"OAuthErrorSQLStates", entry.first}})));
        EXPECT_EQ(entry.second, m_connection->State());
        EXPECT_EQ(entry.second, m_connection->m_connectedWith);
        const std::vector<std::string> records = m_log.Records();
        const bool said = records.end() != std::find(records.begin(), records.end(),
                                                     "TRACE|OAuthConnection|ReadTokenRefreshSqlState|Connection error "
                                                     "SQLState is defaulting to SQLSTATE_CONN_FAILURE (08006)");
        // The record is expected just when the setting was not accepted. An explicit "08006" ends
        // in the same state as the default but must not log it; an empty setting must.
        EXPECT_EQ(entry.first != entry.second, said);
    }
}

TEST_F(OAuthConnectionTest, SensitiveAttributesAndCustomProperties)
{
    // Attribute names match in any letter case. The secrets and the password are sensitive, the
    // client ID is not.
    EXPECT_TRUE(m_connection->IsSensitiveAttribute(tavro_wstring("auth_accesstoken")));
    EXPECT_TRUE(m_connection->IsSensitiveAttribute(tavro_wstring("AUTH_CLIENT_SECRET")));
    EXPECT_TRUE(m_connection->IsSensitiveAttribute(tavro_wstring("PWD")));
    EXPECT_FALSE(m_connection->IsSensitiveAttribute(tavro_wstring("Auth_Client_ID")));
    EXPECT_TRUE(m_connection->IsCustomProperty(122));
    EXPECT_TRUE(m_connection->IsCustomProperty(123));
    // One past the last custom property, to check the upper bound.
    EXPECT_FALSE(m_connection->IsCustomProperty(124));
    EXPECT_EQ(Tavro::Support::ATTR_WSTRING, m_connection->GetCustomPropertyType(122));
    EXPECT_EQ(Tavro::Support::ATTR_INT16, m_connection->GetCustomPropertyType(123));
    // Only the plain forms are listed, not the encrypted ones.
    EXPECT_EQ((std::vector<std::string>{"Auth_AccessToken", "Auth_Client_Secret"}),
              OAuthConnection::GetConnSettingsToBlur());

    NeededSettings needed;
    // The product's own handler adds nothing, so the entry found below comes from the base.
    m_connection->UpdateConnectionSettings(Request(Settings({})), needed.m_map);
    const auto found = needed.m_map.find(tavro_wstring("OAuthErrorSQLStates"));
    ASSERT_NE(needed.m_map.end(), found);
    EXPECT_FALSE(found->second->IsRequired());
}
