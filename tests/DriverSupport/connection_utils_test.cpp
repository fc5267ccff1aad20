// The typed setting readers over the connection string alone: ports,
// booleans, numbers, user agents, the delegation user, and the settings log
// with its secrets blurred.
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"

#include "TempDirectory.h"
#include "ds_testing.h"
#include "logger_testing.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::DriverSupport::DSConnectionUtils;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;

namespace {


const DSConnectionSettingProperties CONNECTION_STRING_ONLY(false, false, DSAliasKeyMap(), false, false);
const DSConnectionSettingProperties THROWING(false, false, DSAliasKeyMap(), true, false);

// The message key and parameters of the error the call raises; "" when none.
template <typename Call>
std::string RaisedKey(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        std::string raised = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised += "(" + parameter.GetAsUTF8() + ")";
        }
        EXPECT_EQ(110, e.GetComponentId()) << raised;
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey()) << raised;
        return raised;
    }
    return "";
}

struct PortCase
{
    std::string value;
    bool accepted;
    uint16_t port;
};

} // namespace

TEST(ReadPortTest, PortsFrom0To65535AreAcceptedOthersRaiseUnlessToldNotTo)
{
    const PortCase cases[] = {{"0", true, 0},      {"65535", true, 65535}, {"+443", true, 443}, {"65536", false, 0},
                              {"-1", false, 0},    {"12a", false, 0},      {" 1", false, 0},    {"", false, 0},
                              {"99999999999999999999", false, 0}};
    for (const PortCase& port : cases)
    {
        SCOPED_TRACE(port.value);
        uint16_t value = 10000;
        RecordingLogger log;
        if (port.accepted)
        {
            EXPECT_TRUE(DSConnectionUtils::ReadPort(Settings({{"port", port.value}}), value, false, &log,
                                                    CONNECTION_STRING_ONLY, tavro_wstring("Port")));
            EXPECT_EQ(port.port, value);
            continue;
        }
        EXPECT_EQ("DSInvalidPortError(Port)", RaisedKey([&] {
                      DSConnectionUtils::ReadPort(Settings({{"port", port.value}}), value, false, &log,
                                                  CONNECTION_STRING_ONLY, tavro_wstring("Port"));
                  }));
        EXPECT_EQ(10000, value);
        for (const char* flag : {"0", "false"})
        {
            EXPECT_FALSE(DSConnectionUtils::ReadPort(Settings({{"Port", port.value}, {"ThrowIfInvalidPort", flag}}),
                                                     value, false, &log, CONNECTION_STRING_ONLY, tavro_wstring("Port")));
            EXPECT_EQ(10000, value);
        }
        const std::vector<std::string> texts = log.Texts();
        EXPECT_EQ("DEBUG|Invalid value specified for Port. Using default value instead.", texts.back());
    }
    uint16_t value = 7;
    EXPECT_FALSE(DSConnectionUtils::ReadPort(Settings({}), value, false, nullptr, CONNECTION_STRING_ONLY,
                                             tavro_wstring("Port")));
    EXPECT_EQ(7, value);
}

TEST(ReadPortTest, TheReadIsLogged)
{
    RecordingLogger log;
    uint16_t value = 0;
    DSConnectionUtils::ReadPort(Settings({{"Port", "10000"}, {"ThrowIfInvalidPort", "1"}}), value, false, &log,
                                CONNECTION_STRING_ONLY, tavro_wstring("Port"));
    const std::vector<std::string> texts = log.Texts();
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "DEBUG|Port key name: Port. String value read: 10000."));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "DEBUG|ThrowIfInvalidPort: true"));
}

