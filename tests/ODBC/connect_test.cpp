// Connecting: the settings of a connect attempt (connection strings, data
// source entries read through a real installer library, the data store's
// answers), SQLConnect, SQLDriverConnect, SQLBrowseConnect and SQLDisconnect
// through the connection's states, and what of it reaches the log and the
// trace. The data sources are written once, before the first read (an
// installer library may keep what it read); settings.cmake names the
// installer library and the trace file.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionSettings.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/ConnectionSetting.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "TestDSIDriver.h"
#include "Tools/trace.h"

#include "TempDirectory.h"
#include "TraceFileTesting.h"
#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::DSI::DSIConnSettingResponseMap;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::TestDriverScript;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

const char* const DSN_PASSWORD = "dsn-pw-2f81c4";
const char* const APP_PASSWORD = "app-pw-93ad0e";
const char* const ACCESS_TOKEN = "tok-6c02be";

// Sales: a complete data source with credentials; Bare: a host alone.
class DataSourceFiles : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_directory = std::make_unique<FerrowTest::TempDirectory>("ferrow-connect-");
        const std::string system = *m_directory / "system";
        Write(*m_directory / "odbc.ini", std::string("[ODBC]\nMarker=odbc-section\n\n") +
                                             "[Sales]\nDriver=Ferrow\nHost=dsn.example.org\nPort=10000\n"
                                             "UID=dsnuser\nPWD=" + DSN_PASSWORD + "\n\n" +
                                             "[Bare]\nDriver=Ferrow\nHost=bare.example.org\n");
        Write(system + "/odbc.ini", "");
        Write(system + "/odbcinst.ini", "");
        setenv("ODBCINI", (*m_directory / "odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", system.c_str(), 1);
        setenv("SYSODBCINI", (system + "/odbc.ini").c_str(), 1);
        setenv("ODBCINSTINI", (system + "/odbcinst.ini").c_str(), 1);
    }

    void TearDown() override
    {
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "SYSODBCINI", "ODBCINSTINI"})
        {
            unsetenv(name);
        }
        m_directory.reset();
    }

private:
    static void Write(const std::string& in_path, const std::string& in_text)
    {
        std::filesystem::create_directories(std::filesystem::path(in_path).parent_path());
        std::ofstream(in_path, std::ios::trunc) << in_text;
    }

    std::unique_ptr<FerrowTest::TempDirectory> m_directory;
};

::testing::Environment* const s_dataSources = ::testing::AddGlobalTestEnvironment(new DataSourceFiles());

std::map<std::string, std::string> AsUtf8(const DSIConnSettingRequestMap& in_settings)
{
    std::map<std::string, std::string> out;
    for (const auto& setting : in_settings)
    {
        out[setting.first.GetAsUTF8()] = setting.second.GetWStringValue().GetAsUTF8();
    }
    return out;
}

// A setting the data store answers with.
ConnectionSetting* NewSetting(ConnectionSettingStatus in_status, const std::string& in_label,
                              const std::vector<std::string>& in_values)
{
    std::unique_ptr<ConnectionSetting> setting(new ConnectionSetting(in_status));
    setting->SetLabel(W(in_label));
    for (const std::string& value : in_values)
    {
        setting->InsertValue(Variant(W(value)));
    }
    return setting.release();
}

void Answer(DSIConnSettingResponseMap& io_response, const std::string& in_key, ConnectionSetting* in_setting)
{
    ConnectionSetting*& slot = io_response[W(in_key)];
    delete slot;
    slot = in_setting;
}

bool Has(const DSIConnSettingRequestMap& in_settings, const std::string& in_key)
{
    return in_settings.end() != in_settings.find(W(in_key));
}

// A connection of a fresh driver and environment, called through its entry
// methods.
class ConnectTest : public ::testing::Test
{
protected:
    ConnectTest() : m_connection(m_bed.AllocConnection()) {}

