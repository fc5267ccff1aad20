// Connection keys reaching the product through the real unixODBC driver
// manager, by DSN and by "DRIVER=...", with the driver configuration's test
// switch on: the connect-time test warning, the straggler bounds and the
// announcements of test settings in the connection log. Those connects end
// in a refusal at a closed port. Keys whose empty value is refused, against
// the test server in this process: the failed connect frees without a call
// to the server, and its error keeps its record.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

class ProductKeysUnixODBCTest : public UnixODBCTest
{
protected:
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        // The [Driver] section is the file's last: the switch lands in it.
        std::ofstream(m_directory / "tavro.ferrowodbc.ini", std::ios::app) << "EnableTestSettings=1\n";
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        return "[WarningDSN]\nDriver=Ferrow Product\nHost=localhost\nPort=1\nEnableConnectionWarningTest=1\n"
               "EnableStragglerDownloadEmulation=1\nNumStragglers=2\n";
    }

    const char* LogLevel() const override { return "WARNING"; }

    // Every diagnostic record of a failed connect on a fresh handle.
    std::vector<Diagnostic> FailedConnect(const std::string& in_connectionString)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        EXPECT_EQ(SQL_ERROR, SQLDriverConnect(connection, nullptr, Text(in_connectionString), SQL_NTS, nullptr, 0,
                                              nullptr, SQL_DRIVER_NOPROMPT));
        std::vector<Diagnostic> records;
        for (SQLSMALLINT record = 1;; ++record)
        {
            const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, connection, record);
            if ("<none>" == diagnostic.m_state)
            {
                break;
            }
            records.push_back(diagnostic);
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        return records;
    }

    std::string Logs() const { return DriverLogsIn(m_directory.Path()); }
};

bool HasState(const std::vector<Diagnostic>& in_records, const std::string& in_state, const std::string& in_text)
{
    for (const Diagnostic& record : in_records)
    {
        if (in_state == record.m_state && std::string::npos != record.m_message.find(in_text))
        {
            return true;
        }
    }
    return false;
}

std::string Listed(const std::vector<Diagnostic>& in_records)
{
    std::string text;
    for (const Diagnostic& record : in_records)
    {
        text += record.m_state + " " + record.m_message + "\n";
    }
    return text;
}

} // namespace

TEST_F(ProductKeysUnixODBCTest, TestKeysOfADataSourceWorkWithTheSwitchOn)
{
    const std::vector<Diagnostic> records = FailedConnect("DSN=WarningDSN");
    // The connect fails at the closed port, after the test warning.
    EXPECT_TRUE(HasState(records, "08001", "refused the connection")) << Listed(records);
    EXPECT_TRUE(HasState(records, "01000", "EnableConnectionWarningTest")) << Listed(records);
    const std::string logs = Logs();
    EXPECT_NE(std::string::npos,
              logs.find("The configuration EnableStragglerDownloadEmulation is passed in. It should be use for testing"))
        << logs;
    EXPECT_EQ(std::string::npos, logs.find("Test settings ignored")) << logs;
}

// Empty values refused at connect, narrow and wide; the handle is freed
// right after the failed connect (no SQLDisconnect), the way an application
// gives up. Schema= is taken as the default schema and connects; a schema
// the server does not know fails after the session opened, which the
// failed connect closes itself.
TEST_F(ProductKeysUnixODBCTest, AFailedConnectFreesWithoutCallingTheServerAndKeepsItsRecord)
{
    FerrowTestServer::HS2Server server;
    const std::string port = std::to_string(server.Start());
    const std::string catalogText = "An empty catalog name cannot become the current catalog.";
    struct Case
    {
        const char* keys; // first, so that they win over the defaults after them
        const char* state; // of the first record; empty for a connect that succeeds
        std::string text;
    };
    const Case cases[] = {
        {"Catalog=", "HY000", catalogText},
        {"Catalog= ", "HY000", catalogText},
        {"Catalog=;Schema=", "HY000", catalogText},
        {"Catalog=;SparkServerType=1", "HY000", catalogText},
        {"Host=", "08001", "could not be resolved"},
        {"Port=", "HY000", "Invalid port number given in Port"},
        {"WebHDFSPort=", "HY000", "Invalid port number given in WebHDFSPort"},
        {"ResultFileUrlExpiryHttpCodeRanges=", "HY000", "Invalid list of HTTP status code ranges"},
        {"Schema=", "", ""},
        // The server's SCHEMA_NOT_FOUND, as Spark refuses an unknown schema:
        // at protocol V10 the schema is set by a statement once the session
        // is open, whose failure the connect reports naming the server's.
        {"Schema=no_such_schema", "HY000", "SQLSTATE 42704: Error running query: [SCHEMA_NOT_FOUND]"},
    };
    for (const Case& c : cases)
    {
        for (const bool wide : {false, true})
        {
            SCOPED_TRACE(std::string(c.keys) + (wide ? " (wide)" : " (narrow)"));
            const std::string text = std::string("DRIVER={Ferrow Product};") + c.keys + ";Host=127.0.0.1;Port=" + port +
                                     ";AuthMech=0;ThriftTransport=0";
            SQLHDBC connection = SQL_NULL_HDBC;
            ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
            const SQLRETURN connected = DriverConnectNoPrompt(connection, text, wide);
            const Diagnostic first = DiagnosticOf(SQL_HANDLE_DBC, connection);
            if (std::string(c.state).empty())
            {
                EXPECT_EQ(SQL_SUCCESS, connected) << first.m_message;
                EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
            }
            else
            {
                EXPECT_EQ(SQL_ERROR, connected);
                EXPECT_EQ(c.state, first.m_state) << first.m_message;
                EXPECT_NE(std::string::npos, first.m_message.find(c.text)) << first.m_message;
            }
            const size_t calls = server.Calls().size();
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
            EXPECT_EQ(calls, server.Calls().size());
        }
    }
}

TEST_F(ProductKeysUnixODBCTest, StragglerBoundsFailTheConnectWithTheirValue)
{
    struct Case
    {
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"StragglerDownloadQuantile=1.01", "StragglerDownloadQuantile must lie between 0 and 1: 1.01"},
        {"StragglerDownloadMultiplier=-2", "StragglerDownloadMultiplier must not be negative: -2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        const std::vector<Diagnostic> records =
            FailedConnect(std::string("DRIVER={Ferrow Product};Host=localhost;Port=1;") + c.keys);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ("HY000", records.front().m_state) << Listed(records);
        EXPECT_NE(std::string::npos, records.front().m_message.find(c.text)) << Listed(records);
    }
    // Within the bounds the connect goes on to the closed port, which the
    // client cannot connect to.
    const std::vector<Diagnostic> inside = FailedConnect(
        "DRIVER={Ferrow Product};Host=localhost;Port=1;StragglerDownloadQuantile=1.0;StragglerDownloadMultiplier=0");
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ("08001", inside.front().m_state) << Listed(inside);
    for (const Diagnostic& record : inside)
    {
        EXPECT_EQ(std::string::npos, record.m_message.find("Straggler")) << Listed(inside);
    }
}
