// An application's whole road through iODBC (4-byte wide text) to the test
// driver library and its sample tables, once in the ANSI form and once in
// the wide form: connect, attributes, a query described, fetched through a
// bound column and SQLGetData, row counts, a catalog call, the diagnostics of
// a refused statement, disconnect; non-ASCII text goes in and comes back.
// iODBC calls only the driver's wide functions: it converts an ANSI
// application's text by the locale's character set, which is UTF-8 here. The
// password never reaches the driver's trace-level log.
#include "iodbc_api.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both tests send this in the connection string and later search the log for it byte for byte. It
// must stay plain ASCII, because the wide test widens it one char at a time, and unusual enough
// not to turn up in a log by chance.
const char* const PASSWORD = "pw7Kx2secret";

// Joins the contents of the .log files found directly in the directory, in whatever order the
// iterator gives them; subdirectories are not entered. With no log there the result is "", on
// which a search for an absent text passes, so a caller that relies on absence needs some positive
// check as well.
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

// Adds no lines to the data source, so the sample tables come from SampleData=1 in each test's own
// connection string. The tests connect by hand instead of through Connect, since they also check
// the completed connection string, and therefore have to keep m_connection, m_isConnected and
// m_statement up to date for TearDown.
class IODBCCallsTest : public FerrowTest::IODBCTest
{
protected:
    IODBCCallsTest() : IODBCTest("ferrow-iodbc-calls-", "", "TRACE") {}

    void SetUp() override
    {
        // setlocale returns a pointer into storage that a later setlocale call may overwrite, so
        // the name is copied into a string before the locale is changed.
        m_locale = std::setlocale(LC_CTYPE, nullptr);
        // Has to come before the first call that converts text. If the locale does not exist the
        // assertion leaves SetUp here and the test body is skipped; TearDown still runs, finds
        // null handles and frees nothing.
        ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "C.UTF-8"));
        IODBCTest::SetUp();
    }

    void TearDown() override
    {
        // The handles are released while the UTF-8 locale is still in force, and only then is the
        // process-wide setting put back for the tests that follow.
        IODBCTest::TearDown();
        std::setlocale(LC_CTYPE, m_locale.c_str());
    }

    std::string m_locale;
};

// people's rows as the application reads them: the id bound, the name and
// the score through SQLGetData.
struct Person
{
    SQLINTEGER id;
    std::wstring name;
    double score; // -1 for NULL
    // Exact comparison of doubles is right here: 91.5, 77.25 and 60.0 have exact binary forms, and
    // NULL is mapped to exactly -1, which is no score in the table.
    bool operator==(const Person& in_other) const
    {
        return id == in_other.id && name == in_other.name && score == in_other.score;
    }
};

const std::vector<Person> PEOPLE = {
    {1, L"Ann", 91.5}, {2, L"Zo\u00EB", -1}, {3, L"Jos\u00E9", 77.25}, {4, L"\u6771\u4EAC", 60.0}};