    int16_t DriverConnect(const std::string& in_string, uint16_t in_completion, WideBuffer* out_string = nullptr,
                          int16_t in_bufferLength = 0, int16_t* out_length = nullptr)
    {
        std::vector<unsigned char> text = FerrowTest::ToWide(in_string);
        return m_connection.SQLDriverConnectW(nullptr, text.data(), SQL_NTS,
                                              (nullptr != out_string) ? out_string->Data() : nullptr, in_bufferLength,
                                              out_length, in_completion);
    }

    int16_t Connect(const char* in_dsn, const char* in_uid, const char* in_pwd)
    {
        const auto wide = [](const char* in_text) {
            return (nullptr != in_text) ? FerrowTest::ToWide(in_text) : std::vector<unsigned char>();
        };
        std::vector<unsigned char> dsn = wide(in_dsn);
        std::vector<unsigned char> uid = wide(in_uid);
        std::vector<unsigned char> pwd = wide(in_pwd);
        const auto data = [](std::vector<unsigned char>& in_text) {
            return in_text.empty() ? nullptr : in_text.data();
        };
        return m_connection.SQLConnectW(data(dsn), SQL_NTS, data(uid), SQL_NTS, data(pwd), SQL_NTS);
    }

    // The browse result or out string lands in m_out.
    int16_t Browse(const std::string& in_string, int16_t in_bufferLength = 256)
    {
        std::vector<unsigned char> text = FerrowTest::ToWide(in_string);
        m_out = std::make_unique<WideBuffer>(256);
        m_outLength = -1;
        return m_connection.SQLBrowseConnectW(text.data(), SQL_NTS, m_out->Data(), in_bufferLength, &m_outLength);
    }

    int16_t Disconnect() { return m_connection.SQLDisconnect(); }

    // "SQLSTATE text" of every record, without the vendor prefix.
    std::vector<std::string> Records()
    {
        DiagManager& diagnostics = m_connection.GetDiagManager();
        SQLLEN count = 0;
        diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
        std::vector<std::string> records;
        for (int16_t number = 1; number <= count; ++number)
        {
            WideBuffer state(6);
            WideBuffer text(512);
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            diagnostics.SQLGetDiagRecW(number, state.Data(), &native, text.Data(), 512, &length);
            static const std::regex vendorPrefix("\\[Tavro\\]\\[ODBC\\] \\([0-9]+\\) ");
            records.push_back(state.Text() + " " + std::regex_replace(text.Text(), vendorPrefix, ""));
        }
        return records;
    }

    std::string ConnectionStringProperty()
    {
        const AttributeData* value = m_connection.GetDSIConnection()->GetProperty(Tavro::DSI::DSI_CONN_CONNECTION_STRING);
        return (nullptr != value) ? value->GetWStringValue()->GetAsUTF8() : "<none>";
    }

    std::string State() { return ConnectionTestBed::StateOf(m_connection); }

    ConnectionTestBed m_bed;
    Connection& m_connection;
    std::unique_ptr<WideBuffer> m_out;
    int16_t m_outLength = -1;
};

// Settings

struct SettingsCase
{
    const char* m_name;
    const char* m_in;
    std::map<std::string, std::string> m_master;
    const char* m_out;
};

