// Statements over the test driver: what a new statement holds, its cursor
// name, the entry frame's return codes and records, the answers of S1, the
// options of SQLFreeStmt, SQLRowCount, the connection told of cursors and
// data at execution, and SQLCancel on an idle statement.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/IConnection.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState8.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"
#include "statement_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::FakeLogger;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::OpenCursor;
using FerrowTest::Records;
using FerrowTest::ScriptedQueryManager;
using FerrowTest::ToWide;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// Serves as the initializer of m_connection, so the connection is already connected when the next
// member allocates a statement on it.
Connection& ConnectedConnection(ConnectionTestBed& io_bed)
{
    Connection& connection = io_bed.AllocConnection();
    ConnectionTestBed::Connect(connection);
    return connection;
}

// GoogleTest builds a new fixture for each TEST_F, so a state, descriptor or property changed in
// one test does not reach the next.
class StatementTest : public ::testing::Test
{
protected:
    // GetChildStatementCounts fills two counters through references; the asynchronous one is
    // dropped and the number of statements in data at execution is returned.
    uint32_t NeedDataCount()
    {
        uint32_t inAsync = 0;
        uint32_t inNeedData = 0;
        m_connection.GetChildStatementCounts(inAsync, inNeedData);
        return inNeedData;
    }

    // Members are initialised in the order they are declared: the connection comes from the bed
    // and the statement from the connection. Moving one above what it is made from would use an
    // object that does not exist yet.
    ConnectionTestBed m_bed;
    Connection& m_connection = ConnectedConnection(m_bed);
    Statement& m_statement = ConnectionTestBed::AllocStatement(m_connection);
};

TEST_F(StatementTest, ANewStatementHasItsDescriptorsItsLockAndADefaultCursorName)
{
    // The default name is the prefix SQL_CUR followed by the handle's own numeric value, so two
    // live statements with different handles get different names. SQLSetCursorNameW refuses names
    // that start with this prefix, so an application cannot set a name that looks like a generated
    // one.
    EXPECT_EQ(W("SQL_CUR") +
                  NumberConverter::ConvertUIntNativeToWString(reinterpret_cast<uintptr_t>(m_statement.GetHandle())),
              m_statement.GetCursorName());
    EXPECT_FALSE(m_statement.HasCursor());

    Driver* driver = Driver::GetDriver();
    // Until an application sets a descriptor of its own, the current ARD and APD are the implicit
    // ones. The driver must also find both by handle, because an application refers to a
    // descriptor by its handle.
    EXPECT_EQ(m_statement.GetImplicitARD(), m_statement.GetARD());
    EXPECT_EQ(m_statement.GetImplicitAPD(), m_statement.GetAPD());
    EXPECT_EQ(m_statement.GetARD(), driver->GetAppDescriptor(m_statement.GetARD()->GetHandle()));
    EXPECT_EQ(m_statement.GetAPD(), driver->GetAppDescriptor(m_statement.GetAPD()->GetHandle()));
    for (Descriptor* descriptor : std::vector<Descriptor*>{m_statement.GetIPD(), m_statement.GetIRD(),
                                                           m_statement.GetImplicitAPD(), m_statement.GetImplicitARD()})
    {
        // Addresses are compared, not contents: the four descriptors must use the very lock of
        // their statement, so that entering it guards the statement and its descriptors together.
        EXPECT_EQ(&m_statement.GetCriticalSection(), &descriptor->GetCriticalSection());
        EXPECT_EQ(&m_connection, descriptor->GetParentConnection());
        EXPECT_FALSE(descriptor->IsExplicit());
    }
    // The attribute hands a descriptor handle back as a 64-bit integer, which is turned into a
    // pointer again for the comparison.
    uint64_t rowDescriptor = 0;
    m_statement.GetAttributes()->GetAttribute(SQL_ATTR_IMP_ROW_DESC, &rowDescriptor, 0, nullptr);
    EXPECT_EQ(m_statement.GetIRD()->GetHandle(), reinterpret_cast<void*>(rowDescriptor));
}

TEST_F(StatementTest, AStatementOfAnAsynchronousConnectionStartsAsynchronous)
{
    // The mode is set before the second statement is allocated, since what is tested is the value
    // a statement takes over when it is created. The fixture's m_statement already exists by then
    // and would not show it.
    m_connection.SetStatementExecutionMode(true);
    Statement& later = ConnectionTestBed::AllocStatement(m_connection);
    uint64_t mode = 0;
    ASSERT_EQ(SQL_SUCCESS, later.SQLGetStmtAttrW(SQL_ATTR_ASYNC_ENABLE, &mode, 0, nullptr));
    EXPECT_EQ(SQL_ASYNC_ENABLE_ON, mode);
    EXPECT_TRUE(later.IsAsyncEnabled());
}

// One name to set, and whether the statement takes it or keeps the name it had.
struct CursorNameCase
{
    const char* m_name;
    bool m_isAccepted;
};

