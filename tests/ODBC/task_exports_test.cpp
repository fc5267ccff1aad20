// The exports of the task route and the direct statement exports as an
// application calls them: each packs its arguments in their order and logs
// under its own name; the 8-bit forms convert their text; an asynchronous
// direct execution keeps its own copy of the text and refuses what it cannot
// copy; a cancel before a task begins makes the run fail with HY008;
// SQLEndTran's handle kinds; SQLFreeStmt's release and the outputs of an
// unknown handle. The connection's state in use records what reaches it.
// CTest runs every test in a process of its own (the library state is
// process-wide).
#include "ODBC/Connection.h"
#include "DSI/IStatement.h"
#include "ODBC/CatalogQueryManager.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementTextTasks.h"
#include "Support/CriticalSectionLock.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"
#include "TestResult.h"
#include "export_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using FerrowTest::ExportsTest;
using Tavro::Support::SingletonWrapperT;
using Tavro::Support::tavro_wstring;

namespace {

// What reached the connection's state, one line a call, read under the lock
// (runs on the pool write it).
std::mutex s_mutex;
std::vector<std::string> s_received;

void Receive(const std::string& in_line)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_received.push_back(in_line);
}

std::vector<std::string> TakeReceived()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<std::string> received;
    received.swap(s_received);
    return received;
}

class ReceivingState5 : public ConnectionState5
{
public:
    int16_t ExecuteCatalogFunction(Connection&, Statement&, CatalogFunctionId in_function,
                                   const std::vector<Tavro::Support::Variant>& in_arguments) override
    {
        Receive(std::to_string(in_function) + ": " + Connection::GetParameterString(in_arguments));
        return SQL_SUCCESS;
    }

    int16_t SQLExecDirectW(Connection&, Statement&, void* in_text, int32_t in_length) override
    {
        const Tavro::Support::EncodingType wide = tavro_wstring::s_driverManagerEncoding.load();
        const std::string text =
            (nullptr == in_text)
                ? "<null>"
                : tavro_wstring(static_cast<const char*>(in_text),
                                in_length * Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(wide), wide)
                      .GetAsUTF8();
        Receive("exec: " + text + " (" + std::to_string(in_length) + ")");
        return SQL_SUCCESS;
    }
};

/// Wide text of the driver manager, as the exports take it.
SQLWCHAR* W(std::vector<unsigned char>& io_text)
{
    return reinterpret_cast<SQLWCHAR*>(io_text.data());
}

SQLCHAR* A(std::string& io_text)
{
    return reinterpret_cast<SQLCHAR*>(&io_text[0]);
}

class TaskExportsTest : public ExportsTest
{
protected:
    void SetUp() override
    {
        TakeReceived();
        ExportsTest::SetUp();
        // Once the driver, which starts the shared singletons, exists.
        SingletonWrapperT<ConnectionState5>::SetInstance(new ReceivingState5());
    }

    void TearDown() override
    {
        SingletonWrapperT<ConnectionState5>::SetInstance(new ConnectionState5());
        ExportsTest::TearDown();
    }

    Statement& TheStatement() { return *ObjectHandles<Statement>::Map(m_statement); }

    std::vector<std::string> StatementRecords() { return RecordsOf<Statement>(m_statement); }

    void EnableAsync()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                              reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    void Attach(IODBCTask* in_task)
    {
        Tavro::Support::CriticalSectionLock lock(TheStatement().GetConditionVariable());
        TheStatement().SetTask(in_task);
    }

    /// A cursor open over a result of one integer column "c1", described as
    /// an execution describes it.
    void OpenCursor()
    {
        Statement& statement = TheStatement();
        FerrowTest::TestResultScript script;
        script.m_columns.push_back(FerrowTest::TestColumnScript{SQL_INTEGER});
        Tavro::Support::AutoPtr<Tavro::DSI::IResult> result(
            new FerrowTest::TestResult(*statement.GetDSIStatement()->GetParentConnection(), script));
        statement.ReplaceQueryManager(new CatalogQueryManager(std::move(result), &statement));
        statement.TransitionState(new StatementState5(&statement));
        statement.GetIRD()->PopulateRecords(statement.GetQueryManager()->GetCurrentResult()->GetSelectColumns());
    }

