// An application's whole road through unixODBC to the test driver library,
// in the ANSI and in the wide form: connect, attributes, a query executed,
// described, fetched through a bound column and SQLGetData, row counts,
// SQLTables, the diagnostics of a failing query, non-ASCII text into the
// driver and back, a blocking execution cancelled from another thread, and
// disconnect. A data source without the sample tables refuses executions and
// catalog calls (its statements have no data engine). The connection
// string's password, token and client secret never reach the driver's log or
// its trace, even at their most detailed levels.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using FerrowTest::Diagnostic;
using FerrowTest::Text;
using FerrowTest::Utf16;
using FerrowTest::Utf8;
using FerrowTest::WideText;

const char* const PASSWORD = "pw4Zq9secret";
// Secrets under the names of other sign-ins: the driver takes them as
// settings it does not know.
const char* const ACCESS_TOKEN = "tk7Hv2bearer";
const char* const CLIENT_SECRET = "cs3Nm8client";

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

struct Described
{
    std::string m_name;
    SQLSMALLINT m_type;
    SQLULEN m_size;
    SQLSMALLINT m_nullable;

    bool operator==(const Described& in_other) const
    {
        return (m_name == in_other.m_name) && (m_type == in_other.m_type) && (m_size == in_other.m_size) &&
               (m_nullable == in_other.m_nullable);
    }
};

std::ostream& operator<<(std::ostream& io_stream, const Described& in_described)
{
    return io_stream << in_described.m_name << " type " << in_described.m_type << " size " << in_described.m_size
                     << " nullable " << in_described.m_nullable;
}

/// The calls of the road whose text differs between the application's two
/// forms; on the test's side text is UTF-8.
class TextForm
{
public:
    typedef SQLRETURN (*SetStmtAttrFunction)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    typedef SQLRETURN (*GetStmtAttrFunction)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*);

    /// Integer statement attributes take the same arguments in both forms.
    TextForm(SetStmtAttrFunction in_setStmtAttr, GetStmtAttrFunction in_getStmtAttr)
        : m_setStmtAttr(in_setStmtAttr), m_getStmtAttr(in_getStmtAttr)
    {
    }

    virtual ~TextForm() = default;
    virtual SQLRETURN DriverConnect(SQLHDBC in_connection, const std::string& in_text,
                                    std::string& out_completed) const = 0;
    virtual SQLRETURN SetCatalog(SQLHDBC in_connection, const std::string& in_catalog) const = 0;
    virtual std::string Catalog(SQLHDBC in_connection) const = 0;

    SQLRETURN SetMaxRows(SQLHSTMT in_statement, SQLULEN in_rows) const
    {
        return m_setStmtAttr(in_statement, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(in_rows), 0);
    }

    SQLULEN MaxRows(SQLHSTMT in_statement) const
    {
        SQLULEN rows = 0;
        EXPECT_EQ(SQL_SUCCESS, m_getStmtAttr(in_statement, SQL_ATTR_MAX_ROWS, &rows, 0, nullptr));
        return rows;
    }

    virtual SQLRETURN ExecDirect(SQLHSTMT in_statement, const std::string& in_query) const = 0;
    virtual Described DescribeColumn(SQLHSTMT in_statement, SQLUSMALLINT in_column) const = 0;
    /// The column of the current row through SQLGetData; "<null>" for NULL.
    virtual std::string Data(SQLHSTMT in_statement, SQLUSMALLINT in_column) const = 0;
    virtual SQLRETURN Tables(SQLHSTMT in_statement, const std::string& in_schema,
                             const std::string& in_table) const = 0;
    virtual Diagnostic FirstDiagnostic(SQLSMALLINT in_type, SQLHANDLE in_handle) const = 0;

private:
    SetStmtAttrFunction m_setStmtAttr;
    GetStmtAttrFunction m_getStmtAttr;
};

class AnsiForm : public TextForm
{
public:
    AnsiForm() : TextForm(SQLSetStmtAttr, SQLGetStmtAttr) {}