TEST_F(StatementTest, CursorNamesWithAReservedPrefixAreRefused)
{
    // The prefix counts at the start of the name and in upper case. SQL_CUR alone is refused as
    // well, while sql_cur1 differs in case, MY_SQL_CUR has the prefix further in, and SQLCU is one
    // letter short of SQLCUR.
    const std::vector<CursorNameCase> cases = {
        {"SQL_CURSOR1", false}, {"SQLCURX", false},   {"SQL_CUR", false},
        {"sql_cur1", true},     {"MY_SQL_CUR", true}, {"SQLCU", true},
    };
    for (const CursorNameCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Read again for each case because an accepted name stays in force for the cases after it.
        // A refused name must leave this one unchanged.
        const tavro_wstring before = m_statement.GetCursorName();
        std::vector<unsigned char> name = ToWide(c.m_name);
        const int16_t result = m_statement.SQLSetCursorNameW(name.data(), SQL_NTS);
        // The records have to be fetched before SQLGetCursorNameW is called, because entering
        // another statement function clears them. With true as the second argument Records gives
        // the bare SQLSTATEs, with false the message text follows each.
        const std::vector<std::string> records = Records(m_statement.GetDiagManager(), true);
        // Room for a default name too, which is what a refused case reads back: 7 characters of
        // prefix, at most 20 decimal digits for a 64-bit handle and the terminator make 28.
        WideBuffer read(32);
        int16_t length = 0;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLGetCursorNameW(read.Data(), 32, &length));
        if (c.m_isAccepted)
        {
            EXPECT_EQ(SQL_SUCCESS, result);
            EXPECT_EQ(c.m_name, read.Text());
            // The reported length leaves out the terminator.
            EXPECT_EQ(static_cast<int16_t>(std::string(c.m_name).size()), length);
        }
        else
        {
            EXPECT_EQ(SQL_ERROR, result);
            EXPECT_EQ(std::vector<std::string>{"34000"}, records);
            EXPECT_EQ(before.GetAsUTF8(), read.Text());
        }
    }
}

TEST_F(StatementTest, ACutCursorNameWarnsAndReportsItsFullLength)
{
    std::vector<unsigned char> name = ToWide("LONGNAME");
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetCursorNameW(name.data(), SQL_NTS));
    // Five characters hold LONG and the terminator. The length still reports the 8 characters of
    // the whole name, so a caller can tell from it how large a buffer to bring.
    WideBuffer read(5);
    int16_t length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement.SQLGetCursorNameW(read.Data(), 5, &length));
    EXPECT_EQ("LONG", read.Text());
    EXPECT_EQ(8, length);
    EXPECT_EQ(std::vector<std::string>{"01004"}, Records(m_statement.GetDiagManager(), true));
}

TEST_F(StatementTest, OnlyTheCursorShapingAttributesAreSpecial)
{
    for (int32_t attribute : {-2, -1, 6, 7, 10, 12})
    {
        EXPECT_TRUE(Statement::IsSpecialAttrToSetOnStmt(attribute)) << attribute;
    }
    // Several of these are direct neighbours of the special numbers, such as -3 and 0 around -2
    // and -1, or 9, 11 and 13 around 10 and 12. A test by range instead of by single value would
    // fail here.
    for (int32_t attribute : {-3, 0, 4, 8, 9, 11, 13, 14, 10010})
    {
        EXPECT_FALSE(Statement::IsSpecialAttrToSetOnStmt(attribute)) << attribute;
    }
}

TEST_F(StatementTest, OnlyCharacterOrBinaryDataOfThatKindIsPushedAsItIs)
{
    SqlTypeMetadataFactory& sqlTypes = *m_connection.GetDSIConnection()->GetSqlTypeMetadataFactory();
    SqlCTypeMetadataFactory& cTypes = *m_connection.GetDSIConnection()->GetSqlCTypeMetadataFactory();
    struct PushCase
    {
        int16_t m_sqlType;
        int16_t m_cType;
        bool m_isConverted;
    };
    // The answer is true when the value has to be converted. Character data bound as either
    // character type passes unconverted, even if the width differs, and so does binary bound as
    // binary. An integer bound as SQL_C_LONG still counts as converted, although both sides are
    // integers.
    const std::vector<PushCase> cases = {
        {SQL_INTEGER, SQL_C_CHAR, true},   {SQL_VARCHAR, SQL_C_LONG, true},      {SQL_VARCHAR, SQL_C_WCHAR, false},
        {SQL_WVARCHAR, SQL_C_CHAR, false}, {SQL_VARBINARY, SQL_C_BINARY, false}, {SQL_INTEGER, SQL_C_LONG, true},
    };
    for (const PushCase& c : cases)
    {
        EXPECT_EQ(c.m_isConverted,
                  Statement::ShouldQENHandlePushedParams(*sqlTypes.CreateNewSqlTypeMetadata(c.m_sqlType),
                                                         *cTypes.CreateNewSqlCTypeMetadata(c.m_cType)))
            << c.m_sqlType << " bound as " << c.m_cType;
    }
}