TEST_F(ConnectTest, ConnectionStringsMergeWithTheDataSourceAsThePrecedenceSays)
{
    const std::string dsnPassword(DSN_PASSWORD);
    const SettingsCase cases[] = {
        {"a DSN before DRIVER reads the data source; a braced value loses its braces",
         "DSN=Sales;DRIVER={Ferrow Test};Host={a;b}",
         {{"DSN", "Sales"}, {"DRIVER", "Ferrow Test"}, {"Host", "a;b"}, {"Port", "10000"}, {"UID", "dsnuser"},
          {"PWD", dsnPassword}},
         "DSN=Sales;DRIVER={Ferrow Test};Host={a;b};"},
        {"DRIVER first reads no data source",
         "DRIVER={Ferrow Test};DSN=Sales;UID=bob",
         {{"DRIVER", "Ferrow Test"}, {"DSN", "Sales"}, {"UID", "bob"}},
         "DRIVER={Ferrow Test};DSN=Sales;UID=bob;"},
        {"a key in other case overrides the data source's",
         "DSN=Sales;uid=carol",
         {{"DSN", "Sales"}, {"Driver", "Ferrow"}, {"Host", "dsn.example.org"}, {"Port", "10000"}, {"uid", "carol"},
          {"PWD", dsnPassword}},
         "DSN=Sales;uid=carol;"},
    };
    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ConnectionSettings settings(W(c.m_in), m_connection);
        settings.UpdateSettings(&m_connection);
        EXPECT_EQ(c.m_master, AsUtf8(settings.GetMasterSettings()));
        EXPECT_EQ(c.m_out, settings.GetResultConnectionString(m_connection).GetAsUTF8());
        EXPECT_EQ("odbc-section", AsUtf8(settings.GetOdbcSettings())["Marker"]);
    }

    // Neither DSN nor DRIVER.
    const Raised raised = Raises([&] { ConnectionSettings settings(W("UID=bob;PWD=x"), m_connection); });
    EXPECT_EQ("InvalidConnStr", raised.m_key);
    EXPECT_EQ(DIAG_GENERAL_ERROR, raised.m_state);
}

TEST_F(ConnectTest, ProcessedValuesWinOverTheApplicationsAndTheDataSourcesAndAreWrittenBack)
{
    TestDriverScript::s_updateSettings = [](const DSIConnSettingRequestMap&, DSIConnSettingResponseMap& io_response) {
        Answer(io_response, "Host", NewSetting(CONN_SETTING_PROCESSED, "", {"h;1"}));
        Answer(io_response, "mode", NewSetting(CONN_SETTING_PROCESSED, "", {"slow"}));
    };
    ConnectionSettings settings(W("DSN=Bare;Mode=fast"), m_connection);
    settings.UpdateSettings(&m_connection);
    const std::map<std::string, std::string> master{
        {"DSN", "Bare"}, {"Driver", "Ferrow"}, {"Host", "h;1"}, {"Mode", "slow"}};
    EXPECT_EQ(master, AsUtf8(settings.GetMasterSettings()));
    EXPECT_EQ("DSN=Bare;Host={h;1};Mode=slow;", settings.GetResultConnectionString(m_connection).GetAsUTF8());
}

TEST_F(ConnectTest, SQLConnectTakesTheDataSourcesCredentialsUnlessItGivesItsOwn)
{
    ConnectionSettings without(W("Sales"), tavro_wstring(), tavro_wstring(), m_connection);
    EXPECT_EQ("dsnuser", AsUtf8(without.GetMasterSettings())["UID"]);
    EXPECT_EQ(DSN_PASSWORD, AsUtf8(without.GetMasterSettings())["PWD"]);
    EXPECT_EQ("DSN=Sales;", without.GetResultConnectionString(m_connection).GetAsUTF8());

    ConnectionSettings with(W("Sales"), W("ann"), W(APP_PASSWORD), m_connection);
    EXPECT_EQ("ann", AsUtf8(with.GetMasterSettings())["UID"]);
    EXPECT_EQ(std::string("DSN=Sales;PWD=") + APP_PASSWORD + ";UID=ann;",
              with.GetResultConnectionString(m_connection).GetAsUTF8());
}