    /// Calls until the result is final.
    static SQLRETURN Poll(const std::function<SQLRETURN()>& in_call)
    {
        SQLRETURN result = in_call();
        while (SQL_STILL_EXECUTING == result)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result = in_call();
        }
        return result;
    }
};

// Every catalog export hands its names on in their order, the numbers of
// those that take some in theirs; the 8-bit and wide forms alike.
TEST_F(TaskExportsTest, CatalogExportsPassTheirArgumentsInOrder)
{
    std::string a = "a", b = "b", c = "c", d = "d", e = "e", f = "f";
    std::vector<unsigned char> wa = Wide("a"), wb = Wide("b"), wc = Wide("c"), wd = Wide("d"), we = Wide("e"),
                               wf = Wide("f");
    struct Case
    {
        std::function<SQLRETURN()> call;
        const char* received;
    };
    const Case cases[] = {
        {[&] { return SQLTables(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, A(d), SQL_NTS); },
         "0: \"a\", \"b\", \"c\", \"d\""},
        {[&] { return SQLTablesW(m_statement, W(wa), SQL_NTS, W(wb), 1, W(wc), SQL_NTS, W(wd), SQL_NTS); },
         "0: \"a\", \"b\", \"c\", \"d\""},
        {[&] { return SQLColumns(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, A(d), 0); },
         "5: \"a\", \"b\", \"c\", \"\""},
        {[&] { return SQLColumnsW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS, W(wd), SQL_NTS); },
         "5: \"a\", \"b\", \"c\", \"d\""},
        {[&] { return SQLColumnPrivileges(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, A(d), SQL_NTS); },
         "6: \"a\", \"b\", \"c\", \"d\""},
        {[&] {
             return SQLColumnPrivilegesW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS, W(wd), SQL_NTS);
         },
         "6: \"a\", \"b\", \"c\", \"d\""},
        {[&] { return SQLTablePrivileges(m_statement, A(a), SQL_NTS, nullptr, 0, A(c), SQL_NTS); },
         "4: \"a\", NULL, \"c\""},
        {[&] { return SQLTablePrivilegesW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS); },
         "4: \"a\", \"b\", \"c\""},
        {[&] { return SQLPrimaryKeys(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS); },
         "8: \"a\", \"b\", \"c\""},
        {[&] { return SQLPrimaryKeysW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS); },
         "8: \"a\", \"b\", \"c\""},
        {[&] { return SQLProcedures(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS); },
         "11: \"a\", \"b\", \"c\""},
        {[&] { return SQLProceduresW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS); },
         "11: \"a\", \"b\", \"c\""},
        {[&] { return SQLProcedureColumns(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, A(d), SQL_NTS); },
         "12: \"a\", \"b\", \"c\", \"d\""},
        {[&] {
             return SQLProcedureColumnsW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS, W(wd), SQL_NTS);
         },
         "12: \"a\", \"b\", \"c\", \"d\""},
        {[&] {
             return SQLForeignKeys(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, A(d), SQL_NTS, A(e),
                                   SQL_NTS, A(f), SQL_NTS);
         },
         "7: \"a\", \"b\", \"c\", \"d\", \"e\", \"f\""},
        {[&] {
             return SQLForeignKeysW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS, W(wd), SQL_NTS,
                                    W(we), SQL_NTS, W(wf), SQL_NTS);
         },
         "7: \"a\", \"b\", \"c\", \"d\", \"e\", \"f\""},
        {[&] {
             return SQLSpecialColumns(m_statement, SQL_BEST_ROWID, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS,
                                      SQL_SCOPE_SESSION, SQL_NULLABLE);
         },
         "9: 1, \"a\", \"b\", \"c\", 2, 1"},
        {[&] {
             return SQLSpecialColumnsW(m_statement, SQL_ROWVER, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS,
                                       SQL_SCOPE_CURROW, SQL_NO_NULLS);
         },
         "9: 2, \"a\", \"b\", \"c\", 0, 0"},
        {[&] {
             return SQLStatistics(m_statement, A(a), SQL_NTS, A(b), SQL_NTS, A(c), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
         },
         "10: \"a\", \"b\", \"c\", 1, 0"},
        {[&] {
             return SQLStatisticsW(m_statement, W(wa), SQL_NTS, W(wb), SQL_NTS, W(wc), SQL_NTS, SQL_INDEX_UNIQUE,
                                   SQL_ENSURE);
         },
         "10: \"a\", \"b\", \"c\", 0, 1"},
        {[&] { return SQLGetTypeInfo(m_statement, SQL_INTEGER); }, "13: 4"},
        {[&] { return SQLGetTypeInfoW(m_statement, SQL_WVARCHAR); }, "13: -9"},
    };
    for (const Case& one : cases)
    {
        EXPECT_EQ(SQL_SUCCESS, one.call()) << one.received << " " << testing::PrintToString(StatementRecords());
        EXPECT_EQ(std::vector<std::string>{one.received}, TakeReceived());
    }
}

