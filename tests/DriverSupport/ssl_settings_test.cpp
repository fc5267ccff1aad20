// The TLS, proxy and user-name/password readers over the connection string,
// the browse-connect updaters, the TLS helpers (minimum version, option
// bits, standardized and detailed errors, verification callbacks) and the
// decryption and Base64 helpers.
#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSEncryptionUtils.h"

#include "ExceptionTesting.h"
#include "TempDirectory.h"
#include "ds_testing.h"
#include "ssl_testing.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using Tavro::DriverSupport::DSCommonSSLUtils;
using Tavro::DriverSupport::DSConnectionUtils;
using Tavro::DriverSupport::DSEncryptionProperties;
using Tavro::DriverSupport::DSEncryptionUtils;
using Tavro::DriverSupport::DSHttpProxyProperties;
using Tavro::DriverSupport::DSHttpProxySettings;
using Tavro::DriverSupport::DSMinTLSVersion;
using Tavro::DriverSupport::DSSSLProperties;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::DriverSupport::DSUidPwdProperties;
using Tavro::DriverSupport::DSUidPwdSettings;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// Exactly 32 bytes with no terminating null, so this must be handled as a raw buffer and never
// passed to code that looks for the end of a string.
const unsigned char PASSPHRASE[32] = {'p', 'a', 's', 's', 'p', 'h', 'r', 'a', 's', 'e', '-', 'o', 'f', '-', 't', 'h',
                                      'e', '-', 't', 'e', 's', 't', 's', '-', '3', '2', '-', 'b', 'y', 't', 'e', 's'};
// Tests that encrypt with EncryptToHex pass this same passphrase and salt, which is what lets
// WITH_KEY decrypt their text again.
const unsigned char SALT[8] = {0x13, 0x57, 0x9b, 0xdf, 0x02, 0x46, 0x8a, 0xce};

// Null passphrase and null salt: decrypting a non-empty text with this record must end in
// DSOpenSSLDecryptKeyMissingErr.
const DSEncryptionProperties NO_KEY("DPAPI_", "_", "_", nullptr, nullptr, 1, false);
const DSEncryptionProperties WITH_KEY("DPAPI_", "_", "_", PASSPHRASE, SALT, 1, false);

// The product's records, for orientation.
const DSUidPwdProperties SERVER_UID_PWD(WITH_KEY, tavro_wstring("UID"), tavro_wstring("PWD"),
                                        tavro_wstring("EncryptedPWD"), true, tavro_wstring(""), nullptr);
// The last argument points at the record to fall back on: "QLSD_UID" is looked for first, then
// "UID". SERVER_UID_PWD has to stay defined above, because objects in one source file are
// initialized from top to bottom.
const DSUidPwdProperties DISCOVERY_UID_PWD(WITH_KEY, tavro_wstring("UID"), tavro_wstring("PWD"),
                                           tavro_wstring("EncryptedPWD"), true, tavro_wstring("QLSD_"),
                                           &SERVER_UID_PWD);
// Describes the private key file and its password rather than a user and password pair. SERVER_SSL
// takes its address, so it must be defined first.
const DSUidPwdProperties CLIENT_KEY(WITH_KEY, true, false, tavro_wstring("ClientPrivateKey"),
                                    tavro_wstring("ClientPrivateKeyPWD"), tavro_wstring("EncryptedClientPrivateKeyPWD"),
                                    tavro_wstring(""), nullptr);
// The fourth argument permits two-way SSL, and the client key record is what supplies the names of
// the key and password settings once "TwoWaySSL" is on.
const DSSSLProperties SERVER_SSL(&CLIENT_KEY, tavro_wstring(""), nullptr, true, false, false, false);
// A named object because DISCOVERY_SSL takes its address. A pointer to an empty prefix means "fall
// back to the plain key names", while the null pointer in SERVER_SSL means there is no fallback.
const tavro_wstring EMPTY_PREFIX("");
const DSSSLProperties DISCOVERY_SSL(nullptr, tavro_wstring("QLSD_"), &EMPTY_PREFIX, false, false, false, false);
const DSHttpProxyProperties PROXY(NO_KEY, tavro_wstring("UseProxy"), tavro_wstring("ProxyHost"),
                                  tavro_wstring("ProxyPort"), tavro_wstring("ProxyUID"), tavro_wstring("ProxyPWD"),
                                  tavro_wstring("ProxyEncryptedPWD"), false, false);

// Each call starts from a new DSSSLSettings, so a field that no key touches shows its constructor
// default. The logger is null, which means the readers have to work without one.
DSSSLSettings ReadSsl(const std::vector<std::pair<std::string, std::string>>& in_entries,
                      const DSSSLProperties& in_properties = SERVER_SSL, bool in_force = false)
{
    DSSSLSettings ssl;
    DSConnectionUtils::ReadSslConnectionSettings(Settings(in_entries), ssl, nullptr, in_properties, in_force,
                                                 ConnectionStringOnly());
    return ssl;
}

