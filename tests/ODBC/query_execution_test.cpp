// Executions through the query executor over the test driver's scripted
// executors: how the outcome of the parameter sets, the data store's own
// judgement, the application's ODBC version and the connection's behaviour
// bits decide the return code; the result sequence with its leading zero
// counts; the processed count; and the row descriptor after a failed run.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIException.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/SQLQueryManager.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/LocalizableDiagnostic.h"

#include "query_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using Tavro::DSI::DSIParamSetStatus;
using Tavro::DSI::ExecutedSQLInfo;
using Tavro::Support::AttributeData;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::QueryTest;
using FerrowTest::Raises;
using FerrowTest::TestExecuteCall;
using FerrowTest::TestResultEntry;

namespace {

// Drives QueryExecutor through whole runs against scripted executors and checks return code,
// results, diagnostics and processed count. A test sets columns, parameters and results, calls
// Prepare, then installs a hook on m_executor that plays the data store during Execute by
// reporting statuses, posting diagnostics or throwing. Before each Execute comes
// ResetAndCheckExecuteErrors, which readies the executor for another run. The later tests follow
// what outlives a run: row mapping, row descriptor, and values sent in pieces.
constexpr DSIParamSetStatus OK = Tavro::DSI::DSI_PARAMSET_SUCCESS;
// googletest has a function-like macro of the same name, which the preprocessor expands only
// before an opening parenthesis. Keep this constant from being followed by one.
constexpr DSIParamSetStatus FAIL = Tavro::DSI::DSI_PARAMSET_ERROR;

// Adds to the shared query fixture the steps these tests repeat: choosing the ODBC version,
// binding parameter arrays, and turning a result sequence into strings that can be compared.
class QueryExecutionTest : public QueryTest
{
protected:
    // The version is set on the environment, not on the statement, so it holds for later runs of
    // the same test until it is set again.
    void SetODBCVersion(int32_t in_version)
    {
        m_bed.GetEnvironment().GetAttributes()->SetAttribute(SQL_ATTR_ODBC_VERSION, AsValue(in_version), 0);
    }

    /// Binds parameter 1 for an array of in_rows rows.
    void BindRows(uint64_t in_rows)
    {
        BindInteger(1);
        // A failed ASSERT leaves only this helper and not the calling test, which would go on with
        // the old array size.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, AsValue(in_rows), 0));
    }

