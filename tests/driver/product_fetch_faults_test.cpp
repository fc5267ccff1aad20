// The product through unixODBC against the test server with faults injected
// into its replies: a failed FetchResults reply in the middle of a long
// result is healed or reported, never taken for a page (every row is checked:
// each once, in order); a server that fails every FetchResults ends the fetch
// with an error after the bounded retries; misplaced pages among failed
// replies are found again, and leave the connection clean for the next
// statement; a failed GetOperationStatus reaches the application with the
// server's text and SQLSTATE. A HiveServer1 result run again after its first
// fetchN was lost keeps the columns the application describes while it reads.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ParseFaultRule;
using FerrowTestServer::ProfileNamed;
using FerrowTestServer::ServerOptions;

namespace {

const SQLBIGINT ROWS = 100000;
const int PAGE_ROWS = 1000;

// 1 to ROWS, in order.
const std::string NUMBERS = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                            std::to_string(ROWS) + ") SELECT x FROM c";

// A hang guard: a fetch that never returns (a server failing every call
// retried without end) ends the program with a failure instead of holding
// the run. Far above the few exchanges the bounded retries take.
const unsigned HANG_GUARD_SECONDS = 120;

extern "C" void FetchHung(int)
{
    const char text[] = "the fetch did not return: endless retries\n";
    (void)!write(STDERR_FILENO, text, sizeof(text) - 1);
    _exit(1);
}

class HangGuard
{
public:
    HangGuard()
    {
        std::signal(SIGALRM, FetchHung);
        alarm(HANG_GUARD_SECONDS);
    }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// What a fetch of the whole result delivered.
struct Delivery
{
    SQLBIGINT rows = 0;       // rows fetched before the end or the error
    bool inOrder = true;      // row n held n, for every row fetched
    SQLRETURN end = SQL_SUCCESS; // SQL_NO_DATA, or the failed return
    Diagnostic error;
};

class ProductFetchFaultsTest : public UnixODBCTest
{
protected:
    ProductFetchFaultsTest() : m_server(new HS2Server()), m_port(m_server->Start()) {}

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    // Pages of PAGE_ROWS; without direct results every page is a
    // FetchResults call, and the statement's status is polled.
    void Connect(const std::string& in_keys = std::string())
    {
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        // The first occurrence of a key wins: in_keys come first.
        const std::string text = "DRIVER={Ferrow Product};" + in_keys + ";Host=127.0.0.1;Port=" +
                                 std::to_string(m_port) +
                                 ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1;EnableDirectResults=0;"
                                 "RowsFetchedPerBlock=" +
                                 std::to_string(PAGE_ROWS);
        const SQLRETURN connected =
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_EQ(SQL_SUCCESS, connected) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // A new server and a new connection to it, with in_keys.
    void StartOver(const std::string& in_keys = std::string())
    {
        if (SQL_NULL_HDBC != m_connection)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
            ASSERT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
            ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
            m_statement = SQL_NULL_HSTMT;
            m_connection = SQL_NULL_HDBC;
        }
        m_server.reset(new HS2Server());
        m_port = m_server->Start();
        Connect(in_keys);
    }

    // Counted from the server's start: the FetchResults call that will be
    // the in_page-th of the next statement.
    std::string FetchResultsCall(int in_page) const
    {
        return std::to_string(m_server->CallCount("FetchResults") + static_cast<size_t>(in_page));
    }

    // The HiveServer1 executions of the statement so far.
    size_t Executions(const std::string& in_statement) const
    {
        size_t count = 0;
        for (const FerrowTestServer::CallRecord& call : m_server->Calls())
        {
            count += "execute" == call.call && in_statement == call.statement ? 1 : 0;
        }
        return count;
    }