// A state whose SQLMoreResults does what the test says.
class ScriptedState : public StatementState1
{
public:
    ScriptedState(Statement* in_statement, std::function<int16_t(Statement&)> in_script)
        : StatementState1(in_statement), m_script(std::move(in_script))
    {
    }

    // SQLMoreResults is a convenient carrier because an allocated statement answers it with
    // SQL_NO_DATA and no record, so whatever the frame reports comes from the script. A script
    // that throws leaves before Stay is reached, and the exception goes up into the frame of
    // Statement::SQLMoreResults.
    TransitionResult SQLMoreResults() override { return Stay(m_script(*m_statement)); }

private:
    std::function<int16_t(Statement&)> m_script;
};

void PostWarning(Statement& in_statement)
{
    // The message key FuncSeqErr is resolved to the text "Function sequence error.", and
    // DIAG_GENERAL_WARNING gives SQLSTATE 01000; the expected records in the frame test rely on
    // both.
    in_statement.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, tavro_wstring(L"FuncSeqErr"), -1, -1);
}

// What the state does, and the return code and records the caller must then see.
struct FrameCase
{
    const char* m_name;
    std::function<int16_t(Statement&)> m_script;
    int16_t m_expectedCode;
    // "SQLSTATE text" of each record, the text matched as a substring.
    std::vector<std::string> m_records;
};

TEST_F(StatementTest, TheFrameTurnsWhatTheStateDoesIntoACodeAndRecords)
{
    // A posted warning turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO but leaves SQL_NEED_DATA and
    // SQL_NO_DATA alone, since an application steers its next call by those codes.
    // SQL_SUCCESS_WITH_INFO from the state passes through even without a record. The throwing
    // cases each end as SQL_ERROR with one record, whatever the type thrown.
    const std::vector<FrameCase> cases = {
        {"success", [](Statement&) -> int16_t { return SQL_SUCCESS; }, SQL_SUCCESS, {}},
        {"success with a warning",
         [](Statement& s) -> int16_t {
             PostWarning(s);
             return SQL_SUCCESS;
         },
         SQL_SUCCESS_WITH_INFO,
         {"01000 Function sequence error."}},
        {"with info", [](Statement&) -> int16_t { return SQL_SUCCESS_WITH_INFO; }, SQL_SUCCESS_WITH_INFO, {}},
        {"need data with a warning",
         [](Statement& s) -> int16_t {
             PostWarning(s);
             return SQL_NEED_DATA;
         },
         SQL_NEED_DATA,
         {"01000 Function sequence error."}},
        {"no data with a warning",
         [](Statement& s) -> int16_t {
             PostWarning(s);
             return SQL_NO_DATA;
         },
         SQL_NO_DATA,
         {"01000 Function sequence error."}},
        {"error exception",
         [](Statement&) -> int16_t {
             // An ErrorException brings its own SQLSTATE and message key. The other exceptions
             // below have none, so the frame picks the state: HY001 for bad_alloc, HY000 for the
             // rest, with what() added to the text where there is one.
             throw ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, tavro_wstring(L"InvalidCursorState"));
         },
         SQL_ERROR,
         {"24000 Invalid cursor state"}},
        {"out of memory",
         [](Statement&) -> int16_t { throw std::bad_alloc(); },
         SQL_ERROR,
         {"HY001 Memory allocation error."}},
        {"standard exception",
         [](Statement&) -> int16_t { throw std::runtime_error("x went wrong"); },
         SQL_ERROR,
         {"HY000 General error: x went wrong"}},
        {"anything else", [](Statement&) -> int16_t { throw 42; }, SQL_ERROR, {"HY000 General error"}},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A record of the previous call is cleared at entry.
        PostWarning(m_statement);
        // Each case installs a new state holding its own script, replacing that of the case
        // before. The test does not delete it.
        m_statement.TransitionState(new ScriptedState(&m_statement, c.m_script));
        EXPECT_EQ(c.m_expectedCode, m_statement.SQLMoreResults());
        const std::vector<std::string> records = Records(m_statement.GetDiagManager(), false);
        // This must be an ASSERT: the loop below indexes the expected records by the number of
        // actual ones and would read past their end if there were more.
        ASSERT_EQ(c.m_records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            // The first five characters are the SQLSTATE and the text starts at position 6, after
            // the blank. For "HY000 General error" that compares HY000 exactly and then looks for
            // "General error" anywhere in the record.
            EXPECT_EQ(c.m_records[i].substr(0, 5), records[i].substr(0, 5));
            EXPECT_NE(std::string::npos, records[i].find(c.m_records[i].substr(6))) << records[i];
        }
    }
}

// One call on a statement in its first state, with the code and the SQLSTATE it must give.
struct CellCase
{
    const char* m_name;
    std::function<int16_t(Statement&)> m_call;
    int16_t m_expectedCode;
    const char* m_expectedState; // "" for none
};

