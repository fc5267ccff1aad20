// What the programs that link unixODBC as applications do share: the test
// driver library (or others a fixture names, each with its configuration
// file) registered in a temporary odbcinst.ini, two data sources in
// a temporary odbc.ini ("FerrowDSN" plain, "SampleDSN" with the test driver's
// sample tables), an ODBC 3 environment, the diagnostics read back, the
// results read as text, and the test's own UTF-8 and UTF-16 conversions
// (wide text under unixODBC is 2-byte UTF-16).
#pragma once

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace FerrowTest {

inline SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

inline SQLCHAR* Text(const std::string& in_text)
{
    return Text(in_text.c_str());
}

inline SQLWCHAR* WideText(std::u16string& io_text)
{
    return reinterpret_cast<SQLWCHAR*>(&io_text[0]);
}

inline std::u16string Utf16(const std::string& in_utf8)
{
    std::u16string utf16;
    for (size_t i = 0; i < in_utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(in_utf8[i]);
        const size_t length = (lead < 0x80) ? 1 : (lead < 0xE0) ? 2 : (lead < 0xF0) ? 3 : 4;
        char32_t code = (length == 1) ? lead : (lead & (0x3F >> (length - 1)));
        for (size_t k = 1; k < length; ++k)
        {
            code = (code << 6) | (static_cast<unsigned char>(in_utf8[i + k]) & 0x3F);
        }
        if (code >= 0x10000)
        {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
        {
            utf16.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return utf16;
}

inline std::string Utf8(const std::u16string& in_utf16)
{
    std::string utf8;
    for (size_t i = 0; i < in_utf16.size(); ++i)
    {
        char32_t code = in_utf16[i];
        if ((code >= 0xD800) && (code < 0xDC00) && (i + 1 < in_utf16.size()))
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (in_utf16[++i] - 0xDC00);
        }
        if (code < 0x80)
        {
            utf8.push_back(static_cast<char>(code));
            continue;
        }
        const int length = (code < 0x800) ? 2 : (code < 0x10000) ? 3 : 4;
        utf8.push_back(static_cast<char>((0xF00 >> length) | (code >> (6 * (length - 1)))));
        for (int k = length - 2; k >= 0; --k)
        {
            utf8.push_back(static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F)));
        }
    }
    return utf8;
}

struct Diagnostic
{
    std::string m_state;
    std::string m_message;
};

/// A diagnostic record of the handle read in the ANSI form; "<none>" as the
/// state where there is none.
inline Diagnostic DiagnosticOf(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record = 1)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(in_type, in_handle, in_record, state, &native, message, sizeof(message), &length)))
    {
        return {"<none>", ""};
    }
    return {reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(message)};
}

inline std::string StateOf(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    return DiagnosticOf(in_type, in_handle).m_state;
}

/// SQLDriverConnect without prompting, or SQLDriverConnectW with the text
/// as UTF-16.
inline SQLRETURN DriverConnectNoPrompt(SQLHDBC in_connection, const std::string& in_text, bool in_wide)
{
    if (!in_wide)
    {
        return SQLDriverConnect(in_connection, nullptr, Text(in_text), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT);
    }
    std::u16string wide = Utf16(in_text);
    return SQLDriverConnectW(in_connection, nullptr, WideText(wide), SQL_NTS, nullptr, 0, nullptr,
                             SQL_DRIVER_NOPROMPT);
}

/// A column of the current row as UTF-8 text through SQLGetData; "<null>"
/// for NULL.
inline std::string ColumnText(SQLHSTMT in_statement, SQLUSMALLINT in_column)
{
    std::vector<char> value(8192, '\0');
    SQLLEN indicator = 0;
    const SQLRETURN got =
        SQLGetData(in_statement, in_column, SQL_C_CHAR, value.data(), static_cast<SQLLEN>(value.size()), &indicator);
    if (!SQL_SUCCEEDED(got))
    {
        return "<error " + StateOf(SQL_HANDLE_STMT, in_statement) + ">";
    }
    return (SQL_NULL_DATA == indicator) ? "<null>" : std::string(value.data());
}