    // Every row, bound as a number and checked as it comes; the loop is
    // bounded, so a result that repeats rows cannot hold the test.
    Delivery FetchAll()
    {
        Delivery delivery;
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SBIGINT, &value, 0, &indicator));
        for (SQLBIGINT guard = 0; guard <= 2 * ROWS; ++guard)
        {
            const SQLRETURN fetched = SQLFetch(m_statement);
            if (SQL_SUCCESS != fetched)
            {
                delivery.end = fetched;
                if (SQL_NO_DATA != fetched)
                {
                    delivery.error = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
                }
                break;
            }
            ++delivery.rows;
            delivery.inOrder = delivery.inOrder && (delivery.rows == value);
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        return delivery;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

struct FaultCase
{
    const char* name;
    const char* rule;    // of a FetchResults fault, without its occurrence
    bool healed;         // every row arrives; otherwise a clean error
    const char* message; // in the error's text when not healed
};

// One failed reply on the third page of 100 pages.
const FaultCase ONCE_ON_PAGE_THREE[] = {
    {"exception", "kind=exception,message=page lost in transit", true, ""},
    {"reply to another call", "kind=wrong-call", true, ""},
    // Garbled on the wire: the driver cannot read it, the connection is
    // given up and the page fetched again over another.
    {"reply of no message type", "kind=bad-message-type", true, ""},
    // A page that does not continue the result is found again.
    {"the page after the one asked for", "kind=next-page", true, ""},
    {"error status", "kind=error,sqlState=HY000,message=executor lost", false, "executor lost"},
};

// Every FetchResults fails.
const FaultCase ON_EVERY_CALL[] = {
    {"exception", "kind=exception,message=page lost in transit", false, "page lost in transit"},
    {"reply to another call", "kind=wrong-call", false, "Wrong method name"},
    {"reply of no message type", "kind=bad-message-type", false, "invalid message type 105"},
    {"error status", "kind=error,sqlState=HY000,message=executor lost", false, "executor lost"},
};

// The fault of the n-th FetchResults call of a storm (counted from 1), or
// none.
using Storm = const char* (*)(int in_call);

const char NEXT_PAGE[] = "kind=next-page";
const char EXCEPTION[] = "kind=exception,message=page lost in transit";
const char WRONG_CALL[] = "kind=wrong-call";

const char* NextPageOnTwo(int in_call)
{
    return 3 == in_call || 8 == in_call ? NEXT_PAGE : nullptr;
}

// Back to back: the second and third come while the first is being mended.
const char* NextPageOnThreeInARow(int in_call)
{
    return 4 <= in_call && in_call <= 6 ? NEXT_PAGE : nullptr;
}

const char* NextPageOnEveryFifthWithFailedReplies(int in_call)
{
    if (0 == in_call % 5)
    {
        return NEXT_PAGE;
    }
    if (0 == in_call % 7)
    {
        return EXCEPTION;
    }
    return 0 == in_call % 11 ? WRONG_CALL : nullptr;
}

struct StormCase
{
    const char* name;
    Storm storm;
    int pageRows;
    bool directResults;
};

const StormCase STORMS[] = {
    {"next-page on two, pages of 1000", NextPageOnTwo, 1000, false},
    {"next-page on two, pages of 997, direct results", NextPageOnTwo, 997, true},
    {"next-page on three in a row, pages of 1000", NextPageOnThreeInARow, 1000, false},
    {"next-page on three in a row, pages of 100", NextPageOnThreeInARow, 100, false},
    {"every fifth next-page, failed replies, pages of 1000", NextPageOnEveryFifthWithFailedReplies, 1000, false},
    {"every fifth next-page, failed replies, pages of 997, direct results", NextPageOnEveryFifthWithFailedReplies,
     997, true},
    {"every fifth next-page, failed replies, pages of 100", NextPageOnEveryFifthWithFailedReplies, 100, false},
};

// What SQLDescribeCol and SQLColAttribute tell of one column.
struct ColumnDescription
{
    std::string name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    std::string typeName;
    std::string label;
    SQLLEN conciseType = 0;
    SQLLEN octetLength = 0;

    bool operator==(const ColumnDescription& in_other) const
    {
        return name == in_other.name && type == in_other.type && size == in_other.size &&
               digits == in_other.digits && nullable == in_other.nullable && typeName == in_other.typeName &&
               label == in_other.label && conciseType == in_other.conciseType &&
               octetLength == in_other.octetLength;
    }
};

std::ostream& operator<<(std::ostream& io_stream, const ColumnDescription& in_column)
{
    return io_stream << in_column.name << " " << in_column.type << "(" << in_column.size << ","
                     << in_column.digits << ") nullable " << in_column.nullable << " " << in_column.typeName
                     << " label " << in_column.label << " concise " << in_column.conciseType << " octets "
                     << in_column.octetLength;
}

std::string TextAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_field)
{
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLColAttribute(in_statement, in_column, in_field, text, sizeof(text), &length, nullptr));
    return std::string(reinterpret_cast<char*>(text));
}

SQLLEN NumericAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_field)
{
    SQLLEN value = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLColAttribute(in_statement, in_column, in_field, nullptr, 0, nullptr, &value));
    return value;
}

