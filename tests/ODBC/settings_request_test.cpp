// The settings request a connect attempt hands to the data store, and how
// connection settings are written to the log and the trace: secrets never.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/ConnectionSettingsLog.h"
#include "ODBC/ODBCConnectionSettingsRequest.h"
#include "Support/AutoPtr.h"
#include "Tools/trace.h"

#include "FakeLogger.h"
#include "TraceFileTesting.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using Tavro::ODBC::ConnectionSettingKeySet;
using Tavro::ODBC::ODBCConnectionSettingsRequest;
using FerrowTest::W;

namespace {

std::map<std::string, std::string> AsUtf8(const DSIConnSettingRequestMap& in_settings)
{
    std::map<std::string, std::string> out;
    for (const auto& setting : in_settings)
    {
        out[setting.first.GetAsUTF8()] = setting.second.GetWStringValue().GetAsUTF8();
    }
    return out;
}

// Master settings with DSN and Host from the application, Port from the DSN.
class SettingsRequestTest : public ::testing::Test
{
protected:
    SettingsRequestTest()
    {
        m_settings[W("DSN")] = Variant(W("Sales"));
        m_settings[W("Host")] = Variant(W("example.org"));
        m_settings[W("Port")] = Variant(W("10000"));
        m_odbcSection[W("Trace")] = Variant(W("No"));
        m_userInput.insert(W("DSN"));
        m_userInput.insert(W("Host"));
    }

    DSIConnSettingRequestMap m_settings;
    DSIConnSettingRequestMap m_odbcSection;
    ConnectionSettingKeySet m_userInput;
};

} // namespace

TEST_F(SettingsRequestTest, ViewsTheCallersMapsAndChangesLandInThem)
{
    ODBCConnectionSettingsRequest request(m_settings, m_odbcSection, m_userInput);
    EXPECT_EQ(&m_settings, &request.GetSettings());
    EXPECT_EQ(&m_odbcSection, &request.GetOdbcSectionSettings());
    EXPECT_TRUE(request.HasOdbcSettings());
    EXPECT_TRUE(request.AreSettingsModifiable());

    request.AddOrUpdateConnectionSetting(W("Database"), Variant(W("default")));
    request.RemoveConnectionSetting(W("Port"));
    const std::map<std::string, std::string> expected{
        {"DSN", "Sales"}, {"Database", "default"}, {"Host", "example.org"}};
    EXPECT_EQ(expected, AsUtf8(m_settings));
    EXPECT_TRUE(request.IsUserInputSetting(W("Database"))) << "a key the data store adds counts as user input";
    EXPECT_EQ(1u, m_userInput.count(W("DSN"))) << "the caller's key set is copied, not kept";
    EXPECT_EQ(0u, m_userInput.count(W("Database")));
}

TEST_F(SettingsRequestTest, AnEqualValueLeavesTheKeyAsItWasAnotherMarksItAsUserInput)
{
    ODBCConnectionSettingsRequest request(m_settings, m_odbcSection, m_userInput);
    request.AddOrUpdateConnectionSetting(W("Port"), Variant(W("10000")));
    EXPECT_FALSE(request.IsUserInputSetting(W("Port")));

    request.AddOrUpdateConnectionSetting(W("Port"), Variant(W("10001")));
    EXPECT_TRUE(request.IsUserInputSetting(W("Port")));
    EXPECT_EQ("10001", AsUtf8(m_settings).at("Port"));
}

TEST_F(SettingsRequestTest, AKeyInOtherCaseUpdatesTheEntryUnderItsFirstText)
{
    ODBCConnectionSettingsRequest request(m_settings, m_odbcSection, m_userInput);
    request.AddOrUpdateConnectionSetting(W("PORT"), Variant(W("443")));
    const std::map<std::string, std::string> expected{{"DSN", "Sales"}, {"Host", "example.org"}, {"Port", "443"}};
    EXPECT_EQ(expected, AsUtf8(m_settings));
    EXPECT_TRUE(request.IsUserInputSetting(W("PORT")));
    EXPECT_TRUE(request.IsUserInputSetting(W("port")));
}

TEST_F(SettingsRequestTest, RemovingAKeyThatOnlyTheUserInputKeysHoldChangesNothing)
{
    m_userInput.insert(W("UID"));
    ODBCConnectionSettingsRequest request(m_settings, m_odbcSection, m_userInput);
    request.RemoveConnectionSetting(W("uid"));
    EXPECT_TRUE(request.IsUserInputSetting(W("UID")));
    EXPECT_EQ(3u, m_settings.size());

    request.RemoveConnectionSetting(W("host"));
    EXPECT_FALSE(request.IsUserInputSetting(W("Host")));
    EXPECT_EQ(0u, m_settings.count(W("Host")));
}