    SQLRETURN DriverConnect(SQLHDBC in_connection, const std::string& in_text,
                            std::string& out_completed) const override
    {
        SQLCHAR out[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN connected = SQLDriverConnect(in_connection, nullptr, Text(in_text), SQL_NTS, out, sizeof(out),
                                                     &length, SQL_DRIVER_NOPROMPT);
        out_completed = reinterpret_cast<const char*>(out);
        EXPECT_EQ(static_cast<size_t>(length), out_completed.size());
        return connected;
    }

    SQLRETURN SetCatalog(SQLHDBC in_connection, const std::string& in_catalog) const override
    {
        return SQLSetConnectAttr(in_connection, SQL_ATTR_CURRENT_CATALOG, Text(in_catalog), SQL_NTS);
    }

    std::string Catalog(SQLHDBC in_connection) const override
    {
        SQLCHAR catalog[64] = {0};
        SQLINTEGER length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLGetConnectAttr(in_connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &length));
        return reinterpret_cast<const char*>(catalog);
    }

    SQLRETURN ExecDirect(SQLHSTMT in_statement, const std::string& in_query) const override
    {
        return SQLExecDirect(in_statement, Text(in_query), SQL_NTS);
    }

    Described DescribeColumn(SQLHSTMT in_statement, SQLUSMALLINT in_column) const override
    {
        SQLCHAR name[64] = {0};
        SQLSMALLINT nameLength = 0;
        Described described{"", 0, 0, 0};
        SQLSMALLINT digits = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(in_statement, in_column, name, sizeof(name), &nameLength,
                                              &described.m_type, &described.m_size, &digits, &described.m_nullable));
        described.m_name = reinterpret_cast<const char*>(name);
        EXPECT_EQ(static_cast<size_t>(nameLength), described.m_name.size());
        return described;
    }

    std::string Data(SQLHSTMT in_statement, SQLUSMALLINT in_column) const override
    {
        return FerrowTest::ColumnText(in_statement, in_column);
    }

    SQLRETURN Tables(SQLHSTMT in_statement, const std::string& in_schema, const std::string& in_table) const override
    {
        return SQLTables(in_statement, nullptr, 0, Text(in_schema), SQL_NTS, Text(in_table), SQL_NTS, nullptr, 0);
    }

    Diagnostic FirstDiagnostic(SQLSMALLINT in_type, SQLHANDLE in_handle) const override
    {
        return FerrowTest::DiagnosticOf(in_type, in_handle);
    }
};

class WideForm : public TextForm
{
public:
    WideForm() : TextForm(SQLSetStmtAttrW, SQLGetStmtAttrW) {}

    SQLRETURN DriverConnect(SQLHDBC in_connection, const std::string& in_text,
                            std::string& out_completed) const override
    {
        std::u16string in = Utf16(in_text);
        SQLWCHAR out[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN connected =
            SQLDriverConnectW(in_connection, nullptr, WideText(in), SQL_NTS, out, 512, &length, SQL_DRIVER_NOPROMPT);
        const std::u16string completed(reinterpret_cast<const char16_t*>(out));
        EXPECT_EQ(static_cast<size_t>(length), completed.size());
        out_completed = Utf8(completed);
        return connected;
    }

    SQLRETURN SetCatalog(SQLHDBC in_connection, const std::string& in_catalog) const override
    {
        std::u16string catalog = Utf16(in_catalog);
        return SQLSetConnectAttrW(in_connection, SQL_ATTR_CURRENT_CATALOG, WideText(catalog), SQL_NTS);
    }

    std::string Catalog(SQLHDBC in_connection) const override
    {
        SQLWCHAR catalog[64] = {0};
        SQLINTEGER length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLGetConnectAttrW(in_connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &length));
        const std::u16string text(reinterpret_cast<const char16_t*>(catalog));
        EXPECT_EQ(static_cast<size_t>(length), text.size() * sizeof(SQLWCHAR));
        return Utf8(text);
    }

    SQLRETURN ExecDirect(SQLHSTMT in_statement, const std::string& in_query) const override
    {
        std::u16string query = Utf16(in_query);
        return SQLExecDirectW(in_statement, WideText(query), SQL_NTS);
    }