TEST_F(StatementTest, AllocatedStatementsRefuseWhatNeedsAQuery)
{
    // The lambdas below capture these by reference, so they have to live as long as the table is
    // in use.
    int16_t count = 0;
    int64_t rowCount = 0;
    int64_t numeric = 0;
    uint64_t row = 0;
    WideBuffer name(16);
    // Calls that need a prepared or executed query are out of sequence here and give HY010.
    // Closing a cursor or asking for its row number gives 24000 instead, as it is the cursor that
    // is absent. SQLMoreResults and a commit have nothing to do and raise no error.
    const std::vector<CellCase> cases = {
        {"SQLColAttribute",
         [&](Statement& s) { return s.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, nullptr, &numeric); }, SQL_ERROR,
         "HY010"},
        {"SQLDescribeCol",
         [&](Statement& s) {
             return s.SQLDescribeColW(1, name.Data(), 16, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         SQL_ERROR, "HY010"},
        {"SQLDescribeParam", [&](Statement& s) { return s.SQLDescribeParam(1, nullptr, nullptr, nullptr, nullptr); },
         SQL_ERROR, "HY010"},
        {"SQLExecute", [](Statement& s) { return s.SQLExecute(); }, SQL_ERROR, "HY010"},
        {"SQLExtendedFetch", [](Statement& s) { return s.SQLExtendedFetch(SQL_FETCH_NEXT, 0, nullptr, nullptr); },
         SQL_ERROR, "HY010"},
        {"SQLFetch", [](Statement& s) { return s.SQLFetch(); }, SQL_ERROR, "HY010"},
        {"SQLFetchScroll", [](Statement& s) { return s.SQLFetchScroll(SQL_FETCH_NEXT, 0); }, SQL_ERROR, "HY010"},
        {"SQLGetData", [&](Statement& s) { return s.SQLGetData(1, SQL_C_SLONG, &numeric, 0, nullptr); }, SQL_ERROR,
         "HY010"},
        {"SQLNumParams", [&](Statement& s) { return s.SQLNumParams(&count); }, SQL_ERROR, "HY010"},
        {"SQLNumResultCols", [&](Statement& s) { return s.SQLNumResultCols(&count); }, SQL_ERROR, "HY010"},
        {"SQLParamData", [](Statement& s) { return s.SQLParamData(nullptr); }, SQL_ERROR, "HY010"},
        {"SQLPutData", [](Statement& s) { return s.SQLPutData(nullptr, 0); }, SQL_ERROR, "HY010"},
        {"SQLRowCount", [&](Statement& s) { return s.SQLRowCount(&rowCount); }, SQL_ERROR, "HY010"},
        {"SQLSetPos", [](Statement& s) { return s.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }, SQL_ERROR,
         "HY010"},
        {"SQLCloseCursor", [](Statement& s) { return s.SQLCloseCursor(); }, SQL_ERROR, "24000"},
        {"SQLGetStmtAttr(SQL_ATTR_ROW_NUMBER)",
         [&](Statement& s) { return s.SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &row, 0, nullptr); }, SQL_ERROR, "24000"},
        {"SQLMoreResults", [](Statement& s) { return s.SQLMoreResults(); }, SQL_NO_DATA, ""},
        {"commit", [](Statement& s) { return s.EndTransaction(SQL_COMMIT, false); }, SQL_SUCCESS, ""},
    };
    // The cases share one statement, which works because none of them moves it out of the
    // allocated state; the last two checks of each round watch for that.
    for (const CellCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_expectedCode, c.m_call(m_statement));
        // An empty expected state is recognised by its first character being the terminator and
        // stands for no record at all, not for one record with an empty state.
        const std::vector<std::string> expected =
            (0 == *c.m_expectedState) ? std::vector<std::string>{} : std::vector<std::string>{c.m_expectedState};
        EXPECT_EQ(expected, Records(m_statement.GetDiagManager(), true));
        EXPECT_EQ(0, NeedDataCount());
        EXPECT_FALSE(m_statement.HasCursor());
    }
}

TEST_F(StatementTest, DirectExecutionChecksTheTextLengthBeforeTheState)
{
    std::vector<unsigned char> text = ToWide("SELECT 1");
    // SQL_NTS is -3, the one negative length that is let through below; -4 lies just beyond it.
    // Zero is refused as well. HY090 as the sole record shows that the length is judged before
    // anything else can object.
    for (int32_t length : {0, -1, -4, static_cast<int32_t>(SQL_NULL_DATA)})
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(SQL_ERROR, m_statement.SQLExecDirectW(text.data(), length));
        EXPECT_EQ(std::vector<std::string>{"HY090"}, Records(m_statement.GetDiagManager(), true));
    }
    for (int32_t length : {static_cast<int32_t>(SQL_NTS), 8})
    {
        SCOPED_TRACE(length);
        // Eight is the exact character count of "SELECT 1". The return code is left unchecked,
        // since the call may still fail for another reason; what matters is that the length is not
        // that reason.
        m_statement.SQLExecDirectW(text.data(), length);
        EXPECT_NE(std::vector<std::string>{"HY090"}, Records(m_statement.GetDiagManager(), true));
    }
}