// The record decides which names are read, whether an alias is consulted and which key decrypts,
// so the same entries can give different pairs for SERVER_UID_PWD and DISCOVERY_UID_PWD.
DSUidPwdSettings ReadPair(const std::vector<std::pair<std::string, std::string>>& in_entries,
                          const DSUidPwdProperties& in_record)
{
    DSUidPwdSettings pair;
    DSConnectionUtils::ReadUidPwdConnectionSettings(Settings(in_entries), pair, nullptr, in_record,
                                                    ConnectionStringOnly());
    return pair;
}

// "R:key" or "O:key" of each needed setting, in key order.
std::vector<std::string> Needed(const Tavro::DSI::DSIConnSettingResponseMap& in_map)
{
    std::vector<std::string> needed;
    for (const auto& entry : in_map)
    {
        // The R or O mark is added after the map has sorted the keys, so it plays no part in the
        // order. The map's order ignores case: "ProxyPort" comes before "ProxyPWD", although a
        // plain byte comparison would put 'W' ahead of 'o'.
        needed.push_back((entry.second->IsRequired() ? "R:" : "O:") + entry.first.GetAsUTF8());
    }
    return needed;
}

} // namespace

// Both keys differ from the defaults, so reading either one while "SSL" is absent would show: the
// path would no longer be empty and the minimum would drop from 1.2 to 1.0.
TEST(SslSettingsReaderTest, WithoutSslEveryDefaultStays)
{
    const DSSSLSettings ssl = ReadSsl({{"TrustedCerts", "/etc/ca.pem"}, {"Min_TLS", "1.0"}});
    EXPECT_FALSE(ssl.m_isSSL);
    EXPECT_EQ("", ssl.m_trustedCerts);
    EXPECT_EQ(Tavro::DriverSupport::DS_MIN_TLS_1_2, ssl.m_minTls);
    EXPECT_TRUE(ssl.m_enableErrorMessageStandardization);
    EXPECT_FALSE(ssl.m_useSystemTrustStore);
}

TEST(SslSettingsReaderTest, ReadsEveryKeyOnceSslIsOn)
{
    const DSSSLSettings ssl = ReadSsl({{"SSL", "1"},
                                       {"TrustedCerts", "/etc/ca.pem"},
                                       {"AllowSelfSignedServerCert", "true"},
                                       {"AllowHostNameCNMismatch", "1"},
                                       {"AllowInvalidCACert", "1"},
                                       {"CheckCertRevocation", "1"},
                                       {"AllowMissingCRLDistributionPoints", "1"},
                                       {"AllowDetailedSSLErrorMessages", "1"},
                                       {"AllowSSlNewErrorMessage", "1"},
                                       {"EnableErrorMessageStandardization", "0"}});
    EXPECT_TRUE(ssl.m_isSSL);
    EXPECT_EQ("/etc/ca.pem", ssl.m_trustedCerts);
    // The flags are joined in one condition, so a failure says that at least one was not read but
    // not which one. The entries mix "1" and "true", and both must count as on.
    EXPECT_TRUE(ssl.m_allowSelfSignedServerCert && ssl.m_allowHostNameCNMismatch && ssl.m_allowInvalidCACert &&
                ssl.m_checkCertRevocation && ssl.m_allowMissingCRLDistributionPoints &&
                ssl.m_allowDetailedSSLErrorMessages && ssl.m_allowSSlNewErrorMessage);
    // This setting is on by default, so only an explicit "0" can prove that its key is read.
    EXPECT_FALSE(ssl.m_enableErrorMessageStandardization);
    EXPECT_FALSE(ssl.m_isTwoWaySSL);
}

TEST(SslSettingsReaderTest, TrustStoreRules)
{
    // No file beside the test program: the system trust store serves.
    EXPECT_EQ("", ReadSsl({{"SSL", "1"}}).m_trustedCerts);
    // "UseSystemTrustStore" is not given here, yet the answer is yes: having no certificate file
    // is enough to select the system store.
    EXPECT_TRUE(DSCommonSSLUtils::UsesSystemTrustStore(ReadSsl({{"SSL", "1"}})));
    // The switch beats an explicit file: "/x.pem" is dropped and the path stays empty, so no later
    // step can load it by mistake.
    const DSSSLSettings system = ReadSsl({{"SSL", "1"}, {"UseSystemTrustStore", "1"}, {"TrustedCerts", "/x.pem"}});
    EXPECT_EQ("", system.m_trustedCerts);
    EXPECT_TRUE(DSCommonSSLUtils::UsesSystemTrustStore(system));
    const DSSSLSettings configured = ReadSsl({{"SSL", "1"}, {"TrustedCerts", "/x.pem"}});
    EXPECT_FALSE(DSCommonSSLUtils::UsesSystemTrustStore(configured));
    // Forced on, "SSL" is not read.
    EXPECT_TRUE(ReadSsl({{"SSL", "0"}}, SERVER_SSL, true).m_isSSL);
}

