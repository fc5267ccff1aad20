// The test driver library under iODBC, whose wide text is 4-byte wchar_t:
// the program loads libiodbc.so.2 itself with local symbols (its headers
// conflict with unixODBC's, which this build uses), connects in the wide
// form with non-ASCII text, runs an execution and a catalog call that the
// test driver's statements refuse and reads their diagnostics in both forms.
// The password never reaches the driver's trace-level log.
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

const char* const PASSWORD = "pw7Kx2secret";

// iODBC's wide functions take wchar_t text.
struct IODBC
{
    SQLRETURN (*allocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    SQLRETURN (*setEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*driverConnectW)(SQLHDBC, SQLHWND, wchar_t*, SQLSMALLINT, wchar_t*, SQLSMALLINT, SQLSMALLINT*,
                                SQLUSMALLINT);
    SQLRETURN (*execDirectW)(SQLHSTMT, wchar_t*, SQLINTEGER);
    SQLRETURN (*execDirect)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    SQLRETURN (*tablesW)(SQLHSTMT, wchar_t*, SQLSMALLINT, wchar_t*, SQLSMALLINT, wchar_t*, SQLSMALLINT, wchar_t*,
                         SQLSMALLINT);
    SQLRETURN (*getDiagRecW)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, wchar_t*, SQLINTEGER*, wchar_t*, SQLSMALLINT,
                             SQLSMALLINT*);
    SQLRETURN (*getDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                            SQLSMALLINT*);
    SQLRETURN (*disconnect)(SQLHDBC);
    SQLRETURN (*freeHandle)(SQLSMALLINT, SQLHANDLE);
};

template <class T>
void Resolve(void* in_library, const char* in_name, T& out_function)
{
    out_function = reinterpret_cast<T>(dlsym(in_library, in_name));
    if (nullptr == out_function)
    {
        throw std::runtime_error(std::string("missing ") + in_name);
    }
}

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

class IODBCCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(m_directory / "odbcinst.ini") << "[ODBC Drivers]\nFerrow Test=Installed\n\n[Ferrow Test]\nDriver="
                                                    << FERROW_TEST_DRIVER_LIBRARY << "\n";
        std::ofstream(m_directory / "odbc.ini") << "[ODBC Data Sources]\nFerrowDSN=Ferrow Test\n\n[FerrowDSN]\nDriver="
                                                << FERROW_TEST_DRIVER_LIBRARY << "\n";
        std::ofstream(m_directory / "tavro.ini") << "[Driver]\nLogLevel=TRACE\nLogPath=" << m_directory.Path()
                                                 << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("ODBCINSTINI", (m_directory / "odbcinst.ini").c_str(), 1);
        setenv("SYSODBCINSTINI", (m_directory / "odbcinst.ini").c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("SYSODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("TAVROINI", (m_directory / "tavro.ini").c_str(), 1);
        // Kept mapped to the end, as applications keep their driver manager.
        m_library = dlopen("libiodbc.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(nullptr, m_library) << dlerror();
        Resolve(m_library, "SQLAllocHandle", m_dm.allocHandle);
        Resolve(m_library, "SQLSetEnvAttr", m_dm.setEnvAttr);
        Resolve(m_library, "SQLDriverConnectW", m_dm.driverConnectW);
        Resolve(m_library, "SQLExecDirectW", m_dm.execDirectW);
        Resolve(m_library, "SQLExecDirect", m_dm.execDirect);
        Resolve(m_library, "SQLTablesW", m_dm.tablesW);
        Resolve(m_library, "SQLGetDiagRecW", m_dm.getDiagRecW);
        Resolve(m_library, "SQLGetDiagRec", m_dm.getDiagRec);
        Resolve(m_library, "SQLDisconnect", m_dm.disconnect);
        Resolve(m_library, "SQLFreeHandle", m_dm.freeHandle);
    }

    void TearDown() override
    {
        if (nullptr != m_library)
        {
            dlclose(m_library);
        }
        for (const char* name : {"ODBCINSTINI", "SYSODBCINSTINI", "ODBCINI", "SYSODBCINI", "TAVROINI"})
        {
            unsetenv(name);
        }
    }

    std::wstring WideState(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        wchar_t state[6] = {0};
        wchar_t message[512] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(m_dm.getDiagRecW(in_type, in_handle, 1, state, &native, message, 512, &length)))
        {
            return L"<none>";
        }
        return state;
    }

    std::string State(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        SQLCHAR state[6] = {0};
        SQLCHAR message[512] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(m_dm.getDiagRec(in_type, in_handle, 1, state, &native, message, sizeof(message), &length)))
        {
            return "<none>";
        }
        return reinterpret_cast<const char*>(state);
    }

    FerrowTest::TempDirectory m_directory{"ferrow-iodbc-calls-"};
    void* m_library = nullptr;
    IODBC m_dm{};
};

TEST_F(IODBCCallsTest, AWideApplicationConnectsExecutesAndReadsDiagnostics)
{
    SQLHENV environment = SQL_NULL_HENV;
    ASSERT_EQ(SQL_SUCCESS, m_dm.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    ASSERT_TRUE(SQL_SUCCEEDED(
        m_dm.setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, m_dm.allocHandle(SQL_HANDLE_DBC, environment, &connection));

    std::wstring in = L"DSN=FerrowDSN;UID=s\u00E9bastien;PWD=";
    for (const char* p = PASSWORD; *p != '\0'; ++p)
    {
        in.push_back(static_cast<wchar_t>(*p));
    }
    wchar_t out[512] = {0};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected =
        m_dm.driverConnectW(connection, nullptr, &in[0], SQL_NTS, out, 512, &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << State(SQL_HANDLE_DBC, connection);
    // iODBC reports the length of a wide out string in bytes.
    const std::wstring outString(out);
    EXPECT_NE(std::wstring::npos, outString.find(L"UID=s\u00E9bastien"));

    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, m_dm.allocHandle(SQL_HANDLE_STMT, connection, &statement));
    std::wstring query = L"SELECT '\u00E9'";
    EXPECT_EQ(SQL_ERROR, m_dm.execDirectW(statement, &query[0], SQL_NTS));
    EXPECT_EQ(L"HYC00", WideState(SQL_HANDLE_STMT, statement));
    std::wstring table = L"t";
    EXPECT_EQ(SQL_ERROR, m_dm.tablesW(statement, nullptr, 0, nullptr, 0, &table[0], SQL_NTS, nullptr, 0));
    EXPECT_EQ(L"HYC00", WideState(SQL_HANDLE_STMT, statement));
    SQLCHAR narrowQuery[] = "SELECT 1";
    EXPECT_EQ(SQL_ERROR, m_dm.execDirect(statement, narrowQuery, SQL_NTS));
    EXPECT_EQ("HYC00", State(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, m_dm.freeHandle(SQL_HANDLE_STMT, statement));

    EXPECT_EQ(SQL_SUCCESS, m_dm.disconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, m_dm.freeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, m_dm.freeHandle(SQL_HANDLE_ENV, environment));

    const std::string log = LogContents(m_directory.Path());
    EXPECT_NE(std::string::npos, log.find("SQLExecDirectW")) << "no entrance lines at the trace level";
    EXPECT_EQ(std::string::npos, log.find(PASSWORD));
}

} // namespace
