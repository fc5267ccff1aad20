// The direct calls of an application through iODBC, whose wide text is
// UTF-32 (4-byte SQLWCHAR): the driver's name, descriptor fields and cursor
// names read and set in both forms. iODBC reaches a driver that has wide
// functions only through them and converts the ANSI calls itself, so the
// ANSI results here (lengths among them) are partly the driver manager's.
// Its headers are not installed beside unixODBC's: the program loads it and
// calls it through pointers, with 4-byte wide text of its own.
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

typedef uint32_t WideChar; // iODBC's SQLWCHAR

struct IODBC
{
    // Kept mapped to the end of the process, as applications keep their
    // driver manager.
    void* library = dlopen("libiodbc.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

    template <class F>
    F Get(const char* in_name) const
    {
        return reinterpret_cast<F>(dlsym(library, in_name));
    }

    SQLRETURN (*AllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = Get<decltype(AllocHandle)>("SQLAllocHandle");
    SQLRETURN (*FreeHandle)(SQLSMALLINT, SQLHANDLE) = Get<decltype(FreeHandle)>("SQLFreeHandle");
    SQLRETURN (*SetEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = Get<decltype(SetEnvAttr)>("SQLSetEnvAttr");
    SQLRETURN(*DriverConnect)
    (SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
     SQLUSMALLINT) = Get<decltype(DriverConnect)>("SQLDriverConnect");
    SQLRETURN (*Disconnect)(SQLHDBC) = Get<decltype(Disconnect)>("SQLDisconnect");
    SQLRETURN(*GetDiagRec)
    (SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
     SQLSMALLINT*) = Get<decltype(GetDiagRec)>("SQLGetDiagRec");
    SQLRETURN(*GetInfo)
    (SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = Get<decltype(GetInfo)>("SQLGetInfo");
    SQLRETURN(*GetInfoW)
    (SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = Get<decltype(GetInfoW)>("SQLGetInfoW");
    SQLRETURN(*GetStmtAttr)
    (SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = Get<decltype(GetStmtAttr)>("SQLGetStmtAttr");
    SQLRETURN(*SetDescField)
    (SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER) = Get<decltype(SetDescField)>("SQLSetDescField");
    SQLRETURN(*GetDescFieldW)
    (SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER,
     SQLINTEGER*) = Get<decltype(GetDescFieldW)>("SQLGetDescFieldW");
    SQLRETURN(*GetDescRec)
    (SQLHDESC, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLSMALLINT*, SQLLEN*, SQLSMALLINT*,
     SQLSMALLINT*, SQLSMALLINT*) = Get<decltype(GetDescRec)>("SQLGetDescRec");
    SQLRETURN (*SetCursorNameW)(SQLHSTMT, WideChar*, SQLSMALLINT) = Get<decltype(SetCursorNameW)>("SQLSetCursorNameW");
    SQLRETURN(*GetCursorName)
    (SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*) = Get<decltype(GetCursorName)>("SQLGetCursorName");
    SQLRETURN(*GetCursorNameW)
    (SQLHSTMT, WideChar*, SQLSMALLINT, SQLSMALLINT*) = Get<decltype(GetCursorNameW)>("SQLGetCursorNameW");

    /// Whether the library and every function were found.
    bool IsComplete() const
    {
        const void* functions[] = {
            reinterpret_cast<const void*>(AllocHandle),    reinterpret_cast<const void*>(FreeHandle),
            reinterpret_cast<const void*>(SetEnvAttr),     reinterpret_cast<const void*>(DriverConnect),
            reinterpret_cast<const void*>(Disconnect),     reinterpret_cast<const void*>(GetDiagRec),
            reinterpret_cast<const void*>(GetInfo),        reinterpret_cast<const void*>(GetInfoW),
            reinterpret_cast<const void*>(GetStmtAttr),    reinterpret_cast<const void*>(SetDescField),
            reinterpret_cast<const void*>(GetDescFieldW),  reinterpret_cast<const void*>(GetDescRec),
            reinterpret_cast<const void*>(SetCursorNameW), reinterpret_cast<const void*>(GetCursorName),
            reinterpret_cast<const void*>(GetCursorNameW)};
        for (const void* function : functions)
        {
            if (nullptr == function)
            {
                return false;
            }
        }
        return nullptr != library;
    }

    ~IODBC()
    {
        if (nullptr != library)
        {
            dlclose(library);
        }
    }
};

std::basic_string<WideChar> Wide(const std::string& in_ascii)
{
    return std::basic_string<WideChar>(in_ascii.begin(), in_ascii.end());
}

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

class IODBCDirectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dm.IsComplete()) << dlerror();
        std::ofstream(m_directory / "odbcinst.ini") << "[Ferrow Test]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY << "\n";
        std::ofstream(m_directory / "odbc.ini") << "";
        std::ofstream(m_directory / "tavro.ini") << "[Driver]\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("ODBCINSTINI", (m_directory / "odbcinst.ini").c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("TAVROINI", (m_directory / "tavro.ini").c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  m_dm.SetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const SQLRETURN connected = m_dm.DriverConnect(m_connection, nullptr, Text("DRIVER={Ferrow Test};"), SQL_NTS,
                                                       nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(connected)) << StateOf(SQL_HANDLE_DBC, m_connection);
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    void TearDown() override
    {
        if (nullptr != m_statement)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_STMT, m_statement));
            EXPECT_EQ(SQL_SUCCESS, m_dm.Disconnect(m_connection));
        }
        if (nullptr != m_connection)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_DBC, m_connection));
        }
        if (nullptr != m_environment)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_ENV, m_environment));
        }
        unsetenv("ODBCINSTINI");
        unsetenv("ODBCINI");
        unsetenv("TAVROINI");
    }

    std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {0};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(m_dm.GetDiagRec(in_type, in_handle, 1, state, &native, message, sizeof message, &length)))
        {
            return "<none>";
        }
        return reinterpret_cast<const char*>(state);
    }

    FerrowTest::TempDirectory m_directory{"ferrow-iodbc-"};
    IODBC m_dm;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