// An option, its return code, and the descriptor counts that must remain when ARD and APD start at
// 3 and 2.
struct FreeStmtCase
{
    uint16_t m_option;
    int16_t m_expectedCode;
    int16_t m_expectedARDCount;
    int16_t m_expectedAPDCount;
};

TEST_F(StatementTest, FreeStmtUnbindsColumnsOrParametersAndRefusesOtherOptions)
{
    // Each option empties at most one descriptor: SQL_UNBIND the ARD, SQL_RESET_PARAMS the APD.
    // The two starting counts differ so that a mix-up would show. SQL_CLOSE succeeds although no
    // cursor is open, unlike SQLCloseCursor, which gives 24000.
    const std::vector<FreeStmtCase> cases = {
        {SQL_CLOSE, SQL_SUCCESS, 3, 2},
        {SQL_UNBIND, SQL_SUCCESS, 0, 2},
        {SQL_RESET_PARAMS, SQL_SUCCESS, 3, 0},
        {4, SQL_ERROR, 3, 2},
    };
    for (const FreeStmtCase& c : cases)
    {
        SCOPED_TRACE(c.m_option);
        // The counts are set anew in every round because an earlier case may have brought one of
        // them to zero.
        int16_t three = 3;
        int16_t two = 2;
        m_statement.GetARD()->SetHeaderField(SQL_DESC_COUNT, &three);
        m_statement.GetAPD()->SetHeaderField(SQL_DESC_COUNT, &two);
        EXPECT_EQ(c.m_expectedCode, m_statement.SQLFreeStmt(c.m_option));
        // Starting at -1, a count that GetHeaderField did not write cannot pass for one that was
        // reset to 0.
        int16_t ardCount = -1;
        int16_t apdCount = -1;
        m_statement.GetARD()->GetHeaderField(SQL_DESC_COUNT, &ardCount, nullptr);
        m_statement.GetAPD()->GetHeaderField(SQL_DESC_COUNT, &apdCount, nullptr);
        EXPECT_EQ(c.m_expectedARDCount, ardCount);
        EXPECT_EQ(c.m_expectedAPDCount, apdCount);
    }
    // These are the records of the last SQLFreeStmt call in the loop, so the refused option has to
    // stay at the end of the table. Reading the descriptor fields in between does not clear them.
    EXPECT_EQ(std::vector<std::string>{"HY092"}, Records(m_statement.GetDiagManager(), true));
}

// The unsigned count a result holds and the signed one the application gets for it.
struct RowCountCase
{
    const char* m_name;
    uint64_t m_count;
    int64_t m_expected;
    int16_t m_expectedCode;
    std::vector<std::string> m_records;
};

TEST_F(StatementTest, RowCountIsTheResultsCountOrUnknown)
{
    // The count is narrowed from unsigned to signed 64 bits. The largest signed value,
    // 9223372036854775807, passes unchanged; 1 << 63 is one more and cannot be represented, so it
    // becomes -1 with a warning. An unknown count also reads -1 but without a warning, as nothing
    // was lost.
    const std::vector<RowCountCase> cases = {
        {"known", 5, 5, SQL_SUCCESS, {}},
        {"largest",
         static_cast<uint64_t>(std::numeric_limits<int64_t>::max()),
         std::numeric_limits<int64_t>::max(),
         SQL_SUCCESS,
         {}},
        {"unknown", Tavro::DSI::IResult::ROW_COUNT_UNKNOWN, -1, SQL_SUCCESS, {}},
        {"beyond a signed count", uint64_t(1) << 63, -1, SQL_SUCCESS_WITH_INFO, {"01000"}},
    };
    for (const RowCountCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_statement.ReplaceQueryManager(
            new ScriptedQueryManager(m_statement, new Tavro::DSI::DSISimpleRowCountResult(c.m_count)));
        // In the allocated state SQLRowCount would be refused with HY010, so the statement is
        // moved on before it is asked. The query manager is put in place first because this state
        // takes the count from it.
        m_statement.TransitionState(new StatementState5(&m_statement));
        int64_t count = 0;
        EXPECT_EQ(c.m_expectedCode, m_statement.SQLRowCount(&count));
        EXPECT_EQ(c.m_expected, count);
        EXPECT_EQ(c.m_records, Records(m_statement.GetDiagManager(), true));
        // Without a place to write, nothing is asked.
        m_statement.ReplaceQueryManager(nullptr);
        EXPECT_EQ(SQL_SUCCESS, m_statement.SQLRowCount(nullptr));
        // The same call with somewhere to write fails once the query manager is gone. That is what
        // proves the success just above came without asking for a count.
        EXPECT_EQ(SQL_ERROR, m_statement.SQLRowCount(&count));
        EXPECT_EQ(std::vector<std::string>{"HY000"}, Records(m_statement.GetDiagManager(), true));
    }
}

