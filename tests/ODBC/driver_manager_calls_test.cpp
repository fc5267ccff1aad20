// An application's whole road through unixODBC to the test driver library:
// connect in both forms, a statement, an execution and a catalog call that
// the test driver's statements refuse (they have no data engine), the
// diagnostics of those failures read back in both forms, attributes,
// release and disconnect. The connection string's password never reaches
// the driver's log or its trace, even at their most detailed levels.
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* const PASSWORD = "pw4Zq9secret";

/// The driver's log files and its trace file, one after the other.
std::string LogContents(const std::string& in_directory)
{
    std::string contents;
    for (const auto& entry : std::filesystem::directory_iterator(in_directory))
    {
        if ((entry.path().extension() == ".log") || (entry.path().extension() == ".trace"))
        {
            std::ifstream file(entry.path());
            contents.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    return contents;
}

std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[512] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, 1, state, &native, message, sizeof(message), &length)))
    {
        return "<none>";
    }
    return reinterpret_cast<const char*>(state);
}

std::u16string WideStateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLWCHAR message[512] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(in_type, in_handle, 1, state, &native, message, 512, &length)))
    {
        return u"<none>";
    }
    return std::u16string(reinterpret_cast<const char16_t*>(state));
}

class DriverManagerCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(m_directory / "odbcinst.ini") << "[Ferrow Test]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY << "\n";
        std::ofstream(m_directory / "odbc.ini") << "[FerrowDSN]\nDriver=Ferrow Test\n";
        std::ofstream(m_directory / "tavro.ini") << "[Driver]\nLogLevel=TRACE\nLogPath=" << m_directory.Path()
                                                 << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("ODBCSYSINI", m_directory.Path().c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("TAVROINI", (m_directory / "tavro.ini").c_str(), 1);
        // Read when the driver manager loads the driver: every level, each
        // line flushed.
        setenv("HK7FZ", ("9f:" + (m_directory / "driver.trace")).c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    }

    void TearDown() override
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, m_environment));
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        unsetenv("TAVROINI");
        unsetenv("HK7FZ");
    }

    FerrowTest::TempDirectory m_directory{"ferrow-dm-calls-"};
    SQLHENV m_environment = SQL_NULL_HENV;
};

TEST_F(DriverManagerCallsTest, AnAnsiApplicationConnectsExecutesReadsDiagnosticsAndDisconnects)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    const std::string in = std::string("DSN=FerrowDSN;UID=someone;PWD=") + PASSWORD + ";";
    SQLCHAR out[512] = {0};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected =
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in.c_str())), SQL_NTS, out,
                         sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << StateOf(SQL_HANDLE_DBC, connection);
    const std::string outString(reinterpret_cast<const char*>(out));
    EXPECT_EQ(static_cast<size_t>(outLength), outString.size());
    EXPECT_NE(std::string::npos, outString.find("DSN=FerrowDSN")) << outString;

    // A text attribute both ways.
    EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG,
                                             reinterpret_cast<SQLPOINTER>(const_cast<char*>("sales")), SQL_NTS));
    SQLCHAR catalog[32] = {0};
    SQLINTEGER catalogLength = 0;
    EXPECT_EQ(SQL_SUCCESS,
              SQLGetConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &catalogLength));
    EXPECT_EQ("sales", std::string(reinterpret_cast<const char*>(catalog)));

    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
    SQLCHAR query[] = "SELECT 1";
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(statement, query, SQL_NTS));
    EXPECT_EQ("HYC00", StateOf(SQL_HANDLE_STMT, statement));
    SQLCHAR table[] = "t";
    EXPECT_EQ(SQL_ERROR, SQLTables(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0));
    EXPECT_EQ("HYC00", StateOf(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_DROP));

    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));

    const std::string log = LogContents(m_directory.Path());
    EXPECT_NE(std::string::npos, log.find("SQLExecDirect")) << "no entrance lines at the trace level";
    EXPECT_NE(std::string::npos, log.find("Entering function")) << "no trace lines";
    EXPECT_EQ(std::string::npos, log.find(PASSWORD));
}

TEST_F(DriverManagerCallsTest, AWideApplicationConnectsExecutesAndReadsDiagnostics)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    std::u16string in = u"DSN=FerrowDSN;UID=s\u00E9bastien;PWD=";
    for (const char* p = PASSWORD; *p != '\0'; ++p)
    {
        in.push_back(static_cast<char16_t>(*p));
    }
    SQLWCHAR out[512] = {0};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected = SQLDriverConnectW(connection, nullptr, reinterpret_cast<SQLWCHAR*>(&in[0]), SQL_NTS,
                                                  out, 512, &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << StateOf(SQL_HANDLE_DBC, connection);
    const std::u16string outString(reinterpret_cast<const char16_t*>(out));
    EXPECT_EQ(static_cast<size_t>(outLength), outString.size());
    EXPECT_NE(std::u16string::npos, outString.find(u"UID=s\u00E9bastien"));

    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
    std::u16string query = u"SELECT '\u00E9'";
    EXPECT_EQ(SQL_ERROR, SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(&query[0]), SQL_NTS));
    EXPECT_EQ(u"HYC00", WideStateOf(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));

    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(std::string::npos, LogContents(m_directory.Path()).find(PASSWORD));
}

} // namespace
