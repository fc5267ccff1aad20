// The test driver library whose connections stand on the common connection
// base, loaded by unixODBC from a temporary odbcinst.ini: the common keys
// reach the application through SQLGetInfo and SQLEndTran, and the
// configuration test hook fails the connect with the driver-support text.
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Drives the test driver library through the ODBC API of a real driver manager, so a
// connection-string key is followed from SQLDriverConnect into the driver and back out through
// information calls or diagnostics. The fixture writes its ini files into a temporary directory,
// points the environment variables at them and only then allocates the handles. Connect puts the
// driver's name in front of the keys under test. Teardown frees the handles and clears the
// variables, so no test sees the configuration of another.
class DSDriverManagerTest : public ::testing::Test
{
protected:
    DSDriverManagerTest() : m_directory("ferrow-ds-dm-")
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the driver manager reads it.
        std::ofstream(m_directory / "odbcinst.ini") << "[Ferrow DS Test]\nDriver=" << FERROW_DS_TEST_DRIVER_LIBRARY
                                                    << "\n";
        std::ofstream(m_directory / "odbc.ini") << "";
        std::ofstream(m_directory / "tavro.ini") << "[Driver]\nLogLevel=INFO\nLogPath=" << m_directory.Path()
                                                 << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names a file. Both
        // must be set before the first ODBC call.
        setenv("ODBCSYSINI", m_directory.Path().c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("TAVROINI", (m_directory / "tavro.ini").c_str(), 1);
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        // ODBC wants the version declared before a connection handle can be allocated on the
        // environment.
        EXPECT_EQ(SQL_SUCCESS, SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    }

    ~DSDriverManagerTest() override
    {
        // Child before parent: an environment cannot be freed while a connection is still
        // allocated on it.
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        unsetenv("TAVROINI");
    }

    SQLRETURN Connect(const std::string& in_keys)
    {
        const std::string text = "DRIVER={Ferrow DS Test};" + in_keys;
        return SQLDriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }

    // Destroyed after the destructor's body has run, so it outlives the handles freed there.
    FerrowTest::TempDirectory m_directory;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
};

} // namespace

TEST_F(DSDriverManagerTest, CommonKeysReachTheApplication)
{
    ASSERT_TRUE(SQL_SUCCEEDED(Connect("MaxTableNameLen=128;IgnoreTransactions=1")));
    SQLUSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_MAX_TABLE_NAME_LEN, &length, sizeof(length), nullptr));
    EXPECT_EQ(128, length);
    // Not configured: the base's default.
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_MAX_SCHEMA_NAME_LEN, &length, sizeof(length), nullptr));
    EXPECT_EQ(256, length);

    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK));
    // A connection handle can only be freed once it is disconnected, which the fixture's
    // destructor relies on.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
}

TEST_F(DSDriverManagerTest, ConfigValToTestFailsTheConnectWithTheResolvedValue)
{
    // Port appears twice: as the name to look up and as the setting itself, whose 10000 the
    // message must quote.
    EXPECT_EQ(SQL_ERROR, Connect("ConfigValToTest=Port;Port=10000"));
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, 1, state, &native, text, sizeof(text), &length));
    EXPECT_STREQ("HY000", reinterpret_cast<char*>(state));
    const std::string message(reinterpret_cast<char*>(text));
    EXPECT_NE(std::string::npos, message.find("[DriverSupport]")) << message;
    EXPECT_NE(std::string::npos, message.find("ConfigValToTest: the setting Port resolved to the value \"10000\""))
        << message;
    EXPECT_EQ(11009, native);
}