TEST_F(StatementTest, TheConnectionCountsCursorsAndDataAtExecutionAsTheStatesChange)
{
    // A second statement shows that the connection adds up its statements instead of keeping a
    // single flag.
    Statement& other = ConnectionTestBed::AllocStatement(m_connection);
    FerrowTest::OpenCursor(m_statement);
    EXPECT_TRUE(m_statement.HasCursor());
    EXPECT_TRUE(m_connection.HasOpenCursors());

    // From a cursor straight into data at execution: both told.
    m_statement.TransitionState(new StatementState8(&m_statement, NEED_DATA_SOURCE_STATE5));
    EXPECT_FALSE(m_connection.HasOpenCursors());
    EXPECT_EQ(1u, NeedDataCount());
    // This one enters data at execution without ever having had a cursor, so only the need-data
    // count may move.
    other.TransitionState(new StatementState8(&other, NEED_DATA_SOURCE_EXEC_DIRECT));
    EXPECT_EQ(2u, NeedDataCount());

    // A refused call changes nothing.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLFetch());
    EXPECT_EQ(2u, NeedDataCount());

    // Cancelling between calls leaves data at execution for the state it
    // came from: the cursor is open again.
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    EXPECT_EQ(1u, NeedDataCount());
    EXPECT_TRUE(m_statement.HasCursor());
    EXPECT_TRUE(m_connection.HasOpenCursors());
    // The cast holds because OpenCursor installed a ScriptedQueryManager and neither transition
    // replaced it. Its list must contain exactly one entry, so the cancel reached the query once.
    const auto* manager = static_cast<ScriptedQueryManager*>(m_statement.GetQueryManager());
    EXPECT_EQ(std::vector<bool>{false}, manager->m_cancels);

    // Freeing statements in either state leaves nothing counted.
    ConnectionTestBed::FreeStatement(m_connection, other);
    EXPECT_EQ(0u, NeedDataCount());
    // After this both statements are freed and their references must not be used again; from here
    // on the connection alone can be asked.
    ConnectionTestBed::FreeStatement(m_connection, m_statement);
    EXPECT_FALSE(m_connection.HasOpenCursors());
}

TEST_F(StatementTest, ClosingTheCursorReturnsToAllocatedAndReleasesTheQuery)
{
    // The reference is good only while the statement keeps this query manager. SQL_CLOSE lets go
    // of it, so m_doneWithResults is read before that and not afterwards.
    ScriptedQueryManager& manager = OpenCursor(m_statement);
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_UNBIND));
    EXPECT_TRUE(m_statement.HasCursor());
    EXPECT_TRUE(manager.m_doneWithResults == false);

    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_CLOSE));
    EXPECT_FALSE(m_statement.HasCursor());
    EXPECT_EQ(nullptr, m_statement.GetQueryManager());
    EXPECT_FALSE(m_connection.HasOpenCursors());
    // With the cursor gone, SQLCloseCursor is an error, though SQLFreeStmt with SQL_CLOSE accepts
    // a statement that has none.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLCloseCursor());
    EXPECT_EQ(std::vector<std::string>{"24000"}, Records(m_statement.GetDiagManager(), true));
}

TEST_F(StatementTest, AnOpenCursorRefusesCursorNamesAndCursorShapingAttributes)
{
    OpenCursor(m_statement);
    std::vector<unsigned char> name = ToWide("C1");
    EXPECT_EQ(SQL_ERROR, m_statement.SQLSetCursorNameW(name.data(), SQL_NTS));
    EXPECT_EQ(std::vector<std::string>{"24000"}, Records(m_statement.GetDiagManager(), true));
    // The cursor type is one of the attributes IsSpecialAttrToSetOnStmt picks out, so it is frozen
    // while a cursor is open. The query timeout further down is not, and can still be set.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, AsValue(SQL_CURSOR_FORWARD_ONLY), 0));
    EXPECT_EQ(std::vector<std::string>{"24000"}, Records(m_statement.GetDiagManager(), true));
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, AsValue(0), 0));
    // A new query may not abandon the cursor unless the data source says so.
    std::vector<unsigned char> text = ToWide("SELECT 1");
    EXPECT_EQ(SQL_ERROR, m_statement.SQLExecDirectW(text.data(), SQL_NTS));
    EXPECT_EQ(std::vector<std::string>{"24000"}, Records(m_statement.GetDiagManager(), true));
    EXPECT_TRUE(m_statement.HasCursor());
}

TEST_F(StatementTest, CancelOnAnIdleStatementClearsItsRecordsUnlessItIsAsynchronous)
{
    // The refused fetch is there to leave an HY010 record behind, so that it can be seen whether
    // the cancel removes it.
    EXPECT_EQ(SQL_ERROR, m_statement.SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    EXPECT_TRUE(Records(m_statement.GetDiagManager(), true).empty());

    // In asynchronous mode the same cancel succeeds but leaves the records of the earlier call in
    // place, so HY010 is still there afterwards.
    m_statement.SetAsyncExecution(true);
    EXPECT_EQ(SQL_ERROR, m_statement.SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLCancel());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, Records(m_statement.GetDiagManager(), true));

    // The pending cancel is cleared at the next entry: a later call is not
    // cancelled.
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLMoreResults());
}