    /// The results from the current one on, as "n" for a row count (with
    /// "/description" when it names its statement) and "RS" for a result set.
    std::vector<std::string> WalkResults(QueryExecutor& io_executor)
    {
        // Walking uses the sequence up: the executor is moved past its last result, so a test can
        // do this once per run and must check the first result beforehand.
        std::vector<std::string> walked;
        // A failed run has no current result to ask for, so it yields an empty list.
        if (!io_executor.HasResults())
        {
            return walked;
        }
        // The step asks for the next result only if MoveToNextResult finds one; otherwise the null
        // pointer ends the loop.
        for (Tavro::DSI::IResult* result = io_executor.GetCurrentResult(); nullptr != result;
             result = io_executor.MoveToNextResult() ? io_executor.GetCurrentResult() : nullptr)
        {
            if (Tavro::DSI::RESULT_SET == result->GetResultType())
            {
                walked.push_back("RS");
                continue;
            }
            uint64_t count = 0;
            // GetRowCount returns false when the count is unknown, which shows as "?" and so stays
            // distinct from a count of zero.
            std::string text = result->GetRowCount(count) ? std::to_string(count) : "?";
            const std::string name = result->GetExecutedSQLInfo().GetDescription().GetAsUTF8();
            walked.push_back(name.empty() ? text : text + "/" + name);
        }
        return walked;
    }
};

// Every row: the parameter rows (0: no parameters) with the statuses the data
// store reports, its judgement, the application's ODBC version, the
// connection's behaviour bits, the results it hands out; then the code, the
// results walked and the processed count.
TEST_F(QueryExecutionTest, TheCompletionDecidesCodeResultsAndProcessedCount)
{
    // One scripted run and its expected outcome. In m_statuses, entry i is reported for set i + 1,
    // and a list shorter than the number of sets leaves the rest unreported. In m_kind, 0 leaves
    // the verdict to the driver, while 1 and 2 are the data store's own verdict of success and of
    // success with information. m_behaviour holds bits that can be combined, as in 1 | 2.
    struct Case
    {
        const char* m_name;
        uint64_t m_rows;
        std::vector<DSIParamSetStatus> m_statuses;
        int32_t m_kind;
        int32_t m_odbcVersion;
        uint32_t m_behaviour;
        std::vector<TestResultEntry> m_results;
        int16_t m_code;
        std::vector<std::string> m_walk;
        uint64_t m_processed;
    };
    // The descriptions given here come back in the walked results, so "0/UPDATE WHERE" shows that
    // a zero count kept the statement it belongs to.
    const ExecutedSQLInfo update(82, Tavro::Support::tavro_wstring(L"UPDATE WHERE"));
    const ExecutedSQLInfo insert(50, Tavro::Support::tavro_wstring(L"INSERT"));
    // Neighbouring rows mostly differ in one input, so each pair isolates a rule. A lone zero
    // count of an update gives SQL_NO_DATA under version 3 and SQL_SUCCESS under version 2, but a
    // result set behind it makes the run a success. When every set fails, bit 2 tolerates it for
    // arrays and bit 4 for single sets, and neither stands in for the other. When one of three
    // sets fails, version 3 still reports success and version 2 an error.
    const Case cases[] = {
        {"update matching nothing, ODBC 3", 0, {OK}, 0, 3, 0, {TestResultEntry::RowCount(0, update)}, SQL_NO_DATA,
         {"0/UPDATE WHERE"}, 1},
        {"update matching nothing, ODBC 2", 0, {OK}, 0, 2, 0, {TestResultEntry::RowCount(0, update)}, SQL_SUCCESS,
         {"0/UPDATE WHERE"}, 1},
        {"no result at all, ODBC 3", 0, {OK}, 0, 3, 0, {}, SQL_NO_DATA, {}, 1},
        // A definition changes no row: it succeeds.
        {"a table made, ODBC 3", 0, {OK}, 0, 3, 0, {TestResultEntry::RowCount(0, ExecutedSQLInfo::CREATE_TABLE)},
         SQL_SUCCESS, {"0/CREATE TABLE"}, 1},
        {"a table dropped, ODBC 3", 0, {OK}, 0, 3, 0, {TestResultEntry::RowCount(0, ExecutedSQLInfo::DROP_TABLE)},
         SQL_SUCCESS, {"0/DROP TABLE"}, 1},
        {"no result at all, ODBC 2", 0, {OK}, 0, 2, 0, {}, SQL_NO_DATA, {}, 1},
        {"zero counts before a result set", 0, {OK}, 0, 3, 0,
         {TestResultEntry::RowCount(0, insert), TestResultEntry::RowCount(0, update),
          TestResultEntry::ResultSet(IntegerColumns(1))},
         SQL_SUCCESS, {"0/INSERT", "0/UPDATE WHERE", "RS"}, 1},
        {"a count that carries data", 0, {OK}, 0, 3, 0,
         {TestResultEntry::RowCount(5), TestResultEntry::RowCount(0)}, SQL_SUCCESS, {"5", "0"}, 1},
        {"an unknown count", 0, {OK}, 0, 3, 0, {TestResultEntry::RowCount(UINT64_MAX)}, SQL_SUCCESS, {"?"}, 1},
        {"the one set failed", 0, {FAIL}, 0, 3, 0, {TestResultEntry::RowCount(1)}, SQL_ERROR, {}, 1},
        {"the one set left without a status", 0, {}, 0, 3, 0, {TestResultEntry::RowCount(1)}, SQL_ERROR, {}, 1},
        {"the one set failed, bit 4", 0, {FAIL}, 0, 3, 4, {TestResultEntry::RowCount(1)}, SQL_SUCCESS, {"1"}, 1},
        {"the one set failed, bit 2 is for arrays", 0, {FAIL}, 0, 3, 2, {TestResultEntry::RowCount(1)}, SQL_ERROR,
         {}, 1},
        {"every set of three failed", 3, {FAIL, FAIL, FAIL}, 0, 3, 0, {TestResultEntry::RowCount(1)}, SQL_ERROR,
         {}, 3},
        {"every set of three failed, bit 2", 3, {FAIL, FAIL, FAIL}, 0, 3, 2, {TestResultEntry::RowCount(1)},
         SQL_SUCCESS, {"1"}, 3},
        {"every set of three failed, bit 4 is for single sets", 3, {FAIL, FAIL, FAIL}, 0, 3, 4,
         {TestResultEntry::RowCount(1)}, SQL_ERROR, {}, 3},
        {"an array of one row is no array, even with bit 1", 1, {FAIL}, 0, 3, 1 | 2,
         {TestResultEntry::RowCount(1)}, SQL_ERROR, {}, 1},
        {"one set of three failed, ODBC 3", 3, {OK, FAIL, OK}, 0, 3, 0, {TestResultEntry::RowCount(0)},
         SQL_SUCCESS, {"0"}, 3},
        {"one set of three failed, ODBC 2", 3, {OK, FAIL, OK}, 0, 2, 0, {TestResultEntry::RowCount(0)}, SQL_ERROR,
         {}, 3},
        {"two of three sets reported", 3, {OK, OK}, 0, 3, 0, {TestResultEntry::RowCount(2)}, SQL_SUCCESS, {"2"}, 2},
        // Failed sets keep the data store's code when the list runs out.
        {"the data store judged: success", 3, {FAIL, FAIL, FAIL}, 1, 3, 0, {TestResultEntry::RowCount(0)},
         SQL_SUCCESS, {"0"}, 3},
        {"the data store judged: with information", 0, {}, 2, 3, 0, {TestResultEntry::RowCount(3)},
         SQL_SUCCESS_WITH_INFO, {"3"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        SetODBCVersion(c.m_odbcVersion);
        // Set for every case, also when the bits are 0, since the connection is shared and would
        // otherwise keep those of the case before.
        ConnectionTestBed::SetConnectionProperty(m_connection,
                                                 Tavro::DSI::DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR,
                                                 AttributeData::MakeNewUInt32AttributeData(c.m_behaviour));
        // In ODBC this call clears the application's bindings but not the implementation's
        // parameter descriptor, so the records of that one are dropped separately. Without both, a
        // case without parameters would still see those of an earlier case.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_RESET_PARAMS));
        m_statement.GetIPD()->DropRecords();
        m_parameters.clear();
        // The array size is set only for cases with rows. Nothing here sets it back to 1 for the
        // others, which still expect one set and a processed count of 1.
        if (0 != c.m_rows)
        {
            m_parameters = {Param(1, SQL_INTEGER)};
            BindRows(c.m_rows);
        }
        // No case expects 99, so a count that is never written cannot pass. The variable is new in
        // each round, so its address must be registered again each time.
        uint64_t processed = 99;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
        // Results are scripted before Prepare, while the verdict and the hook go onto m_executor
        // after it.
        m_results = c.m_results;
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
        m_executor->m_resultKind = c.m_kind;
        // The hook takes its own copy of the list, so it does not depend on the loop variable for
        // as long as the executor holds it.
        const std::vector<DSIParamSetStatus> statuses = c.m_statuses;
        m_executor->m_executeHook = [statuses](TestExecuteCall& in_call) {
            for (size_t i = 0; i < statuses.size(); ++i)
            {
                // Set numbers start at 1, hence i + 1.
                in_call.m_statuses->SetStatus(i + 1, statuses[i]);
            }
        };
        QueryExecutor& executor = manager.GetQueryExecutor();
        executor.ResetAndCheckExecuteErrors();
        // Removes what earlier cases or the preparation recorded, so that the HasError check below
        // speaks for this Execute alone.
        m_statement.GetDiagManager().Clear();

        EXPECT_EQ(c.m_code, executor.Execute());
        // Results exist exactly when the code is not SQL_ERROR. SQL_NO_DATA for an update that
        // matched nothing still offers its zero count.
        EXPECT_EQ(SQL_ERROR == c.m_code, !executor.HasResults());
        // The data store posted nothing: a failure still has its record.
        EXPECT_EQ(SQL_ERROR == c.m_code, m_statement.GetDiagManager().HasError());
        // The walk has to come before the check of the processed count: when the data store gives
        // the verdict, the count is written only once the last result has been passed.
        EXPECT_EQ(c.m_walk, WalkResults(executor));
        EXPECT_EQ(c.m_processed, processed);
    }
}

// A failure the data store explained keeps its record alone, whether the
// reason came as an error or as a warning carrying the error's state (as the
// engine reports a failed set); a mere warning gets the error beside it.
TEST_F(QueryExecutionTest, AFailedSetWithTheDataStoresOwnRecordGetsNoSecondOne)
{
    // How the data store explains its failed set, and how many records the statement should hold
    // afterwards.
    struct Case
    {
        const char* name;
        bool asWarning;
        Tavro::Support::DiagState state;
        int32_t records;
    };
    // The state decides, not the way the record was posted. The first two cases end with the data
    // store's record alone; in the third the posted warning does not explain a failure, so an
    // error joins it and makes two.
    const Case cases[] = {
        {"an error", false, Tavro::Support::DIAG_GENERAL_ERROR, 1},
        {"a warning of an error's state", true, Tavro::Support::DIAG_GENERAL_ERROR, 1},
        {"a warning", true, Tavro::Support::DIAG_GENERAL_WARNING, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1)};
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
        // Capturing the case by reference is enough here, as the hook runs inside the Execute call
        // of the same round.
        m_executor->m_executeHook = [&c](TestExecuteCall& in_call) {
            const Tavro::Support::tavro_wstring key(L"GenErr");
            if (c.asWarning)
            {
                in_call.m_listener->PostWarning(c.state, Tavro::Support::ODBC_ERROR, key, 1, -1);
            }
            else
            {
                in_call.m_listener->PostError(c.state, Tavro::Support::ODBC_ERROR, key, 1, -1);
            }
            // The set fails in all three cases, after its record has been posted, so the expected
            // code is the same and only the number of records differs.
            in_call.m_statuses->SetStatus(1, FAIL);
        };
        QueryExecutor& executor = manager.GetQueryExecutor();
        executor.ResetAndCheckExecuteErrors();
        // The record count below is exact, so records left from the round before would spoil it.
        m_statement.GetDiagManager().Clear();
        ASSERT_EQ(SQL_ERROR, executor.Execute());
        int32_t records = 0;
        // Record 0 addresses the diagnostic header, whose SQL_DIAG_NUMBER field holds the number
        // of records.
        m_statement.GetDiagManager().SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &records, 0, nullptr);
        EXPECT_EQ(c.records, records);
    }
}

// A judgement of the data store defers the processed count until every
// result has been walked.
TEST_F(QueryExecutionTest, ADataStoreJudgementWritesTheProcessedCountAfterTheLastResult)
{
    m_parameters = {Param(1, SQL_INTEGER)};
    BindRows(2);
    uint64_t processed = 99;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1), TestResultEntry::RowCount(1)};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    // This verdict is what delays the count. With kind 0 the count would not have to wait for the
    // results.
    m_executor->m_resultKind = 1;
    m_executor->m_executeHook = [](TestExecuteCall& in_call) {
        in_call.m_statuses->SetStatus(1, OK);
        in_call.m_statuses->SetStatus(2, OK);
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    ASSERT_EQ(SQL_SUCCESS, executor.Execute());
    // 0 instead of 99 shows that the application's variable is reset for the run even though the
    // real count is still to come.
    EXPECT_EQ(0u, processed);
    ASSERT_TRUE(executor.MoveToNextResult());
    EXPECT_EQ(0u, processed);
    // Moving past the second and last result returns false, and that same call writes the count of
    // 2.
    EXPECT_FALSE(executor.MoveToNextResult());
    EXPECT_EQ(2u, processed);
}