TEST_F(IODBCCallsTest, AnAnsiApplicationRunsAQueryEndToEnd)
{
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    std::string in = std::string("DSN=FerrowDSN;SampleData=1;UID=someone;PWD=") + PASSWORD + ";";
    SQLCHAR out[512] = {0};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected = m_dm.DriverConnect(m_connection, nullptr, FerrowTest::Text(in), SQL_NTS, out,
                                                   sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << m_dm.StateOf(SQL_HANDLE_DBC, m_connection);
    // Set at once after the connect, so that a fatal assertion further down still makes TearDown
    // disconnect; a connection handle cannot be freed while it is connected.
    m_isConnected = true;
    const std::string outString(reinterpret_cast<const char*>(out));
    EXPECT_EQ(static_cast<size_t>(outLength), outString.size());
    EXPECT_NE(std::string::npos, outString.find("DSN=FerrowDSN")) << outString;

    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    // Integer attributes travel in the pointer argument itself when set, but are read back through
    // the address of a variable, which for this attribute must be a full SQLULEN. The limit
    // belongs to the statement and so also holds for its later queries.
    EXPECT_EQ(SQL_SUCCESS, m_dm.SetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(3), 0));
    SQLULEN maxRows = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr));
    EXPECT_EQ(3u, maxRows);
    ExecDirect("SELECT * FROM people");

    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.NumResultCols(m_statement, &columns));
    EXPECT_EQ(3, columns);
    SQLCHAR name[8] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    // None of the ODBC nullability values is -1, so a call that left the variable untouched would
    // fail the check below.
    SQLSMALLINT nullable = -1;
    EXPECT_EQ(SQL_SUCCESS,
              m_dm.DescribeCol(m_statement, 2, name, sizeof name, &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("name", std::string(reinterpret_cast<const char*>(name)));
    EXPECT_EQ(4, nameLength);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(64u, size);
    EXPECT_EQ(SQL_NULLABLE, nullable);
    // Cut to the buffer (the length is iODBC's, which converts the wide
    // name the driver gave).
    SQLCHAR label[4] = {0};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              m_dm.ColAttribute(m_statement, 3, SQL_DESC_NAME, label, sizeof label, nullptr, nullptr));
    // "score" has five letters and the buffer four bytes: three letters and the terminator fit,
    // hence "sco" and SQL_SUCCESS_WITH_INFO.
    EXPECT_EQ("sco", std::string(reinterpret_cast<const char*>(label)));

    // The first three rows, the row limit ending the result.
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    // The statement keeps these two addresses and writes to them at each fetch, so both variables
    // must outlive the loop. Columns 2 and 3 lie after the bound one and are read in rising order,
    // which is what plain SQLGetData support requires.
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 1, SQL_C_LONG, &id, 0, &idIndicator));
    std::vector<Person> people;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = m_dm.Fetch(m_statement)))
    {
        SQLCHAR text[64] = {0};
        SQLLEN textLength = 0;
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 2, SQL_C_CHAR, text, sizeof text, &textLength));
        const std::string bytes(reinterpret_cast<const char*>(text));
        EXPECT_EQ(static_cast<SQLLEN>(bytes.size()), textLength);
        double score = 0;
        SQLLEN scoreIndicator = 0;
        EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 3, SQL_C_DOUBLE, &score, 0, &scoreIndicator));
        // For a NULL score the indicator alone tells; score itself would still hold the 0 it
        // started with.
        people.push_back({id, FerrowTest::FromUtf8(bytes), (SQL_NULL_DATA == scoreIndicator) ? -1 : score});
    }
    // The loop stops on whatever is not SQL_SUCCESS, so this check separates the regular end of
    // the rows from an error or a warning.
    EXPECT_EQ(SQL_NO_DATA, fetched) << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    EXPECT_EQ(std::vector<Person>(PEOPLE.begin(), PEOPLE.begin() + 3), people);
    // The statement is used again below. Without this, later fetches would go on writing into id
    // and idIndicator; without closing the cursor, the next execution would be refused.
    EXPECT_EQ(SQL_SUCCESS, m_dm.FreeStmt(m_statement, SQL_UNBIND));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));

    // Non-ASCII text in, as UTF-8, and back.
    ExecDirect("INSERT INTO sink VALUES (5, 'Jos\xC3\xA9 \xE6\x9D\xB1')");
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.RowCount(m_statement, &count));
    EXPECT_EQ(1, count);
    ExecDirect("SELECT * FROM sink");
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
    // The text takes 9 bytes in UTF-8 (3 letters, 2 for the accented one, a space, 3 for the last
    // character), so it fits with its terminator and the call answers plain SQL_SUCCESS.
    SQLCHAR body[16] = {0};
    SQLLEN bodyLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 2, SQL_C_CHAR, body, sizeof body, &bodyLength));
    EXPECT_EQ("Jos\xC3\xA9 \xE6\x9D\xB1", std::string(reinterpret_cast<const char*>(body)));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));

    std::string table = "sink";
    // Null catalog, schema and type arguments leave those unrestricted. The table name is the
    // third column of the result, which is the one read below.
    ASSERT_EQ(SQL_SUCCESS,
              m_dm.Tables(m_statement, nullptr, 0, nullptr, 0, FerrowTest::Text(table), SQL_NTS, nullptr, 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
    SQLCHAR tableName[16] = {0};
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 3, SQL_C_CHAR, tableName, sizeof tableName, nullptr));
    EXPECT_EQ(table, reinterpret_cast<const char*>(tableName));
    EXPECT_EQ(SQL_NO_DATA, m_dm.Fetch(m_statement));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));

    // A connection attribute both ways. (Text attributes are the wide test's:
    // iODBC leaks the wide copy it makes of an ANSI application's text
    // attribute, and cuts the UTF-8 form of non-ASCII text it converts back
    // to as many bytes as there are characters.)
    EXPECT_EQ(SQL_SUCCESS,
              m_dm.SetConnectAttr(m_connection, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(25), 0));
    SQLUINTEGER timeout = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetConnectAttr(m_connection, SQL_ATTR_CONNECTION_TIMEOUT, &timeout, 0, nullptr));
    EXPECT_EQ(25u, timeout);

    std::string bad = "SELECT * FROM nowhere";
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirect(m_statement, FerrowTest::Text(bad), SQL_NTS));
    const std::pair<std::string, std::string> failure = m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ("42000", failure.first);
    EXPECT_NE(std::string::npos, failure.second.find("unsupported statement")) << failure.second;

    EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_STMT, m_statement));
    // TearDown frees whatever handle is still set, so the member is reset to keep it from freeing
    // this one twice. The same goes for m_isConnected after the disconnect.
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, m_dm.Disconnect(m_connection));
    m_isConnected = false;
    const std::string log = LogContents(m_directory.Path());
    // Proves that the log was written and found before the absence of the password is checked. It
    // also shows the ANSI call arriving at the driver in its wide form.
    EXPECT_NE(std::string::npos, log.find("SQLExecDirectW")) << "no entrance lines at the trace level";
    EXPECT_EQ(std::string::npos, log.find(PASSWORD));
}

