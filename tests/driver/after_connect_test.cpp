// After the session is open: the server's identity and the capabilities the
// connection derives from it, the rows of the server's configuration (its
// system environment table), the current catalog and database, and the
// connection attributes, against the test server in this process posing as
// one Spark version or another; and a server table read and dropped.
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneServerIdentity.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneSysEnvTable.h"
#include "driver/DataEngine/DruneTable.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DriverSupport/DSLogger.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/Variant.h"

#include "ExceptionTesting.h"
#include "current_database_testing.h"
#include "FakeLogger.h"
#include "QuietWarningListener.h"
#include "typed_data_singletons.h"

#include <TestServer/HS2Server.h>

#include <thrift-generated/ThriftHive.h>

#include <thrift-generated/TCLIService_types.h>

#include <sqlext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro;
using Support::tavro_wstring;
using namespace FerrowTest;

namespace {

namespace cli = apache::hive::service::cli::thrift;
// Ordered pairs rather than a map, because order counts: a row can end the scan and hide the rows
// after it. The same type carries connection keys and expected results.
typedef std::vector<std::pair<std::string, std::string>> Rows;

::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new ProductConfiguration("LogLevel=DEBUG\n"));

// A Livy server's version comes from a query, whose result is typed.
class TypedData : public ::testing::Environment
{
public:
    // The singletons are built when the test run starts and released in TearDown, not during
    // static destruction, when other globals they need may already be gone.
    void SetUp() override { m_singletons = std::make_unique<TypedDataSingletons>(); }
    void TearDown() override { m_singletons.reset(); }

private:
    std::unique_ptr<TypedDataSingletons> m_singletons;
};
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedData());

// A connection whose server configuration is the test's table of rows.
class RowsConnection : public Drune::DruneConnection
{
public:
    RowsConnection(DSI::IEnvironment* in_environment, Rows in_rows)
        : DruneConnection(in_environment, nullptr), m_rows(std::move(in_rows))
    {
    }

    // Replaces the source of the rows but keeps the driver's own rules, which get one row at a
    // time until Apply returns false. The call is counted before the source is chosen, so m_reads
    // also tells whether a connect asked for the configuration when the server's table is used.
    void ReadSysEnvRows(Drune::DruneSysEnvRowRules& io_rules) override
    {
        ++m_reads;
        if (m_readsServerTable)
        {
            DruneConnection::ReadSysEnvRows(io_rules);
            return;
        }
        for (const auto& row : m_rows)
        {
            if (!io_rules.Apply(row.first, row.second))
            {
                break;
            }
        }
    }

    // Counts calls of ReadSysEnvRows, not rows.
    int m_reads = 0;
    // Read the server's own system environment table instead of the rows.
    bool m_readsServerTable = false;

private:
    Rows m_rows;
};

// Sets only the name, version and highest protocol that the server reports. The defaults of the
// other options stay, and callers change them on the returned copy.
FerrowTestServer::ServerOptions Posing(const std::string& in_version, int32_t in_protocol,
                                       const std::string& in_name = "Spark SQL")
{
    FerrowTestServer::ServerOptions options;
    options.profile.name = in_name;
    options.profile.version = in_version;
    options.profile.highestProtocol = in_protocol;
    return options;
}

const int32_t HIVE_V8 = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V8;
const int32_t SPARK_V1 = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1;
const int32_t SPARK_V4 = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V4;

// Each Connect replaces both the server and the connection, so a loop over cases starts clean
// every time. References from Settings() and call lists from m_server belong to the latest Connect
// only.
class AfterConnectTest : public ProductDriverTest
{
protected:
    // Connects a new connection to a new server; the error key, or "".
    std::string Connect(const FerrowTestServer::ServerOptions& in_options, Rows in_rows = Rows(),
                        const Rows& in_keys = Rows())
    {
        m_server.reset(new FerrowTestServer::HS2Server(in_options));
        // The server must run before the keys are built, because Start returns the port that goes
        // into them.
        const int port = m_server->Start();
        m_connection.reset(new RowsConnection(m_environment.Get(), std::move(in_rows)));
        // Copied before HandleConnect, which is when the rows are read; setting it afterwards
        // would have no effect on this connect.
        m_connection->m_readsServerTable = m_readsServerTable;
        m_connection->RegisterWarningListener(&m_listener);
        DSI::DSIConnSettingRequestMap map;
        const Rows base = {{"Host", "127.0.0.1"}, {"Port", std::to_string(port)}, {"AuthMech", "0"},
                           {"ThriftTransport", "0"}};
        // The test's keys come second and replace base keys of the same name. With {"Port", "1"}
        // the driver goes to port 1 and not to the server just started.
        for (const Rows* keys : {&base, &in_keys})
        {
            for (const auto& key : *keys)
            {
                map[tavro_wstring(key.first)] = Support::Variant(tavro_wstring(key.second));
            }
        }
        return RaisedKey([&] { m_connection->HandleConnect(map); });
    }

    // Refers to the connection's live settings, so a test that writes through it changes how the
    // connection behaves from then on.
    Drune::DruneSettings& Settings() { return m_connection->GetSettings(); }

    uint32_t UInt32Property(DSI::DSIConnPropertyKey in_key)
    {
        return m_connection->GetProperty(in_key)->GetUInt32Value();
    }
    std::string TextProperty(DSI::DSIConnPropertyKey in_key)
    {
        return m_connection->GetProperty(in_key)->GetWStringValue()->GetAsUTF8();
    }

    // The statements the server ran.
    std::vector<std::string> Statements() const
    {
        // Calls without statement text are left out and the order of the rest is kept, so back()
        // is the last statement the server was given.
        std::vector<std::string> statements;
        for (const FerrowTestServer::CallRecord& record : m_server->Calls())
        {
            if (!record.statement.empty())
            {
                statements.push_back(record.statement);
            }
        }
        return statements;
    }

    bool m_readsServerTable = false;
    QuietWarningListener m_listener;
    std::unique_ptr<FerrowTestServer::HS2Server> m_server;
    // Declared last so that it is destroyed first at the end of a test, while its server and the
    // listener registered with it still exist.
    std::unique_ptr<RowsConnection> m_connection;
};