// Every column of the statement's result, as the application reads it.
std::vector<ColumnDescription> DescribeAll(SQLHSTMT in_statement)
{
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(in_statement, &count));
    std::vector<ColumnDescription> columns;
    for (SQLUSMALLINT column = 1; column <= count; ++column)
    {
        ColumnDescription one;
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(in_statement, column, name, sizeof(name), &length, &one.type,
                                              &one.size, &one.digits, &one.nullable));
        one.name = reinterpret_cast<char*>(name);
        one.typeName = TextAttribute(in_statement, column, SQL_DESC_TYPE_NAME);
        one.label = TextAttribute(in_statement, column, SQL_DESC_LABEL);
        one.conciseType = NumericAttribute(in_statement, column, SQL_DESC_CONCISE_TYPE);
        one.octetLength = NumericAttribute(in_statement, column, SQL_DESC_OCTET_LENGTH);
        columns.push_back(one);
    }
    return columns;
}

// A statement read to its end or its error, described after each row.
struct DescribedRead
{
    std::vector<ColumnDescription> atExecute;
    std::vector<std::vector<ColumnDescription>> afterEachRow;
    std::vector<std::string> rows; // the cells as text, "|" between them
    SQLRETURN end = SQL_SUCCESS;
    Diagnostic error;
};

DescribedRead ReadDescribingEachRow(SQLHSTMT in_statement, const std::string& in_query)
{
    DescribedRead read;
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(in_statement, Text(in_query), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, in_statement).m_message;
    read.atExecute = DescribeAll(in_statement);
    for (int guard = 0; guard < 100; ++guard)
    {
        read.end = SQLFetch(in_statement);
        if (SQL_SUCCESS != read.end && SQL_SUCCESS_WITH_INFO != read.end)
        {
            break;
        }
        read.afterEachRow.push_back(DescribeAll(in_statement));
        std::string row;
        for (SQLUSMALLINT column = 1; column <= read.atExecute.size(); ++column)
        {
            row += (column > 1 ? "|" : "") + ColumnText(in_statement, column);
        }
        read.rows.push_back(row);
    }
    if (SQL_NO_DATA != read.end)
    {
        read.error = DiagnosticOf(SQL_HANDLE_STMT, in_statement);
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(in_statement, SQL_CLOSE));
    return read;
}

} // namespace

// Misplaced pages mixed with failed replies, on a server that tells each
// page's true offset: every row arrives once and in order, and the storm
// leaves nothing behind for the next statement.
TEST_F(ProductFetchFaultsTest, MisplacedPagesAmongFailedRepliesLoseNoRowAndLeaveACleanConnection)
{
    for (const StormCase& c : STORMS)
    {
        SCOPED_TRACE(c.name);
        StartOver("RowsFetchedPerBlock=" + std::to_string(c.pageRows) +
                  (c.directResults ? ";EnableDirectResults=1" : ""));
        // Enough calls for every page fetched three times over, the first
        // page's too where the execution asks for it.
        const int calls = 3 * static_cast<int>(ROWS / c.pageRows + 1);
        const size_t before = m_server->CallCount("FetchResults");
        for (int call = 1; call <= calls; ++call)
        {
            if (const char* rule = c.storm(call))
            {
                m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=" +
                                                  std::to_string(before + static_cast<size_t>(call)) + "," + rule));
            }
        }
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(NUMBERS), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        Delivery delivery;
        {
            HangGuard guard;
            delivery = FetchAll();
        }
        // Each storm is healed: the failed replies stay within the retry
        // limit of a resume.
        EXPECT_TRUE(delivery.inOrder);
        EXPECT_EQ(SQL_NO_DATA, delivery.end) << delivery.error.m_message;
        EXPECT_EQ(ROWS, delivery.rows);
        EXPECT_LE(m_server->CallCount("FetchResults") - before, static_cast<size_t>(calls));

        // Its first page misplaced too (where it is fetched at all): the
        // page after it is empty and must not pass for the end.
        m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=" + FetchResultsCall(1) + "," + NEXT_PAGE));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 1"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SBIGINT, &value, 0, &indicator));
        EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(1, value);
        EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
    }
}