TEST(ReadBooleanSettingTest, OnlyOneAndTrueInAnyCaseAreTrue)
{
    const std::pair<std::string, bool> cases[] = {{"1", true},   {"True", true},   {"TRUE", true}, {"yes", false},
                                                  {"on", false}, {" true", false}, {"0", false},   {"", false}};
    for (const auto& flag : cases)
    {
        SCOPED_TRACE(flag.first);
        bool value = !flag.second;
        EXPECT_TRUE(DSConnectionUtils::ReadBooleanSetting(tavro_wstring("Flag"), Settings({{"flag", flag.first}}), value,
                                                          false, nullptr, CONNECTION_STRING_ONLY));
        EXPECT_EQ(flag.second, value);
    }
    bool untouched = true;
    EXPECT_FALSE(DSConnectionUtils::ReadBooleanSetting(tavro_wstring("Flag"), Settings({}), untouched, false, nullptr,
                                                       CONNECTION_STRING_ONLY));
    EXPECT_TRUE(untouched);
}

TEST(ReadNumberSettingTest, StrictNumbersOrTheDefaultWithAWarning)
{
    const auto settings = Settings({{"Small", "70000"}, {"Count", "42"}, {"Signed", "-5"}, {"Negative", "-1"},
                                    {"Big", "18446744073709551615"}, {"Real", "1.5"}, {"Text", "abc"},
                                    {"Padded", " 3"}, {"Empty", ""}});
    RecordingLogger log;
    uint16_t small = 9;
    EXPECT_FALSE(DSConnectionUtils::ReadUInt16Setting(tavro_wstring("Small"), settings, small, false, &log,
                                                      CONNECTION_STRING_ONLY));
    EXPECT_EQ(9, small);
    ASSERT_FALSE(log.Texts().empty());
    EXPECT_EQ(0u, log.Texts().back().find("WARNING|Error occurred while reading setting Small. Error: "));
    EXPECT_TRUE(DSConnectionUtils::ReadUInt16Setting(tavro_wstring("Count"), settings, small, false, &log,
                                                     CONNECTION_STRING_ONLY));
    EXPECT_EQ(42, small);

    int32_t signedValue = 0;
    EXPECT_TRUE(DSConnectionUtils::ReadInt32Setting(tavro_wstring("Signed"), settings, signedValue, false, &log,
                                                    CONNECTION_STRING_ONLY));
    EXPECT_EQ(-5, signedValue);
    uint32_t unsignedValue = 3;
    for (const char* bad : {"Negative", "Text", "Padded", "Empty"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DSConnectionUtils::ReadUInt32Setting(tavro_wstring(bad), settings, unsignedValue, false, &log,
                                                          CONNECTION_STRING_ONLY));
        EXPECT_EQ(3u, unsignedValue);
    }
    uint64_t big = 0;
    EXPECT_TRUE(DSConnectionUtils::ReadUInt64Setting(tavro_wstring("Big"), settings, big, false, &log,
                                                     CONNECTION_STRING_ONLY));
    EXPECT_EQ(UINT64_MAX, big);
    double real = 0;
    EXPECT_TRUE(DSConnectionUtils::ReadDouble64Setting(tavro_wstring("Real"), settings, real, false, &log,
                                                       CONNECTION_STRING_ONLY));
    EXPECT_EQ(1.5, real);
    EXPECT_FALSE(DSConnectionUtils::ReadDouble64Setting(tavro_wstring("Text"), settings, real, false, &log,
                                                        CONNECTION_STRING_ONLY));

    // Raised when the properties ask for it.
    EXPECT_THROW(DSConnectionUtils::ReadUInt16Setting(tavro_wstring("Small"), settings, small, false, &log, THROWING),
                 Tavro::Support::NumberConversionOutOfRangeException);
    EXPECT_THROW(DSConnectionUtils::ReadInt32Setting(tavro_wstring("Text"), settings, signedValue, false, &log,
                                                     THROWING),
                 Tavro::Support::NumberConversionInvalidDataException);

    // The native reader never raises.
    unsigned long native = 5;
    log.Clear();
    EXPECT_FALSE(DSConnectionUtils::ReadUnsignedNativeSetting(tavro_wstring("Text"), settings, native, false, &log,
                                                              THROWING));
    EXPECT_EQ(5u, native);
    EXPECT_EQ(0u, log.Texts().back().find(
                      "DEBUG|Error occurred while trying to convert abc to unsigned native. Error detail: "));
    EXPECT_TRUE(DSConnectionUtils::ReadUnsignedNativeSetting(tavro_wstring("Count"), settings, native, false, &log,
                                                             THROWING));
    EXPECT_EQ(42u, native);
}