// The entrance line of every call names the export, the wide ones with
// their W; both type-information exports share one task.
TEST_F(TaskExportsTest, EachExportLogsUnderItsOwnName)
{
    m_log.SetLogLevel(Tavro::Support::LOG_TRACE);
    std::vector<unsigned char> name = Wide("t");
    SQLULEN value = 0;
    SQLLEN rows = 0;
    struct Case
    {
        std::function<SQLRETURN()> call;
        const char* name;
    };
    const Case cases[] = {
        {[&] { return SQLColumnsW(m_statement, nullptr, 0, nullptr, 0, W(name), SQL_NTS, nullptr, 0); },
         "SQLColumnsW"},
        {[&] {
             return SQLSpecialColumnsW(m_statement, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, W(name), SQL_NTS,
                                       SQL_SCOPE_SESSION, SQL_NULLABLE);
         },
         "SQLSpecialColumnsW"},
        {[&] { return SQLSetConnectAttrW(m_connection, SQL_ATTR_QUIET_MODE, nullptr, 0); }, "SQLSetConnectAttrW"},
        {[&] { return SQLGetTypeInfo(m_statement, SQL_ALL_TYPES); }, "SQLGetTypeInfo"},
        {[&] { return SQLGetTypeInfoW(m_statement, SQL_ALL_TYPES); }, "SQLGetTypeInfoW"},
        {[&] { return SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT); }, "SQLEndTran"},
        {[&] { return SQLFreeStmt(m_statement, SQL_CLOSE); }, "SQLFreeStmt"},
        {[&] { return SQLRowCount(m_statement, &rows); }, "SQLRowCount"},
        {[&] { return SQLCancel(m_statement); }, "SQLCancel"},
        {[&] { return SQLGetStmtAttr(m_statement, SQL_ATTR_MAX_ROWS, &value, 0, nullptr); }, "SQLGetStmtAttr"},
    };
    for (const Case& c : cases)
    {
        c.call();
        EXPECT_EQ(1u, LogTexts(std::string("|CInterface|") + c.name, "LogFunctionEntrance").size()) << c.name;
    }
    TakeReceived();
}

// The 8-bit form converts the text from the application's encoding; the
// wide method always receives an explicit length.
TEST_F(TaskExportsTest, ExecutingDirectReachesTheConnectionWithWideTextAndItsLength)
{
    std::string text = "SELECT '\xC3\xA9'";
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, A(text), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, A(text), 6));
    std::vector<unsigned char> wide = Wide("SELECT 1");
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, W(wide), 8));
    EXPECT_EQ((std::vector<std::string>{"exec: SELECT '\xC3\xA9' (10)", "exec: SELECT (6)", "exec: SELECT 1 (8)"}),
              TakeReceived());
}