// One row of input, a version and a protocol, and all that the driver should conclude from it. The
// rows are positional initialisers, so a new field needs a value in the same place in every row.
struct CapabilityCase
{
    const char* version;
    int32_t protocol;
    // What the connection then believes.
    const char* hiveVersion;
    // Stands for two settings, tables and schemas, which change together. In the cases it is on
    // from 1.5.2 to 2.3.0 and off again from 3.0.0.
    bool tablesByQuery;
    // True only for the two 1.5 rows, where the configuration is read with "set" instead of "set
    // -v".
    bool setCommandForSystemTable;
    bool insertValues;
    // The position of the table name in the SHOW TABLES result: 0 in the rows up to 2.0.2 and 1
    // from 2.1.0. A wrong index would read another column as the name.
    uint16_t showTablesNameIndex;
    bool fetchFirst;
    bool mixedCase;
    bool spark3;
    bool laterThan300;
    // One expectation for two settings, ATAN2 and CHAR, both on from the 2.3.0 row.
    bool nativeScalars;
    // Depends on the protocol and not only on the version: 3.0.1 has it over SPARK_V4 but not over
    // SPARK_V1 or HIVE_V8.
    bool primaryKeys;
    uint32_t aggregates;
    // A bit mask. Between the 3.2.4 and 3.3.0 rows it goes from 0x7FFF7F to 0xFFFF7F, which adds
    // the single bit 0x800000, the one for TRUNCATE.
    uint32_t numericFunctions;
    // Also a bit mask, kept apart from the one for differences because they change at different
    // versions. Additions gain the lowest bit, FRAC_SECOND, at 3.0.1 (0x1FE to 0x1FF), differences
    // only at 3.1.1.
    uint32_t addIntervals;
    uint32_t diffIntervals;
    // Off in the two rows whose derived Hive version is 0.13.1 and on in all the others.
    bool asyncExec;
};

} // namespace

// The rows sit on both sides of a change, such as 1.5.1 and 1.5.2 or 3.0.0 and 3.0.1, so a limit
// moved by one release fails here. A new limit in the driver needs a pair of rows of its own.
TEST_F(AfterConnectTest, TheServerVersionDecidesTheCapabilities)
{
    // A Hive protocol with no configuration rows: the Hive version is
    // derived from the Spark version. A Spark protocol answers it itself.
    const CapabilityCase cases[] = {
        {"1.3.0", HIVE_V8, "0.13.1", false, false, false, 0, false, false, false, false, false, false, 0x7F, 0x14001, 0x1F0, 0x1F0, false},
        {"1.4.0", HIVE_V8, "0.13.1", false, false, false, 0, false, false, false, false, false, false, 0x7F, 0x7FF77F, 0x1F0, 0x1F0, false},
        {"1.5.1", HIVE_V8, "1.2.1", false, true, false, 0, false, false, false, false, false, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"1.5.2", HIVE_V8, "1.2.1", true, true, false, 0, false, false, false, false, false, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"2.0.2", HIVE_V8, "1.2.1", true, false, true, 0, false, false, false, false, false, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"2.1.0", HIVE_V8, "1.2.1", true, false, true, 1, true, true, false, false, false, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"2.3.0", HIVE_V8, "1.2.1", true, false, true, 1, true, true, false, false, true, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"3.0.0", HIVE_V8, "1.2.1", false, false, true, 1, true, true, true, false, true, false, 0x7F, 0x7FFF7F, 0x1FE, 0x1FE, true},
        {"3.0.1", HIVE_V8, "1.2.1", false, false, true, 1, true, true, true, true, true, false, 0x7F, 0x7FFF7F, 0x1FF, 0x1FE, true},
        {"3.0.1", SPARK_V1, "1.2.1", false, false, true, 1, true, true, true, true, true, false, 0x7F, 0x7FFF7F, 0x1FF, 0x1FE, true},
        {"3.0.1", SPARK_V4, "2.3.0", false, false, true, 1, true, true, true, true, true, true, 0x7F, 0x7FFF7F, 0x1FF, 0x1FE, true},
        // From 3.3 the server cuts at a place, and TRUNCATE is advertised.
        {"3.3.0", SPARK_V4, "2.3.0", false, false, true, 1, true, true, true, true, true, true, 0x7F, 0xFFFF7F, 0x1FF, 0x1FF, true},
        // From 3.1 differences count microseconds, FRAC_SECOND among them.
        {"3.1.1", SPARK_V4, "2.3.0", false, false, true, 1, true, true, true, true, true, true, 0x7F, 0x7FFF7F, 0x1FF, 0x1FF, true},
        {"3.2.4", SPARK_V4, "2.3.0", false, false, true, 1, true, true, true, true, true, true, 0x7F, 0x7FFF7F, 0x1FF, 0x1FF, true},
    };
    for (const CapabilityCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " over protocol " + std::to_string(c.protocol));
        // Without a connection none of the expectations below means anything, so a failed connect
        // ends the test instead of adding a long list of failures.
        ASSERT_EQ("", Connect(Posing(c.version, c.protocol)));
        const Drune::DruneSettings& s = Settings();
        EXPECT_EQ(c.version, s.m_sparkVersion);
        EXPECT_EQ(c.version, TextProperty(DSI::DSI_CONN_DBMS_VER));
        // The same Spark version can give two results: 3.0.1 is 1.2.1 when derived, but 2.3.0 when
        // the SPARK_V4 protocol answers.
        EXPECT_EQ(c.hiveVersion, s.m_hiveVersion);
        EXPECT_EQ(c.tablesByQuery, s.m_getTablesWithQuery);
        EXPECT_EQ(c.tablesByQuery, s.m_getSchemasWithQuery);
        EXPECT_EQ(c.setCommandForSystemTable, s.m_useSetCommandForSystemTable);
        EXPECT_EQ(c.insertValues, s.m_supportsInsertValues);
        EXPECT_EQ(c.showTablesNameIndex, s.m_showTablesTableNameColIdx);
        EXPECT_EQ(c.fetchFirst, s.IsServerSupportsFetchFirst());
        EXPECT_EQ(c.mixedCase, s.m_mixedCaseIdentifier);
        // Compares the value that an application is given with the setting behind it, so the two
        // cannot drift apart.
        EXPECT_EQ(c.mixedCase ? SQL_IC_MIXED : SQL_IC_LOWER,
                  m_connection->GetProperty(DSI::DSI_CONN_IDENTIFIER_CASE)->GetUInt16Value());
        EXPECT_EQ(c.spark3, s.m_isSpark3OrLater);
        EXPECT_EQ(c.laterThan300, s.m_isSparkLaterThan300);
        EXPECT_EQ(c.nativeScalars, s.m_isSupportsAtan2ScalarFuncNatively);
        EXPECT_EQ(c.nativeScalars, s.m_isSupportsCharScalarFuncNatively);
        EXPECT_EQ(c.primaryKeys, s.m_enablePKFK);
        EXPECT_EQ(c.aggregates, UInt32Property(DSI::DSI_CONN_AGGREGATE_FUNCTIONS));
        EXPECT_EQ(c.numericFunctions, UInt32Property(DSI::DSI_CONN_NUMERIC_FUNCTIONS));
        EXPECT_EQ(c.addIntervals, UInt32Property(DSI::DSI_CONN_TIMEDATE_ADD_INTERVALS));
        EXPECT_EQ(c.diffIntervals, UInt32Property(DSI::DSI_CONN_TIMEDATE_DIFF_INTERVALS));
        EXPECT_EQ(c.asyncExec, s.m_useAsyncExec);
        // Without "AsyncExecPollInterval" polls do not pause.
        EXPECT_EQ(c.asyncExec ? 0 : 100, s.m_asyncExecPollInterval);
        // Asynchronous execution without SocketTimeoutAfterConnected: no
        // socket time-out from now on.
        EXPECT_EQ(0, s.m_socketTimeout);
        EXPECT_TRUE(s.m_isConnectionEstablished);
        // Temporary tables from Hive 0.14 on.
        EXPECT_EQ(std::string("0.13.1") != c.hiveVersion, s.m_enableTempTable);
        // The keyword list is the one of the derived Hive version.
        std::string keywords;
        // The expected list comes from the driver's own function, so this checks that the property
        // follows the derived version, not that the words in the list are right.
        Drune::DruneUtils::GetKeywordsString(s, keywords);
        EXPECT_EQ(keywords, TextProperty(DSI::DSI_CONN_KEYWORDS));
        // Only a server without a Spark protocol has its configuration read.
        EXPECT_EQ(HIVE_V8 == c.protocol ? 1 : 0, m_connection->m_reads);
        EXPECT_EQ("SPARK", TextProperty(DSI::DSI_CONN_CURRENT_CATALOG));
        // The snapshot a reset returns to.
        EXPECT_EQ(s.m_sparkVersion, m_connection->GetResetSettings().m_sparkVersion);
        EXPECT_EQ(s.m_useAsyncExec, m_connection->GetResetSettings().m_useAsyncExec);
    }
}