TEST_F(ConnectTest, TheExchangeRefusesAnswersThatDoNotHoldTogether)
{
    struct Case
    {
        const char* m_name;
        std::function<void(DSIConnSettingResponseMap&)> m_answer;
        const char* m_key;
        std::vector<std::string> m_parameters;
    };
    const Case cases[] = {
        {"given settings left untaken",
         [](DSIConnSettingResponseMap& io_response) {
             Answer(io_response, "Port", NewSetting(CONN_SETTING_REQUIRED, "Port", {"?"}));
             Answer(io_response, "Host", NewSetting(CONN_SETTING_REQUIRED, "Host", {"?"}));
         },
         "UnableToEstConn",
         {"{[Host] [Port]}"}},
        {"a setting without a name",
         [](DSIConnSettingResponseMap& io_response) {
             Answer(io_response, "", NewSetting(CONN_SETTING_REQUIRED, "", {"?"}));
         },
         "EmptyKeyNameInSettings",
         {}},
        {"a processed setting without its value",
         [](DSIConnSettingResponseMap& io_response) {
             Answer(io_response, "Port", NewSetting(CONN_SETTING_PROCESSED, "", {}));
         },
         "InvalidArgument",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        TestDriverScript::s_updateSettings = [&c](const DSIConnSettingRequestMap&,
                                                  DSIConnSettingResponseMap& io_response) { c.m_answer(io_response); };
        ConnectionSettings settings(W("DSN=Sales;Host=h.example.org"), m_connection);
        std::vector<std::string> parameters;
        const Raised raised = Raises([&] {
            try
            {
                settings.UpdateSettings(&m_connection);
            }
            catch (const ErrorException& e)
            {
                if (e.GetComponentId() == ODBC_ERROR)
                {
                    for (const tavro_wstring& parameter : e.GetMessageParams())
                    {
                        parameters.push_back(parameter.GetAsUTF8());
                    }
                }
                throw;
            }
        });
        EXPECT_EQ(c.m_key, raised.m_key);
        EXPECT_EQ(c.m_parameters, parameters);
    }

    // Once the data store has reported an attribute it does not know
    // (01S00), what it left untaken is its own account.
    TestDriverScript::s_updateSettings = [this](const DSIConnSettingRequestMap&,
                                                DSIConnSettingResponseMap& io_response) {
        m_connection.GetDiagManager().PostWarning(DIAG_INVALID_CONN_STR_ATTR, ODBC_ERROR, W("StrRightTruncWarn"), -1, -1);
        Answer(io_response, "Host", NewSetting(CONN_SETTING_REQUIRED, "Host", {"?"}));
    };
    ConnectionSettings settings(W("DSN=Sales;Host=h.example.org"), m_connection);
    EXPECT_FALSE(Raises([&] { settings.UpdateSettings(&m_connection); }).m_raised);
    EXPECT_FALSE(settings.IsRequiredUnknownSettingsEmpty());
}

// Connect and driver connect

TEST_F(ConnectTest, MissingSettingsWithoutPromptingFailWithTheCredentialsNamedFirst)
{
    struct Case
    {
        std::vector<std::wstring> m_required;
        std::vector<std::string> m_records;
    };
    const Case cases[] = {
        {{L"UID", L"PWD"},
         {"28000 Invalid authorization specification: the credentials {[PWD] [UID]} are missing.",
          "08001 Unable to establish a connection with the data source; these settings are missing or were not "
          "accepted: {[PWD] [UID]}"}},
        {{L"Catalog"},
         {"08001 Unable to establish a connection with the data source; these settings are missing or were not "
          "accepted: {[Catalog]}"}},
    };
    for (const Case& c : cases)
    {
        TestDriverScript::s_requiredSettings = c.m_required;
        EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Bare", SQL_DRIVER_NOPROMPT));
        EXPECT_EQ(c.m_records, Records());
        EXPECT_EQ("C2", State());
        EXPECT_EQ(0, TestDriverScript::s_connects);
    }
}

TEST_F(ConnectTest, CompletingWithoutADialogFailsWithIM008AfterTheReasons)
{
    TestDriverScript::s_requiredSettings = {L"UID", L"PWD"};
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Bare", SQL_DRIVER_COMPLETE));
    const std::vector<std::string> records = Records();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(0u, records[0].rfind("28000 ", 0));
    EXPECT_EQ(0u, records[1].rfind("08001 ", 0));
    EXPECT_EQ("IM008 The connection string is not complete, and no dialog to complete it can be shown here.",
              records[2]);
    EXPECT_EQ("C2", State());
    EXPECT_EQ(0, TestDriverScript::s_prompts);
}

TEST_F(ConnectTest, ADataStoreThatCanPromptCompletesTheSettingsThroughItsDialog)
{
    TestDriverScript::s_requiredSettings = {L"UID", L"PWD"};
    TestDriverScript::s_canPrompt = true;
    TestDriverScript::s_promptDialog = [](DSIConnSettingResponseMap& io_asked, DSIConnSettingRequestMap& io_settings) {
        EXPECT_TRUE(Has(io_settings, "DSN"));
        EXPECT_EQ(2u, io_asked.size());
        io_settings[W("UID")] = Variant(W("ann"));
        io_settings[W("PWD")] = Variant(W(APP_PASSWORD));
        return true;
    };
    WideBuffer out(128);
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DSN=Bare", SQL_DRIVER_COMPLETE_REQUIRED, &out, 128, &length));
    EXPECT_EQ(1, TestDriverScript::s_prompts);
    EXPECT_EQ("C4", State());
    const std::string expected = std::string("DSN=Bare;PWD=") + APP_PASSWORD + ";UID=ann;";
    EXPECT_EQ(expected, out.Text());
    EXPECT_EQ(static_cast<int16_t>(expected.size()), length);
    EXPECT_EQ(expected, ConnectionStringProperty());
}

TEST_F(ConnectTest, PromptingAlwaysShowsTheDialogAndCancellingItLeavesTheConnectionAsItWas)
{
    TestDriverScript::s_canPrompt = true;
    TestDriverScript::s_promptDialog = [](DSIConnSettingResponseMap&, DSIConnSettingRequestMap&) { return false; };
    WideBuffer out(64);
    int16_t length = -1;
    EXPECT_EQ(SQL_NO_DATA, DriverConnect("DSN=Sales", SQL_DRIVER_PROMPT, &out, 64, &length));
    EXPECT_EQ(1, TestDriverScript::s_prompts);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(out.IsUntouched());
    EXPECT_EQ(-1, length);
    EXPECT_EQ("C2", State());
    EXPECT_EQ(0, TestDriverScript::s_connects);

    // A host that cannot prompt connects a complete string without asking.
    TestDriverScript::s_canPrompt = false;
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales", SQL_DRIVER_PROMPT));
    EXPECT_EQ(1, TestDriverScript::s_prompts);
    EXPECT_EQ("C4", State());
}

TEST_F(ConnectTest, AShortOutBufferStillConnectsAndReportsTheFullLength)
{
    const std::string complete = "DSN=Sales;Host=h.example.org;";
    WideBuffer out(10);
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, DriverConnect("DSN=Sales;Host=h.example.org", SQL_DRIVER_NOPROMPT, &out, 10,
                                                   &length));
    EXPECT_EQ(std::vector<std::string>{"01004 String data, right truncated."}, Records());
    EXPECT_EQ(static_cast<int16_t>(complete.size()), length);
    EXPECT_EQ(complete.substr(0, 9), out.Text());
    EXPECT_EQ("C4", State());
    EXPECT_EQ(complete, ConnectionStringProperty());
}