// A single digit stands for the minor version, so "1" means 1.1 and not 1.0, and "3" means 1.3.
// Blanks around the text are ignored, and an empty value keeps the default of 1.2.
TEST(SslSettingsReaderTest, MinimumTlsTexts)
{
    const std::vector<std::pair<std::string, DSMinTLSVersion>> cases = {
        {"1.1", Tavro::DriverSupport::DS_MIN_TLS_1_1},         {"1", Tavro::DriverSupport::DS_MIN_TLS_1_1},
        {" 1.1 ", Tavro::DriverSupport::DS_MIN_TLS_1_1},       {"1.3", Tavro::DriverSupport::DS_MIN_TLS_1_3},
        {"3", Tavro::DriverSupport::DS_MIN_TLS_1_3},
        {"1.0", Tavro::DriverSupport::DS_MIN_TLS_1_0},         {"0", Tavro::DriverSupport::DS_MIN_TLS_1_0},
        {"UnRestricted", Tavro::DriverSupport::DS_MIN_TLS_UNRESTRICTED}, {"", Tavro::DriverSupport::DS_MIN_TLS_1_2},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(entry.second, ReadSsl({{"SSL", "1"}, {"Min_TLS", entry.first}}).m_minTls);
    }
}

// A minimum the driver does not know would connect with a weaker one than
// asked for: it is refused, naming the key, the value and what is accepted.
TEST(SslSettingsReaderTest, AnUnknownMinimumTlsIsRefused)
{
    // "4" has the accepted single-digit form and "1.4" the accepted dotted form, but both lie
    // beyond 1.3. The other two are plausible spellings that must not quietly become the default.
    for (const char* value : {"TLSv1.1", "1.4", "4", "high"})
    {
        SCOPED_TRACE(value);
        try
        {
            ReadSsl({{"SSL", "1"}, {"Min_TLS", value}});
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ("DSInvalidSettingValue", e.GetMessageKeyOrText().GetAsUTF8());
            const std::vector<Tavro::Support::tavro_wstring>& params = e.GetMessageParams();
            // A fatal check, because the lines below index the vector. If the count is wrong the
            // test ends here and the remaining values are not tried.
            ASSERT_EQ(3u, params.size());
            EXPECT_EQ("Min_TLS", params[0].GetAsUTF8());
            EXPECT_EQ(value, params[1].GetAsUTF8());
            // Only a part of the list of accepted values is compared, so its wording can change as
            // long as 1.3 is still offered.
            EXPECT_NE(std::string::npos, params[2].GetAsUTF8().find("1.3"));
        }
    }
}

TEST(SslSettingsReaderTest, ATlsMinimumOf13RefusesEveryOlderVersion)
{
    const uint64_t flags = DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_1_3);
    // Each version has an option bit of its own, and testing them one by one makes a failure show
    // the bit that is absent from the mask.
    for (const uint64_t version : {SSL_OP_NO_SSLv3, SSL_OP_NO_TLSv1, SSL_OP_NO_TLSv1_1, SSL_OP_NO_TLSv1_2})
    {
        EXPECT_EQ(version, flags & version);
    }
    // With the four older versions off, setting this bit too would leave no protocol to negotiate,
    // and every handshake would fail.
    EXPECT_EQ(0u, flags & SSL_OP_NO_TLSv1_3);
}

TEST(SslSettingsReaderTest, DiscoveryEndpointPrefixAndFallback)
{
    // When both names are present the prefixed one wins, so the plain path must not show through.
    EXPECT_EQ("/qlsd.pem",
              ReadSsl({{"QLSD_SSL", "1"}, {"QLSD_TrustedCerts", "/qlsd.pem"}, {"TrustedCerts", "/plain.pem"}},
                      DISCOVERY_SSL)
                  .m_trustedCerts);
    // Only the prefixed "QLSD_TrustedCerts" is missing, so the lookup goes on through EMPTY_PREFIX
    // and finds the plain key.
    EXPECT_EQ("/plain.pem", ReadSsl({{"QLSD_SSL", "1"}, {"TrustedCerts", "/plain.pem"}}, DISCOVERY_SSL).m_trustedCerts);
    // "SSL" has no fallback.
    EXPECT_FALSE(ReadSsl({{"SSL", "1"}, {"TrustedCerts", "/plain.pem"}}, DISCOVERY_SSL).m_isSSL);
    // Nor two-way SSL keys without support for them.
    EXPECT_FALSE(ReadSsl({{"QLSD_SSL", "1"}, {"QLSD_TwoWaySSL", "1"}}, DISCOVERY_SSL).m_isTwoWaySSL);
}