TEST_F(AfterConnectTest, AnEmptyVersionWithHive012BecomesSpark11)
{
    // Older servers leave the version empty; the configuration names Hive.
    ASSERT_EQ("", Connect(Posing("", HIVE_V8), {{"spark.sql.hive.version", "0.12.0"}}));
    EXPECT_EQ(1, m_connection->m_reads);
    EXPECT_EQ("1.1", Settings().m_sparkVersion);
    EXPECT_EQ(3, Settings().m_hiveVersionClass);
    // Temporary tables need Hive 0.14, and the row names 0.12.0.
    EXPECT_FALSE(Settings().m_enableTempTable);
    // Hive 0.12 executes synchronously unless asked to.
    EXPECT_FALSE(Settings().m_useAsyncExec);
    EXPECT_EQ("1.1", TextProperty(DSI::DSI_CONN_DBMS_VER));
}

TEST_F(AfterConnectTest, KeysOverrideWhatTheVersionDecided)
{
    // The server alone would have other values for several of these settings, so each check shows
    // that a key has the last word, apart from FETCH_FIRST, where the version does.
    ASSERT_EQ("", Connect(Posing("2.0.2", SPARK_V4), Rows(),
                          {{"EnablePKFK", "0"}, {"MixedCaseIdentifier", "1"}, {"SupportsFetchFirst", "1"},
                           {"Keywords", "FOO,SELECT,BAR"}, {"ForceSynchronousExec", "1"},
                           {"UseHiveVersionFromSystemTable", "0"}}));
    EXPECT_FALSE(Settings().m_enablePKFK);
    EXPECT_TRUE(Settings().m_mixedCaseIdentifier);
    // Below 2.1 FETCH_FIRST is off whatever the key says.
    EXPECT_FALSE(Settings().IsServerSupportsFetchFirst());
    // The list comes back sorted and without SELECT, which is a keyword of ODBC itself; the
    // keywords property is for the words a data source adds to those.
    EXPECT_EQ("BAR,FOO", TextProperty(DSI::DSI_CONN_KEYWORDS));
    // Over HIVE_V8 the same version 2.0.2 runs asynchronously by default, as the capability rows
    // show; here ForceSynchronousExec turns it off.
    EXPECT_FALSE(Settings().m_useAsyncExec);
    // The protocol's Hive version is set aside for the derived one.
    EXPECT_EQ("1.2.1", Settings().m_hiveVersion);
}

TEST_F(AfterConnectTest, TheSchemaKeyIsTheCurrentDatabase)
{
    // The name is the manager's before the connect call, which here finds
    // nothing listening.
    EXPECT_NE("", Connect(Posing("3.5.1", SPARK_V4), Rows(), {{"Schema", "Other"}, {"Port", "1"}}));
    // The key's "Other" is kept in lower case, and the failed connect does not take it back.
    EXPECT_EQ("other", m_connection->GetCurrentDatabaseManager()->GetCurrentDatabase());
    EXPECT_EQ("SPARK", m_connection->GetCurrentDatabaseManager()->GetCurrentCatalog());
}