// A plain TEST, because the ODBC version is given to the test bed when it is built and the
// fixture's bed is built without one.
TEST(StatementCancelVersionTest, AnODBC2CancelClosesAnOpenCursorWithAWarning)
{
    for (uint32_t version : {2u, 3u})
    {
        SCOPED_TRACE(version);
        ConnectionTestBed bed(version);
        Connection& connection = bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        Statement& statement = ConnectionTestBed::AllocStatement(connection);
        OpenCursor(statement);
        if (2 == version)
        {
            // For an ODBC 2 application SQLCancel also acts as a close: the cursor goes, the
            // connection is told, and 01S05 reports it. For version 3 the cursor stays open.
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, statement.SQLCancel());
            EXPECT_EQ(std::vector<std::string>{"01S05"}, Records(statement.GetDiagManager(), true));
            EXPECT_FALSE(statement.HasCursor());
            EXPECT_FALSE(connection.HasOpenCursors());
        }
        else
        {
            EXPECT_EQ(SQL_SUCCESS, statement.SQLCancel());
            EXPECT_TRUE(statement.HasCursor());
        }
    }
}

TEST_F(StatementTest, TheEndOfATransactionClosesACursorByTheDataSourcesBehaviour)
{
    struct EndCase
    {
        uint16_t m_behaviour;
        bool m_keepsCursor;
    };
    for (const EndCase& c :
         std::vector<EndCase>{{SQL_CB_DELETE, false}, {SQL_CB_CLOSE, false}, {SQL_CB_PRESERVE, true}})
    {
        SCOPED_TRACE(c.m_behaviour);
        // The rollback behaviour is set because the transaction below ends with SQL_ROLLBACK; the
        // behaviour at commit is a separate property. It is set before the cursor is opened and
        // the transaction ended.
        ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR,
                                                 AttributeData::MakeNewUInt16AttributeData(c.m_behaviour));
        OpenCursor(m_statement);
        EXPECT_EQ(SQL_SUCCESS, m_statement.EndTransaction(SQL_ROLLBACK, false));
        EXPECT_EQ(c.m_keepsCursor, m_statement.HasCursor());
        EXPECT_EQ(c.m_keepsCursor, m_connection.HasOpenCursors());
        // A preserved cursor would otherwise still be open when the next OpenCursor runs, so each
        // round ends in the allocated state.
        m_statement.TransitionState(new StatementState1(&m_statement));
    }
    OpenCursor(m_statement);
    // 5 is neither SQL_COMMIT (0) nor SQL_ROLLBACK (1). The refusal must come before the cursor is
    // touched, so it is still open afterwards.
    EXPECT_EQ(SQL_ERROR, m_statement.EndTransaction(5, false));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, Records(m_statement.GetDiagManager(), true));
    EXPECT_TRUE(m_statement.HasCursor());
}

TEST_F(StatementTest, AttributeAndFieldNamesAndTheEntranceGoToTheLog)
{
    FakeLogger& log = ODBCTestEnvironment::Log();
    // The log is shared with the other tests of the program, so its level is saved here and
    // restored before anything is checked.
    const LogLevel level = log.GetLogLevel();
    log.SetLogLevel(LOG_TRACE);
    // Setting up the fixture and earlier tests may already have logged; the scan below starts at
    // this index to see just the calls made here.
    const size_t from = log.Records().size();
    uint64_t value = 0;
    int64_t numeric = 0;
    m_statement.SQLSetStmtAttrW(SQL_ATTR_SIMULATE_CURSOR, AsValue(SQL_SC_NON_UNIQUE), 0);
    m_statement.SQLGetStmtAttrW(SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr);
    m_statement.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, nullptr, &numeric);
    m_statement.SQLColAttributeW(1, 19, nullptr, 0, nullptr, &numeric);
    std::vector<unsigned char> text = ToWide("SELECT 1");
    m_statement.SQLExecDirectW(text.data(), SQL_NTS);
    log.SetLogLevel(level);

    std::vector<std::string> named;
    std::vector<std::string> entered;
    for (size_t i = from; i < log.Records().size(); ++i)
    {
        const FakeLogger::Record& record = log.Records()[i];
        // rfind with position 0 can match only at the start, which makes it a prefix test. Records
        // from other classes are skipped.
        if (0 != record.where.rfind("Tavro::ODBC|Statement|", 0))
        {
            continue;
        }
        if ("LogInfo" == record.operation)
        {
            named.push_back(record.text);
        }
        else if ("LogFunctionEntrance" == record.operation)
        {
            // 22 is the length of "Tavro::ODBC|Statement|", so what remains is the name of the
            // method.
            entered.push_back(record.where.substr(22));
        }
    }
    // Each entry gives a name and the number in brackets. A number the log has no name for is
    // still written, as 10 and 19 are, so the value is not lost. The entries come in the order of
    // the calls.
    EXPECT_EQ((std::vector<std::string>{"Attribute: Unknown Attribute (10)", "Attribute: SQL_ATTR_QUERY_TIMEOUT (0)",
                                        "FieldIdentifier: SQL_DESC_COUNT (1001)",
                                        "FieldIdentifier: Unknown FieldIdentifier (19)"}),
              named);
    EXPECT_EQ((std::vector<std::string>{"SQLSetStmtAttrW", "SQLGetStmtAttrW", "SQLColAttributeW", "SQLColAttributeW",
                                        "SQLExectDirectW"}),
              entered);
}

