// The common connection base through a recording product connection: the
// order of the connect steps, the identifier lengths published after the
// product's connect, transactions that can be ignored, the file-DSN overlay
// and the configuration test hook. The driver has the project's message
// files, so errors and warnings carry their English texts.
#include "DriverSupport/DSCommonConnection.h"
#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSLogger.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IEnvironment.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SharedObject.h"
#include "Support/UtilityFactory.h"

#include "TempDirectory.h"
#include "ds_connection_testing.h"
#include "ds_testing.h"
#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Tavro::DriverSupport::DSCommonConnection;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;
using IniTesting::WriteFile;

namespace {

// A product connection that records the steps of a connect, and sets the
// table-name length itself while connecting, as a product may.
class RecordingConnection : public DSCommonConnection
{
public:
    explicit RecordingConnection(Tavro::DSI::IEnvironment* in_environment) : DSCommonConnection(in_environment) {}

    AutoPtr<Tavro::DSI::IStatement> CreateStatement() override { return AutoPtr<Tavro::DSI::IStatement>(); }
    void Disconnect() override {}

    // The logger stays null unless a test sets m_logger, and then the records the tests look for
    // arrive in m_log, the driver's log set by the fixture.
    Tavro::DriverSupport::DSLogger* GetDSLogger() override
    {
        m_steps.push_back("GetDSLogger");
        return m_logger;
    }
    AutoPtr<DSConnectionSettingProperties> GetConnectionSettingProperties(const SettingsMap* in_settings) override
    {
        m_steps.push_back("GetConnectionSettingProperties");
        EXPECT_NE(nullptr, in_settings);
        return DSCommonConnection::GetConnectionSettingProperties(in_settings);
    }
    // The base's reference goes back unchanged, so the later steps read the map the base chose. A
    // copy made here would be gone when they use it; io_scratch belongs to the caller and outlives
    // this call.
    const SettingsMap& ReadSettingsValuesFromFileDSN(const SettingsMap& in_settings,
                                                     const DSConnectionSettingProperties& in_properties,
                                                     SettingsMap& io_scratch) override
    {
        m_steps.push_back("ReadSettingsValuesFromFileDSN");
        return DSCommonConnection::ReadSettingsValuesFromFileDSN(in_settings, in_properties, io_scratch);
    }
// Each use makes one override that notes its own name and forwards to the base method of that
// name. #name turns the macro argument into the recorded string, so the two cannot drift apart.
// The base still parses the value; without the forwarding call no length would be stored.
#define FERROW_RECORDED_READ(name)                                                                            \
    void name(const SettingsMap& in_settings, const DSConnectionSettingProperties& in_properties) override \
    {                                                                                                         \
        m_steps.push_back(#name);                                                                             \
        DSCommonConnection::name(in_settings, in_properties);                                                 \
    }
    FERROW_RECORDED_READ(ReadIgnoreTransactions)
    FERROW_RECORDED_READ(ReadMaxCatalogNameLen)
    FERROW_RECORDED_READ(ReadMaxColumnNameLen)
    FERROW_RECORDED_READ(ReadMaxSchemaNameLen)
    FERROW_RECORDED_READ(ReadMaxTableNameLen)
#undef FERROW_RECORDED_READ
    void SetIdentiferMaxNameLenProperies() override
    {
        m_steps.push_back("SetIdentiferMaxNameLenProperies");
        DSCommonConnection::SetIdentiferMaxNameLenProperies();
    }

    // Stands for the product's part of the connect. It copies the settings, since the reference
    // need not outlive the call, and writes 99 as the table-name length. A configured length must
    // replace that 99 afterwards: with MaxTableNameLen=128 a test reads 128, with an unusable
    // value it still reads 99.
    void HandleConnect(const SettingsMap& in_settings) override
    {
        m_steps.push_back("HandleConnect");
        m_connectedWith = in_settings;
        SetProperty(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(PRODUCT_LENGTH));
    }
    void HandleDoReset() override { m_steps.push_back("HandleDoReset"); }
    void HandleUpdateConnectionSettings(const SettingsMap& in_settings,
                                        Tavro::DSI::DSIConnSettingResponseMap& out_neededSettings) override
    {
        m_steps.push_back("HandleUpdateConnectionSettings");
        VerifyRequiredSetting(tavro_wstring("ProductKey"), in_settings, out_neededSettings);
    }

    uint16_t Length(Tavro::DSI::DSIConnPropertyKey in_key) { return GetProperty(in_key)->GetUInt16Value(); }

    // Looks in the copy taken by the last HandleConnect. The marker "<absent>" keeps a key that
    // was not passed apart from one passed with an empty value.
    std::string ConnectedWith(const char* in_key) const
    {
        const auto found = m_connectedWith.find(tavro_wstring(in_key));
        return (m_connectedWith.end() == found) ? "<absent>" : found->second.GetWStringValue().GetAsUTF8();
    }

    static constexpr uint16_t PRODUCT_LENGTH = 99;
    std::vector<std::string> m_steps;
    SettingsMap m_connectedWith;
    // Not owned. A test that points it at a local logger has to set it back to null before that
    // logger goes out of scope, because the connection lives on in the fixture.
    Tavro::DriverSupport::DSLogger* m_logger = nullptr;
};

class CommonConnectionTest : public ::testing::Test
{
protected:
    // m_environment is built from m_driver, which works because m_driver is declared first. The
    // body then gives the driver its message directory, log and message source before publishing
    // it as the singleton, and creates the connection last, when everything it may reach through
    // the environment or the singleton is in place.
    CommonConnectionTest() : m_source(new Tavro::DSI::DSIMessageSource(true)), m_environment(m_driver)
    {
        m_source->RegisterMessages(Tavro::DriverSupport::DS_MESSAGES_FILE, Tavro::DriverSupport::DS_ERROR);
        m_driver.SetLocation(tavro_wstring(FERROW_ERROR_MESSAGES_DIR));
        m_driver.SetLog(&m_log);
        m_driver.SetMessageSource(m_source.Get());
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, 1);
        m_connection.Attach(new RecordingConnection(&m_environment));
    }