TEST_F(ConnectTest, AFailedDataStoreConnectLeavesNoConnectionStringAndAnotherAttemptMayFollow)
{
    TestDriverScript::s_connectError = std::make_shared<ErrorException>(DIAG_CLIENT_UNABLE_TO_CONNECT, ODBC_ERROR,
                                                                        W("UnableToEstConn"),
                                                                        std::vector<tavro_wstring>(1, W("{[Host]}")));
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Sales", SQL_DRIVER_NOPROMPT));
    EXPECT_EQ("C2", State());
    EXPECT_EQ("", ConnectionStringProperty());
    ASSERT_EQ(1u, Records().size());
    EXPECT_EQ(0u, Records()[0].rfind("08001 ", 0));

    TestDriverScript::s_connectError.reset();
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales", SQL_DRIVER_NOPROMPT));
    EXPECT_EQ("C4", State());
    EXPECT_EQ("DSN=Sales;", ConnectionStringProperty());
}

TEST_F(ConnectTest, SQLConnectNeedsADataSourceNameAndTheRequiredSettings)
{
    EXPECT_EQ(SQL_ERROR, Connect("", "ann", APP_PASSWORD));
    EXPECT_EQ(std::vector<std::string>{"IM002 Data source name not found: no data source name was given."}, Records());

    TestDriverScript::s_requiredSettings = {L"Catalog"};
    EXPECT_EQ(SQL_ERROR, Connect("Sales", nullptr, nullptr));
    EXPECT_EQ(1u, Records().size());
    EXPECT_EQ(0u, Records()[0].rfind("08001 ", 0));

    TestDriverScript::s_requiredSettings.clear();
    EXPECT_EQ(SQL_SUCCESS, Connect("Sales", "ann", APP_PASSWORD));
    EXPECT_EQ("C4", State());
    EXPECT_EQ("Sales", m_connection.GetDSIConnection()->GetDataSourceName().GetAsUTF8());
    EXPECT_EQ(std::string("DSN=Sales;PWD=") + APP_PASSWORD + ";UID=ann;", ConnectionStringProperty());
}