// One fetchN a row over the seed table's row of every type and its row of
// NULLs. A connection lost at the first fetchN runs the statement again on
// a new one: the columns the application describes while it reads stay
// those of the execution, alive and unchanged, and the rows are those of a
// read without the fault.
TEST_F(ProductFetchFaultsTest, AHiveServer1StatementRunAgainAtItsFirstFetchKeepsItsDescribedColumns)
{
    ServerOptions options;
    options.hiveServer1 = true;
    // A Spark server over Hive 0.13.1, as the HiveServer1 end-to-end run poses.
    options.profile = ProfileNamed("hive");
    options.setRows = {{"spark.sql.hive.version", "0.13.1"}};
    m_server.reset(new HS2Server(options));
    m_port = m_server->Start();
    Connect("SparkServerType=1;RowsFetchedPerBlock=1");
    const std::string query = "SELECT * FROM all_types";
    const DescribedRead reference = ReadDescribingEachRow(m_statement, query);
    ASSERT_EQ(SQL_NO_DATA, reference.end) << reference.error.m_message;
    ASSERT_EQ(2u, reference.rows.size());
    ASSERT_LE(10u, reference.atExecute.size());

    const struct
    {
        const char* name;
        int fetch;            // the fetchN of the statement that fails
        const char* rule;     // without its call and occurrence
        bool runAgain;        // healed by running the statement again
        size_t rows;          // rows read before the end or the error
        const char* message;  // in the error's text when not healed
    } cases[] = {
        {"connection dropped at the first fetchN", 1, "kind=drop", true, 2, ""},
        {"connection dropped after serving the first fetchN", 1, "kind=drop-after", true, 2, ""},
        {"exception reply to the first fetchN", 1, "kind=exception,message=batch lost", false, 0, "batch lost"},
        // A row already handed on cannot be read again.
        {"connection dropped at the second fetchN", 2, "kind=drop", false, 1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t executes = Executions(query);
        m_server->AddFault(ParseFaultRule("call=fetchN,occurrence=" +
                                          std::to_string(m_server->CallCount("fetchN") + c.fetch) + "," + c.rule));
        const DescribedRead read = ReadDescribingEachRow(m_statement, query);
        EXPECT_EQ(reference.atExecute, read.atExecute);
        for (const std::vector<ColumnDescription>& described : read.afterEachRow)
        {
            EXPECT_EQ(reference.atExecute, described);
        }
        ASSERT_EQ(c.rows, read.rows.size());
        EXPECT_EQ(std::vector<std::string>(reference.rows.begin(), reference.rows.begin() + c.rows), read.rows);
        EXPECT_EQ(c.runAgain ? 2u : 1u, Executions(query) - executes);
        if (c.runAgain)
        {
            EXPECT_EQ(SQL_NO_DATA, read.end) << read.error.m_message;
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, read.end);
            EXPECT_NE(std::string::npos, read.error.m_message.find(c.message)) << read.error.m_message;
        }
    }
}

TEST_F(ProductFetchFaultsTest, AFailedReplyMidResultLosesNoRowAndRepeatsNone)
{
    Connect();
    for (const FaultCase& c : ONCE_ON_PAGE_THREE)
    {
        SCOPED_TRACE(c.name);
        // Set before the execution, which may ask for the first page.
        m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=" + FetchResultsCall(3) + "," + c.rule));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(NUMBERS), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        const Delivery delivery = FetchAll();
        EXPECT_TRUE(delivery.inOrder);
        if (c.healed)
        {
            EXPECT_EQ(SQL_NO_DATA, delivery.end) << delivery.error.m_message;
            EXPECT_EQ(ROWS, delivery.rows);
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, delivery.end);
            EXPECT_NE(std::string::npos, delivery.error.m_message.find(c.message)) << delivery.error.m_message;
            // The two pages before the fault, not one row of a later one.
            EXPECT_EQ(2 * PAGE_ROWS, delivery.rows);
        }
    }
}

TEST_F(ProductFetchFaultsTest, AServerFailingEveryFetchEndsInAnErrorAfterBoundedRetries)
{
    for (const FaultCase& c : ON_EVERY_CALL)
    {
        SCOPED_TRACE(c.name);
        // A rule for every call stays: each case has a server of its own.
        StartOver();
        // Set before the execution, which may ask for the first page.
        const size_t before = m_server->CallCount("FetchResults");
        m_server->AddFault(ParseFaultRule(std::string("call=FetchResults,occurrence=0,") + c.rule));
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(NUMBERS), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        Delivery delivery;
        {
            HangGuard guard;
            delivery = FetchAll();
        }
        EXPECT_EQ(SQL_ERROR, delivery.end);
        EXPECT_EQ(0, delivery.rows);
        EXPECT_NE(std::string::npos, delivery.error.m_message.find(c.message)) << delivery.error.m_message;
        // A bounded number of attempts: the first fetch, its resume within
        // the retry limit, and the one run of the statement again.
        const size_t calls = m_server->CallCount("FetchResults") - before;
        EXPECT_GE(calls, 1u);
        EXPECT_LE(calls, 30u);
    }
}