    Described DescribeColumn(SQLHSTMT in_statement, SQLUSMALLINT in_column) const override
    {
        SQLWCHAR name[64] = {0};
        SQLSMALLINT nameLength = 0;
        Described described{"", 0, 0, 0};
        SQLSMALLINT digits = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeColW(in_statement, in_column, name, 64, &nameLength, &described.m_type,
                                               &described.m_size, &digits, &described.m_nullable));
        const std::u16string text(reinterpret_cast<const char16_t*>(name));
        EXPECT_EQ(static_cast<size_t>(nameLength), text.size());
        described.m_name = Utf8(text);
        return described;
    }

    std::string Data(SQLHSTMT in_statement, SQLUSMALLINT in_column) const override
    {
        std::vector<SQLWCHAR> value(4096, 0);
        SQLLEN indicator = 0;
        const SQLRETURN got = SQLGetData(in_statement, in_column, SQL_C_WCHAR, value.data(),
                                         static_cast<SQLLEN>(value.size() * sizeof(SQLWCHAR)), &indicator);
        if (!SQL_SUCCEEDED(got))
        {
            return "<error " + FirstDiagnostic(SQL_HANDLE_STMT, in_statement).m_state + ">";
        }
        if (SQL_NULL_DATA == indicator)
        {
            return "<null>";
        }
        const std::u16string text(reinterpret_cast<const char16_t*>(value.data()));
        EXPECT_EQ(static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)), indicator);
        return Utf8(text);
    }

    SQLRETURN Tables(SQLHSTMT in_statement, const std::string& in_schema, const std::string& in_table) const override
    {
        std::u16string schema = Utf16(in_schema);
        std::u16string table = Utf16(in_table);
        return SQLTablesW(in_statement, nullptr, 0, WideText(schema), SQL_NTS, WideText(table), SQL_NTS, nullptr, 0);
    }

    Diagnostic FirstDiagnostic(SQLSMALLINT in_type, SQLHANDLE in_handle) const override
    {
        SQLWCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {0};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(in_type, in_handle, 1, state, &native, message, 1024, &length)))
        {
            return {"<none>", ""};
        }
        return {Utf8(reinterpret_cast<const char16_t*>(state)), Utf8(reinterpret_cast<const char16_t*>(message))};
    }
};

enum class Form
{
    ANSI,
    WIDE
};

std::unique_ptr<TextForm> MakeForm(Form in_form)
{
    if (Form::ANSI == in_form)
    {
        return std::make_unique<AnsiForm>();
    }
    return std::make_unique<WideForm>();
}

std::string FormName(const ::testing::TestParamInfo<Form>& in_info)
{
    return (Form::ANSI == in_info.param) ? "Ansi" : "Wide";
}

class DriverManagerCallsTest : public FerrowTest::UnixODBCTest, public ::testing::WithParamInterface<Form>
{
protected:
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        m_form = MakeForm(GetParam());
    }

    /// Connects m_connection through SQLDriverConnect in the form under test
    /// and allocates m_statement; the completed connection string comes back.
    std::string ConnectInForm(const std::string& in_dataSource)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string in = "DSN=" + in_dataSource + ";UID=s\u00E9bastien;PWD=" + PASSWORD + ";";
        std::string completed;
        const SQLRETURN connected = m_form->DriverConnect(m_connection, in, completed);
        EXPECT_TRUE(SQL_SUCCEEDED(connected)) << m_form->FirstDiagnostic(SQL_HANDLE_DBC, m_connection).m_state;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
        return completed;
    }

    /// Every row of the current result through the form's SQLGetData,
    /// columns joined by '|'.
    std::vector<std::string> FetchAll(SQLSMALLINT in_columns)
    {
        std::vector<std::string> rows;
        SQLRETURN fetched = SQL_SUCCESS;
        while (SQL_SUCCEEDED(fetched = SQLFetch(m_statement)))
        {
            std::string row;
            for (SQLUSMALLINT column = 1; column <= in_columns; ++column)
            {
                row += ((column > 1) ? "|" : "") + m_form->Data(m_statement, column);
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_NO_DATA, fetched) << m_form->FirstDiagnostic(SQL_HANDLE_STMT, m_statement).m_state;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        return rows;
    }

    std::string StatementState() const { return m_form->FirstDiagnostic(SQL_HANDLE_STMT, m_statement).m_state; }

    std::unique_ptr<TextForm> m_form;
};

