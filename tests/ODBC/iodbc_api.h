// iODBC for the test programs that drive the test driver library through it.
// Its headers cannot be installed beside unixODBC's, which this build
// compiles against, and its symbols would clash with unixODBC's: the
// programs load libiodbc.so.2 themselves with local symbols and call it
// through the table below. The ANSI functions have the same signatures under
// both driver managers; iODBC's wide text is wchar_t (4 bytes, UTF-32), so
// the wide functions take unixODBC's declarations with SQLWCHAR* replaced.
#pragma once

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace FerrowTest {

static_assert(sizeof(wchar_t) == 4, "iODBC's wide text is 4-byte wchar_t");

// A wide function's type with iODBC's wchar_t text in place of unixODBC's
// 2-byte SQLWCHAR.
template <class T>
struct IODBCWideArgument
{
    typedef T type;
};
template <>
struct IODBCWideArgument<SQLWCHAR*>
{
    typedef wchar_t* type;
};
template <class F>
struct IODBCWideForm;
template <class R, class... A>
struct IODBCWideForm<R (*)(A...)>
{
    typedef R (*type)(typename IODBCWideArgument<A>::type...);
};

#define FERROW_IODBC_ANSI_FUNCTIONS(F) \
    F(AllocHandle)                     \
    F(BindCol)                         \
    F(BindParameter)                   \
    F(Cancel)                          \
    F(CloseCursor)                     \
    F(ColAttribute)                    \
    F(Columns)                         \
    F(DescribeCol)                     \
    F(DescribeParam)                   \
    F(Disconnect)                      \
    F(DriverConnect)                   \
    F(ExecDirect)                      \
    F(Execute)                         \
    F(Fetch)                           \
    F(FreeHandle)                      \
    F(FreeStmt)                        \
    F(GetConnectAttr)                  \
    F(GetCursorName)                   \
    F(GetData)                         \
    F(GetDescField)                    \
    F(GetDescRec)                      \
    F(GetDiagField)                    \
    F(GetDiagRec)                      \
    F(GetInfo)                         \
    F(GetStmtAttr)                     \
    F(MoreResults)                     \
    F(NumParams)                       \
    F(NumResultCols)                   \
    F(ParamData)                       \
    F(Prepare)                         \
    F(PutData)                         \
    F(RowCount)                        \
    F(SetConnectAttr)                  \
    F(SetCursorName)                   \
    F(SetDescField)                    \
    F(SetEnvAttr)                      \
    F(SetStmtAttr)                     \
    F(Tables)

#define FERROW_IODBC_WIDE_FUNCTIONS(F) \
    F(ColAttributeW)                   \
    F(ColumnsW)                        \
    F(DescribeColW)                    \
    F(DriverConnectW)                  \
    F(ExecDirectW)                     \
    F(GetConnectAttrW)                 \
    F(GetCursorNameW)                  \
    F(GetDescFieldW)                   \
    F(GetDescRecW)                     \
    F(GetDiagRecW)                     \
    F(GetInfoW)                        \
    F(PrepareW)                        \
    F(SetConnectAttrW)                 \
    F(SetCursorNameW)                  \
    F(TablesW)

// The loaded driver manager and its functions, named without "SQL".
class IODBCApi
{
public:
    IODBCApi() = default;
    IODBCApi(const IODBCApi&) = delete;
    IODBCApi& operator=(const IODBCApi&) = delete;

    ~IODBCApi()
    {
        if (nullptr != m_library)
        {
            dlclose(m_library);
        }
    }

    /// What could not be loaded ("" when everything was found).
    const std::string& Missing() const { return m_missing; }

private:
    template <class F>
    F Get(const char* in_name)
    {
        F function = (nullptr == m_library) ? nullptr : reinterpret_cast<F>(dlsym(m_library, in_name));
        if (nullptr == function)
        {
            m_missing += std::string(m_missing.empty() ? "" : ", ") + in_name;
        }
        return function;
    }

    // Kept mapped to the end of the process, as applications keep their
    // driver manager: its process-wide caches are never freed.
    void* m_library = dlopen("libiodbc.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    std::string m_missing = (nullptr == m_library) ? std::string("libiodbc.so.2: ") + dlerror() : std::string();

public:
#define FERROW_IODBC_ANSI_MEMBER(name) decltype(&::SQL##name) name = Get<decltype(&::SQL##name)>("SQL" #name);
#define FERROW_IODBC_WIDE_MEMBER(name) \
    IODBCWideForm<decltype(&::SQL##name)>::type name = Get<IODBCWideForm<decltype(&::SQL##name)>::type>("SQL" #name);
    FERROW_IODBC_ANSI_FUNCTIONS(FERROW_IODBC_ANSI_MEMBER)
    FERROW_IODBC_WIDE_FUNCTIONS(FERROW_IODBC_WIDE_MEMBER)
#undef FERROW_IODBC_ANSI_MEMBER
#undef FERROW_IODBC_WIDE_MEMBER

    /// The SQLSTATE of a handle's first diagnostic record ("<none>" without
    /// one), read in the ANSI form.
    std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle) const
    {
        return DiagnosticOf(in_type, in_handle, 1).first;
    }

    /// A record's SQLSTATE and message in the ANSI form ("<none>" and "" when
    /// there is no such record).
    std::pair<std::string, std::string> DiagnosticOf(SQLSMALLINT in_type, SQLHANDLE in_handle,
                                                     SQLSMALLINT in_record) const
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {0};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(GetDiagRec(in_type, in_handle, in_record, state, &native, message, sizeof message, &length)))
        {
            return {"<none>", ""};
        }
        return {reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(message)};
    }

    /// The same in the wide form.
    std::pair<std::wstring, std::wstring> WideDiagnosticOf(SQLSMALLINT in_type, SQLHANDLE in_handle,
                                                           SQLSMALLINT in_record) const
    {
        wchar_t state[6] = {0};
        SQLINTEGER native = 0;
        wchar_t message[1024] = {0};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(GetDiagRecW(in_type, in_handle, in_record, state, &native, message, 1024, &length)))
        {
            return {L"<none>", L""};
        }
        return {state, message};
    }
};