TEST(SslSettingsReaderTest, TwoWaySsl)
{
    // RaisedErrorText yields the component number, the message key and any parameters, joined by
    // bars. Here the private key is present, so the parameter has to name the certificate as the
    // missing setting.
    EXPECT_EQ("2|DSIReqSettingNotFound|ClientCert",
              RaisedErrorText([] { ReadSsl({{"SSL", "1"}, {"TwoWaySSL", "1"}, {"ClientPrivateKey", "/k.pem"}}); }));
    // Two-way SSL is permitted but there is no record naming the key settings. "ClientCert" is
    // missing from the entries as well, yet the record error is the one expected, so that check
    // has to come first.
    const DSSSLProperties noClientKey(nullptr, tavro_wstring(""), nullptr, true, false, false, false);
    EXPECT_EQ("110|DSClientPrivateKeyPropsNeededError",
              RaisedErrorText([&] { ReadSsl({{"SSL", "1"}, {"TwoWaySSL", "1"}}, noClientKey); }));
    const DSSSLSettings ssl = ReadSsl({{"SSL", "1"},
                                       {"TwoWaySSL", "1"},
                                       {"ClientCert", "/c.pem"},
                                       {"ClientPrivateKey", "/k.pem"},
                                       {"ClientPrivateKeyPWD", "kp"}});
    EXPECT_TRUE(ssl.m_isTwoWaySSL);
    EXPECT_EQ("/c.pem", ssl.m_clientCert);
    EXPECT_EQ("/k.pem", ssl.m_clientPrivateKey);
    // The password arrives through the CLIENT_KEY record and not through a fixed name in the
    // reader.
    EXPECT_EQ("kp", ssl.m_clientPrivateKeyPassword);
}

TEST(SslSettingsReaderTest, BrowseConnectReportsTheKeys)
{
    NeededSettings plain;
    // With nothing configured every key is reported as optional, under its prefixed name only. No
    // client certificate key appears because DISCOVERY_SSL does not permit two-way SSL.
    DSConnectionUtils::UpdateSslConnectionSettings(Settings({}), plain.m_map, nullptr, DISCOVERY_SSL,
                                                   ConnectionStringOnly());
    EXPECT_EQ((std::vector<std::string>{"O:QLSD_AllowHostNameCNMismatch", "O:QLSD_AllowSelfSignedServerCert",
                                        "O:QLSD_CheckCertRevocation", "O:QLSD_SSL", "O:QLSD_TrustedCerts",
                                        "O:QLSD_UseSystemTrustStore"}),
              Needed(plain.m_map));
    NeededSettings twoWay;
    // "TwoWaySSL" alone is enough to make the certificate and key required; "SSL" itself is not
    // given.
    DSConnectionUtils::UpdateSslConnectionSettings(Settings({{"TwoWaySSL", "1"}}), twoWay.m_map, nullptr, SERVER_SSL,
                                                   ConnectionStringOnly());
    const std::vector<std::string> needed = Needed(twoWay.m_map);
    // Only these three are looked for, so the other reported keys may change without breaking this
    // check.
    for (const char* expected : {"R:ClientCert", "R:ClientPrivateKey", "O:ClientPrivateKeyPWD"})
    {
        EXPECT_NE(needed.end(), std::find(needed.begin(), needed.end(), expected)) << expected;
    }
}

TEST(HttpProxySettingsTest, ProxyKinds)
{
    const auto read = [](const std::vector<std::pair<std::string, std::string>>& in_entries) {
        DSHttpProxySettings proxy;
        DSConnectionUtils::ReadHttpProxySettings(proxy, Settings(in_entries), nullptr, PROXY, ConnectionStringOnly());
        return proxy;
    };
    // A user name is what turns the authentication type from 0 to 1: the same host and port
    // without "ProxyUID" and "ProxyPWD" give 0 further down.
    const DSHttpProxySettings withUser =
        read({{"UseProxy", "1"}, {"ProxyHost", "proxy.test"}, {"ProxyPort", "8080"}, {"ProxyUID", "u"},
              {"ProxyPWD", "p"}});
    EXPECT_TRUE(withUser.m_useProxy);
    EXPECT_EQ("proxy.test", withUser.m_host);
    EXPECT_EQ(8080, withUser.m_port);
    EXPECT_EQ(1, withUser.m_proxyAuthType);
    EXPECT_EQ("u", withUser.m_user);
    EXPECT_EQ("p", withUser.m_password);
    EXPECT_EQ(0, read({{"UseProxy", "1"}, {"ProxyHost", "proxy.test"}, {"ProxyPort", "8080"}}).m_proxyAuthType);
    EXPECT_EQ("2|DSIReqSettingNotFound|ProxyHost", RaisedErrorText([&] { read({{"UseProxy", "1"}, {"ProxyPort", "1"}}); }));
    // A port has to fit in 16 bits, so 70000 is above the limit of 65535. The error carries the
    // key name and not the value.
    EXPECT_EQ("110|DSInvalidPortError|ProxyPort",
              RaisedErrorText([&] { read({{"UseProxy", "1"}, {"ProxyHost", "h"}, {"ProxyPort", "70000"}}); }));
    // Without "UseProxy" the other keys are ignored rather than refused, and the missing port
    // raises no error.
    const DSHttpProxySettings off = read({{"ProxyHost", "proxy.test"}, {"ProxyUID", "u"}});
    EXPECT_FALSE(off.m_useProxy);
    EXPECT_EQ("", off.m_host);
    EXPECT_EQ("", off.m_user);

    NeededSettings needed;
    // "UseProxy" is already answered, so it is not reported again. Turning it on is what makes
    // host and port required, while user and password stay optional.
    DSConnectionUtils::UpdateHttpProxyConnectionSettings(Settings({{"UseProxy", "1"}}), needed.m_map, nullptr, PROXY,
                                                         ConnectionStringOnly());
    EXPECT_EQ((std::vector<std::string>{"R:ProxyHost", "R:ProxyPort", "O:ProxyPWD", "O:ProxyUID"}),
              Needed(needed.m_map));
}