// The trace and the log are set up when the driver manager first loads the
// driver, and the library stays loaded: this test is the process's first.
class DriverManagerLogTest : public FerrowTest::UnixODBCTest
{
protected:
    void SetUp() override
    {
        // Every level, each line flushed.
        setenv("HK7FZ", ("9f:" + (m_directory / "driver.trace")).c_str(), 1);
        UnixODBCTest::SetUp();
    }

    void TearDown() override
    {
        UnixODBCTest::TearDown();
        unsetenv("HK7FZ");
    }

    const char* LogLevel() const override { return "TRACE"; }
};

TEST_F(DriverManagerLogTest, SecretsReachNeitherTheLogNorTheTraceAtTheirMostDetailedLevels)
{
    for (Form form : {Form::ANSI, Form::WIDE})
    {
        const std::unique_ptr<TextForm> calls = MakeForm(form);
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        std::string completed;
        ASSERT_TRUE(SQL_SUCCEEDED(calls->DriverConnect(connection,
                                                       std::string("DSN=SampleDSN;UID=someone;PWD=") + PASSWORD +
                                                           ";Auth_AccessToken=" + ACCESS_TOKEN +
                                                           ";Auth_Client_Secret=" + CLIENT_SECRET + ";",
                                                       completed)));
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        EXPECT_EQ(SQL_SUCCESS, calls->ExecDirect(statement, "SELECT 1"));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }

    const std::string log = LogContents(m_directory.Path());
    EXPECT_NE(std::string::npos, log.find("SQLExecDirectW")) << "no entrance lines at the trace level";
    EXPECT_NE(std::string::npos, log.find("Entering function")) << "no trace lines";
    EXPECT_NE(std::string::npos, log.find("Auth_AccessToken")) << "the settings were not logged";
    for (const char* secret : {PASSWORD, ACCESS_TOKEN, CLIENT_SECRET})
    {
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DriverManagerCallsTest, ::testing::Values(Form::ANSI, Form::WIDE), FormName);

TEST_P(DriverManagerCallsTest, AnApplicationConnectsQueriesReadsCatalogAndDiagnosticsAndDisconnects)
{
    const std::string completed = ConnectInForm("SampleDSN");
    EXPECT_NE(std::string::npos, completed.find("DSN=SampleDSN")) << completed;
    EXPECT_NE(std::string::npos, completed.find("UID=s\u00E9bastien")) << completed;

    // Described, then read through a bound column and SQLGetData.
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "SELECT * FROM people")) << StatementState();
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    ASSERT_EQ(3, columns);
    EXPECT_EQ((Described{"id", SQL_INTEGER, 10, SQL_NO_NULLS}), m_form->DescribeColumn(m_statement, 1));
    EXPECT_EQ((Described{"name", SQL_VARCHAR, 64, SQL_NULLABLE}), m_form->DescribeColumn(m_statement, 2));
    EXPECT_EQ((Described{"score", SQL_DOUBLE, 53, SQL_NULLABLE}), m_form->DescribeColumn(m_statement, 3));
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &id, 0, &idIndicator));
    std::vector<std::string> rows;
    SQLRETURN fetched = SQL_SUCCESS;
    while (SQL_SUCCESS == (fetched = SQLFetch(m_statement)))
    {
        EXPECT_EQ(static_cast<SQLLEN>(sizeof(id)), idIndicator);
        rows.push_back(std::to_string(id) + "|" + m_form->Data(m_statement, 2) + "|" + m_form->Data(m_statement, 3));
    }
    EXPECT_EQ(SQL_NO_DATA, fetched) << StatementState();
    EXPECT_EQ((std::vector<std::string>{"1|Ann|91.5", "2|Zo\u00EB|<null>", "3|Jos\u00E9|77.25", "4|\u6771\u4EAC|60"}),
              rows);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));

    // A statement attribute that shapes the next result.
    EXPECT_EQ(SQL_SUCCESS, m_form->SetMaxRows(m_statement, 2));
    EXPECT_EQ(2u, m_form->MaxRows(m_statement));
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "SELECT * FROM people")) << StatementState();
    EXPECT_EQ((std::vector<std::string>{"1|Ann|91.5", "2|Zo\u00EB|<null>"}), FetchAll(3));
    EXPECT_EQ(SQL_SUCCESS, m_form->SetMaxRows(m_statement, 0));

    // Non-ASCII text into the driver, in the query and into the data store,
    // and back.
    const std::string literal = "Zo\u00EB \u6771\u4EAC \U0001F600";
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "SELECT '" + literal + "', -7")) << StatementState();
    EXPECT_EQ("c1", m_form->DescribeColumn(m_statement, 1).m_name);
    EXPECT_EQ((std::vector<std::string>{literal + "|-7"}), FetchAll(2));
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "INSERT INTO sink VALUES (5, '" + literal + "')"))
        << StatementState();
    SQLLEN count = -2;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(1, count);
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "select *  from sink;")) << StatementState();
    EXPECT_EQ((std::vector<std::string>{"5|" + literal}), FetchAll(2));
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "DELETE FROM sink")) << StatementState();
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(1, count);

    ASSERT_EQ(SQL_SUCCESS, m_form->Tables(m_statement, "sample", "%e%")) << StatementState();
    SQLSMALLINT catalogColumns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &catalogColumns));
    EXPECT_EQ("TABLE_NAME", m_form->DescribeColumn(m_statement, 3).m_name);
    ASSERT_EQ(5, catalogColumns);
    EXPECT_EQ((std::vector<std::string>{"<null>|sample|documents|TABLE|<null>", "<null>|sample|numbers|TABLE|<null>",
                                        "<null>|sample|people|TABLE|<null>"}),
              FetchAll(catalogColumns));

    // A text attribute of the connection both ways (set last: the catalog
    // calls that name no catalog would look in it).
    EXPECT_EQ(SQL_SUCCESS, m_form->SetCatalog(m_connection, "ventes_\u00E9t\u00E9"));
    EXPECT_EQ("ventes_\u00E9t\u00E9", m_form->Catalog(m_connection));

    EXPECT_EQ(SQL_ERROR, m_form->ExecDirect(m_statement, "SELEKT name FROM people"));
    const Diagnostic failure = m_form->FirstDiagnostic(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("42000", failure.m_state);
    EXPECT_NE(std::string::npos, failure.m_message.find("unsupported statement")) << failure.m_message;

    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
    m_connection = SQL_NULL_HDBC;
}