TEST(SettingsRequestCaseTest, UserInputKeysFoldCasePlainlyWhateverTheMapsUse)
{
    // Under the Turkish-aware behaviour the dotted capital I folds like "i";
    // under the plain one it does not.
    const tavro_wstring dottedKey(L"\u0130D");
    const tavro_wstring plainKey(L"iD");
    const tavro_wstring::CaseInsensitiveComparator turkish(tavro_wstring::CI_BEHAVIOUR_TURKISH_I);
    DSIConnSettingRequestMap settings(turkish);
    DSIConnSettingRequestMap odbcSection(turkish);
    ConnectionSettingKeySet userInput(turkish);
    userInput.insert(dottedKey);
    ASSERT_EQ(1u, userInput.count(plainKey)) << "the caller's set takes both as one key";

    ODBCConnectionSettingsRequest request(settings, odbcSection, userInput);
    EXPECT_TRUE(request.IsUserInputSetting(dottedKey));
    EXPECT_FALSE(request.IsUserInputSetting(plainKey));
}

namespace {

const char* const PASSWORD = "pw-5b1e7c";
const char* const ACCESS_TOKEN = "tok-91d2aa";
const char* const PROXY_PASSWORD = "proxy-44f0e1";
const char* const USER = "alice-7e";

// A request as the data store leaves it after adding a token of its own,
// logged line by line.
class SettingsLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_environment = DSIDriverSingleton::GetDSIDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
        m_settings[W("Host")] = Variant(W("example.org"));
        m_settings[W("UID")] = Variant(W(USER));
        m_settings[W("PWD")] = Variant(W(PASSWORD));
        m_settings[W("ProxyPWD")] = Variant(W(PROXY_PASSWORD));
        m_userInput.insert(W("Host"));
    }

    void TearDown() override
    {
        m_connection.Attach(nullptr);
        m_environment.Attach(nullptr);
    }

    void LogRequest(ILogger* in_log, IConnection* in_connection)
    {
        ODBCConnectionSettingsRequest request(m_settings, m_odbcSection, m_userInput);
        request.AddOrUpdateConnectionSetting(W("Auth_AccessToken"), Variant(W(ACCESS_TOKEN)));
        Tavro::ODBC::LogSettings(in_log, in_connection, request.GetSettings(), "ConnectionSettings", "UpdateSettings",
                                 "masterSettingsMap");
    }

    AutoPtr<IEnvironment> m_environment;
    AutoPtr<IConnection> m_connection;
    DSIConnSettingRequestMap m_settings;
    DSIConnSettingRequestMap m_odbcSection;
    ConnectionSettingKeySet m_userInput;
};

std::vector<std::string> Texts(const FerrowTest::FakeLogger& in_log)
{
    std::vector<std::string> texts;
    for (const FerrowTest::FakeLogger::Record& record : in_log.Records())
    {
        EXPECT_EQ("LogInfo", record.operation);
        EXPECT_EQ("Tavro::ODBC|ConnectionSettings|UpdateSettings", record.where);
        texts.push_back(record.text);
    }
    return texts;
}

} // namespace

TEST_F(SettingsLogTest, SecretsShowAsStandInsWhetherTheDataStoreOrTheKeyNamesThem)
{
    FerrowTest::FakeLogger log(LOG_INFO);
    LogRequest(&log, m_connection.Get());
    // The data store marks UID and PWD; the key names mark the token and the
    // proxy password, which the data store does not know as secrets.
    const std::vector<std::string> expected{
        "masterSettingsMap setting: \"Auth_AccessToken\" = \"***\"",
        "masterSettingsMap setting: \"Host\" = \"example.org\"",
        "masterSettingsMap setting: \"ProxyPWD\" = \"***\"",
        "masterSettingsMap setting: \"PWD\" = \"***\"",
        "masterSettingsMap setting: \"UID\" = \"***\""};
    EXPECT_EQ(expected, Texts(log));
}

TEST_F(SettingsLogTest, WithoutAConnectionTheKeyNamesStillHideTheSecrets)
{
    FerrowTest::FakeLogger log(LOG_INFO);
    LogRequest(&log, nullptr);
    const std::vector<std::string> expected{
        "masterSettingsMap setting: \"Auth_AccessToken\" = \"***\"",
        "masterSettingsMap setting: \"Host\" = \"example.org\"",
        "masterSettingsMap setting: \"ProxyPWD\" = \"***\"",
        "masterSettingsMap setting: \"PWD\" = \"***\"",
        std::string("masterSettingsMap setting: \"UID\" = \"") + USER + "\""};
    EXPECT_EQ(expected, Texts(log));
}

TEST_F(SettingsLogTest, NothingIsLoggedBelowTheInformationLevel)
{
    FerrowTest::FakeLogger log(LOG_WARNING);
    LogRequest(&log, m_connection.Get());
    EXPECT_TRUE(log.Records().empty());
}

// Run with the trace channel writing to a file (settings.cmake).
TEST_F(SettingsLogTest, TracedSecretsNeverReachTheTraceFile)
{
    ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=4f:<file>";
    const std::string tracePath = FerrowTest::TraceFilePath();
    ASSERT_FALSE(tracePath.empty());
    const long start = FerrowTest::FileSize(tracePath);
    LogRequest(nullptr, m_connection.Get());
    const std::string trace = FerrowTest::ReadFileFrom(tracePath, start);
    EXPECT_NE(std::string::npos, trace.find("masterSettingsMap setting: \"Host\" = \"example.org\"")) << trace;
    for (const char* secret : {PASSWORD, ACCESS_TOKEN, PROXY_PASSWORD, USER})
    {
        EXPECT_EQ(std::string::npos, trace.find(secret)) << secret << " in\n" << trace;
    }
}