TEST(UidPwdSettingsTest, PasswordPrecedence)
{
    const std::string encrypted = EncryptToHex("decrypted", PASSPHRASE, SALT);
    // A plain password wins; the undecryptable text is never touched.
    EXPECT_EQ("plain", ReadPair({{"UID", "u"}, {"PWD", "plain"}, {"EncryptedPWD", "zz"}}, SERVER_UID_PWD).m_password);
    // The encrypted text is used only when no plain password is given.
    EXPECT_EQ("decrypted", ReadPair({{"UID", "u"}, {"EncryptedPWD", encrypted}}, SERVER_UID_PWD).m_password);
    // Uses the same key names as SERVER_UID_PWD but has no passphrase, so the difference in
    // outcome comes from the encryption record alone.
    const DSUidPwdProperties keyless(NO_KEY, tavro_wstring("UID"), tavro_wstring("PWD"), tavro_wstring("EncryptedPWD"),
                                     true, tavro_wstring(""), nullptr);
    EXPECT_EQ("110|DSOpenSSLDecryptKeyMissingErr",
              RaisedErrorText([&] { ReadPair({{"UID", "u"}, {"EncryptedPWD", encrypted}}, keyless); }));
    // Each half of the pair is required on its own, and the error names the one that is missing.
    EXPECT_EQ("2|DSIReqSettingNotFound|UID", RaisedErrorText([] { ReadPair({{"PWD", "p"}}, SERVER_UID_PWD); }));
    EXPECT_EQ("2|DSIReqSettingNotFound|PWD", RaisedErrorText([] { ReadPair({{"UID", "u"}}, SERVER_UID_PWD); }));
}

TEST(UidPwdSettingsTest, AliasRecordFallsBack)
{
    const std::string encrypted = EncryptToHex("from-alias", PASSPHRASE, SALT);
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> m_entries;
        std::string m_user;
        std::string m_password;
    };
    // The prefixed name wins for user and password alike, and each falls back separately. In the
    // last case the user comes from "UID" but the password from "QLSD_PWD", because a plain
    // password under the alias beats an encrypted one under the fallback name.
    const std::vector<Case> cases = {
        {{{"UID", "u"}, {"PWD", "p"}}, "u", "p"},
        {{{"UID", "u"}, {"QLSD_UID", "qu"}, {"PWD", "p"}, {"QLSD_PWD", "qp"}}, "qu", "qp"},
        {{{"UID", "u"}, {"EncryptedPWD", encrypted}}, "u", "from-alias"},
        {{{"UID", "u"}, {"EncryptedPWD", encrypted}, {"QLSD_PWD", "qp"}}, "u", "qp"},
    };
    for (const Case& entry : cases)
    {
        const DSUidPwdSettings pair = ReadPair(entry.m_entries, DISCOVERY_UID_PWD);
        EXPECT_EQ(entry.m_user, pair.m_user);
        EXPECT_EQ(entry.m_password, pair.m_password);
    }
    NeededSettings needed;
    // The plain "UID" and "PWD" already satisfy the alias record through its fallback, so the
    // prefixed names are reported as optional and not as required.
    DSConnectionUtils::UpdateUidPwdConnectionSettings(Settings({{"UID", "u"}, {"PWD", "p"}}), needed.m_map,
                                                      DISCOVERY_UID_PWD, nullptr, ConnectionStringOnly());
    EXPECT_EQ((std::vector<std::string>{"O:QLSD_PWD", "O:QLSD_UID"}), Needed(needed.m_map));
}

TEST(CommonSslUtilsTest, OptionBitsNeverSwitchOffTls13)
{
    const uint64_t v1_2 = DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_1_2);
    // Compared for equality and not bit by bit, so an extra restriction would fail too. The masks
    // shrink by one version per step: a minimum of 1.1 drops the TLS 1.1 bit, and 1.0 drops the
    // TLS 1.0 bit as well.
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1), v1_2);
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1),
              DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_1_1));
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_NO_SSLv3),
              DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_1_0));
    // "Unrestricted" still keeps SSL 3 off and so equals the mask for 1.0. The mask becomes 0 only
    // when the driver-ID file allows SSL 2 and 3, which this process has not set up.
    EXPECT_EQ(static_cast<uint64_t>(SSL_OP_NO_SSLv3),
              DSCommonSSLUtils::GetSSslProtocolVersionRestrictionFlag(Tavro::DriverSupport::DS_MIN_TLS_UNRESTRICTED));
    EXPECT_EQ(0u, v1_2 & static_cast<uint64_t>(SSL_OP_NO_TLSv1_3));
}