    // Undoes the set-up backwards. The connection goes while its driver and environment still
    // exist, and the singleton pointer is cleared before m_driver is destroyed, or it would point
    // at a dead object when the next test starts.
    ~CommonConnectionTest() override
    {
        m_connection.Attach(nullptr);
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        m_driver.SetMessageSource(nullptr);
    }

    // Works on the one connection of the fixture, so what an earlier call stored is still there in
    // the next. Tests that need a fresh start build their own RecordingConnection instead.
    void Connect(const std::vector<std::pair<std::string, std::string>>& in_entries)
    {
        m_connection->Connect(Request(Settings(in_entries)));
    }

    // The message key, parameters and English text of the error a connect
    // raises; "" when it connects.
    std::string ConnectError(const std::vector<std::pair<std::string, std::string>>& in_entries)
    {
        try
        {
            Connect(in_entries);
        }
        catch (ErrorException& e)
        {
            // Flattens the key and its parameters into one string for comparison: the key
            // DSConfigValTest with the parameters Port and 10000 becomes
            // "DSConfigValTest(Port)(10000)".
            std::string raised = e.GetMessageKeyOrText().GetAsUTF8();
            for (const tavro_wstring& parameter : e.GetMessageParams())
            {
                raised += "(" + parameter.GetAsUTF8() + ")";
            }
            EXPECT_EQ(Tavro::DriverSupport::DS_ERROR, e.GetComponentId());
            EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
            // Set only when an error was caught: after a connect that succeeds, m_lastText still
            // holds the text of the previous error.
            m_lastText = e.GetMessageText(m_source.Get(), "en-US").GetAsUTF8();
            return raised;
        }
        return "";
    }

    // Compares the whole text, level included, with every record since the last Clear. A line from
    // an earlier connect of the same test therefore counts too, so a test expecting the same line
    // again clears the log first.
    bool Logged(const std::string& in_text)
    {
        const std::vector<std::string> texts = m_log.Texts();
        return texts.end() != std::find(texts.begin(), texts.end(), in_text);
    }

    RecordingLogger m_log;
    Tavro::Support::SharedPtr<Tavro::DSI::DSIMessageSource> m_source;
    Driver m_driver;
    Environment m_environment;
    AutoPtr<RecordingConnection> m_connection;
    std::string m_lastText;
};

} // namespace