TEST_F(StatementTest, CatalogArgumentsAreCheckedAgainstTheStatementsConnection)
{
    // The limit is set on the connection while the check is handed the statement, so the test also
    // covers the way from the statement to its connection's properties.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_MAX_TABLE_NAME_LEN,
                                             AttributeData::MakeNewUInt16AttributeData(4));
    // The third argument is the table name. ORDERS has 6 characters and exceeds the limit of 4;
    // the empty Variants are arguments left out, which raise no error of their own.
    const std::vector<Variant> arguments = {Variant(), Variant(), Variant(W("ORDERS")), Variant()};
    const FerrowTest::Raised tooLong = FerrowTest::Raises([&] {
        CatalogFunctionUtilities::ValidateParametersForCatalogFunction(m_statement, CATALOG_FUNCTION_TABLES, arguments,
                                                                       false);
    });
    EXPECT_EQ(DIAG_INVALID_STR_OR_BUFFER_LENGTH, tooLong.m_state);
    EXPECT_EQ("TableNameTooLong", tooLong.m_key);

    // A pattern counts what it stands for: "OR%" is two characters.
    const std::vector<Variant> pattern = {Variant(), Variant(), Variant(W("OR%")), Variant()};
    EXPECT_FALSE(FerrowTest::Raises([&] {
                     CatalogFunctionUtilities::ValidateParametersForCatalogFunction(
                         m_statement, CATALOG_FUNCTION_TABLES, pattern, false);
                 }).m_raised);
    EXPECT_EQ(static_cast<uint64_t>(SQL_CURSOR_FORWARD_ONLY), m_statement.GetStatementAttribute(SQL_ATTR_CURSOR_TYPE));
}

TEST_F(StatementTest, AnExplicitDescriptorInBothRolesIsListenedToUntilItIsDropped)
{
    void* handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS,
              m_connection.GetCurrentState()->SQLAllocHandle(m_connection, SQL_HANDLE_DESC, nullptr, &handle));
    // The cast relies on the handle having just been allocated as SQL_HANDLE_DESC, which makes an
    // explicit descriptor. The driver finds it by handle, as it does the implicit ones.
    auto* shared = static_cast<ExplicitAppDescriptor*>(Driver::GetDriver()->GetAppDescriptor(handle));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_APP_ROW_DESC, handle, 0));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_APP_PARAM_DESC, handle, 0));
    EXPECT_TRUE(shared->HasListener(&m_statement));

    // Given up as the ARD, it is still the APD.
    m_statement.SetARDExplicitDescriptor(m_statement.GetImplicitARD());
    EXPECT_TRUE(shared->HasListener(&m_statement));
    // Put back as the ARD so that the drop below meets the descriptor in both roles at once.
    m_statement.SetARDExplicitDescriptor(shared);

    // Dropping detaches the descriptor and puts the implicit one back in each role it held. It
    // does not destroy it: shared is still used after this.
    m_statement.DropDescriptor(shared);
    EXPECT_EQ(m_statement.GetImplicitARD(), m_statement.GetARD());
    EXPECT_EQ(m_statement.GetImplicitAPD(), m_statement.GetAPD());
    EXPECT_FALSE(shared->HasListener(&m_statement));
    uint64_t rowDescriptor = 0;
    // The attribute must follow too, or an application would be given the handle of a descriptor
    // the statement no longer uses.
    m_statement.SQLGetStmtAttrW(SQL_ATTR_APP_ROW_DESC, &rowDescriptor, 0, nullptr);
    EXPECT_EQ(m_statement.GetImplicitARD()->GetHandle(), reinterpret_cast<void*>(rowDescriptor));

    // The descriptor now fills neither role, so a second drop is an error rather than a silent
    // success. An implicit descriptor belongs to the statement as its fallback and is refused with
    // a key of its own.
    EXPECT_EQ("ExplAppDescNotFound", FerrowTest::Raises([&] { m_statement.DropDescriptor(shared); }).m_key);
    EXPECT_EQ("DropImplicitAppDesc",
              FerrowTest::Raises([&] { m_statement.DropDescriptor(m_statement.GetImplicitARD()); }).m_key);
}

} // namespace