TEST(CommonSslUtilsTest, StandardizedConnectErrors)
{
    // Takes a plain int so that a number without a known version, such as 7, can be passed through
    // the cast.
    const auto raised = [](int in_version, int32_t in_component) {
        return RaisedErrorText([&] {
            DSCommonSSLUtils::ThrowStandardizedSslConnectError(static_cast<DSMinTLSVersion>(in_version), in_component);
        });
    };
    EXPECT_EQ("110|DSSslConnectErrorLowerThanMinTls|TLS 1.2", raised(2, 110));
    EXPECT_EQ("870|DSSslConnectErrorLowerThanMinTls|TLS 1.0", raised(0, 870));
    // This value gets a message about SSL 2 and 3 instead of one that names a minimum version.
    EXPECT_EQ("110|DSSslConnectErrorSsl2AndSsl3NotAllowed", raised(3, 110));
    // An unknown number is put into the message text, so the caller still gets an error it can
    // report.
    EXPECT_EQ("110|DSSslConnectErrorLowerThanMinTls|Internal TLS version 7", raised(7, 110));
    DSSSLSettings ssl;
    ssl.m_minTls = Tavro::DriverSupport::DS_MIN_TLS_1_1;
    // The overload for settings takes the version from m_minTls and supplies component 110 itself.
    EXPECT_EQ("110|DSSslConnectErrorLowerThanMinTls|TLS 1.1",
              RaisedErrorText([&] { DSCommonSSLUtils::ThrowStandardizedSslConnectError(ssl); }));
}

TEST(CommonSslUtilsTest, DetailedVerificationError)
{
    DSSSLSettings ssl;
    // Newly made settings hold no verification error, and the check must then return without
    // throwing.
    EXPECT_EQ("", RaisedErrorText([&] { DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(ssl); }));
    // The parameter expected below is OpenSSL's own text for this code.
    ssl.m_certVerifyError = X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;
    EXPECT_EQ("110|DSSslErrorMessage|unable to get local issuer certificate",
              RaisedErrorText([&] { DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(ssl); }));
    // The verification error is still set from above; the trust store flag alone silences the
    // detailed message.
    ssl.m_useSystemTrustStore = true;
    EXPECT_EQ("", RaisedErrorText([&] { DSCommonSSLUtils::CheckAndThrowDetailedSSLErrorException(ssl); }));
}

TEST(CurlSslUtilsTest, StandardizedErrorPerLibcurlCode)
{
    TempDirectory directory("ferrow-curl-ssl-");
    const std::string present = directory / "ca.pem";
    // The temporary stream is closed at the end of this statement, so the file exists before any
    // case runs. Its content is no certificate: the cases depend only on whether the path exists.
    std::ofstream(present) << "not used";
    RecordingLogger log;
    struct Case
    {
        CURLcode m_code;
        bool m_isSSL;
        std::string m_trustedCerts;
        bool m_newMessage;
        std::string m_expected;
    };
    // The same libcurl code can give different errors. A failed peer verification means
    // DSSslNoCaError when the named file is missing, a host name mismatch when it exists, and
    // libcurl's own detail text when the new message is allowed. An empty reply is a receive error
    // only without SSL. An empty expected text means that nothing is thrown.
    const std::vector<Case> cases = {
        {CURLE_SSL_CONNECT_ERROR, true, present, false, "110|DSSslConnectErrorLowerThanMinTls|TLS 1.2"},
        {CURLE_GOT_NOTHING, false, present, false, "110|DSCurlRecvError"},
        {CURLE_RECV_ERROR, false, present, false, "110|DSCurlRecvError"},
        {CURLE_GOT_NOTHING, true, present, false, ""},
        {CURLE_SSL_CERTPROBLEM, true, present, false, "110|DSClientCertOrKeyFileLoadError"},
        {CURLE_PEER_FAILED_VERIFICATION, true, directory / "missing.pem", false, "110|DSSslNoCaError"},
        {CURLE_PEER_FAILED_VERIFICATION, true, present, false, "110|DSServerHostAndCnSubjectMismatch"},
        {CURLE_PEER_FAILED_VERIFICATION, true, present, true, "110|DSSLError|detail"},
        // No file: the system trust store was used.
        {CURLE_PEER_FAILED_VERIFICATION, true, "", false, "110|DSServerHostAndCnSubjectMismatch"},
        {CURLE_SSL_CACERT_BADFILE, true, present, false, "110|DSCaCertsFileLoadError"},
        {CURLE_COULDNT_CONNECT, true, present, false, ""},
    };
    // An array and not a pointer to a literal, so the function gets a writable buffer. The text
    // shows up only in the DSSLError case.
    char detail[] = "detail";
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(entry.m_code)) + " " + entry.m_trustedCerts);
        DSSSLSettings ssl;
        ssl.m_isSSL = entry.m_isSSL;
        ssl.m_trustedCerts = entry.m_trustedCerts;
        ssl.m_allowSSlNewErrorMessage = entry.m_newMessage;
        EXPECT_EQ(entry.m_expected, RaisedErrorText([&] {
                      Tavro::DriverSupport::CheckAndThrowStandardizedError(entry.m_code, ssl, log, detail);
                  }));
        // The same code is run again with standardization off, and then no case may throw. The
        // settings are created anew for each case, so this change does not leak into the next one.
        ssl.m_enableErrorMessageStandardization = false;
        EXPECT_EQ("", RaisedErrorText([&] {
                      Tavro::DriverSupport::CheckAndThrowStandardizedError(entry.m_code, ssl, log, detail);
                  }));
    }
}