TEST(UserAgentTest, EntriesAreProductVersionAndCommentAsHTTPAllows)
{
    const std::pair<std::string, std::string> cases[] = {
        {"MyApp/1.0 (build 7)", ""},
        {"MyApp", ""},
        {"(only a comment)", ""},
        {"MyApp/1.0 (caf\xC3\xA9)", ""},
        {"/1.0", "UserAgentEmptyProductName"},
        {"MyApp/", "UserAgentEmptyProductVer"},
        {"My App/1.0", "InvalidCharacterInUserAgentProductName( )"},
        {"@App/1.0", "InvalidCharacterInUserAgentProductName(@)"},
        {"Caf\xC3\xA9/1.0", "InvalidCharacterInUserAgentProductName(\xC3\xA9)"},
        {"MyApp/1;0", "InvalidCharacterInUserAgentProductVer(;)"},
        {"MyApp (open", "UserAgentCommentNotEnclosedInParen"},
        {"MyApp (a (b) c)", "InvalidCharacterInUserAgentComment(()"},
        {"MyApp (a\tb)", "InvalidCharacterInUserAgentComment(\t)"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(entry.second, RaisedKey([&] { DSConnectionUtils::ValidateUserAgentEntry(entry.first); }));
    }
    std::string agent = "unchanged";
    EXPECT_TRUE(DSConnectionUtils::ReadUserAgentSettings(Settings({{"UserAgentEntry", "  MyApp/2.1  "}}), agent,
                                                         false, nullptr, CONNECTION_STRING_ONLY));
    EXPECT_EQ("MyApp/2.1", agent);
    EXPECT_EQ("UserAgentEmptyProductVer", RaisedKey([&] {
                  DSConnectionUtils::ReadUserAgentSettings(Settings({{"UserAgentEntry", "MyApp/"}}), agent, false,
                                                           nullptr, CONNECTION_STRING_ONLY);
              }));
    EXPECT_EQ("MyApp/2.1", agent);
}

TEST(DelegationUIDTest, TheUserIsCasedAsTheCaseKeyOrItsAliasSays)
{
    DSAliasKeyMap aliases;
    DSConnectionUtils::AddDelegationUserIdCaseAliasKey(aliases);
    const DSConnectionSettingProperties properties(false, false, aliases, false, false);
    const auto uid = [&](const std::vector<std::pair<std::string, std::string>>& in_entries) {
        return DSConnectionUtils::GetDelegationUID(nullptr, Settings(in_entries), properties,
                                                   tavro_wstring::CI_BEHAVIOUR_DEFAULT)
            .GetAsUTF8();
    };
    EXPECT_EQ("", uid({{"DelegationUserIDCase", "Upper"}}));
    EXPECT_EQ("john.doe", uid({{"DelegationUID", "john.doe"}}));
    EXPECT_EQ("JOHN.DOE", uid({{"DelegationUID", "john.doe"}, {"delegationuidcase", " upper "}}));
    EXPECT_EQ("john.doe", uid({{"DelegationUID", "John.Doe"}, {"DelegationUserIDCase", "LOWER"}}));
    EXPECT_EQ("john.doe", uid({{"DelegationUID", "john.doe"}, {"DelegationUIDCase", "Title"}}));
    // US rules unless the locale key says otherwise: the dotted i stays an I.
    EXPECT_EQ("I", uid({{"DelegationUID", "i"}, {"DelegationUIDCase", "Upper"}, {"DelegationUIDLocale", "0"}}));
    EXPECT_EQ((std::vector<tavro_wstring>{tavro_wstring("DelegationUIDLocale")}),
              aliases.at(tavro_wstring("DelegationUserIDLocale")));
}

// Every kind of secret key is blurred in the file the settings go to; the
// file is then searched for any of the secret values.
TEST(LogConnectionSettingsTest, NoSecretReachesTheLogFile)
{
    TempDirectory directory("ferrow-secrets-");
    Tavro::DriverSupport::DSLogger logger{tavro_wstring("settings.log")};
    DSConnectionUtils::SettingsMap logging;
    logging[tavro_wstring("LogLevel")] = Variant(tavro_wstring("DEBUG"));
    logging[tavro_wstring("LogPath")] = Variant(tavro_wstring(directory.Path()));
    logger.UpdateLoggingConfigs(logging);

    const std::vector<std::pair<std::string, std::string>> secrets = {
        {"pwd", "secret-pwd"},
        {"PASSWORD", "secret-password"},
        {"ProxyPWD", "secret-proxy"},
        {"ClientPrivateKeyPWD", "secret-key-pwd"},
        {"KerberosPassword", "secret-kerberos"},
        {"EncryptedPWD", "secret-encrypted"},
        {"Auth_Encrypted_Client_Secret", "secret-client"},
        {"Auth_Encrypted_Access_Token", "secret-token"},
        {"QLSD_PWD", "secret-qlsd"},
        {"OAuth_ProxyPWD", "secret-oauth-proxy"},
        {"http.header.Authorization", "secret-header"},
        {"OAuthSigningCode", "secret-further"},
    };
    auto entries = secrets;
    entries.emplace_back("ProxyUID", "plain-proxy-user");
    entries.emplace_back("Host", "plain-host");
    const std::vector<std::string> further{"OAuthSigningCode"};
    DSConnectionUtils::LogConnectionSettings(&logger, Settings(entries), &further,
                                             tavro_wstring::CI_BEHAVIOUR_DEFAULT, true);

    std::ifstream in(directory / "settings.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& secret : secrets)
    {
        EXPECT_EQ(std::string::npos, text.find(secret.second)) << secret.first;
        EXPECT_NE(std::string::npos, text.find(secret.first + ": *****")) << secret.first;
    }
    EXPECT_NE(std::string::npos, text.find("DSConnectionUtils::LogConnectionSettings: ProxyUID: plain-proxy-user"));
    EXPECT_NE(std::string::npos, text.find("DSConnectionUtils::LogConnectionSettings: Host: plain-host"));
    EXPECT_NE(std::string::npos, text.find("DSSSLHelperMethods::LogSslVersion: OpenSSL Version: OpenSSL 3"));
}

TEST(LogConnectionSettingsTest, TheDefaultKeysCanBeLeftOutButSecretsStayBlurred)
{
    RecordingLogger log;
    DSConnectionUtils::LogConnectionSettings(&log, Settings({{"PWD", "p"}, {"KerberosPassword", "k"}, {"UID", "u"}}),
                                             nullptr, tavro_wstring::CI_BEHAVIOUR_DEFAULT, false);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("DEBUG|KerberosPassword: *****", texts[0]);
    EXPECT_EQ("DEBUG|PWD: *****", texts[1]);
    EXPECT_EQ("DEBUG|UID: u", texts[2]);
    EXPECT_EQ(0u, texts[3].find("DEBUG|OpenSSL Version: "));
    EXPECT_EQ((std::vector<std::string>{"PWD", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD", "KerberosPassword"}),
              DSConnectionUtils::GetSettingsToBlur());
}

TEST(DSODBCSemanticsTest, TurkishAndAzeriLocalesFoldTheDottedI)
{
    const icu::Locale original = icu::Locale::getDefault();
    const std::pair<const char*, tavro_wstring::CaseInsensitiveBehaviour> cases[] = {
        {"tr_TR", tavro_wstring::CI_BEHAVIOUR_TURKISH_I},
        {"az", tavro_wstring::CI_BEHAVIOUR_TURKISH_I},
        {"en_US", tavro_wstring::CI_BEHAVIOUR_DEFAULT},
        {"de_DE", tavro_wstring::CI_BEHAVIOUR_DEFAULT}};
    for (const auto& locale : cases)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale.first), status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_EQ(locale.second, Tavro::DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
            << locale.first;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(original, status);
}
