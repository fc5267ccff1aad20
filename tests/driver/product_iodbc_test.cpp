// The product library under iODBC, whose wide text is 4-byte UTF-32: a
// connect to the test server through the wide functions, answered in them,
// wide statement text with a NUL inside its length refused whole, and wide
// statement text and a wide text parameter whose lengths count their
// terminating NUL (as Qt counts it) taken without it.
#include "iodbc_api.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Starts the server first: the data source names its port.
struct ServerFirst
{
    ServerFirst() : m_port(m_server.Start()) {}
    FerrowTestServer::HS2Server m_server;
    int m_port;
};

class ProductIODBCTest : public ServerFirst, public FerrowTest::IODBCTest
{
protected:
    ProductIODBCTest()
        : IODBCTest("ferrow-product-iodbc-", "[ODBC Data Sources]\n")
    {
        const std::string configuration = m_directory / "tavro.ferrowodbc.ini";
        std::ofstream(configuration) << "[Driver]\nLogLevel=OFF\nLogPath=" << m_directory.Path()
                                     << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("TAVROFERROWINI", configuration.c_str(), 1);
    }
    ~ProductIODBCTest() override { unsetenv("TAVROFERROWINI"); }
};

std::wstring Wide(const std::string& in_ascii)
{
    return std::wstring(in_ascii.begin(), in_ascii.end());
}

class ProductIODBCStatementTest : public ProductIODBCTest
{
protected:
    void SetUp() override
    {
        ProductIODBCTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        std::wstring text = Wide(std::string("DRIVER=") + FERROW_PRODUCT_DRIVER_LIBRARY +
                                 ";Host=127.0.0.1;Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0");
        ASSERT_TRUE(SQL_SUCCEEDED(
            m_dm.DriverConnectW(m_connection, nullptr, &text[0], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
        m_isConnected = true;
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // The first column of the first row as wide text, with its length in
    // bytes.
    std::pair<std::wstring, SQLLEN> FirstValue()
    {
        wchar_t value[64] = {0};
        SQLLEN length = 0;
        EXPECT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 1, SQL_C_WCHAR, value, sizeof value, &length));
        m_dm.FreeStmt(m_statement, SQL_CLOSE);
        return {std::wstring(value), length};
    }
};

} // namespace

TEST_F(ProductIODBCTest, AWideConnectReportsTheServer)
{
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    std::wstring text = Wide(std::string("DRIVER=") + FERROW_PRODUCT_DRIVER_LIBRARY +
                             ";Host=127.0.0.1;Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0");
    const SQLRETURN connected =
        m_dm.DriverConnectW(m_connection, nullptr, &text[0], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << m_dm.StateOf(SQL_HANDLE_DBC, m_connection);
    m_isConnected = true;
    // SQL_DRIVER_NAME: the file name of the library iODBC loaded.
    const std::string library = FERROW_PRODUCT_DRIVER_LIBRARY;
    const std::pair<SQLUSMALLINT, std::string> answers[] = {
        {SQL_DBMS_NAME, "Spark SQL"}, {SQL_DBMS_VER, "3.5.1"}, {SQL_DRIVER_NAME, library.substr(library.rfind('/') + 1)}};
    for (const auto& expected : answers)
    {
        wchar_t wide[64] = {0};
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQL_SUCCESS, m_dm.GetInfoW(m_connection, expected.first, wide, sizeof wide, &length));
        EXPECT_EQ(Wide(expected.second), std::wstring(wide));
        EXPECT_EQ(static_cast<SQLSMALLINT>(4 * expected.second.size()), length);
    }
    EXPECT_EQ(1u, m_server.OpenSessions().size());
}

TEST_F(ProductIODBCTest, AWideStatementWithANulInsideItsLengthIsRefusedWhole)
{
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    std::wstring text = Wide(std::string("DRIVER=") + FERROW_PRODUCT_DRIVER_LIBRARY +
                             ";Host=127.0.0.1;Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0");
    ASSERT_TRUE(SQL_SUCCEEDED(
        m_dm.DriverConnectW(m_connection, nullptr, &text[0], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    m_isConnected = true;
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    // U+1F600, one 4-byte code unit here, is one character before the NUL.
    std::wstring statement = std::wstring(L"SELECT '\U0001F600'") + L'\0' + L" FROM t";
    const size_t callsBefore = m_server.Calls().size();
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirectW(m_statement, &statement[0],
                                          static_cast<SQLINTEGER>(statement.size())));
    const auto diagnostic = m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ("42000", diagnostic.first) << diagnostic.second;
    EXPECT_NE(std::string::npos, diagnostic.second.find("character 11")) << diagnostic.second;
    EXPECT_EQ(callsBefore, m_server.Calls().size());
}

TEST_F(ProductIODBCStatementTest, WideTextCountingItsTerminatorRunsWithoutIt)
{
    std::wstring statement = std::wstring(L"SELECT 41 + 1") + L'\0';
    ASSERT_TRUE(SQL_SUCCEEDED(m_dm.ExecDirectW(m_statement, &statement[0], static_cast<SQLINTEGER>(statement.size()))))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    EXPECT_EQ((std::pair<std::wstring, SQLLEN>{L"42", 8}), FirstValue());
}

TEST_F(ProductIODBCStatementTest, AWideParameterCountingItsTerminatorIsTakenWithoutIt)
{
    std::wstring statement = L"SELECT ? AS echoed";
    ASSERT_EQ(SQL_SUCCESS, m_dm.PrepareW(m_statement, &statement[0], SQL_NTS));
    // Four-byte code units: the length counts 5 characters and the NUL.
    std::wstring value = std::wstring(L"h\u00E9llo") + L'\0';
    SQLLEN length = static_cast<SQLLEN>(sizeof(wchar_t) * value.size());
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0,
                                              &value[0], length, &length));
    ASSERT_TRUE(SQL_SUCCEEDED(m_dm.Execute(m_statement))) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    EXPECT_EQ((std::pair<std::wstring, SQLLEN>{L"h\u00E9llo", 20}), FirstValue());
}

namespace {

// The first cell of the current result's next row as text; "" when the fetch
// fails.
std::string NextCell(FerrowTest::IODBCApi& in_dm, SQLHSTMT in_statement)
{
    if (SQL_SUCCESS != in_dm.Fetch(in_statement))
    {
        return "";
    }
    char cell[64] = {};
    SQLLEN indicator = 0;
    EXPECT_EQ(SQL_SUCCESS, in_dm.GetData(in_statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator));
    return cell;
}

} // namespace

// iODBC, like unixODBC, takes SQLCancel with nothing running on an open
// cursor as a close (a fetch after it is a sequence error), and passes the
// next execute on: the driver has closed its cursor too, so it runs.
TEST_F(ProductIODBCTest, AnIdleCancelOnAnOpenCursorClosesItAsTheDriverManagerDoes)
{
    Connect(std::string("DRIVER=") + FERROW_PRODUCT_DRIVER_LIBRARY + ";Host=127.0.0.1;Port=" + std::to_string(m_port) +
            ";AuthMech=0;ThriftTransport=0");
    for (const int fetched : {0, 1})
    {
        SCOPED_TRACE(fetched);
        ExecDirect("SELECT 41");
        if (1 == fetched)
        {
            EXPECT_EQ("41", NextCell(m_dm, m_statement));
        }
        EXPECT_EQ(SQL_SUCCESS, m_dm.Cancel(m_statement));
        EXPECT_EQ(SQL_ERROR, m_dm.Fetch(m_statement));
        EXPECT_EQ("S1010", m_dm.StateOf(SQL_HANDLE_STMT, m_statement));
        ExecDirect("SELECT 42");
        EXPECT_EQ("42", NextCell(m_dm, m_statement));
        EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));
    }
}