// The error depends on what the rows reveal. A Java command that names HiveServer2 gives the more
// precise error, and rows that name neither server give the general one. A row that shows Spark
// lets the connect through although the server calls itself Apache Hive.
TEST_F(AfterConnectTest, ServersThatAreNotSparkAreRefused)
{
    const struct
    {
        const char* name;
        Rows rows;
        const char* key;
    } cases[] = {
        {"Apache Hive", {{"system:sun.java.command", "org.apache.hive.service.server.HiveServer2"}},
         "DruneConnectSparkDriverToHiveServerError"},
        {"Apache Hive", {{"hive.server2.thrift.port", "10000"}}, "DruneConnectSparkDriverToNonSparkServerError"},
        // The Java command of a Spark Thrift server shows it as Spark.
        {"Apache Hive", {{"system:sun.java.command", "org.apache.spark.deploy.SparkSubmit SharkServer"}}, ""},
        {"Apache Hive", {{"spark.sql.hive.version", "1.2.1"}}, ""},
        {"Livy JDBC", {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The version is 2.4.8 in every case, so a Spark-like version number alone does not make a
        // server count as Spark.
        EXPECT_EQ(c.key, Connect(Posing("2.4.8", HIVE_V8, c.name), c.rows));
    }
    // A Livy server counts as Spark and reads no configuration.
    EXPECT_EQ("Spark SQL", Settings().m_serverName);
    EXPECT_TRUE(Settings().m_isLivyServer);
    EXPECT_EQ(0, m_connection->m_reads);
}

// Here the rows come over the wire, so the statement, the page layout and the column types are
// tested together with the rules that the rows are put through.
TEST_F(AfterConnectTest, TheServersSystemEnvironmentTableNamesHiveAndTheVendor)
{
    m_readsServerTable = true;
    // A key with the prefix SSP_ becomes a session property without the prefix, and the server
    // lists it in its answer. That is how the test plants rows in a real table. Of the two Hive
    // paths in the first value the last counts, so 2.3 is expected and not 1.2.
    const Rows rows = {{"SSP_spark.jars", "/opt/hive-1.2/exec.jar:/opt/hive-2.3/metastore.jar"},
                       {"SSP_build.info", "built by ClouDera"}};
    Rows wide = rows;
    wide.emplace_back("UseUnicodeSqlCharacterTypes", "1");
    // The variants differ in how the same facts arrive: in two columns, as one key=value text, or
    // in the row-based pages of an older protocol. The results must be equal, so the expected
    // values repeat.
    FerrowTestServer::ServerOptions oneText = Posing("2.4.8", HIVE_V8);
    oneText.profile.keyValueSetRows = false;
    FerrowTestServer::ServerOptions rowBased = Posing("2.4.8", cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5);
    // Neither the name nor the protocol shows Spark here, so the table alone decides between an
    // error and a connection.
    FerrowTestServer::ServerOptions hive = Posing("2.3.9", HIVE_V8, "Apache Hive");
    hive.profile.keyValueSetRows = false;
    const struct
    {
        const char* name;
        FerrowTestServer::ServerOptions options;
        Rows keys;
        const char* error;
        const char* hiveVersion;
        const char* vendor;
        const char* command;
    } cases[] = {
        {"key and value columns", Posing("2.4.8", HIVE_V8), rows, "", "2.3", "CLOUDERA", "set -v"},
        {"key=value texts", oneText, rows, "", "2.3", "CLOUDERA", "set -v"},
        {"row-based pages", rowBased, rows, "", "2.3", "CLOUDERA", "set -v"},
        {"Spark 1.5 answers set", Posing("1.5.2", HIVE_V8), rows, "", "2.3", "CLOUDERA", "set"},
        {"wide character columns", Posing("2.4.8", HIVE_V8), wide, "", "2.3", "CLOUDERA", "set -v"},
        // A server that is not Spark by name, protocol or table.
        {"not Spark", hive, {}, "DruneConnectSparkDriverToNonSparkServerError", "", "UNKNOWN", "set -v"},
        {"Spark by its table", hive, {{"SSP_spark.sql.hive.version", "2.3.9"}}, "", "2.3.9", "UNKNOWN", "set -v"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error, Connect(c.options, Rows(), c.keys));
        // Compares only as many characters as expected. For the refused case the expectation is
        // empty, so nothing is claimed about the version there; the cases that connect are
        // compared in full below.
        EXPECT_EQ(c.hiveVersion, Settings().m_hiveVersion.substr(0, std::string(c.hiveVersion).size()));
        EXPECT_EQ(c.vendor, Settings().m_distributionVendor);
        const std::vector<std::string> statements = Statements();
        // Exactly one: the table is read once per connect, and with the command that suits the
        // version.
        EXPECT_EQ(1, std::count(statements.begin(), statements.end(), c.command));
        if ('\0' == *c.error)
        {
            EXPECT_EQ(c.hiveVersion, Settings().m_hiveVersion);
        }
    }
    // A Spark protocol names the Hive version without the table.
    ASSERT_EQ("", Connect(Posing("3.5.1", SPARK_V4), Rows(), rows));
    // The planted rows are the same as before, but nothing asks for them, so even the vendor stays
    // UNKNOWN. Reading the vendor depends on reading the table.
    const std::vector<std::string> statements = Statements();
    EXPECT_EQ(0, std::count(statements.begin(), statements.end(), "set -v"));
    EXPECT_EQ("UNKNOWN", Settings().m_distributionVendor);
}

// A server that refuses the system environment statement gives no operation:
// the connect asks nothing about one, so no call carries an empty handle.
TEST_F(AfterConnectTest, ARefusedSystemEnvironmentStatementIsNotAskedAbout)
{
    m_readsServerTable = true;
    FerrowTestServer::ServerOptions refusing = Posing("2.4.8", HIVE_V8);
    refusing.faults.push_back(FerrowTestServer::ParseFaultRule("call=ExecuteStatement,occurrence=0,kind=error"));
    // The result is left unchecked because only the calls that the server saw matter here.
    Connect(refusing);
    const std::vector<std::string> statements = Statements();
    // Checked first, because without a refused statement the count of zero below would prove
    // nothing.
    ASSERT_LE(1, std::count(statements.begin(), statements.end(), "set -v"));
    EXPECT_EQ(0u, m_server->CallCount("GetResultSetMetadata"));
}

TEST_F(AfterConnectTest, AServerTableIsReadWholeAndDroppedOnTheServer)
{
    ASSERT_EQ("", Connect(Posing("3.5.1", SPARK_V4)));
    // Five rows in blocks of two take at least three blocks, so the read has to cross block
    // borders. A larger block would let an error at a border go unseen.
    Settings().m_rowsFetchedPerBlock = 2;
    Drune::DruneStatement statement(*m_connection, Settings());
    Drune::IDruneHiveClient& client = *statement.GetClient();
    for (const char* text : {"CREATE TABLE `default`.`numbers` (n INT)",
                             "INSERT INTO `default`.`numbers` VALUES (1), (2), (3), (4), (5)"})
    {
        // Each statement gets a context of its own, which the pointer frees at the end of the
        // turn, before the next statement runs.
        Support::AutoPtr<Drune::DruneQueryExecutionContext> context(
            client.CreateQueryExecutionContext(text, Drune::WILL_NOT_CANCEL, true, nullptr, nullptr, nullptr));
        client.Execute(*context);
    }
    Drune::DruneMetadataCache cache(client, Settings(), *m_connection->GetLog(), "SPARK");
    std::vector<int32_t> values;
    {
        // The inner block ends the life of the table, and with it the read, before the table is
        // dropped on the server.
        Drune::DruneTable table(statement, Settings(), cache, "SPARK", "SPARK", "default", "numbers", true);
        ASSERT_EQ(1, table.GetSelectColumns()->GetColumnCount());
        // The cell takes its type from the column's metadata. For an INT column the buffer holds
        // 32 bits, which the cast below relies on.
        Support::AutoPtr<Support::SqlData> cell =
            Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
                table.GetSelectColumns()->GetColumn(0)->GetMetadata());
        // Move must come before the first RetrieveData, since the table starts in front of its
        // first row, and it returns false after the last.
        while (table.Move(DSI::DSI_DIR_NEXT, 0))
        {
            table.RetrieveData(0, cell.Get(), 0, -1);
            values.push_back(*static_cast<const int32_t*>(cell->GetBuffer()));
        }
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), values);
    Drune::DruneTable::DropTable(tavro_wstring("SPARK"), "default", "numbers", client, Settings(),
                                 *m_connection->GetLog());
    const std::vector<std::string> statements = Statements();
    // One SELECT serves all the blocks; fetching the next block must not run the query again.
    EXPECT_EQ(1, std::count(statements.begin(), statements.end(), "SELECT * FROM `default`.`numbers`"));
    EXPECT_EQ("DROP TABLE IF EXISTS `default`.`numbers`", statements.back());
    // The server has no such table any more.
    Drune::DruneMetadataCache fresh(client, Settings(), *m_connection->GetLog(), "SPARK");
    // Uses a new cache, because the first one may still know the columns of the dropped table and
    // hide that it is gone.
    Drune::DruneTable gone(statement, Settings(), fresh, "SPARK", "SPARK", "default", "numbers", true);
    // The table is looked up when its columns are first asked for. Constructing the object raises
    // nothing, so only this call is wrapped.
    EXPECT_NE("", RaisedKey([&] { gone.GetSelectColumns(); }));
}