TEST_F(CommonConnectionTest, AConnectRunsItsStepsInOrderAndPublishesTheLengthsAfterTheProduct)
{
    TempDirectory directory("ferrow-common-");
    Tavro::DriverSupport::DSLogger logger{tavro_wstring("conn.log")};
    m_connection->m_logger = &logger;
    Connect({{"MaxTableNameLen", "128"}, {"MaxCatalogNameLen", "+7"}, {"LogLevel", "WARNING"},
             {"LogPath", directory.Path()}});
    // The comparison is of the whole list, so a step that is missing, doubled or moved fails it.
    // What matters most is the end: the lengths are read before HandleConnect but published after
    // it, which lets the configured value overwrite the one the product sets.
    EXPECT_EQ((std::vector<std::string>{"GetDSLogger", "GetConnectionSettingProperties",
                                        "ReadSettingsValuesFromFileDSN", "ReadMaxCatalogNameLen",
                                        "ReadMaxColumnNameLen", "ReadMaxSchemaNameLen", "ReadMaxTableNameLen",
                                        "ReadIgnoreTransactions", "HandleConnect", "SetIdentiferMaxNameLenProperies"}),
              m_connection->m_steps);
    // The connection's logger took its keys first.
    EXPECT_EQ(directory / "conn.log", logger.GetLogFilePath().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::LOG_WARNING, logger.GetLogLevel());
    EXPECT_EQ(128, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    EXPECT_EQ(7, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_CATALOG_NAME_LEN));
    // Not configured: the defaults stay.
    EXPECT_EQ(256, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN));
    EXPECT_EQ(0, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_COLUMN_NAME_LEN));
    m_connection->m_logger = nullptr;
}