// The status poll itself fails: the application reads the server's reason,
// not the state the poll never learned.
// The driver's own GetColumns of the default road reads its page as a
// fetched result's page is read: a column shorter than the page is a
// malformed reply (08S01), never names and types read as empty; the
// connection runs the statement next time.
TEST_F(ProductFetchFaultsTest, ACatalogPageOfUnequalColumnsIsRefusedAsABadReply)
{
    Connect("UseNativeQuery=0");
    const std::string statement = "SELECT c_int, c_string FROM all_types";
    const size_t before = m_server->Calls().size();
    m_server->AddFault(ParseFaultRule("call=FetchResults,occurrence=" + FetchResultsCall(1) + ",kind=unequal-columns"));
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text(statement), SQL_NTS));
    const Diagnostic refused = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ("08S01", refused.m_state) << refused.m_message;
    EXPECT_NE(std::string::npos, refused.m_message.find("(11205) Column 2 of the fetched row set holds "))
        << refused.m_message;
    // The page mangled was the one of the driver's GetColumns.
    std::vector<std::string> calls;
    for (const FerrowTestServer::CallRecord& call : m_server->Calls())
    {
        calls.push_back(call.call);
    }
    const auto getColumns = std::find(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(), "GetColumns");
    ASSERT_NE(calls.end(), getColumns);
    EXPECT_EQ(getColumns, std::find(calls.begin() + static_cast<std::ptrdiff_t>(before), getColumns, "FetchResults"));
    EXPECT_EQ(calls.end(), std::find(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                     "ExecuteStatement"));

    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text(statement), SQL_NTS))
        << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
    EXPECT_EQ(2u, ResultRows(m_statement).size());
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
}

TEST_F(ProductFetchFaultsTest, AFailedStatusPollCarriesTheServersTextAndState)
{
    Connect("EnableAsyncExec=1");
    m_server->AddFault(ParseFaultRule(
        "call=GetOperationStatus,occurrence=0,kind=error,sqlState=22012,errorCode=7,message=division by zero in stage 4"));
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, Text("SELECT 1"), SQL_NTS));
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, message,
                                         sizeof(message), &length));
    EXPECT_EQ("22012", std::string(reinterpret_cast<char*>(state)));
    const std::string text(reinterpret_cast<char*>(message));
    EXPECT_NE(std::string::npos,
              text.find("The server reported SQLSTATE 22012, error code 7: division by zero in stage 4"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("INITIALIZED_STATE")) << text;
    EXPECT_LE(1u, m_server->CallCount("GetOperationStatus"));
}

namespace {

// A call the server answers with an exception, and how the application
// meets it.
struct ExceptionCase
{
    const char* call;
    std::function<SQLRETURN(SQLHSTMT)> meet;
};

SQLRETURN ExecuteAndFetch(SQLHSTMT in_statement)
{
    const SQLRETURN executed = SQLExecDirect(in_statement, Text(NUMBERS), SQL_NTS);
    return SQL_SUCCEEDED(executed) ? SQLFetch(in_statement) : executed;
}

} // namespace

// Whichever call the server answers with an exception, the application
// reads one number, HY000 (10930), the call's name and the server's text.
TEST_F(ProductFetchFaultsTest, AServerExceptionReadsAlikeOnEveryCallAndNamesIt)
{
    const ExceptionCase cases[] = {
        {"ExecuteStatement", ExecuteAndFetch},
        {"GetResultSetMetadata", ExecuteAndFetch},
        {"FetchResults", ExecuteAndFetch},
        {"GetTables",
         [](SQLHSTMT in_statement) {
             return SQLTables(in_statement, nullptr, 0, Text("default"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0);
         }},
    };
    for (const ExceptionCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        // A rule for every call stays: each case has a server of its own.
        StartOver();
        m_server->AddFault(
            ParseFaultRule(std::string("call=") + c.call + ",occurrence=0,kind=exception,message=executor lost"));
        {
            HangGuard guard;
            EXPECT_EQ(SQL_ERROR, c.meet(m_statement));
        }
        const Diagnostic error = DiagnosticOf(SQL_HANDLE_STMT, m_statement);
        EXPECT_EQ("HY000", error.m_state) << error.m_message;
        EXPECT_EQ("[Tavro][FerrowODBC] (10930) The server answered " + std::string(c.call) +
                      " with an exception: executor lost",
                  error.m_message);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        // The connection holds: the server answered.
        m_server->ClearFaults();
        EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT 1 AS n"));
    }
}