TEST_F(AfterConnectTest, TheSystemEnvironmentTableEndsWithTheDriverRows)
{
    // One protocol delivers columns and the other rows, and the driver's own rows must follow the
    // server's in both.
    for (const int32_t protocol : {HIVE_V8, static_cast<int32_t>(cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5)})
    {
        SCOPED_TRACE(protocol);
        ASSERT_EQ("", Connect(Posing("2.4.8", protocol), Rows(), {{"SSP_some.key", "a=b"}}));
        Drune::DruneStatement statement(*m_connection, Settings());
        Drune::DruneMetadataCache cache(*statement.GetClient(), Settings(), *m_connection->GetLog(), "SPARK");
        Drune::DruneSysEnvTable table(statement, Settings(), cache, "SPARK", "SPARK", "spark_system", "spark_system");
        Support::SqlDataFactory& factory = *Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
        std::vector<Support::AutoPtr<Support::SqlData>> cells;
        for (uint16_t column = 0; column < 2; ++column)
        {
            // Cells are made once for each column and reused for every row, so their content has
            // to be copied out before the next Move.
            cells.push_back(factory.CreateNewSqlData(table.GetSelectColumns()->GetColumn(column)->GetMetadata()));
        }
        Rows read;
        while (table.Move(DSI::DSI_DIR_NEXT, 0))
        {
            std::pair<std::string, std::string> row;
            for (uint16_t column = 0; column < 2; ++column)
            {
                // The text is taken by its length and not up to a terminating zero, which the
                // buffer is not expected to have.
                table.RetrieveData(column, cells[column].Get(), 0, -1);
                (0 == column ? row.first : row.second)
                    .assign(static_cast<const char*>(cells[column]->GetBuffer()), cells[column]->GetLength());
            }
            read.push_back(row);
        }
        // Asking again after the end still gives false; the table does not start over.
        EXPECT_FALSE(table.Move(DSI::DSI_DIR_NEXT, 0));
        // Also guards the iterator arithmetic below, which needs at least two rows: the planted
        // row and the driver's two make three.
        ASSERT_LE(3u, read.size());
        // The value contains an equals sign itself and must come back whole, not cut at that sign.
        EXPECT_EQ(1, std::count(read.begin(), read.end(), std::make_pair(std::string("some.key"), std::string("a=b"))));
        EXPECT_EQ((Rows{{"sys.env.server.version", "2.4.8"}, {"sys.env.distribution.vendor", "UNKNOWN"}}),
                  Rows(read.end() - 2, read.end()));
    }
}

TEST_F(AfterConnectTest, ResetReturnsToTheConnectedState)
{
    ASSERT_EQ("", Connect(Posing("3.0.1", SPARK_V4)));
    // Taken before the changes, so the comparison after the reset has something independent of the
    // reset to go by.
    const std::string keywords = TextProperty(DSI::DSI_CONN_KEYWORDS);
    // These writes go past the properties straight into the settings. The reset has to replace the
    // settings as a whole, nested groups such as the OCI ones included, and not just undo property
    // changes.
    Settings().m_useAsyncExec = false;
    Settings().m_sparkVersion = "changed";
    Settings().m_ociSettings.m_keyFile = "changed.pem";
    // This change takes the usual way through a property, which has to reach the settings and mark
    // the time-out as set. The reset must clear that mark too.
    m_connection->SetProperty(DSI::DSI_CONN_LOGIN_TIMEOUT, Support::AttributeData::MakeNewUInt32AttributeData(30));
    EXPECT_EQ(30u, Settings().m_loginTimeout);
    m_connection->Reset();
    EXPECT_TRUE(Settings().m_useAsyncExec);
    EXPECT_EQ("3.0.1", Settings().m_sparkVersion);
    EXPECT_EQ(m_connection->GetResetSettings().m_ociSettings.m_keyFile, Settings().m_ociSettings.m_keyFile);
    EXPECT_FALSE(Settings().m_isLoginTimeoutSet);
    // The properties the server decided survive the reset's defaults.
    EXPECT_EQ("3.0.1", TextProperty(DSI::DSI_CONN_DBMS_VER));
    EXPECT_EQ(keywords, TextProperty(DSI::DSI_CONN_KEYWORDS));
    // The value of the 3.0.1 rows in the capability table: the reset keeps what the server's
    // version decided.
    EXPECT_EQ(0x1FFu, UInt32Property(DSI::DSI_CONN_TIMEDATE_ADD_INTERVALS));
    EXPECT_EQ("SPARK", TextProperty(DSI::DSI_CONN_CURRENT_CATALOG));
}