#undef FERROW_IODBC_ANSI_FUNCTIONS
#undef FERROW_IODBC_WIDE_FUNCTIONS

/// Text as an ANSI function takes it.
inline SQLCHAR* Text(std::string& io_text)
{
    return reinterpret_cast<SQLCHAR*>(&io_text[0]);
}

/// UTF-8 bytes of wide text and back, for applications whose ANSI text is
/// UTF-8.
inline std::string ToUtf8(const std::wstring& in_text)
{
    std::string bytes;
    for (const wchar_t character : in_text)
    {
        const uint32_t point = static_cast<uint32_t>(character);
        const int trailing = (point < 0x80) ? 0 : (point < 0x800) ? 1 : (point < 0x10000) ? 2 : 3;
        static const unsigned char LEAD[] = {0x00, 0xC0, 0xE0, 0xF0};
        bytes.push_back(static_cast<char>(LEAD[trailing] | (point >> (6 * trailing))));
        for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6)
        {
            bytes.push_back(static_cast<char>(0x80 | ((point >> shift) & 0x3F)));
        }
    }
    return bytes;
}

inline std::wstring FromUtf8(const std::string& in_bytes)
{
    std::wstring text;
    for (size_t i = 0; i < in_bytes.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(in_bytes[i++]);
        const int trailing = (lead < 0x80) ? 0 : (lead < 0xE0) ? 1 : (lead < 0xF0) ? 2 : 3;
        uint32_t point = (0 == trailing) ? lead : (lead & (0x3F >> trailing));
        for (int k = 0; k < trailing && i < in_bytes.size(); ++k)
        {
            point = (point << 6) | (static_cast<unsigned char>(in_bytes[i++]) & 0x3F);
        }
        text.push_back(static_cast<wchar_t>(point));
    }
    return text;
}