TEST(CurlSslUtilsTest, VerificationCallbacksAcceptTheirErrors)
{
    // The signature OpenSSL requires of a verification callback: the first argument is its own
    // verdict, and a result of 0 stops the handshake.
    typedef int (*Callback)(int, X509_STORE_CTX*);
    struct Case
    {
        const char* m_name;
        Callback m_callback;
        int m_preverify;
        int m_error;
        int m_result;
        int m_errorAfter;
    };
    using namespace Tavro::DriverSupport;
    // An accepted error returns 1 and is also reset to 0 in the context, since code that reads the
    // error afterwards would otherwise still see a failure. A refused one returns 0 and keeps its
    // number, such as 19 for a self-signed certificate in the chain. The bare 24 must be accepted
    // as a number, whatever the named constant is.
    const std::vector<Case> cases = {
        {"default", SslDefaultVerifyCertCallback, 0, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 0, 19},
        {"default", SslDefaultVerifyCertCallback, 1, X509_V_OK, 1, 0},
        {"self-signed", SslAllowSelfSignedCertVerifyCallback, 0, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 1, 0},
        {"self-signed", SslAllowSelfSignedCertVerifyCallback, 0, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 1, 0},
        {"self-signed", SslAllowSelfSignedCertVerifyCallback, 0, X509_V_ERR_INVALID_CA, 0, X509_V_ERR_INVALID_CA},
        {"invalid-ca", SslAllowInvalidCaCallback, 0, X509_V_ERR_INVALID_CA, 1, 0},
        {"invalid-ca", SslAllowInvalidCaCallback, 0, 24, 1, 0},
        {"invalid-ca", SslAllowInvalidCaCallback, 0, X509_V_ERR_INVALID_PURPOSE, 1, 0},
        {"invalid-ca", SslAllowInvalidCaCallback, 0, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 0, 19},
        {"both", SslAllowInvalidCaAndAllowSelfSignedCallback, 0, X509_V_ERR_INVALID_CA, 1, 0},
        {"both", SslAllowInvalidCaAndAllowSelfSignedCallback, 0, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 1, 0},
        {"both", SslAllowInvalidCaAndAllowSelfSignedCallback, 0, X509_V_ERR_CERT_HAS_EXPIRED, 0, 10},
    };
    X509_STORE* store = X509_STORE_new();
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::string(entry.m_name) + " " + std::to_string(entry.m_error));
        X509_STORE_CTX* context = X509_STORE_CTX_new();
        // No certificate or chain is given, so the callbacks must cope with a context that has no
        // current certificate.
        ASSERT_EQ(1, X509_STORE_CTX_init(context, store, nullptr, nullptr));
        // Set after the initialization, which resets the stored error.
        X509_STORE_CTX_set_error(context, entry.m_error);
        EXPECT_EQ(entry.m_result, entry.m_callback(entry.m_preverify, context));
        EXPECT_EQ(entry.m_errorAfter, X509_STORE_CTX_get_error(context));
        X509_STORE_CTX_free(context);
    }
    // The contexts refer to this store, so it is released after the last of them.
    X509_STORE_free(store);
}