TEST_F(ConnectTest, DisconnectEndsTheDataStoreConnectionAndFreesTheStatements)
{
    ASSERT_EQ(SQL_SUCCESS, Connect("Sales", nullptr, nullptr));
    ConnectionTestBed::AllocStatement(m_connection);
    ConnectionTestBed::AllocStatement(m_connection);
    EXPECT_EQ("C5", State());
    EXPECT_EQ(SQL_SUCCESS, Disconnect());
    EXPECT_EQ("C2", State());
    EXPECT_FALSE(m_connection.HasStatements());
    EXPECT_EQ(1, TestDriverScript::s_disconnects);
    EXPECT_EQ("", ConnectionStringProperty());

    ASSERT_EQ(SQL_SUCCESS, Connect("Bare", nullptr, nullptr));
    EXPECT_EQ("C4", State());
    EXPECT_EQ(SQL_SUCCESS, Disconnect());
    EXPECT_EQ(2, TestDriverScript::s_disconnects);
}

// Browse

// What the data store asks of a browse: a mode (required, two values) and a
// role (optional, any value).
void AskModeAndRole(const DSIConnSettingRequestMap& in_settings, DSIConnSettingResponseMap& io_response)
{
    if (!Has(in_settings, "Mode"))
    {
        Answer(io_response, "Mode", NewSetting(CONN_SETTING_REQUIRED, "Auth mode", {"a", "b"}));
    }
    if (!Has(in_settings, "Role"))
    {
        Answer(io_response, "Role", NewSetting(CONN_SETTING_OPTIONAL, "", {"?"}));
    }
}

TEST_F(ConnectTest, BrowsingListsWhatIsStillNeededUntilTheSettingsAreComplete)
{
    TestDriverScript::s_updateSettings = AskModeAndRole;
    EXPECT_EQ(SQL_NEED_DATA, Browse("DSN=Bare"));
    EXPECT_EQ("Mode:Auth mode={a,b};*Role=?;", m_out->Text());
    EXPECT_EQ(static_cast<int16_t>(m_out->Text().size()), m_outLength);
    EXPECT_EQ("C3", State());

    // Allowed values match with their letter case.
    EXPECT_EQ(SQL_NEED_DATA, Browse("Mode=A"));
    EXPECT_EQ("Mode:Auth mode={a,b};*Role=?;", m_out->Text());
    EXPECT_EQ("C3", State());

    EXPECT_EQ(SQL_SUCCESS, Browse("Mode=a"));
    EXPECT_EQ("DSN=Bare;Mode=a;", m_out->Text());
    EXPECT_EQ("C4", State());
    EXPECT_EQ(1, TestDriverScript::s_connects);
}