// Major and minor are both required and the patch is optional. With "2.4" or "3.0.0-SNAPSHOT" the
// call succeeds, the patch keeps the caller's value, and a line about the hot-fix version is
// logged. With "3" or "3.x.1" it fails and leaves all three numbers alone, even the major that
// could be read.
TEST(VersionTextTest, MajorAndMinorMustBeNumbers)
{
    const struct
    {
        const char* text;
        bool parsed;
        uint16_t major, minor, patch;
        bool hotFixLine;
    } cases[] = {
        {"3.1.2", true, 3, 1, 2, false},
        {"2.4", true, 2, 4, 9, true},
        {"3.0.0-SNAPSHOT", true, 3, 0, 9, true},
        {"", false, 7, 7, 9, false},
        {"abc", false, 7, 7, 9, false},
        {"3", false, 7, 7, 9, false},
        {"3.x.1", false, 7, 7, 9, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        FakeLogger log(Support::LOG_DEBUG);
        // No text in the table contains these numbers, so a 7 or a 9 afterwards means that the
        // output was not written.
        uint16_t major = 7, minor = 7, patch = 9;
        EXPECT_EQ(c.parsed, Drune::ParseVersionString(c.text, log, major, minor, &patch));
        EXPECT_EQ(c.major, major);
        EXPECT_EQ(c.minor, minor);
        EXPECT_EQ(c.patch, patch);
        bool logged = false;
        for (const auto& record : log.Records())
        {
            logged = logged || std::string::npos != record.text.find("hot-fix version");
        }
        EXPECT_EQ(c.hotFixLine, logged);
    }
}

// Tests the row rules without a server: the connection is created but never connected, and only
// lends its settings for the rules to write to.
class SysEnvRowsTest : public ProductDriverTest
{
protected:
    SysEnvRowsTest() : m_holder(m_environment->CreateConnection()) {}

    // The cast is to a reference, so a connection of another class would raise std::bad_cast here
    // instead of giving a null pointer to trip over later.
    Drune::DruneSettings& Settings() { return dynamic_cast<Drune::DruneConnection&>(*m_holder).GetSettings(); }

    // The rows read up to the one that ends the scan; their count.
    size_t Scan(const Rows& in_rows, bool& io_isSpark)
    {
        FakeLogger log(Support::LOG_DEBUG);
        Drune::DruneSysEnvRowRules rules(log, Settings(), io_isSpark);
        size_t read = 0;
        for (const auto& row : in_rows)
        {
            // Counted before the rule runs, so the row that ends the scan is included: a Java
            // command in the first of two rows gives 1.
            ++read;
            if (!rules.Apply(row.first, row.second))
            {
                break;
            }
        }
        return read;
    }

    Support::AutoPtr<DSI::IConnection> m_holder;
};

TEST_F(SysEnvRowsTest, TheRowsNameTheHiveVersionTheVendorAndTheJavaCommand)
{
    const struct
    {
        const char* name;
        Rows rows;
        const char* hiveVersion;
        const char* vendor;
        bool isSpark;
        size_t read;
    } cases[] = {
        {"the last hive- of a value wins",
         {{"spark.jars", "/opt/hive-1.2/exec.jar:/opt/hive-2.3/metastore.jar"}, {"x", "hive-3.1"}},
         "2.3", "UNKNOWN", false, 2},
        {"the first row that names one wins", {{"spark.sql.hive.version", "1.2.1"}, {"x", "hive-3.1"}}, "1.2.1",
         "UNKNOWN", true, 2},
        {"MapReduce is not MapR", {{"mapreduce.framework", "MapReduce"}}, "", "UNKNOWN", false, 1},
        {"MapR in a value", {{"fs.default", "maprfs:///"}}, "", "MAPR", false, 1},
        {"cloudera in any case", {{"CDH", "built by ClouDera"}, {"y", "hortonworks"}}, "", "CLOUDERA", false, 2},
        {"the vendor in the key", {{"datastax.enabled", "true"}}, "", "DATASTAX", false, 1},
        {"MapR needs a character after it", {{"x", "mapr"}}, "", "UNKNOWN", false, 1},
        {"a later MapR counts after a MapRe", {{"x", "MAPRE and mapr/"}}, "", "MAPR", false, 1},
        {"the vendor first in precedence wins over the key's", {{"hortonworks.home", "/opt/cloudera"}}, "",
         "CLOUDERA", false, 1},
        {"each part of hive- takes all its digits", {{"x", "hive-12.34.5"}}, "12.34", "UNKNOWN", false, 1},
        {"a hive- without both parts is passed over", {{"x", "hive-2.1 hive-hive-3.0 hive-4. hive-.5 hive-x"}},
         "3.0", "UNKNOWN", false, 1},
        {"the Java command ends the scan",
         {{"System:Sun.Java.Command", "org.apache.hive.service.server.HiveServer2"},
          {"spark.sql.hive.version", "1.2.1"}},
         "", "UNKNOWN", false, 1},
        {"a Shark server's command shows Spark", {{"system:sun.java.command", "shark.SharkServer2"}}, "", "UNKNOWN",
         true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts every case from default settings, since a version or vendor left by the case
        // before would win over the rows of this one.
        Settings() = Drune::DruneSettings(nullptr, nullptr, nullptr);
        bool isSpark = false;
        EXPECT_EQ(c.read, Scan(c.rows, isSpark));
        EXPECT_EQ(c.hiveVersion, Settings().m_hiveVersion);
        EXPECT_EQ(c.vendor, Settings().m_distributionVendor);
        EXPECT_EQ(c.isSpark, isSpark);
    }
    // Looks at what the last case left, so that case has to keep its Java command. The command is
    // stored in upper case, so code that searches it must do so in upper case too.
    EXPECT_EQ("SHARK.SHARKSERVER2", Settings().m_serverJavaCommand);
}

// Quotes around a name are removed, and a doubled backquote inside stands for one, but a name in
// single quotes keeps them. Semicolons at the end are dropped. "USE CATALOG" with nothing after it
// means a database called CATALOG. Words after a catalog name are ignored, while "USE x y" is not
// recognised at all.
TEST(RecogniserTest, UseAndTheCatalogPropertyNameWhatTheServerMovesTo)
{
    const struct
    {
        const char* statement;
        bool recognised;
        const char* name;
        // The two flags tell three forms apart: a database has this one set, the property form has
        // the other, and USE CATALOG has neither.
        bool isDatabase;
        bool isCatalogProperty;
    } cases[] = {
        {"use mydb", true, "mydb", true, false},
        {"USE `my db`", true, "my db", true, false},
        {"USE [x]", true, "x", true, false},
        {"USE \"q\"", true, "q", true, false},
        {"USE `a``b`", true, "a`b", true, false},
        {"   \tUSE mydb", true, "mydb", true, false},
        {"USE mydb;", true, "mydb", true, false},
        {"USE mydb ; ;", true, "mydb", true, false},
        {"USE 'lit'", true, "'lit'", true, false},
        {"USE CATALOG", true, "CATALOG", true, false},
        {"USE CATALOG x y", true, "x", false, false},
        {"use catalog `c``d`;", true, "c`d", false, false},
        {"USE x y", false, "", false, false},
        {"UsE mydb", true, "mydb", true, false},
        {"USE", false, "", false, false},
        {"", false, "", false, false},
        {"SELECT 1", false, "", false, false},
        {"SET ruvuziroze.catalog = `c`", true, "c", false, true},
        {"  SET RUVUZIROZE.CATALOG=c", true, "c", false, true},
        {"set ruvuziroze.catalog=c;", true, "c", false, true},
        {"SET ruvuziroze.catalog=a=b", false, "", false, false},
        {"SET other.key=c", false, "", false, false},
        {"SETruvuziroze.catalog=c", false, "", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.statement);
        const Drune::DruneDatabaseOrCatalogStatement parsed = Drune::ParseDatabaseOrCatalogSettingStatement(c.statement);
        EXPECT_EQ(c.recognised, parsed.isRecognised);
        // For a statement that is not recognised only that fact is promised, so the remaining
        // fields are not compared.
        if (c.recognised)
        {
            EXPECT_EQ(c.name, parsed.name);
            EXPECT_EQ(c.isDatabase, parsed.isDatabase);
            EXPECT_EQ(c.isCatalogProperty, parsed.isCatalogProperty);
        }
    }
}

TEST_F(AfterConnectTest, CatalogStatementsAreTheServersWhenItHasCatalogs)
{
    ASSERT_EQ("", Connect(Posing("3.5.1", SPARK_V4)));
    Drune::DruneCurrentDatabaseManager& manager = *m_connection->GetCurrentDatabaseManager();
    std::string name;
    bool isDatabase = false;
    // Without catalogs only the database statement is handled.
    EXPECT_TRUE(manager.ParseStatement("USE db1", name, isDatabase));
    // The parser knows this form, as the recogniser cases show; it is the manager that declines it
    // because the server has no catalogs. False means that the statement is not handled as a
    // change of catalog or database.
    EXPECT_FALSE(manager.ParseStatement("USE CATALOG x", name, isDatabase));
    // Written straight into the live settings, which the manager consults at each call, so no new
    // connection is needed.
    Settings().m_isServerSupportsCatalogs = true;
    EXPECT_TRUE(manager.ParseStatement("USE CATALOG x", name, isDatabase));
    // An empty catalog name raises an error instead of returning false, so the statement does not
    // pass as an ordinary one.
    EXPECT_EQ("TEEmptyStringAsCurrentCatalogError",
              RaisedKey([&] { manager.ParseStatement("USE CATALOG ``", name, isDatabase); }));
    // The property form only where the server takes it.
    EXPECT_FALSE(manager.ParseStatement("SET ruvuziroze.catalog=x", name, isDatabase));
    Settings().m_isServerSupportsRuvuzirozeCatalogSsp = true;
    EXPECT_TRUE(manager.ParseStatement("SET ruvuziroze.catalog=x", name, isDatabase));
    EXPECT_EQ("x", name);
}

TEST_F(AfterConnectTest, TheCurrentCatalogAttribute)
{
    FerrowTestServer::ServerOptions options = Posing("3.5.1", SPARK_V4);
    options.serverCatalogs = true;
    // The backquote in the name makes the test cover quoting: the name has to be doubled on its
    // way to the server and plain everywhere else.
    options.catalogName = "a`b";
    ASSERT_EQ("", Connect(options));
    // The session told the driver the server has catalogs; first the rules
    // of a server without them.
    EXPECT_TRUE(Settings().m_isServerSupportsCatalogs);
    Settings().m_isServerSupportsCatalogs = false;
    // Without catalogs only the synthetic catalog, in any case, is valid.
    m_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                              Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("spark")));
    // The comparison ignores case, but the value is stored as the application wrote it and not
    // turned into "SPARK".
    EXPECT_EQ("spark", TextProperty(DSI::DSI_CONN_CURRENT_CATALOG));
    EXPECT_EQ("InvalidCurrentCatalog", RaisedKey([&] {
                  m_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                                            Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("other")));
              }));
    // Both the accepted and the rejected name were decided in the driver. The zero covers the
    // connect as well, which over this protocol sends no statement of its own.
    EXPECT_EQ(0u, m_server->CallCount("ExecuteStatement"));

    Settings().m_isServerSupportsCatalogs = true;
    // The synthetic catalog is kept on the driver's side.
    m_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                              Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("SPARK")));
    EXPECT_EQ(0u, m_server->CallCount("ExecuteStatement"));
    // Another goes to the server, its backquote doubled, and is recorded.
    m_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                              Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("a`b")));
    std::vector<std::string> statements;
    for (const auto& call : m_server->Calls())
    {
        if ("ExecuteStatement" == call.call)
        {
            statements.push_back(call.statement);
        }
    }
    ASSERT_EQ(1u, statements.size());
    EXPECT_EQ("use CATALOG `a``b`", statements.front());
    // The name is kept in two places, the connection attribute and the manager, and both have to
    // follow a successful change.
    EXPECT_EQ("a`b", TextProperty(DSI::DSI_CONN_CURRENT_CATALOG));
    EXPECT_EQ("a`b", m_connection->GetCurrentDatabaseManager()->GetCurrentCatalog());
    EXPECT_EQ("default", m_connection->GetCurrentDatabaseManager()->GetCurrentDatabase());
    // A catalog the server refuses changes nothing.
    EXPECT_NE("", RaisedKey([&] {
                  m_connection->SetProperty(DSI::DSI_CONN_CURRENT_CATALOG,
                                            Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("none")));
              }));
    // The value is stored only after the server has agreed, so a refusal leaves the last good
    // catalog in place.
    EXPECT_EQ("a`b", TextProperty(DSI::DSI_CONN_CURRENT_CATALOG));
}