/// The driver manager's and the driver's configuration in a test's own
/// directory, named in the variables iODBC and the driver read, which are
/// removed again when it goes: odbcinst.ini registers the test driver as
/// "Ferrow Test", odbc.ini holds the data source "FerrowDSN" with the given
/// extra lines, tavro.ini the message files and the driver's log level, its
/// log written into the directory.
class IODBCConfiguration
{
public:
    IODBCConfiguration(const TempDirectory& in_directory, const std::string& in_dataSourceLines,
                       const std::string& in_logLevel)
    {
        std::ofstream(in_directory / "odbcinst.ini")
            << "[ODBC Drivers]\nFerrow Test=Installed\n\n[Ferrow Test]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY << "\n";
        std::ofstream(in_directory / "odbc.ini")
            << "[ODBC Data Sources]\nFerrowDSN=Ferrow Test\n\n[FerrowDSN]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY
            << "\n"
            << in_dataSourceLines;
        std::ofstream(in_directory / "tavro.ini")
            << "[Driver]\nLogLevel=" << in_logLevel << "\nLogPath=" << in_directory.Path()
            << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("ODBCINSTINI", (in_directory / "odbcinst.ini").c_str(), 1);
        setenv("SYSODBCINSTINI", (in_directory / "odbcinst.ini").c_str(), 1);
        setenv("ODBCINI", (in_directory / "odbc.ini").c_str(), 1);
        setenv("SYSODBCINI", (in_directory / "odbc.ini").c_str(), 1);
        setenv("TAVROINI", (in_directory / "tavro.ini").c_str(), 1);
    }

    IODBCConfiguration(const IODBCConfiguration&) = delete;
    IODBCConfiguration& operator=(const IODBCConfiguration&) = delete;

    ~IODBCConfiguration()
    {
        for (const char* name : {"ODBCINSTINI", "SYSODBCINSTINI", "ODBCINI", "SYSODBCINI", "TAVROINI"})
        {
            unsetenv(name);
        }
    }
};

/// A test with iODBC loaded, its configuration in a directory of its own and
/// an ODBC 3 environment; what the test connects and allocates through
/// Connect is released at its end.
class IODBCTest : public ::testing::Test
{
protected:
    IODBCTest(const std::string& in_prefix, const std::string& in_dataSourceLines,
              const std::string& in_logLevel = "OFF")
        : m_directory(in_prefix), m_configuration(m_directory, in_dataSourceLines, in_logLevel)
    {
    }

    void SetUp() override
    {
        ASSERT_EQ("", m_dm.Missing());
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  m_dm.SetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    }

    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_statement)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_STMT, m_statement));
        }
        if (m_isConnected)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.Disconnect(m_connection));
        }
        if (SQL_NULL_HDBC != m_connection)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_DBC, m_connection));
        }
        if (SQL_NULL_HENV != m_environment)
        {
            EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_ENV, m_environment));
        }
    }

    /// Runs a statement in the ANSI form, which must succeed.
    void ExecDirect(std::string in_query)
    {
        ASSERT_EQ(SQL_SUCCESS, m_dm.ExecDirect(m_statement, Text(in_query), SQL_NTS))
            << in_query << ": " << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    }

    /// Connects with an ANSI connection string and allocates a statement.
    void Connect(const std::string& in_connectionString)
    {
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        std::string text = in_connectionString;
        const SQLRETURN connected = m_dm.DriverConnect(m_connection, nullptr, reinterpret_cast<SQLCHAR*>(&text[0]),
                                                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(SQL_SUCCEEDED(connected)) << m_dm.StateOf(SQL_HANDLE_DBC, m_connection);
        m_isConnected = true;
        ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    TempDirectory m_directory;
    IODBCConfiguration m_configuration;
    IODBCApi m_dm;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    bool m_isConnected = false;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

} // namespace FerrowTest