TEST_F(IODBCDirectTest, TheDriverNameComesInBothFormsWithFourByteWideText)
{
    SQLCHAR ansi[64] = {0};
    SQLSMALLINT ansiLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetInfo(m_connection, SQL_DBMS_NAME, ansi, sizeof ansi, &ansiLength));
    const std::string name(reinterpret_cast<const char*>(ansi));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(static_cast<SQLSMALLINT>(name.size()), ansiLength);
    WideChar wide[64] = {0};
    SQLSMALLINT wideLength = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetInfoW(m_connection, SQL_DBMS_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(Wide(name), std::basic_string<WideChar>(wide));
    EXPECT_EQ(static_cast<SQLSMALLINT>(4 * name.size()), wideLength);
}

TEST_F(IODBCDirectTest, DescriptorNamesAndCursorNamesCrossBetweenTheForms)
{
    SQLHDESC ipd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, m_dm.GetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetDescField(ipd, 1, SQL_DESC_NAME, Text("param"), SQL_NTS));
    WideChar wide[16] = {0};
    SQLINTEGER wideLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetDescFieldW(ipd, 1, SQL_DESC_NAME, wide, sizeof wide, &wideLength));
    EXPECT_EQ(Wide("param"), std::basic_string<WideChar>(wide));
    EXPECT_EQ(20, wideLength);
    SQLCHAR name[4] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_dm.GetDescRec(ipd, 1, name, sizeof name, &nameLength, &type, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr));
    EXPECT_EQ("par", std::string(reinterpret_cast<const char*>(name)));

    std::basic_string<WideChar> cursor = Wide("orders_cursor");
    ASSERT_EQ(SQL_SUCCESS, m_dm.SetCursorNameW(m_statement, &cursor[0], SQL_NTS));
    SQLCHAR ansiCursor[32] = {0};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetCursorName(m_statement, ansiCursor, sizeof ansiCursor, &length));
    EXPECT_EQ("orders_cursor", std::string(reinterpret_cast<const char*>(ansiCursor)));
    EXPECT_EQ(13, length);
    WideChar wideCursor[8] = {0};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_dm.GetCursorNameW(m_statement, wideCursor, 8, &length));
    EXPECT_EQ(Wide("orders_"), std::basic_string<WideChar>(wideCursor));
    EXPECT_EQ(13, length);
}

} // namespace