TEST_F(ConnectTest, FurtherBrowseStringsNameWhatIsRequiredAndNothingUnasked)
{
    TestDriverScript::s_updateSettings = AskModeAndRole;
    ASSERT_EQ(SQL_NEED_DATA, Browse("DSN=Bare"));
    struct Case
    {
        const char* m_in;
        int16_t m_result;
        const char* m_record;
    };
    const Case cases[] = {
        {"Role=admin", SQL_NEED_DATA, nullptr},
        {" ", SQL_NEED_DATA, nullptr},
        {"Mode=a;Colour=red", SQL_ERROR, "HY000 The data source did not ask for the connection setting Colour."},
        {"Mode=a;Host=x", SQL_ERROR,
         "HY000 The connection setting Host was given before and cannot be given again while browsing."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_in);
        EXPECT_EQ(c.m_result, Browse(c.m_in));
        EXPECT_EQ("C3", State());
        EXPECT_EQ(0, TestDriverScript::s_connects);
        if (nullptr != c.m_record)
        {
            EXPECT_EQ(std::vector<std::string>{c.m_record}, Records());
        }
        else
        {
            EXPECT_EQ("Mode:Auth mode={a,b};*Role=?;", m_out->Text());
        }
    }
    // An optional setting with any value, the empty one included.
    EXPECT_EQ(SQL_SUCCESS, Browse("Mode=b;Role="));
    EXPECT_EQ("DSN=Bare;Mode=b;Role=;", m_out->Text());
}

TEST_F(ConnectTest, RejectedCredentialsAreAskedForAgain)
{
    TestDriverScript::s_requiredSettings = {L"UID", L"PWD"};
    const auto rejected = std::make_shared<ErrorException>(DIAG_INVALID_AUTH_SPEC, ODBC_ERROR,
                                                           W("CredentialMissing"),
                                                           std::vector<tavro_wstring>(1, W("{[PWD]}")));
    const std::string askCredentials = "PWD:PWD=?;UID:UID=?;";

    // At the first step: the data source's own credentials are refused.
    TestDriverScript::s_connectError = rejected;
    EXPECT_EQ(SQL_NEED_DATA, Browse("DSN=Sales"));
    EXPECT_EQ(askCredentials, m_out->Text());
    ASSERT_EQ(1u, Records().size());
    EXPECT_EQ(0u, Records()[0].rfind("28000 ", 0));
    EXPECT_EQ("C3", State());

    // At a further step.
    EXPECT_EQ(SQL_NEED_DATA, Browse("UID=ann;PWD=wrong"));
    EXPECT_EQ(askCredentials, m_out->Text());
    EXPECT_EQ(0u, Records()[0].rfind("28000 ", 0));

    TestDriverScript::s_connectError.reset();
    EXPECT_EQ(SQL_SUCCESS, Browse(std::string("UID=ann;PWD=") + APP_PASSWORD));
    EXPECT_EQ("C4", State());
    EXPECT_EQ(std::string("DSN=Sales;PWD=") + APP_PASSWORD + ";UID=ann;", m_out->Text());
}

TEST_F(ConnectTest, ACompleteBrowseStringTooLongForTheBufferDoesNotConnect)
{
    EXPECT_EQ(SQL_NEED_DATA, Browse("DSN=Sales;Host=h.example.org", 8));
    EXPECT_EQ(std::vector<std::string>{"01004 String data, right truncated."}, Records());
    EXPECT_EQ("DSN=Sal", m_out->Text());
    EXPECT_EQ(static_cast<int16_t>(std::string("DSN=Sales;Host=h.example.org;").size()), m_outLength);
    EXPECT_EQ("C3", State());
    EXPECT_EQ(0, TestDriverScript::s_connects);
}

