// The test driver library under iODBC, whose wide text is 4-byte wchar_t:
// the program loads libiodbc.so.2 itself with local symbols (its headers
// conflict with unixODBC's, which this build uses), connects in the wide
// form with non-ASCII text, runs an execution and a catalog call that the
// test driver's statements refuse and reads their diagnostics in both forms.
// The password never reaches the driver's trace-level log.
#include "iodbc_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* const PASSWORD = "pw7Kx2secret";

std::string LogContents(const std::string& in_directory)
{
    std::string contents;
    for (const auto& entry : std::filesystem::directory_iterator(in_directory))
    {
        if (entry.path().extension() == ".log")
        {
            std::ifstream file(entry.path());
            contents.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    return contents;
}

class IODBCCallsTest : public FerrowTest::IODBCTest
{
protected:
    IODBCCallsTest() : IODBCTest("ferrow-iodbc-calls-", "", "TRACE") {}
};

TEST_F(IODBCCallsTest, AWideApplicationConnectsExecutesAndReadsDiagnostics)
{
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    std::wstring in = L"DSN=FerrowDSN;UID=s\u00E9bastien;PWD=";
    in += std::wstring(PASSWORD, PASSWORD + std::strlen(PASSWORD));
    wchar_t out[512] = {0};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected =
        m_dm.DriverConnectW(m_connection, nullptr, &in[0], SQL_NTS, out, 512, &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << m_dm.StateOf(SQL_HANDLE_DBC, m_connection);
    m_isConnected = true;
    const std::wstring outString(out);
    EXPECT_NE(std::wstring::npos, outString.find(L"UID=s\u00E9bastien"));

    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    std::wstring query = L"SELECT '\u00E9'";
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirectW(m_statement, &query[0], SQL_NTS));
    EXPECT_EQ(L"HYC00", m_dm.WideDiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).first);
    std::wstring table = L"t";
    EXPECT_EQ(SQL_ERROR, m_dm.TablesW(m_statement, nullptr, 0, nullptr, 0, &table[0], SQL_NTS, nullptr, 0));
    EXPECT_EQ(L"HYC00", m_dm.WideDiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).first);
    std::string narrowQuery = "SELECT 1";
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirect(m_statement, FerrowTest::Text(narrowQuery), SQL_NTS));
    EXPECT_EQ("HYC00", m_dm.StateOf(SQL_HANDLE_STMT, m_statement));

    const std::string log = LogContents(m_directory.Path());
    EXPECT_NE(std::string::npos, log.find("SQLExecDirectW")) << "no entrance lines at the trace level";
    EXPECT_EQ(std::string::npos, log.find(PASSWORD));
}

} // namespace