// The task copies the text when it is made: what the application writes
// into its buffer afterwards never reaches the run.
TEST_F(TaskExportsTest, AnAsynchronousDirectExecutionRunsOnItsOwnCopyOfTheText)
{
    std::string narrow = "SELECT 1";
    std::vector<unsigned char> wide = Wide("SELECT 2");
    SQLExecDirectTask<false> ansiTask(TheStatement(), {A(narrow), SQL_NTS});
    SQLExecDirectTask<true> wideTask(TheStatement(), {W(wide), SQL_NTS});
    narrow.assign(narrow.size(), 'X');
    wide = Wide("YYYYYYYY");
    ansiTask.Run();
    wideTask.Run();
    int16_t result = SQL_ERROR;
    EXPECT_TRUE(ansiTask.IsCompleted(result));
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_TRUE(wideTask.IsCompleted(result));
    EXPECT_EQ(SQL_SUCCESS, result);
    EXPECT_EQ((std::vector<std::string>{"exec: SELECT 1 (8)", "exec: SELECT 2 (8)"}), TakeReceived());
}

// Through the exports on the pool: the buffers are freed as soon as the
// start returns (AddressSanitizer sees any later read), the catalog names
// included.
TEST_F(TaskExportsTest, AsynchronousCallsSurviveTheApplicationFreeingItsBuffers)
{
    EnableAsync();
    auto narrow = std::make_unique<std::string>("SELECT 3");
    SQLRETURN result = SQLExecDirect(m_statement, A(*narrow), SQL_NTS);
    narrow.reset();
    std::string other = "ignored";
    result = Poll([&] { return SQLExecDirect(m_statement, A(other), SQL_NTS); });
    EXPECT_EQ(SQL_SUCCESS, result);

    auto wide = std::make_unique<std::vector<unsigned char>>(Wide("SELECT 4"));
    result = SQLExecDirectW(m_statement, W(*wide), SQL_NTS);
    wide.reset();
    std::vector<unsigned char> otherWide = Wide("ignored");
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return SQLExecDirectW(m_statement, W(otherWide), SQL_NTS); }));

    auto table = std::make_unique<std::vector<unsigned char>>(Wide("tab"));
    result = SQLTablesW(m_statement, nullptr, 0, nullptr, 0, W(*table), SQL_NTS, nullptr, 0);
    table.reset();
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return SQLTablesW(m_statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }));

    const std::vector<std::string> received = TakeReceived();
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ("exec: SELECT 3 (8)", received[0]);
    EXPECT_EQ("exec: SELECT 4 (8)", received[1]);
    EXPECT_NE(std::string::npos, received[2].find("\"tab\"")) << received[2];
}

// What the asynchronous start cannot copy is refused before anything is
// read, and no task is left behind.
TEST_F(TaskExportsTest, AnAsynchronousStartRefusesANullTextOrABadLength)
{
    EnableAsync();
    std::vector<unsigned char> wide = Wide("SELECT 5");
    std::string narrow = "SELECT 6";
    struct Case
    {
        std::function<SQLRETURN()> call;
        const char* state;
    };
    const Case cases[] = {
        {[&] { return SQLExecDirectW(m_statement, nullptr, SQL_NTS); }, "HY009"},
        {[&] { return SQLExecDirectW(m_statement, W(wide), 0); }, "HY090"},
        {[&] { return SQLExecDirectW(m_statement, W(wide), -7); }, "HY090"},
        {[&] { return SQLExecDirect(m_statement, nullptr, 4); }, "HY009"},
        {[&] { return SQLExecDirect(m_statement, A(narrow), 0); }, "HY090"},
        {[&] { return SQLExecDirect(m_statement, A(narrow), -2); }, "HY090"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, c.call()) << c.state;
        const std::vector<std::string> records = StatementRecords();
        ASSERT_EQ(1u, records.size()) << c.state;
        EXPECT_EQ(0u, records[0].find(c.state)) << records[0];
        EXPECT_EQ(nullptr, TheStatement().GetTask());
    }
    EXPECT_EQ(SQL_SUCCESS, Poll([&] { return SQLExecDirectW(m_statement, W(wide), SQL_NTS); }));
    EXPECT_EQ(std::vector<std::string>{"exec: SELECT 5 (8)"}, TakeReceived());
}