TEST_F(AfterConnectTest, RefreshModelReloadsOnlyFromAStoredString)
{
    ASSERT_EQ("", Connect(Posing("3.5.1", SPARK_V4)));
    // Any 16-bit value can be stored. Here 5 is simply kept, whereas -1 is the value that asks for
    // a reload.
    m_connection->SetProperty(DSI::DSI_CONN_REFRESH_MODEL, Support::AttributeData::MakeNewInt16AttributeData(5));
    EXPECT_EQ(5, m_connection->GetProperty(DSI::DSI_CONN_REFRESH_MODEL)->GetInt16Value());
    // Nothing stored: nothing reloaded, the value stored all the same.
    m_connection->SetProperty(DSI::DSI_CONN_REFRESH_MODEL, Support::AttributeData::MakeNewInt16AttributeData(-1));
    EXPECT_EQ(-1, m_connection->GetProperty(DSI::DSI_CONN_REFRESH_MODEL)->GetInt16Value());
    EXPECT_EQ(std::string(), Settings().m_oauthSettings.m_accessTokenSettings.m_password);
    // The keys of a connection signed in with a token the application gives.
    DSI::DSIConnSettingRequestMap oauthKeys;
    oauthKeys[tavro_wstring("Auth_AccessToken")] = Support::Variant(tavro_wstring("old-token"));
    // The connection was opened without authentication, so the token flow is set up by hand. Its
    // starting token is "old-token", which makes the later change visible.
    Settings().m_oauthSettings.UpdateRequiredAndOptionalKeys(DriverOAuthSupport::OAUTH_TYPE_TOKEN_PASSTHROUGH,
                                                             oauthKeys, m_connection->GetLog(), nullptr);
    m_connection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                              Support::AttributeData::MakeNewWStringAttributeData(
                                  tavro_wstring("Auth_AccessToken=new-token;Auth_Client_ID=client-7")));
    // Writing -1 again has to act again although the stored value is already -1: the connection
    // string was stored in between.
    m_connection->SetProperty(DSI::DSI_CONN_REFRESH_MODEL, Support::AttributeData::MakeNewInt16AttributeData(-1));
    // With this flow the access token is kept in the password field of the token settings, so that
    // is where the new one must arrive.
    EXPECT_EQ("new-token", Settings().m_oauthSettings.m_accessTokenSettings.m_password);
}