TEST_F(ConnectTest, ABrowseWithASettingTheDataStoreDoesNotKnowStartsAgainFromTheDataSource)
{
    TestDriverScript::s_updateSettings = [this](const DSIConnSettingRequestMap& in_settings,
                                                DSIConnSettingResponseMap&) {
        if (Has(in_settings, "Bogus"))
        {
            m_connection.GetDiagManager().PostWarning(DIAG_INVALID_CONN_STR_ATTR, ODBC_ERROR, W("StrRightTruncWarn"),
                                                      -1, -1);
        }
    };
    EXPECT_EQ(SQL_NEED_DATA, Browse("DSN=Bare;Host=h.example.org;Bogus=1"));
    EXPECT_EQ("DSN=Bare;", m_out->Text());
    EXPECT_EQ("C3", State());
    EXPECT_EQ(0, TestDriverScript::s_connects);
    ASSERT_NE(nullptr, m_connection.GetSettings());
    EXPECT_FALSE(Has(m_connection.GetSettings()->GetMasterSettings(), "Bogus"));
    EXPECT_EQ("bare.example.org", AsUtf8(m_connection.GetSettings()->GetMasterSettings())["Host"]);
}

// Secrets

// Run with the trace channel writing to a file (settings.cmake); the log is
// the fixture's, at trace level.
TEST_F(ConnectTest, NoSecretReachesTheLogOrTheTrace)
{
    ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=4:<file>";
    const std::string tracePath = FerrowTest::TraceFilePath();
    ASSERT_FALSE(tracePath.empty());
    const long traceStart = FerrowTest::FileSize(tracePath);
    const size_t logStart = FerrowTest::ODBCTestEnvironment::Log().Records().size();

    const std::string withSecrets =
        std::string("DSN=Sales;PWD=") + APP_PASSWORD + ";Auth_AccessToken=" + ACCESS_TOKEN;
    ASSERT_EQ(SQL_SUCCESS, DriverConnect(withSecrets, SQL_DRIVER_NOPROMPT));
    ASSERT_EQ(SQL_SUCCESS, Disconnect());
    ASSERT_EQ(SQL_SUCCESS, Connect("Sales", "ann", APP_PASSWORD));
    ASSERT_EQ(SQL_SUCCESS, Disconnect());
    TestDriverScript::s_requiredSettings = {L"UID", L"PWD"};
    ASSERT_EQ(SQL_NEED_DATA, Browse("DSN=Bare"));
    ASSERT_EQ(SQL_SUCCESS, Browse(std::string("UID=ann;PWD=") + APP_PASSWORD));

    std::string log;
    const std::vector<FerrowTest::FakeLogger::Record> records = FerrowTest::ODBCTestEnvironment::Log().Records();
    for (size_t i = logStart; i < records.size(); ++i)
    {
        log += records[i].text + "\n";
    }
    const std::string trace = FerrowTest::ReadFileFrom(tracePath, traceStart);
    for (const std::string& text : {log, trace})
    {
        // The lines are there, with stand-ins.
        EXPECT_NE(std::string::npos, text.find("ConnString setting: \"Auth_AccessToken\" = \"***\"")) << text;
        EXPECT_NE(std::string::npos, text.find("Sales setting: \"PWD\" = \"***\"")) << text;
        EXPECT_NE(std::string::npos, text.find("PWD specified.")) << text;
        EXPECT_NE(std::string::npos, text.find("UID = \"*****\"")) << text;
        for (const char* secret : {DSN_PASSWORD, APP_PASSWORD, ACCESS_TOKEN})
        {
            EXPECT_EQ(std::string::npos, text.find(secret)) << secret << " in\n" << text;
        }
    }
}

} // namespace