TEST_P(DriverManagerCallsTest, ADataSourceWithoutADataEngineRefusesExecutionsAndCatalogCalls)
{
    ConnectInForm("FerrowDSN");
    EXPECT_EQ(SQL_ERROR, m_form->ExecDirect(m_statement, "SELECT '\u00E9'"));
    EXPECT_EQ("HYC00", StatementState());
    EXPECT_EQ(SQL_ERROR, m_form->Tables(m_statement, "", "t"));
    EXPECT_EQ("HYC00", StatementState());
}

TEST_P(DriverManagerCallsTest, ABlockingExecutionEndsWhenAnotherThreadCancelsIt)
{
    ConnectInForm("SampleDSN");
    std::future<SQLRETURN> execution =
        std::async(std::launch::async, [this] { return m_form->ExecDirect(m_statement, "WAIT FOR CANCEL"); });
    // A cancel that comes before the execution reached the driver finds
    // nothing to cancel, and one that comes after it ended clears its
    // diagnostics, as every call on the statement does: cancel again only
    // when the execution has not ended well after the last cancel.
    std::future_status status = execution.wait_for(std::chrono::milliseconds(50));
    while (std::future_status::ready != status)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
        status = execution.wait_for(std::chrono::seconds(5));
    }
    EXPECT_EQ(SQL_ERROR, execution.get());
    EXPECT_EQ("HY008", StatementState());

    // The statement serves the next execution.
    ASSERT_EQ(SQL_SUCCESS, m_form->ExecDirect(m_statement, "SELECT 'again'")) << StatementState();
    EXPECT_EQ((std::vector<std::string>{"again"}), FetchAll(1));
}

} // namespace