TEST_F(QueryExecutionTest, ResetIsRefusedByTheResults)
{
    // The zero count comes first because the cast below needs a cached leading count as the
    // current result. The count of 4 behind it keeps the run from ending in SQL_NO_DATA.
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(0), TestResultEntry::RowCount(4)};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    m_executor->m_executeHook = [](TestExecuteCall& in_call) { in_call.m_statuses->SetStatus(1, OK); };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    ASSERT_EQ(SQL_SUCCESS, executor.Execute());
    // Reached through the current result's owner: the cached count is the
    // results object itself.
    auto* results = dynamic_cast<Tavro::DSI::IResults*>(executor.GetCurrentResult());
    // Stops the test before the lambda would call Reset through a null pointer.
    ASSERT_NE(nullptr, results);
    // The driver owns the position in the results, so a caller who gets hold of them may not
    // rewind the sequence.
    EXPECT_EQ("InvalidOperation", Raises([results] { results->Reset(); }).m_key);
}

TEST_F(QueryExecutionTest, ABadDefaultParameterIsReportedAs07S01WithItsPlace)
{
    m_results = std::vector<TestResultEntry>{};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    // Throws from inside the data store's Execute, with row 1 and column 2. The two numbers differ
    // so that a swap of row and column on the way out would show.
    m_executor->m_executeHook = [](TestExecuteCall&) {
        throw Tavro::DSI::BadDefaultParamException(
            Tavro::Support::LocalizableDiagnostic(Tavro::Support::ODBC_ERROR,
                                                  Tavro::Support::tavro_wstring(L"InvalidExecResults")),
            1, 2);
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    // Caught by hand, since the test needs state, row and column from the exception. The executor
    // must pass the failure on as an ErrorException that carries all three.
    try
    {
        executor.Execute();
        // Reached only if Execute returns normally; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "no error";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ(Tavro::Support::DIAG_INVALID_DFLT_PARAM, e.GetStateKey());
        EXPECT_EQ(1, e.GetRowNumber());
        EXPECT_EQ(2, e.GetColumnNumber());
    }
    // A run that ends in an exception leaves no results behind, just like one that returns
    // SQL_ERROR.
    EXPECT_FALSE(executor.HasResults());
}

// Diagnostics the data store posts while it executes name application rows;
// the mapping ends with Execute, also when Execute raises, so the next run
// can register it again.
TEST_F(QueryExecutionTest, RowsInDiagnosticsAreMappedOnlyWhileTheDataStoreExecutes)
{
    m_parameters = {Param(1, SQL_INTEGER)};
    BindRows(3);
    // With the first row ignored, every set number is one lower than its row, so a mapped number
    // can be told from an unmapped one.
    uint16_t operations[3] = {SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAM_OPERATION_PTR, operations, 0));
    m_results = std::vector<TestResultEntry>{TestResultEntry::RowCount(1)};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    // Captured by reference, so the second run uses the same hook and the same prepared statement
    // but does not throw.
    bool raise = true;
    m_executor->m_executeHook = [&raise](TestExecuteCall& in_call) {
        // The data store's second set is the application's third row.
        in_call.m_listener->PostWarning(Tavro::Support::DIAG_GENERAL_WARNING, Tavro::Support::ODBC_ERROR,
                                        Tavro::Support::tavro_wstring(L"InvalidExecResults"), 2, 1);
        in_call.m_statuses->SetStatus(1, OK);
        in_call.m_statuses->SetStatus(2, OK);
        if (raise)
        {
            // Thrown after the warning and the statuses, so Execute is left by an exception while
            // the row mapping is still registered.
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, Tavro::Support::ODBC_ERROR,
                                                 Tavro::Support::tavro_wstring(L"InvalidExecResults"));
        }
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    EXPECT_TRUE(Raises([&executor] { executor.Execute(); }).m_raised);

    raise = false;
    // Drops the records of the failed run, leaving two to come: one posted during the second
    // Execute and one after it.
    m_statement.GetDiagManager().Clear();
    executor.ResetAndCheckExecuteErrors();
    EXPECT_EQ(SQL_SUCCESS, executor.Execute());
    // After Execute, row numbers pass unmapped.
    m_statement.GetDiagManager().PostWarning(Tavro::Support::DIAG_GENERAL_WARNING, Tavro::Support::ODBC_ERROR,
                                             Tavro::Support::tavro_wstring(L"InvalidExecResults"), 2, 1);
    std::vector<int64_t> rows;
    for (int16_t record = 1; record <= 2; ++record)
    {
        int64_t row = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  m_statement.GetDiagManager().SQLGetDiagFieldW(record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        rows.push_back(row);
    }
    // Sorting makes the check independent of the order in which the diagnostics are kept.
    std::sort(rows.begin(), rows.end());
    // Both warnings were posted with row 2. The one from inside Execute became row 3, the other
    // stayed 2. A mapping that outlived Execute would give {3, 3}, and one that was not registered
    // again {2, 2}.
    EXPECT_EQ(std::vector<int64_t>({2, 3}), rows);
}

// The IRD describes the columns of the current result; a failed execution
// after it must leave the IRD describing what the prepared statement does,
// not the freed columns.
TEST_F(QueryExecutionTest, AFailedReExecutionLeavesTheRowDescriptorOnThePreparedColumns)
{
    // The prepared statement and its result deliberately differ in width, two columns against
    // three, so the count in the descriptor tells which of them it describes.
    m_prepareColumns = IntegerColumns(2);
    FerrowTest::TestResultScript threeColumns = IntegerColumns(3);
    m_results = std::vector<TestResultEntry>{TestResultEntry::ResultSet(threeColumns)};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);
    // Captured by reference, so the same prepared statement can first succeed and then fail.
    bool fail = false;
    m_executor->m_executeHook = [&fail](TestExecuteCall& in_call) {
        in_call.m_statuses->SetStatus(1, fail ? FAIL : OK);
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    ASSERT_EQ(SQL_SUCCESS, executor.Execute());
    // Points the row descriptor at the columns of the current result, which belong to this
    // execution and go away with it. The count of 3 checked next proves the switch, without which
    // the later 2 would prove nothing.
    m_statement.GetIRD()->PopulateRecords(executor.GetCurrentResult()->GetSelectColumns());
    ASSERT_EQ(3, Read<int16_t>(*m_statement.GetIRD(), 0, SQL_DESC_COUNT));

    fail = true;
    // Discards the first execution and its result columns, so from here on the descriptor must no
    // longer rely on them.
    executor.ResetAndCheckExecuteErrors();
    EXPECT_EQ(SQL_ERROR, executor.Execute());
    ASSERT_EQ(2, Read<int16_t>(*m_statement.GetIRD(), 0, SQL_DESC_COUNT));
    // Reading a field of the second record goes beyond the count: it needs column data that is
    // still alive.
    EXPECT_EQ(SQL_INTEGER, Read<int16_t>(*m_statement.GetIRD(), 2, SQL_DESC_CONCISE_TYPE));
}

// Values sent at execution through the executor, as SQLExecute, SQLParamData
// and SQLPutData drive it: in pieces, in either kind of execution; the last
// SQLParamData completes the execution.
TEST_F(QueryExecutionTest, ValuesSentAtExecutionCompleteTheExecutionInEitherKind)
{
    using Received = FerrowTest::PushedDataQueryExecutor::Received;
    // Mode 0 is the classic kind, which collects the values before it executes. Mode 1 is the
    // streaming kind, which executes first and receives values while it runs.
    for (const int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        char text[8] = {};
        // The indicator marks the parameter as sent at execution. The binding keeps only the
        // addresses of text and atExec, so both must live until the execution has ended.
        int64_t atExec = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, text,
                                                            0, &atExec));
        m_parameters = {Param(1, SQL_VARCHAR)};
        m_takesPushedData = true;
        m_pushedParamMode = mode;
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
        if (1 == mode)
        {
            // In the streaming kind the data store itself asks for values, so its request has to
            // be scripted; the classic kind completes here without one.
            m_pushedExecutor->m_requests = {{1, 1}};
        }
        QueryExecutor& executor = manager.GetQueryExecutor();
        executor.ResetAndCheckExecuteErrors();
        ASSERT_EQ(SQL_NEED_DATA, executor.Execute());
        bool found = false;
        // The bound address serves as a token: it tells the application which parameter to send,
        // and nothing is read from the empty buffer.
        EXPECT_EQ(text, executor.GetNextNeedDataPtr(found));
        ASSERT_TRUE(found);
        executor.PutData(const_cast<char*>("abc"), 3);
        executor.PutData(const_cast<char*>("de"), 2);
        // The second call ends the current value and looks for another parameter. With only one
        // bound, it reports none by a null pointer and found set to false.
        EXPECT_EQ(nullptr, executor.GetNextNeedDataPtr(found));
        ASSERT_FALSE(found);
        // This test scripts no results, and the code matches the table's cases without any result.
        EXPECT_EQ(SQL_NO_DATA, executor.CompleteExecution());
        // The pieces arrive one by one as they were sent, not joined to "abcde".
        EXPECT_EQ(std::vector<Received>({{1, 1, "abc"}, {1, 1, "de"}}), m_pushedExecutor->m_pushes);
        // The parameter's ordinary input holds only a marker, as the value itself has already gone
        // through the pushes.
        EXPECT_EQ(std::vector<Received>({{1, 1, "PUSHED"}}), m_pushedExecutor->m_inputs);
        // The two kinds differ just in where Execute stands: after the finalized value in the
        // classic kind, ahead of the first piece in the streaming one.
        const std::vector<std::string> classic = {"Push", "Push", "Finalize", "Execute"};
        const std::vector<std::string> streaming = {"Execute", "Push", "Push", "Finalize"};
        EXPECT_EQ((0 == mode) ? classic : streaming, m_pushedExecutor->m_events);
    }
}