TEST_F(IODBCCallsTest, AWideApplicationRunsAQueryWithNonAsciiTextBothWays)
{
    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    std::wstring in = L"DSN=FerrowDSN;SampleData=1;UID=s\u00E9bastien;PWD=";
    in += std::wstring(PASSWORD, PASSWORD + std::strlen(PASSWORD)) + L";";
    wchar_t out[512] = {0};
    SQLSMALLINT outLength = 0;
    // The buffer size here is a count of characters, 512, not of bytes; sizeof out would claim
    // four times the room there is.
    const SQLRETURN connected =
        m_dm.DriverConnectW(m_connection, nullptr, &in[0], SQL_NTS, out, 512, &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(connected)) << m_dm.StateOf(SQL_HANDLE_DBC, m_connection);
    m_isConnected = true;
    const std::wstring outString(out);
    EXPECT_NE(std::wstring::npos, outString.find(L"UID=s\u00E9bastien"));

    ASSERT_EQ(SQL_SUCCESS, m_dm.AllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    std::wstring query = L"SELECT 'Zo\u00EB', 42, '\u6771\u4EAC'";
    ASSERT_EQ(SQL_SUCCESS, m_dm.ExecDirectW(m_statement, &query[0], SQL_NTS))
        << m_dm.DiagnosticOf(SQL_HANDLE_STMT, m_statement, 1).second;
    wchar_t name[8] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    EXPECT_EQ(SQL_SUCCESS, m_dm.DescribeColW(m_statement, 3, name, 8, &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ(std::wstring(L"c3"), name);
    // This function counts the name in characters, 2, whereas the attribute call below counts
    // bytes and gives 8 for a name just as long.
    EXPECT_EQ(2, nameLength);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(2u, size);
    wchar_t label[8] = {0};
    SQLSMALLINT labelLength = 0;
    EXPECT_EQ(SQL_SUCCESS,
              m_dm.ColAttributeW(m_statement, 2, SQL_DESC_NAME, label, sizeof label, &labelLength, nullptr));
    EXPECT_EQ(std::wstring(L"c2"), label);
    EXPECT_EQ(static_cast<SQLSMALLINT>(2 * sizeof(wchar_t)), labelLength);
    // Cut to a buffer of two code units: the name's full length in bytes.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              m_dm.ColAttributeW(m_statement, 2, SQL_DESC_NAME, label, 2 * sizeof(wchar_t), &labelLength, nullptr));
    // Of the 8 bytes given, 4 go to the terminator, which leaves room for one character.
    EXPECT_EQ(std::wstring(L"c"), label);
    EXPECT_EQ(static_cast<SQLSMALLINT>(2 * sizeof(wchar_t)), labelLength);

    SQLINTEGER number = 0;
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 2, SQL_C_LONG, &number, 0, nullptr));
    wchar_t first[8] = {0};
    SQLLEN firstLength = 0;
    // Lengths of bound wide data are in bytes: the buffer is 32 bytes long, and the three
    // characters fetched are reported as 12.
    ASSERT_EQ(SQL_SUCCESS, m_dm.BindCol(m_statement, 1, SQL_C_WCHAR, first, sizeof first, &firstLength));
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
    EXPECT_EQ(std::wstring(L"Zo\u00EB"), first);
    EXPECT_EQ(static_cast<SQLLEN>(3 * sizeof(wchar_t)), firstLength);
    EXPECT_EQ(42, number);
    wchar_t third[8] = {0};
    SQLLEN thirdLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 3, SQL_C_WCHAR, third, sizeof third, &thirdLength));
    EXPECT_EQ(std::wstring(L"\u6771\u4EAC"), third);
    EXPECT_EQ(static_cast<SQLLEN>(2 * sizeof(wchar_t)), thirdLength);
    EXPECT_EQ(SQL_NO_DATA, m_dm.Fetch(m_statement));
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.RowCount(m_statement, &count));
    EXPECT_EQ(-1, count) << "a query's row count is unknown";
    EXPECT_EQ(SQL_SUCCESS, m_dm.FreeStmt(m_statement, SQL_UNBIND));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));

    std::wstring table = L"peo%";
    ASSERT_EQ(SQL_SUCCESS, m_dm.TablesW(m_statement, nullptr, 0, nullptr, 0, &table[0], SQL_NTS, nullptr, 0));
    ASSERT_EQ(SQL_SUCCESS, m_dm.Fetch(m_statement));
    wchar_t tableName[16] = {0};
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetData(m_statement, 3, SQL_C_WCHAR, tableName, sizeof tableName, nullptr));
    EXPECT_EQ(std::wstring(L"people"), tableName);
    EXPECT_EQ(SQL_NO_DATA, m_dm.Fetch(m_statement));
    EXPECT_EQ(SQL_SUCCESS, m_dm.CloseCursor(m_statement));

    std::wstring catalog = L"ventes_\u00E9t\u00E9";
    EXPECT_EQ(SQL_SUCCESS, m_dm.SetConnectAttrW(m_connection, SQL_ATTR_CURRENT_CATALOG, &catalog[0], SQL_NTS));
    wchar_t catalogOut[32] = {0};
    SQLINTEGER catalogLength = 0;
    EXPECT_EQ(SQL_SUCCESS, m_dm.GetConnectAttrW(m_connection, SQL_ATTR_CURRENT_CATALOG, catalogOut, sizeof catalogOut,
                                                &catalogLength));
    EXPECT_EQ(catalog, catalogOut);
    // Also in bytes: the name has 10 characters, so 40.
    EXPECT_EQ(static_cast<SQLINTEGER>(catalog.size() * sizeof(wchar_t)), catalogLength);

    std::wstring bad = L"SELECT '\u00E9' FROM nowhere";
    EXPECT_EQ(SQL_ERROR, m_dm.ExecDirectW(m_statement, &bad[0], SQL_NTS));
    const std::pair<std::wstring, std::wstring> failure = m_dm.WideDiagnosticOf(SQL_HANDLE_STMT, m_statement, 1);
    EXPECT_EQ(L"42000", failure.first);
    EXPECT_NE(std::wstring::npos, failure.second.find(L"unsupported statement"));

    EXPECT_EQ(SQL_SUCCESS, m_dm.FreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, m_dm.Disconnect(m_connection));
    m_isConnected = false;
    EXPECT_EQ(std::string::npos, LogContents(m_directory.Path()).find(PASSWORD));
}

} // namespace