TEST_F(CommonConnectionTest, BadLengthsAreLoggedAndLeaveTheProductsValue)
{
    // The two ends of the 16-bit range are valid. 0 is a real value that replaces the product's
    // 99, not a sign for "not configured".
    const std::pair<std::string, uint16_t> accepted[] = {{"0", 0}, {"65535", 65535}};
    for (const auto& length : accepted)
    {
        // A new connection for each value, since a length once read is kept for later connects and
        // would hide a failed read.
        AutoPtr<RecordingConnection> connection(new RecordingConnection(&m_environment));
        connection->Connect(Request(Settings({{"MaxTableNameLen", length.first}})));
        EXPECT_EQ(length.second, connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    }
    for (const char* bad : {"70000", "-1", "12a", "", " 5"})
    {
        SCOPED_TRACE(bad);
        AutoPtr<RecordingConnection> connection(new RecordingConnection(&m_environment));
        m_log.Clear();
        // Both keys are bad at once to show that the first failure does not end the connect or
        // keep the other length from being read.
        connection->Connect(Request(Settings({{"MaxTableNameLen", bad}, {"MaxColumnNameLen", bad}})));
        EXPECT_EQ(RecordingConnection::PRODUCT_LENGTH, connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
        const std::vector<std::string> records = m_log.Records();
        const std::string prefix = std::string("WARNING|DSCommonConnection|ReadMaxTableNameLen|Invalid max table name "
                                               "length value ") + bad + ". Error: [Tavro]";
        EXPECT_EQ(1, std::count_if(records.begin(), records.end(), [&](const std::string& in_record) {
                      return 0 == in_record.find(prefix);
                  }));
        EXPECT_EQ(1, std::count_if(records.begin(), records.end(), [&](const std::string& in_record) {
                      return 0 == in_record.find("WARNING|DSCommonConnection|ReadMaxColumnNameLen|Invalid max "
                                                 "column name length value ");
                  }));
    }
}

// The product's HandleConnect writes 99 again on each connect, so reading 128 afterwards means
// that the base kept the length and published it once more. Neither a missing key nor an unusable
// value may clear what is stored.
TEST_F(CommonConnectionTest, LengthsSurviveALaterConnectAndAReset)
{
    Connect({{"MaxTableNameLen", "128"}});
    Connect({});
    EXPECT_EQ(128, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    Connect({{"MaxTableNameLen", "bad"}});
    EXPECT_EQ(128, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
    // Cleared so that the list holds the steps of the reset alone. A reset reads no settings; it
    // lets the product reset first and then publishes the stored lengths, the same order as in a
    // connect.
    m_connection->m_steps.clear();
    m_connection->Reset();
    EXPECT_EQ((std::vector<std::string>{"HandleDoReset", "SetIdentiferMaxNameLenProperies"}), m_connection->m_steps);
    EXPECT_EQ(128, m_connection->Length(Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN));
}

TEST_F(CommonConnectionTest, IgnoredTransactionsAreNoOps)
{
    // The word is accepted in either case; the second loop shows that "yes" counts as off, like a
    // missing key.
    for (const char* ignored : {"1", "TRUE", "true"})
    {
        AutoPtr<RecordingConnection> connection(new RecordingConnection(&m_environment));
        connection->Connect(Request(Settings({{"IgnoreTransactions", ignored}})));
        EXPECT_TRUE(connection->IsTransactionIgnored());
        EXPECT_NO_THROW(connection->BeginTransaction());
        EXPECT_NO_THROW(connection->Commit());
        EXPECT_NO_THROW(connection->Rollback());
        // A later connect without the key keeps it.
        connection->Connect(Request(Settings({})));
        EXPECT_TRUE(connection->IsTransactionIgnored());
    }
    for (const std::vector<std::pair<std::string, std::string>>& settings :
         {std::vector<std::pair<std::string, std::string>>{{"IgnoreTransactions", "yes"}},
          std::vector<std::pair<std::string, std::string>>{}})
    {
        AutoPtr<RecordingConnection> connection(new RecordingConnection(&m_environment));
        connection->Connect(Request(Settings(settings)));
        EXPECT_FALSE(connection->IsTransactionIgnored());
        try
        {
            connection->Commit();
            ADD_FAILURE() << "Commit succeeded";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("FuncNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        }
        EXPECT_THROW(connection->BeginTransaction(), ErrorException);
        EXPECT_THROW(connection->Rollback(), ErrorException);
    }
}

TEST_F(CommonConnectionTest, ListedKeysComeFromTheFileDSNAtItsPathOnly)
{
    TempDirectory directory("ferrow-filedsn-");
    const std::string dsn = directory / "alice.dsn";
    // The file tests three things at once: uid is in lower case with blanks around the equals
    // sign, Host is in the right section but not listed, and Port is listed but stands in a
    // section other than [ODBC].
    WriteFile(dsn, "[ODBC]\nuid = alice\nHost=file-host\n[Other]\nPort=1\n");
    // The list, its entries and the path carry extra blanks on purpose; they are trimmed before
    // use, or neither UID nor the file would be found.
    Connect({{"ConfigsFromFileDSN", " UID, Port "}, {"FILEDSN", " " + dsn + " "}, {"UID", "bob"},
             {"Port", "10000"}});
    EXPECT_EQ("alice", m_connection->ConnectedWith("UID"));
    EXPECT_EQ("10000", m_connection->ConnectedWith("Port"));
    // Only the listed keys are taken.
    EXPECT_EQ("<absent>", m_connection->ConnectedWith("Host"));
    // Trimming applies to the path used for opening, not to the stored setting: position 0 is
    // still the blank, so the comparison starts at 1.
    EXPECT_EQ(dsn, m_connection->ConnectedWith("FILEDSN").substr(1, dsn.size()));
    EXPECT_TRUE(Logged("DEBUG|Successfully read the section ODBC from the file DSN " + dsn + "."));
    EXPECT_TRUE(Logged("DEBUG|Attempting to read the value of the configuration, UID, from the file DSN."));
    EXPECT_TRUE(Logged("DEBUG|The configuration, UID, can be found in the file DSN."));
    EXPECT_TRUE(Logged("DEBUG|The configuration, Port, cannot be found in the file DSN."));

    // "FILEDSNPATH" only when "FILEDSN" is absent.
    Connect({{"ConfigsFromFileDSN", "UID"}, {"FILEDSN", "  "}, {"FILEDSNPATH", dsn}, {"UID", "bob"}});
    // A blank FILEDSN is still present, so it ends the search: the good path in FILEDSNPATH is not
    // tried and bob stays.
    EXPECT_EQ("bob", m_connection->ConnectedWith("UID"));
    EXPECT_TRUE(Logged("DEBUG|Unable to read a valid value for FILEDSN"));
    Connect({{"ConfigsFromFileDSN", "UID"}, {"FILEDSNPATH", dsn}, {"UID", "bob"}});
    EXPECT_EQ("alice", m_connection->ConnectedWith("UID"));

    // The same FILEDSN line was logged by the blank case above; without clearing, the check below
    // would pass on that old record.
    m_log.Clear();
    Connect({{"ConfigsFromFileDSN", "UID"}, {"UID", "bob"}});
    EXPECT_EQ("bob", m_connection->ConnectedWith("UID"));
    EXPECT_TRUE(Logged("DEBUG|Unable to read a valid value for FILEDSN"));
    Connect({{"ConfigsFromFileDSN", " "}, {"FILEDSN", dsn}, {"UID", "bob"}});
    EXPECT_EQ("bob", m_connection->ConnectedWith("UID"));
    EXPECT_TRUE(Logged("DEBUG|Unable to read a valid value for ConfigsFromFileDSN"));
}

TEST_F(CommonConnectionTest, AMissingFileDSNReadsNothingEvenWithAFileOfItsNameAtHome)
{
    TempDirectory home("ferrow-home-");
    TempDirectory work("ferrow-work-");
    // A lookup by bare name could fall back to a hidden file in the home directory. This one
    // exists to prove the opposite: if mallory turned up, the missing file had been replaced by
    // it.
    WriteFile(home / ".missing.dsn", "[ODBC]\nUID=mallory\n");
    WriteFile(work / "broken.dsn", "[ODBC]\nthis line is no setting\n");
    IniTesting::ScopedEnv homeVariable("HOME", home.Path().c_str());
    IniTesting::ScopedWorkingDirectory cwd(work.Path());
    Connect({{"ConfigsFromFileDSN", "UID"}, {"FILEDSN", "missing.dsn"}, {"UID", "bob"}});
    EXPECT_EQ("bob", m_connection->ConnectedWith("UID"));
    EXPECT_TRUE(Logged("DEBUG|Unable to open the file DSN missing.dsn."));
    // An ill-formed file is logged and ignored as well.
    Connect({{"ConfigsFromFileDSN", "UID"}, {"FILEDSN", "broken.dsn"}, {"UID", "bob"}});
    EXPECT_EQ("bob", m_connection->ConnectedWith("UID"));
    EXPECT_TRUE(Logged("DEBUG|Unable to open the file DSN broken.dsn."));
}

TEST_F(CommonConnectionTest, ConfigValToTestFailsTheConnectWithWhatTheKeyResolvedTo)
{
    struct TestedCase
    {
        std::vector<std::pair<std::string, std::string>> settings;
        std::string error;
    };
    // The cases fall into three outcomes: the key has a value and is shown, the key has none, or
    // the key is sensitive. PWD without a value gives the sensitive error and not the missing one,
    // so sensitivity is decided first. " Port " is trimmed and matched to "port" without regard to
    // case, while the error names it as Port.
    const TestedCase cases[] = {
        {{{"ConfigValToTest", "Port"}, {"Port", "10000"}}, "DSConfigValTest(Port)(10000)"},
        {{{"ConfigValToTest", " Port "}, {"port", "10000"}}, "DSConfigValTest(Port)(10000)"},
        {{{"ConfigValToTest", "Nowhere"}}, "DSTestConfigNotPassedInError(Nowhere)"},
        {{{"ConfigValToTest", "PWD"}, {"PWD", "hunter2"}}, "DSSensitiveConfigUsedInTestError(PWD)"},
        {{{"ConfigValToTest", "PWD"}}, "DSSensitiveConfigUsedInTestError(PWD)"},
        {{{"ConfigValToTest", "uid"}, {"UID", "bob"}}, "DSSensitiveConfigUsedInTestError(uid)"},
        {{{"ConfigValToTest", "proxypwd"}, {"ProxyPWD", "x"}}, "DSSensitiveConfigUsedInTestError(proxypwd)"},
        // Secrets outside the list are refused too.
        {{{"ConfigValToTest", "EncryptedPWD"}, {"EncryptedPWD", "x"}}, "DSSensitiveConfigUsedInTestError(EncryptedPWD)"},
        {{{"ConfigValToTest", "Auth_Encrypted_Client_Secret"}, {"Auth_Encrypted_Client_Secret", "x"}},
         "DSSensitiveConfigUsedInTestError(Auth_Encrypted_Client_Secret)"},
        {{{"ConfigValToTest", "http.header.Authorization"}, {"http.header.Authorization", "Bearer x"}},
         "DSSensitiveConfigUsedInTestError(http.header.Authorization)"},
    };
    for (const TestedCase& tested : cases)
    {
        SCOPED_TRACE(tested.error);
        m_connection->m_steps.clear();
        m_log.Clear();
        EXPECT_EQ(tested.error, ConnectError(tested.settings));
        // The test of a value ends the connect before the product is reached, so no real
        // connection is attempted.
        EXPECT_EQ(m_connection->m_steps.end(),
                  std::find(m_connection->m_steps.begin(), m_connection->m_steps.end(), "HandleConnect"));
        const std::vector<std::string> texts = m_log.Texts();
        EXPECT_EQ(1, std::count_if(texts.begin(), texts.end(), [](const std::string& in_text) {
                      return 0 == in_text.find("WARNING|The configuration, ") &&
                             std::string::npos != in_text.find(", was passed in via the ConfigValToTest configuration. "
                                                               "The ConfigValToTest should only be used for testing "
                                                               "purposes.");
                  }));
        EXPECT_EQ(0u, m_lastText.find("[Tavro][DriverSupport]")) << m_lastText;
    }
    // The English text shows the resolved value.
    EXPECT_EQ("DSConfigValTest(Port)(10000)", ConnectError({{"ConfigValToTest", "Port"}, {"Port", "10000"}}));
    EXPECT_NE(std::string::npos, m_lastText.find("Port")) << m_lastText;
    EXPECT_NE(std::string::npos, m_lastText.find("10000")) << m_lastText;

    // Blanks only: the connect goes on.
    m_connection->m_steps.clear();
    EXPECT_EQ("", ConnectError({{"ConfigValToTest", "  "}, {"Port", "10000"}}));
    // The last step is SetIdentiferMaxNameLenProperies, so in a completed connect HandleConnect is
    // the last but one.
    EXPECT_EQ("HandleConnect", m_connection->m_steps[m_connection->m_steps.size() - 2]);
    EXPECT_TRUE(Logged("TRACE|An empty string was passed in via the ConfigValToTest configuration. The test will not "
                       "proceed. Please check if this is intended. The ConfigValToTest should only be used for testing "
                       "purposes."));
    EXPECT_EQ("", ConnectError({{"ConfigValToTest", ""}}));
}

TEST_F(CommonConnectionTest, SensitiveKeysAreTheListTheBaseAndEverySecret)
{
    for (const char* key : {"proxypwd", "PROXYPWD", "KerberosPassword", "password", "ClientPrivateKeyPWD", "UID", "pwd",
                            "Auth_Encrypted_Access_Token", "QLSD_PWD", "http.header.X-Token"})
    {
        EXPECT_TRUE(m_connection->IsSensitiveAttribute(tavro_wstring(key))) << key;
    }
    // ProxyUID passes although UID is refused, so UID is matched as a whole name and not as the
    // end of a longer one.
    for (const char* key : {"Host", "Port", "ProxyUID", "MaxTableNameLen"})
    {
        EXPECT_FALSE(m_connection->IsSensitiveAttribute(tavro_wstring(key))) << key;
    }
}

TEST_F(CommonConnectionTest, BrowseConnectReportsTheCommonKeysAsOptionalBeforeTheProducts)
{
    NeededSettings owned;
    Tavro::DSI::DSIConnSettingResponseMap& needed = owned.m_map;
    m_connection->UpdateConnectionSettings(Request(Settings({})), needed);
    std::vector<std::string> keys;
    for (const auto& entry : needed)
    {
        keys.push_back(entry.first.GetAsUTF8() + (entry.second->IsRequired() ? " required" : " optional"));
    }
    EXPECT_EQ((std::vector<std::string>{"IgnoreTransactions optional", "MaxCatalogNameLen optional",
                                        "MaxColumnNameLen optional", "MaxSchemaNameLen optional",
                                        "MaxTableNameLen optional", "ProductKey required"}),
              keys);
    // Browsing runs none of the recorded connect steps: the product's update hook is the one step.
    EXPECT_EQ((std::vector<std::string>{"HandleUpdateConnectionSettings"}), m_connection->m_steps);

    NeededSettings fewer;
    m_connection->UpdateConnectionSettings(Request(Settings({{"MaxTableNameLen", ""}, {"ProductKey", "x"}})),
                                           fewer.m_map);
    // A key present in the request is not asked for again, even with an empty value: of the six
    // entries, MaxTableNameLen and ProductKey drop out and four remain.
    EXPECT_EQ(4u, fewer.m_map.size());
    EXPECT_EQ(0u, fewer.m_map.count(tavro_wstring("MaxTableNameLen")));
}