// A cancel between SQLPutData calls ends the execution (a running streaming
// one is stopped in the data store); the next run asks for the first value
// again.
TEST_F(QueryExecutionTest, ACancelInNeedDataEndsTheExecutionAndTheNextRunStartsOver)
{
    for (const int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        char text[8] = {};
        int64_t atExec = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, text,
                                                            0, &atExec));
        m_parameters = {Param(1, SQL_VARCHAR)};
        m_takesPushedData = true;
        m_pushedParamMode = mode;
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
        // One request for each of the two runs, since the cancelled run has already used up the
        // first.
        m_pushedExecutor->m_requests = {{1, 1}, {1, 1}};
        QueryExecutor& executor = manager.GetQueryExecutor();
        executor.ResetAndCheckExecuteErrors();
        ASSERT_EQ(SQL_NEED_DATA, executor.Execute());
        bool found = false;
        executor.GetNextNeedDataPtr(found);
        // Leaves the value unfinished: no further GetNextNeedDataPtr call ends it before the
        // cancel.
        executor.PutData(const_cast<char*>("abc"), 3);

        manager.CancelOperation(false);
        // The count is 1 in both rounds, so it starts again with each Prepare and the cancel
        // reaches the data store once.
        EXPECT_EQ(1, m_executor->m_cancels) << "both kinds stop the data store's work";

        // The cancelled execution is replaced here, without a new Prepare; the binding and its
        // token stay in force.
        executor.ResetAndCheckExecuteErrors();
        ASSERT_EQ(SQL_NEED_DATA, executor.Execute());
        // The same token again: the piece sent before the cancel does not count as the parameter's
        // value.
        EXPECT_EQ(text, executor.GetNextNeedDataPtr(found));
        EXPECT_TRUE(found);
        executor.PutData(const_cast<char*>("xy"), 2);
        executor.GetNextNeedDataPtr(found);
        ASSERT_FALSE(found);
        EXPECT_EQ(SQL_NO_DATA, executor.CompleteExecution());
        // The last push is "xy" and not "abcxy", so nothing of the cancelled value runs into the
        // new one.
        EXPECT_EQ("xy", m_pushedExecutor->m_pushes.back().m_value);
    }
}

} // namespace