// After SQL_NO_DATA the cursor is still open on both sides: iODBC refuses
// the execute itself, and SQLCloseCursor lets the next one run.
TEST_F(ProductIODBCTest, AnExecuteAfterTheLastRowRunsOnceTheCursorIsClosed)
{
    Connect(std::string("DRIVER=") + FERROW_PRODUCT_DRIVER_LIBRARY + ";Host=127.0.0.1;Port=" + std::to_string(m_port) +
            ";AuthMech=0;ThriftTransport=0");
    ExecDirect("SELECT 41");
    EXPECT_EQ("41", NextCell(m_dm, m_statement));
    EXPECT_EQ(SQL_NO_DATA, m_dm.Fetch(m_statement));
    std::string next = "SELECT 42";
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirect(m_statement, FerrowTest::Text(next), SQL_NTS));
    EXPECT_EQ("24000", m_dm.StateOf(SQL_HANDLE_STMT, m_statement));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));
    ExecDirect("SELECT 42");
    EXPECT_EQ("42", NextCell(m_dm, m_statement));
}

// A server's error on a wide statement naming a table with a character
// outside ASCII: its wide record read back whole, the driver's prefix, the
// server's text to its last character, and a length that counts it. (The
// ANSI form is iODBC's own conversion of this record, which stops at the
// first character the C locale cannot hold.)
TEST_F(ProductIODBCStatementTest, AServerErrorOnAWideStatementIsReadBackWhole)
{
    std::wstring statement = L"SELECT * FROM caf\u00E9_missing";
    ASSERT_EQ(SQL_ERROR, m_dm.ExecDirectW(m_statement, &statement[0], SQL_NTS));
    const std::wstring tail = L"`caf\u00E9_missing` cannot be found. Verify the spelling and correctness of the schema and "
                              L"catalog.";
    const auto wide = m_dm.WideDiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ(L"42P01", wide.first);
    EXPECT_EQ(0u, wide.second.find(L"[Tavro][FerrowODBC] (10500) ")) << FerrowTest::ToUtf8(wide.second);
    ASSERT_GE(wide.second.size(), tail.size()) << FerrowTest::ToUtf8(wide.second);
    EXPECT_EQ(tail, wide.second.substr(wide.second.size() - tail.size())) << FerrowTest::ToUtf8(wide.second);
    wchar_t message[1024] = {0};
    SQLSMALLINT length = 0;
    SQLINTEGER native = 0;
    wchar_t state[6] = {0};
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetDiagRecW(SQL_HANDLE_STMT, m_statement, 1, state, &native, message, 1024, &length));
    EXPECT_EQ(static_cast<SQLSMALLINT>(wide.second.size()), length);
}