TEST(EncryptionUtilsTest, DecryptFromHex)
{
    const std::string secret = "s3cr&t =+%";
    const std::string encrypted = EncryptToHex(secret, PASSPHRASE, SALT);
    // Starts with other text to show that the output is replaced and not appended to.
    std::string plain = "old";
    DSEncryptionUtils::DecryptFromHex(encrypted, plain, WITH_KEY, "EncryptedPWD");
    EXPECT_EQ(secret, plain);
    // An empty text gives an empty result even without a key, so the empty case has to be handled
    // before the key is checked.
    DSEncryptionUtils::DecryptFromHex("", plain, NO_KEY, "EncryptedPWD");
    EXPECT_EQ("", plain);

    const DSEncryptionProperties saltless("", "", "", PASSPHRASE, nullptr, 1, false);
    // The last argument makes the "Enc:" marker necessary for decryption.
    const DSEncryptionProperties prefixed("", "", "Enc:", PASSPHRASE, SALT, 1, true);
    // Each row is paired by index with the entry of records below, so a new row needs a record at
    // the same position. Dropping one character leaves an odd number of hex digits; "0g" keeps the
    // number even but holds a character that is no hex digit; "enc:xyz1" fails on what follows the
    // marker.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"110|DSOpenSSLDecryptKeyMissingErr", encrypted},
        {"110|DSOpenSSLDecryptSaltMissingErr", encrypted},
        {"110|DSInvalidHexEncodedStringError|EncryptedPWD", encrypted.substr(1)},
        {"110|DSInvalidHexEncodedStringError|EncryptedPWD", "0g" + encrypted},
        {"110|DSInvalidHexEncodedStringError|EncryptedPWD", "enc:xyz1"},
        // Not this key's: the padding does not come out right, or the length
        // is no whole number of blocks.
        {"110|DSDecryptionFailedError", encrypted.substr(2)},
        {"110|DSDecryptionFailedError", encrypted.substr(0, encrypted.size() - 2)},
        {"110|DSDecryptionFailedError", EncryptToHex(secret, reinterpret_cast<const unsigned char*>("another passphrase of 32 bytes!!"), SALT)},
    };
    const DSEncryptionProperties* records[] = {&NO_KEY,   &saltless, &WITH_KEY, &WITH_KEY,
                                               &prefixed, &WITH_KEY, &WITH_KEY, &WITH_KEY};
    for (size_t i = 0; i < failures.size(); ++i)
    {
        SCOPED_TRACE(failures[i].second);
        const std::string raised =
            RaisedErrorText([&] { DSEncryptionUtils::DecryptFromHex(failures[i].second, plain, *records[i], "EncryptedPWD"); });
        // Position 0 means that the raised text begins with the expected one, so further
        // parameters after it are tolerated. No exception gives an empty text and fails the check.
        EXPECT_EQ(0u, raised.find(failures[i].first)) << raised;
    }

    // With the marker required, only marked text (any case) is decrypted.
    DSEncryptionUtils::DecryptFromHex("eNC:" + encrypted, plain, prefixed, "EncryptedPWD");
    EXPECT_EQ(secret, plain);
    // Unmarked text is still decoded from hex but not decrypted: 41, 42 and 43 are the codes of
    // "ABC".
    DSEncryptionUtils::DecryptFromHex("414243", plain, prefixed, "EncryptedPWD");
    EXPECT_EQ("ABC", plain);
}

TEST(EncryptionUtilsTest, Base64LengthsAndRoundTrips)
{
    Tavro::Support::AutoArrayPtr<unsigned char> bytes;
    // Five characters leave one over after a group of four. It carries only 6 bits, less than a
    // byte, so no padding can complete it.
    EXPECT_EQ("110|DSInvalidBase64EncodedStringLenError|5",
              RaisedErrorText([&] { DSEncryptionUtils::Base64PadAndDecode("TWFuT", bytes); }));
    // Missing padding is added before decoding: "TWE" needs one "=" and "TQ" needs two, while
    // "TWE=" is taken as it is.
    const std::vector<std::pair<std::string, std::string>> decodings = {{"TWFu", "Man"}, {"TWE", "Ma"}, {"TQ", "M"},
                                                                        {"TWE=", "Ma"}, {"", ""}};
    for (const auto& entry : decodings)
    {
        SCOPED_TRACE(entry.first);
        DSEncryptionUtils::Base64PadAndDecode(entry.first, bytes);
        // The buffer holds one byte more than the data, a closing zero: "TWFu" gives 3 + 1 = 4,
        // and the empty text gives 1. The check is fatal because the lines below read up to that
        // byte.
        ASSERT_EQ(entry.second.size() + 1, bytes.GetLength());
        EXPECT_EQ(entry.second, std::string(reinterpret_cast<const char*>(bytes.Get()), entry.second.size()));
        EXPECT_EQ(0, bytes[entry.second.size()]);
    }
    std::string text;
    DSEncryptionUtils::Base64Encode(reinterpret_cast<const unsigned char*>("Man"), 3, text);
    EXPECT_EQ("TWFu", text);
    DSEncryptionUtils::Base64Encode(reinterpret_cast<const unsigned char*>("M"), 1, text);
    EXPECT_EQ("TQ==", text);
    std::string longInput;
    // The values run from 0 to 250 and start again, so the input holds zero bytes and bytes above
    // 127, which would expose any handling as a null-terminated string.
    for (int i = 0; i < 1000; ++i)
    {
        longInput += static_cast<char>(i % 251);
    }
    DSEncryptionUtils::Base64Encode(reinterpret_cast<const unsigned char*>(longInput.data()),
                                    static_cast<uint32_t>(longInput.size()), text);
    // 1000 bytes become 334 groups of four, 1336 characters, which is long enough for an encoder
    // that wraps its lines to insert a break.
    EXPECT_EQ(std::string::npos, text.find('\n'));
    DSEncryptionUtils::Base64PadAndDecode(text, bytes);
    // The length is given explicitly, since the very first byte is zero and a string built from
    // the pointer alone would be empty.
    EXPECT_EQ(longInput, std::string(reinterpret_cast<const char*>(bytes.Get()), longInput.size()));
}