TEST_F(AfterConnectTest, ARawUseStatementThatFailsLeavesNoOperationOpen)
{
    // Never connected: the scripted connection below takes the server's place, and an empty
    // session handle is enough for it.
    m_connection.reset(new RowsConnection(m_environment.Get(), Rows()));
    m_connection->RegisterWarningListener(&m_listener);
    Drune::DruneCurrentDatabaseManager& manager = *m_connection->GetCurrentDatabaseManager();
    ScriptedHS2Cxn cxn(*m_connection->GetLog());
    cli::TSessionHandle session;
    cxn.m_failExecute = true;
    EXPECT_NE("", RaisedKey([&] { manager.ExecuteDatabaseOrCatalogSettingStatement("USE nowhere", cxn, session); }));
    // The operation is closed even though the statement failed. Otherwise each failed USE would
    // leave one open on the server until the session ends.
    EXPECT_EQ(1, cxn.CallCount("CloseOperation"));
    EXPECT_EQ("default", manager.GetCurrentDatabase());
    // A statement that succeeds is recorded and its operation closed.
    cxn.m_failExecute = false;
    EXPECT_TRUE(manager.ExecuteDatabaseOrCatalogSettingStatement("USE `db``1`;", cxn, session));
    EXPECT_EQ(2, cxn.CallCount("CloseOperation"));
    // The recorded name is the parsed one: without the quotes and the semicolon, and with the
    // doubled backquote reduced to one.
    EXPECT_EQ("db`1", manager.GetCurrentDatabase());
    // Anything else is declined before it is sent.
    EXPECT_FALSE(manager.ExecuteDatabaseOrCatalogSettingStatement("SELECT 1", cxn, session));
    // Two statements were sent, the failed one and the good one; the count would be 3 if the
    // SELECT had gone out as well.
    EXPECT_EQ(2, cxn.CallCount("ExecuteStatement"));
}

namespace {

// Built on Thrift's null implementation, whose methods do nothing, so only the two calls of
// interest need a body. Both write to one list, which keeps their order relative to each other.
class RecordingHS1Cxn : public Apache::Hadoop::Hive::ThriftHiveNull
{
public:
    void execute(const std::string& in_query) override { m_calls.push_back("execute " + in_query); }
    void clean() override { m_calls.push_back("clean"); }
    std::vector<std::string> m_calls;
};

} // namespace

// The clean call depends on two settings: a Hive minor version of at least 8, and cleanup not
// being disabled. The statement goes out as given, semicolon included, while the recorded database
// is "db" without it.
TEST_F(AfterConnectTest, OnHiveServer1CleanFollowsFromHive08)
{
    m_connection.reset(new RowsConnection(m_environment.Get(), Rows()));
    Drune::DruneCurrentDatabaseManager& manager = *m_connection->GetCurrentDatabaseManager();
    const struct
    {
        uint16_t hiveMinor;
        bool disableCleanup;
        std::vector<std::string> calls;
    } cases[] = {
        {7, false, {"execute USE db;"}},
        {8, false, {"execute USE db;", "clean"}},
        {8, true, {"execute USE db;"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hiveMinor);
        Settings().m_hiveMinorVersion = c.hiveMinor;
        Settings().m_disableHS1QueryCleanup = c.disableCleanup;
        // A new recorder for each case, so the expected list holds the calls of that case alone.
        RecordingHS1Cxn cxn;
        EXPECT_TRUE(manager.ExecuteDatabaseOrCatalogSettingStatement("USE db;", cxn));
        EXPECT_EQ(c.calls, cxn.m_calls);
        EXPECT_EQ("db", manager.GetCurrentDatabase());
        // Catalogs are not HiveServer1's.
        EXPECT_FALSE(manager.ExecuteDatabaseOrCatalogSettingStatement("USE CATALOG c", cxn));
    }
}

namespace {

// The settings a browse or prompted connect is asked for: "key" required,
// "*key" optional; the response's settings are freed with it.
std::map<std::string, bool> SettingsRequested(Drune::DruneConnection& in_connection, const Rows& in_given)
{
    DSI::DSIConnSettingRequestMap request;
    for (const auto& given : in_given)
    {
        request[tavro_wstring(given.first)] = Support::Variant(tavro_wstring(given.second));
    }
    DSI::DSIConnSettingResponseMap response;
    // Works on a connection that was never opened; it only compares the given keys with the ones a
    // connect would need.
    in_connection.HandleUpdateConnectionSettings(request, response);
    std::map<std::string, bool> requested;
    for (const auto& entry : response)
    {
        // The map holds bare pointers that the caller has to delete, so the flag is copied out
        // first and only plain values leave this function.
        requested[entry.first.GetAsUTF8()] = entry.second->IsRequired();
        delete entry.second;
    }
    return requested;
}

} // namespace

TEST_F(AfterConnectTest, ABrowseConnectIsToldWhatIsStillNeeded)
{
    m_connection.reset(new RowsConnection(m_environment.Get(), Rows()));
    // Each list names just the keys that its case is about, and the response may contain more. One
    // key can change the standing of another: ServiceDiscoveryMode 1 asks for ZKNamespace and
    // drops Port, and EncryptedPWD turns PWD from required into optional.
    const struct
    {
        const char* name;
        Rows given;
        std::vector<std::string> required;
        std::vector<std::string> optional;
        // Keys that must not be asked for, either because they were given already or because they
        // do not apply to the chosen mode.
        std::vector<std::string> absent;
    } cases[] = {
        {"only the host", {{"Host", "h"}}, {"Port"}, {"ServiceDiscoveryMode", "ThriftTransport", "SSL", "Schema"},
         {"Host", "ZKNamespace", "TrustedCerts"}},
        {"server type 1", {{"Host", "h"}, {"SparkServerType", "1"}}, {"Port"}, {"Schema", "AutoReconnect"},
         {"ServiceDiscoveryMode", "ThriftTransport", "SSL", "UID"}},
        {"server type 7 is the default", {{"Host", "h"}, {"SparkServerType", "7"}}, {"Port"},
         {"ServiceDiscoveryMode"}, {}},
        // ZooKeeper by its number: the namespace is needed, no port.
        {"ZooKeeper by its number", {{"Host", "h"}, {"ServiceDiscoveryMode", "1"}}, {"ZKNamespace"}, {}, {"Port"}},
        {"an unknown mode falls back to none", {{"Host", "h"}, {"ServiceDiscoveryMode", "7"}}, {"Port"}, {},
         {"ZKNamespace"}},
        {"user and password", {{"Host", "h"}, {"Port", "1"}, {"AuthMech", "3"}}, {"UID", "PWD"}, {}, {"Port"}},
        {"an encrypted password", {{"Host", "h"}, {"Port", "1"}, {"AuthMech", "3"}, {"EncryptedPWD", "00"}},
         {"UID"}, {"PWD"}, {}},
        {"a present optional key, even empty", {{"Host", "h"}, {"Port", "1"}, {"Schema", ""}}, {}, {"SSL"},
         {"Schema"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::map<std::string, bool> requested = SettingsRequested(*m_connection, c.given);
        for (const std::string& key : c.required)
        {
            // Stops the test when the key is missing, because at() would then throw and hide which
            // key it was.
            ASSERT_EQ(1u, requested.count(key)) << key;
            EXPECT_TRUE(requested.at(key)) << key;
        }
        for (const std::string& key : c.optional)
        {
            ASSERT_EQ(1u, requested.count(key)) << key;
            EXPECT_FALSE(requested.at(key)) << key;
        }
        for (const std::string& key : c.absent)
        {
            EXPECT_EQ(0u, requested.count(key)) << key;
        }
    }
}