// A cancel that arrives while the task waits for a pool thread is not lost:
// the run does no work and the collecting call gets HY008. A task that
// began is not touched by it.
TEST_F(TaskExportsTest, ACancelBeforeTheTaskBeginsFailsItsRunWithOperationCanceled)
{
    EnableAsync();
    std::vector<unsigned char> text = Wide("SELECT 7");
    auto* canceled = new SQLExecDirectTask<true>(TheStatement(), {W(text), SQL_NTS});
    Attach(canceled);
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
    canceled->Run();
    EXPECT_EQ(SQL_ERROR, SQLExecDirectW(m_statement, W(text), SQL_NTS));
    std::vector<std::string> records = StatementRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY008")) << records[0];
    EXPECT_TRUE(TakeReceived().empty());

    auto* begun = new SQLExecDirectTask<true>(TheStatement(), {W(text), SQL_NTS});
    Attach(begun);
    begun->Run();
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_statement));
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, W(text), SQL_NTS));
    EXPECT_EQ(std::vector<std::string>{"exec: SELECT 7 (8)"}, TakeReceived());
}

TEST_F(TaskExportsTest, EndingTransactionsByHandleKind)
{
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_ENV, m_environment, SQL_ROLLBACK));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_STMT, m_statement, SQL_COMMIT));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_DESC, m_statement, SQL_COMMIT));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_ENV, m_connection, SQL_COMMIT));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_DBC, m_environment, SQL_COMMIT));
    EXPECT_EQ((std::vector<std::string>{"Invalid handle.", "Invalid handle.", "Invalid environment handle.",
                                        "Invalid connection handle."}),
              LogTexts("|CInterface|SQLEndTran", "LogError"));
}

// The 8-bit connection attribute setter converts text values and refuses
// attributes the driver does not know.
TEST_F(TaskExportsTest, SettingAConnectionAttributeConvertsTextAndRefusesUnknownIds)
{
    std::string catalog = "sales";
    EXPECT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, A(catalog), SQL_NTS));
    std::vector<unsigned char> wide(64, 0);
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttrW(m_connection, SQL_ATTR_CURRENT_CATALOG, wide.data(),
                                              static_cast<SQLINTEGER>(wide.size()), &length));
    EXPECT_EQ("sales", FromWide(wide.data(), length));

    EXPECT_EQ(SQL_ERROR, SQLSetConnectAttr(m_connection, 424242, nullptr, 0));
    const std::vector<std::string> records = RecordsOf<Connection>(m_connection);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY092"));
    EXPECT_NE(std::string::npos, records[0].find("424242"));
}

TEST_F(TaskExportsTest, FreeStmtWithDropReleasesTheStatementAsFreeHandleDoes)
{
    SQLHANDLE second = nullptr;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &second));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(second, SQL_DROP));
    EXPECT_EQ(nullptr, ObjectHandles<Statement>::Map(second));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeStmt(second, SQL_DROP));
    EXPECT_EQ(1u, LogTexts("|CInterface|SQLFreeHandle", "LogError").size());

    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_RESET_PARAMS));
    EXPECT_EQ(SQL_ERROR, SQLFreeStmt(m_statement, 4));
    const std::vector<std::string> records = StatementRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0u, records[0].find("HY092"));
}