/// The rows of the statement's current result, the given columns (all when
/// none are given) as text joined by '|'; a statement without a result set
/// reads as "count <row count>".
inline std::vector<std::string> ResultRows(SQLHSTMT in_statement, std::vector<SQLUSMALLINT> in_columns = {})
{
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &columns));
    if (0 == columns)
    {
        SQLLEN count = -2;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(in_statement, &count));
        return {"count " + std::to_string(count)};
    }
    if (in_columns.empty())
    {
        for (SQLUSMALLINT column = 1; column <= columns; ++column)
        {
            in_columns.push_back(column);
        }
    }
    std::vector<std::string> rows;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCEEDED(fetched = SQLFetch(in_statement)))
    {
        std::string row = ColumnText(in_statement, in_columns[0]);
        for (size_t i = 1; i < in_columns.size(); ++i)
        {
            row += "|" + ColumnText(in_statement, in_columns[i]);
        }
        rows.push_back(row);
    }
    EXPECT_EQ(SQL_NO_DATA, fetched) << StateOf(SQL_HANDLE_STMT, in_statement);
    return rows;
}

/// The rows a text gives, the statement's cursor closed after them.
inline std::vector<std::string> RowsOf(SQLHSTMT in_statement, const std::string& in_query)
{
    const SQLRETURN executed = SQLExecDirect(in_statement, Text(in_query), SQL_NTS);
    if (!SQL_SUCCEEDED(executed))
    {
        return {"<error " + StateOf(SQL_HANDLE_STMT, in_statement) + ">"};
    }
    std::vector<std::string> rows = ResultRows(in_statement);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(in_statement, SQL_CLOSE));
    return rows;
}

/// The text of every log file a driver wrote in the directory.
inline std::string DriverLogsIn(const std::string& in_directory)
{
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(in_directory))
    {
        if (".log" == entry.path().extension())
        {
            std::ifstream file(entry.path());
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    return text;
}

/// A driver library registered in odbcinst.ini under a name, with the
/// configuration file it reads and the variable that names that file.
struct DriverUnderTest
{
    std::string m_name;
    std::string m_library;
    std::string m_configurationFile;
    std::string m_configurationVariable;
    /// Further lines of its odbcinst.ini section ("Threading=0\n").
    std::string m_keys = std::string();
};

class UnixODBCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream odbcinst(m_directory / "odbcinst.ini");
        for (const DriverUnderTest& driver : Drivers())
        {
            odbcinst << "[" << driver.m_name << "]\nDriver=" << driver.m_library << "\n" << driver.m_keys << "\n";
            const std::string configuration = m_directory / driver.m_configurationFile;
            std::ofstream(configuration) << "[Driver]\nLogLevel=" << LogLevel() << "\nLogPath=" << m_directory.Path()
                                         << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
            setenv(driver.m_configurationVariable.c_str(), configuration.c_str(), 1);
        }
        odbcinst.close();
        std::ofstream(m_directory / "odbc.ini")
            << "[FerrowDSN]\nDriver=Ferrow Test\n\n[SampleDSN]\nDriver=Ferrow Test\nSampleData=1\n\n"
            << DataSources();
        setenv("ODBCSYSINI", m_directory.Path().c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS,
                  SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    }

    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_statement)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        }
        if (SQL_NULL_HDBC != m_connection)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, m_environment));
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
        for (const DriverUnderTest& driver : Drivers())
        {
            unsetenv(driver.m_configurationVariable.c_str());
        }
    }

    /// The drivers registered: by default the test driver library as
    /// "Ferrow Test", which reads "tavro.ini" through "TAVROINI".
    virtual std::vector<DriverUnderTest> Drivers() const
    {
        return {{"Ferrow Test", FERROW_TEST_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"}};
    }

    /// Sections added to odbc.ini after "FerrowDSN" and "SampleDSN".
    virtual std::string DataSources() const { return std::string(); }

    /// The driver's log level while the test runs.
    virtual const char* LogLevel() const { return "ERROR"; }

    /// Connects m_connection to the sample data source through SQLConnect
    /// and allocates m_statement on it.
    void ConnectToSample()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const SQLRETURN connected = SQLConnect(m_connection, Text("SampleDSN"), SQL_NTS, nullptr, 0, nullptr, 0);
        if (!SQL_SUCCEEDED(connected))
        {
            const std::string state = StateOf(SQL_HANDLE_DBC, m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
            m_connection = SQL_NULL_HDBC;
            FAIL() << "connect: " << state;
        }
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    FerrowTest::TempDirectory m_directory{"ferrow-unixodbc-"};
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

} // namespace FerrowTest