// A handle of no statement: the outputs an application might read are set,
// nothing else is written and no record is made anywhere.
TEST_F(TaskExportsTest, UnknownStatementHandlesSetOnlyTheDocumentedOutputs)
{
    SQLHANDLE unknown = m_connection;
    SQLLEN rowCount = 5;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLRowCount(unknown, &rowCount));
    EXPECT_EQ(-1, rowCount);
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLRowCount(unknown, nullptr));

    SQLULEN fetched = 9;
    SQLUSMALLINT statuses[3] = {7, 7, 7};
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLExtendedFetch(unknown, SQL_FETCH_NEXT, 0, &fetched, statuses));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(0, statuses[0]);
    EXPECT_EQ(7, statuses[1]);

    SQLLEN indicator = 3;
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLBindCol(nullptr, 1, SQL_C_LONG, &rowCount, 0, &indicator));
    EXPECT_EQ(SQL_INVALID_HANDLE,
              SQLBindParameter(unknown, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &rowCount, 0, &indicator));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLCancel(unknown));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLCloseCursor(unknown));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLExecute(unknown));
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLDisconnect(m_statement));
    EXPECT_EQ(3, indicator);
    EXPECT_EQ((std::vector<std::string>{"Invalid statement handle."}), LogTexts("|CInterface|SQLBindCol", "LogError"));
    EXPECT_EQ((std::vector<std::string>{"Invalid connection handle."}),
              LogTexts("|CInterface|SQLDisconnect", "LogError"));
    EXPECT_TRUE(RecordsOf<Connection>(m_connection).empty());
}

// Functions that never run on the pool return their final result at once,
// whatever the statement's switch says.
TEST_F(TaskExportsTest, SynchronousOnlyFunctionsIgnoreTheAsynchronousSwitch)
{
    EnableAsync();
    SQLSMALLINT count = -1;
    EXPECT_NE(SQL_STILL_EXECUTING, SQLNumResultCols(m_statement, &count));
    std::vector<unsigned char> text = Wide("SELECT 8");
    EXPECT_NE(SQL_STILL_EXECUTING, SQLPrepareW(m_statement, W(text), SQL_NTS));
    EXPECT_EQ(nullptr, TheStatement().GetTask());
}

// An open cursor over one integer column: the count comes back through the
// task route; the 8-bit description exports refuse a negative buffer length
// for a text output before the statement is asked (HY090), and pass
// everything else on to it.
TEST_F(TaskExportsTest, DescriptionsOfAnOpenCursorRouteThroughTheAnsiChecks)
{
    OpenCursor();
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &count)) << testing::PrintToString(StatementRecords());
    EXPECT_EQ(1, count);

    SQLCHAR name[8] = {0};
    SQLLEN numeric = 0;
    const auto firstState = [&] {
        const std::vector<std::string> records = StatementRecords();
        return records.empty() ? std::string() : records[0].substr(0, 5);
    };
    EXPECT_EQ(SQL_ERROR, SQLDescribeCol(m_statement, 1, name, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("HY090", firstState());
    SQLDescribeCol(m_statement, 1, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE("HY090", firstState());
    EXPECT_EQ(SQL_ERROR, SQLColAttribute(m_statement, 1, SQL_DESC_NAME, name, -1, nullptr, nullptr));
    EXPECT_EQ("HY090", firstState());
    SQLColAttribute(m_statement, 1, SQL_DESC_TYPE, nullptr, -1, nullptr, &numeric);
    EXPECT_NE("HY090", firstState());

    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &rows));
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
}

// Before the first environment, the gate refuses the releases (the release
// body answers SQL_DROP) and a task-routed call, writing nothing on the
// application's standard error.
TEST(TaskExportsGateTest, TheGateRefusesBeforeTheFirstEnvironmentWithoutWritingToStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(SQL_ERROR, SQLFreeStmt(nullptr, SQL_DROP));
    EXPECT_EQ(SQL_ERROR, SQLFreeStmt(nullptr, SQL_CLOSE));
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(nullptr));
    EXPECT_EQ(SQL_ERROR, SQLExecDirectW(nullptr, nullptr, 0));
    // Their lines go to the trace when it is on, never to standard error.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

} // namespace
