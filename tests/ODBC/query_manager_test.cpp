// Query managers and the query executor over the test driver: the three ways
// of preparing, what the managers forward and refuse, the checks every new
// execution makes of the bound parameters, and the two kinds of execution
// under cancellation.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IParameterSetStatusSet.h"
#include "ODBC/CatalogQueryManager.h"
#include "ODBC/SQLQueryManager.h"
#include "ODBC/StatementAttributes.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "query_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using namespace Tavro::ODBC;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using FerrowTest::ConnectionTestBed;
using FerrowTest::QueryTest;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

// Fixture whose readers go straight to the statement's implementation descriptors, so a case can
// compare what preparation left in the IPD and IRD without going through an ODBC call.
class QueryManagerTest : public QueryTest
{
protected:
    // The count is a header field that belongs to the whole descriptor, hence record 0.
    int16_t IpdCount() { return Read<int16_t>(*m_statement.GetIPD(), 0, SQL_DESC_COUNT); }
    int16_t IrdCount() { return Read<int16_t>(*m_statement.GetIRD(), 0, SQL_DESC_COUNT); }
    int16_t IpdType(int16_t in_record) { return Read<int16_t>(*m_statement.GetIPD(), in_record, SQL_DESC_CONCISE_TYPE); }
};

TEST_F(QueryManagerTest, EachModePreparesAndDescribesAsItShould)
{
    // One way of preparing and what it should leave behind. The same query, parameters and columns
    // are used for each row, so differences come from the mode alone.
    struct Case
    {
        QueryExecutor::Mode m_mode;
        bool m_direct;
        bool m_describeParameters;
        // The application's description of parameter 1 survives.
        bool m_keepsApplicationParameters;
        // 0: not described at all.
        int16_t m_irdCount;
    };
    const Case cases[] = {
        {QueryExecutor::MODE_PREPARE, false, false, true, 2},
        {QueryExecutor::MODE_PREPARE_AUTO_IPD, false, true, false, 2},
        {QueryExecutor::MODE_EXECUTE_DIRECT, true, false, true, 0},
    };
    m_parameters = {Param(1, SQL_BIGINT), Param(2, SQL_VARCHAR)};
    m_prepareColumns = IntegerColumns(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_mode);
        // The cases share one statement, so each begins with no manager, a new data engine and an
        // IPD without records. Otherwise the two records that MODE_PREPARE_AUTO_IPD leaves would
        // still be there when the direct case expects a count of 1.
        m_statement.ReplaceQueryManager(nullptr);
        m_statement.SetDataEngine(m_statement.GetDSIStatement()->CreateDataEngine());
        m_statement.GetIPD()->DropRecords();
        // Binds one of the two parameters, and as SQL_INTEGER where the query declares SQL_BIGINT.
        // The type found in record 1 afterwards therefore tells whose description won.
        BindInteger(1);
        m_prepares.clear();

        Prepare(c.m_mode, "SELECT ?, ?");

        EXPECT_EQ(std::vector<std::string>{"SELECT ?, ?"}, m_prepares);
        EXPECT_EQ(c.m_direct, m_wasDirectExecute);
        EXPECT_EQ(c.m_describeParameters, m_describeParameters);
        if (c.m_keepsApplicationParameters)
        {
            // A count of 1 also shows that no record was added for parameter 2, which the
            // application left unbound.
            EXPECT_EQ(1, IpdCount());
            EXPECT_EQ(SQL_INTEGER, IpdType(1));
            // The executor was asked about the parameters it declares.
            EXPECT_EQ(2u, m_executor->m_lookups.size());
        }
        else
        {
            EXPECT_EQ(2, IpdCount());
            EXPECT_EQ(SQL_BIGINT, IpdType(1));
            EXPECT_EQ(SQL_VARCHAR, IpdType(2));
        }
        // Direct execution leaves the IRD unpopulated although the script offers two columns, so
        // there is no count to compare and the state itself is checked.
        if (0 == c.m_irdCount)
        {
            EXPECT_FALSE(m_statement.GetIRD()->IsPopulated());
        }
        else
        {
            EXPECT_EQ(c.m_irdCount, IrdCount());
        }
    }
}

TEST_F(QueryManagerTest, AQueryWithoutParametersLeavesTheDescriptionsAlone)
{
    BindInteger(1);
    // The binding of parameter 1 gives the IPD a record first, so the count of 0 below shows that
    // this mode drops application records even when the query declares no parameters.
    Prepare(QueryExecutor::MODE_PREPARE_AUTO_IPD);
    // Dropped, and nothing to populate.
    EXPECT_EQ(0, IpdCount());
    // This mode looks up declared parameters at the executor, two of them in the mode test above.
    // With none declared there must be no lookup.
    Prepare(QueryExecutor::MODE_PREPARE);
    EXPECT_TRUE(m_executor->m_lookups.empty());
}

TEST_F(QueryManagerTest, APreparationThatYieldsNoExecutorLeavesNoManager)
{
    m_prepareYieldsNothing = true;
    const Raised raised = Raises([this] { Prepare(QueryExecutor::MODE_PREPARE); });
    EXPECT_EQ("InvalidExecResults", raised.m_key);
    // The failed preparation must not leave a manager installed that has no executor behind it.
    EXPECT_EQ(nullptr, m_statement.GetQueryManager());
}

TEST_F(QueryManagerTest, TheSqlManagerAnswersThroughItsExecutor)
{
    // Three parameters are declared and none is bound, so the count of 3 can come only from the
    // query and not from the application's descriptors.
    m_parameters = {Param(1, SQL_INTEGER), Param(2, SQL_INTEGER), Param(3, SQL_INTEGER)};
    m_prepareColumns = IntegerColumns(1);
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);

    EXPECT_EQ(3, manager.GetNumParams());
    EXPECT_EQ(m_executor->GetPrepareMetadata(), manager.GetPrepareMetadata());
    EXPECT_EQ(m_executor, manager.GetQueryExecutor().GetDSIQueryExecutor());
    // Prepare metadata describes columns but is no result: before an execution there is nothing
    // current and nothing to move to.
    EXPECT_FALSE(manager.GetQueryExecutor().HasResults());
    EXPECT_EQ(nullptr, manager.GetCurrentResult());
    EXPECT_FALSE(manager.MoveToNextResult());
    // The notification reaches the data store's executor even though no results were ever
    // produced.
    manager.NotifyDoneWithResults();
    EXPECT_EQ(1, m_executor->m_resets);
}

TEST_F(QueryManagerTest, TheCatalogManagerHoldsOneResultAndNoExecutor)
{
    // The raw pointer is kept for identity checks, while the manager receives the result through
    // the AutoPtr.
    auto* result = new Tavro::DSI::DSISimpleRowCountResult(4);
    CatalogQueryManager* manager = new CatalogQueryManager(AutoPtr<Tavro::DSI::IResult>(result), &m_statement);
    m_statement.ReplaceQueryManager(manager);

    EXPECT_EQ(result, manager->GetCurrentResult());
    // A failed move must leave the single result current, which the next line checks.
    EXPECT_FALSE(manager->MoveToNextResult());
    EXPECT_EQ(result, manager->GetCurrentResult());
    EXPECT_EQ(0, manager->GetNumParams());
    // The getter hands out a reference and so cannot answer with null; a manager without an
    // executor has to raise instead.
    EXPECT_EQ("NoQueryExecutor", Raises([manager] { manager->GetQueryExecutor(); }).m_key);
    // Both kinds of cancel must be accepted without an executor to pass them to, and neither may
    // discard the result.
    manager->CancelOperation(true);
    manager->CancelOperation(false);
    EXPECT_EQ(result, manager->GetCurrentResult());
}

TEST_F(QueryManagerTest, TheManagersLetTheRowDescriptorGoWithTheirColumns)
{
    m_prepareColumns = IntegerColumns(2);
    Prepare(QueryExecutor::MODE_PREPARE);
    ASSERT_EQ(2, IrdCount());
    m_statement.ReplaceQueryManager(nullptr);
    EXPECT_FALSE(m_statement.GetIRD()->IsPopulated());

    // Three columns here against two above, so a count of 3 cannot be left over from the first
    // half.
    TestResultScript script = IntegerColumns(3);
    auto* result = new TestResult(*m_statement.GetDSIStatement()->GetParentConnection(), script);
    m_statement.ReplaceQueryManager(new CatalogQueryManager(AutoPtr<Tavro::DSI::IResult>(result), &m_statement));
    // The IRD is filled by hand, which makes sure there is something for the catalog manager to
    // let go of when it is replaced.
    m_statement.GetIRD()->PopulateRecords(result->GetSelectColumns());
    ASSERT_EQ(3, IrdCount());
    m_statement.ReplaceQueryManager(nullptr);
    EXPECT_FALSE(m_statement.GetIRD()->IsPopulated());
}

// The parameters an execution sends against those the query demands: two
// demanded, bound as many as given; the connection's bits may let the bound
// ones go instead.
TEST_F(QueryManagerTest, AnExecutionChecksTheBoundParametersAgainstTheDemandedCount)
{
    // Parameters 1 to m_bound are bound, and m_flags is the value of the connection property. With
    // one bound of two demanded, flags 0 and 2 fail while flag 1 lets the execution pass.
    struct Case
    {
        uint16_t m_bound;
        uint32_t m_flags;
        bool m_fails;
    };
    const Case cases[] = {
        {2, 0, false},
        {1, 0, true},
        {0, 0, true},
        {1, 1, false},
        {0, 1, false},
        {1, 2, true},
        // More bound than demanded: only the demanded ones are looked at,
        // unless bit 2 sends all of them.
        {3, 0, false},
        {3, 2, false},
    };
    m_parameters = {Param(1, SQL_INTEGER), Param(2, SQL_INTEGER)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_bound) + " bound, flags " + std::to_string(c.m_flags));
        // SQL_RESET_PARAMS empties the APD but not the IPD, so the IPD records are dropped
        // separately. Without both steps the case with one bound parameter would still find the
        // two of the case before it.
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFreeStmt(SQL_RESET_PARAMS));
        m_statement.GetIPD()->DropRecords();
        for (uint16_t i = 1; i <= c.m_bound; ++i)
        {
            BindInteger(i);
        }
        ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT,
                                                 AttributeData::MakeNewUInt32AttributeData(c.m_flags));
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);
        // Prepare stands outside the capture on purpose: too few bound parameters are an error of
        // the execution, not of the preparation.
        const Raised raised = Raises([&manager] { manager.GetQueryExecutor().ResetAndCheckExecuteErrors(); });
        EXPECT_EQ(c.m_fails, raised.m_raised);
        if (c.m_fails)
        {
            EXPECT_EQ(Tavro::Support::DIAG_WRONG_COUNT_FIELD, raised.m_state);
            EXPECT_EQ("DescRecNotSeq", raised.m_key);
        }
    }
}

TEST_F(QueryManagerTest, AParameterWhoseTypesDoNotConvertInItsDirectionFailsWith07006)
{
    m_parameters = {Param(1, SQL_INTEGER), Param(2, SQL_INTEGER)};
    // Parameter 1 keeps a valid binding, so the error has to single out parameter 2 rather than
    // report the first one it meets.
    BindInteger(1);
    BindInteger(2);
    // A date converts into no integer either way.
    SetNumber(*m_statement.GetAPD(), 2, SQL_DESC_CONCISE_TYPE, SQL_C_TYPE_DATE);
    // Input needs the conversion from C to SQL, output the one from SQL to C, and input/output
    // needs both. The date fails each of them, so the same error is expected three times.
    for (const int16_t direction : {SQL_PARAM_INPUT, SQL_PARAM_INPUT_OUTPUT, SQL_PARAM_OUTPUT})
    {
        SCOPED_TRACE(direction);
        SetNumber(*m_statement.GetIPD(), 2, SQL_DESC_PARAMETER_TYPE, direction);
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);
        // Caught by hand because the row and column numbers of the exception are checked as well
        // as its state and key.
        try
        {
            manager.GetQueryExecutor().ResetAndCheckExecuteErrors();
            // Without this line, a check that raised nothing would let the test pass.
            ADD_FAILURE() << "no error";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ(Tavro::Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, e.GetStateKey());
            EXPECT_EQ("DataConvNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(0, e.GetRowNumber());
            // The column number carries the number of the offending parameter.
            EXPECT_EQ(2, e.GetColumnNumber());
        }
    }
}

TEST_F(QueryManagerTest, AnOutputParameterIsCheckedFromSqlToC)
{
    m_parameters = {Param(1, SQL_VARCHAR)};
    const Tavro::Support::TypeConversionInfo& types =
        *m_connection.GetDSIConnection()->GetTypeConversionInfo();
    // Bound as a bit: text converts to a bit both ways, but the check that
    // matters for an output is the one from the SQL type.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                        &m_values[0], 4, nullptr));
    // The types are written into the descriptors after binding, which replaces the ordinary pair
    // given to SQLBindParameter by the one under examination.
    SetNumber(*m_statement.GetIPD(), 1, SQL_DESC_CONCISE_TYPE, SQL_INTERVAL_YEAR);
    SetNumber(*m_statement.GetAPD(), 1, SQL_DESC_CONCISE_TYPE, SQL_C_BIT);
    const bool cToSql = types.CanConvertCToSql(SQL_C_BIT, SQL_INTERVAL_YEAR);
    const bool sqlToC = types.CanConvertSqlToC(SQL_INTERVAL_YEAR, SQL_C_BIT);
    // A pair that converted both ways, or neither way, would give the same outcome for input and
    // output, and a check that looked in the wrong direction would go unnoticed.
    ASSERT_NE(cToSql, sqlToC) << "the test needs a pair that converts one way only";
    for (const int16_t direction : {SQL_PARAM_INPUT, SQL_PARAM_OUTPUT})
    {
        SCOPED_TRACE(direction);
        SetNumber(*m_statement.GetIPD(), 1, SQL_DESC_PARAMETER_TYPE, direction);
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);
        // The expectation follows the connection's own conversion table. If the pair converts only
        // from SQL to C, the output round must pass and the input round must raise.
        const bool converts = (SQL_PARAM_OUTPUT == direction) ? sqlToC : cToSql;
        EXPECT_EQ(!converts, Raises([&manager] { manager.GetQueryExecutor().ResetAndCheckExecuteErrors(); }).m_raised);
    }
}

TEST_F(QueryManagerTest, ANewExecutionStartsTheProcessedCountAtZero)
{
    // Any value other than zero would do; it makes the write through the pointer visible.
    uint64_t processed = 77;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    manager.GetQueryExecutor().ResetAndCheckExecuteErrors();
    // The count is already zero here, before Execute has been called.
    EXPECT_EQ(0u, processed);
}

// The data store's way of taking pushed data chooses the execution; a classic
// one passes SQLCancel to the data store and ends only on other cancels, and
// its cancel is cleared before the next execution; a streaming one leaves
// SQLCancel to the data store's statement.
TEST_F(QueryManagerTest, TheExecutionKindDecidesWhatACancelDoes)
{
    // The cancel counts are running totals for one preparation. In the first case the first cancel
    // brings the count to 1, the second to 2, and the third leaves it at 2; in the second case it
    // stays at 0 throughout.
    struct Case
    {
        int32_t m_pushedParamMode;
        // Data-store cancels after CancelOperation(true), then (false), then
        // another (true) that finds no execution left.
        int m_cancelsAfterRunning;
        int m_cancelsAfterOther;
        int m_clearsAtNextExecution;
    };
    const Case cases[] = {
        {0, 1, 2, 1},
        {1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pushedParamMode);
        // Must be set before Prepare, so that the data store already reports this mode when the
        // execution is chosen.
        m_pushedParamMode = c.m_pushedParamMode;
        SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
        QueryExecutor& executor = manager.GetQueryExecutor();
        // Starts the execution that the cancels below act on; Execute itself is not needed.
        executor.ResetAndCheckExecuteErrors();

        manager.CancelOperation(true);
        EXPECT_EQ(c.m_cancelsAfterRunning, m_executor->m_cancels);
        // A cancel of the other kind also ends the execution, which is why the next one no longer
        // reaches the data store.
        manager.CancelOperation(false);
        EXPECT_EQ(c.m_cancelsAfterOther, m_executor->m_cancels);
        manager.CancelOperation(true);
        EXPECT_EQ(c.m_cancelsAfterOther, m_executor->m_cancels) << "the ended execution is gone";

        // Two resets are needed. The first finds the execution already discarded and starts a new
        // one; the second replaces that live execution, and in the classic case this is where the
        // cancel is cleared.
        executor.ResetAndCheckExecuteErrors();
        EXPECT_EQ(0, m_executor->m_clearCancels) << "nothing to clear after a discarded execution";
        executor.ResetAndCheckExecuteErrors();
        EXPECT_EQ(c.m_clearsAtNextExecution, m_executor->m_clearCancels);
    }
}

TEST_F(QueryManagerTest, ResettingForAnExecutionLetsTheRowDescriptorGoFirst)
{
    m_prepareColumns = IntegerColumns(2);
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_PREPARE);
    ASSERT_TRUE(m_statement.GetIRD()->IsPopulated());
    // The columns described by the preparation go as soon as the execution is reset, before any
    // new result exists.
    manager.GetQueryExecutor().ResetAndCheckExecuteErrors();
    EXPECT_FALSE(m_statement.GetIRD()->IsPopulated());
}

// A result of one integer column with the rows given.
TestResultScript IntegerRows(int32_t in_rows)
{
    TestResultScript script;
    script.m_columns.push_back(FerrowTest::TestColumnScript{SQL_INTEGER});
    // Row i holds the value i, so a fetched value also tells the position of its row. With 0 the
    // result has its column but no rows.
    for (int32_t i = 1; i <= in_rows; ++i)
    {
        script.m_rows.push_back({FerrowTest::TestCell::Of(i)});
    }
    return script;
}

// Reads the property from the DSI statement and not the ODBC attribute, because the tests ask what
// the data store has been told.
uint64_t DSIRowsetSize(Statement& in_statement)
{
    return in_statement.GetDSIStatement()->GetProperty(Tavro::DSI::DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue();
}

// The cursor comes with the first fetch; the DSI statement hears of the
// rowset size only when the application asks for another one.
TEST_F(QueryManagerTest, FetchesMakeTheCursorAndTellTheRowsetSizeOnlyWhenItChanges)
{
    auto* result = new TestResult(*m_statement.GetDSIStatement()->GetParentConnection(), IntegerRows(10));
    auto* manager = new CatalogQueryManager(AutoPtr<Tavro::DSI::IResult>(result), &m_statement);
    m_statement.ReplaceQueryManager(manager);
    // Room for the largest rowset used below. Binding is by column, so row n of a rowset lands in
    // element n - 1.
    int32_t value[4] = {};
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(1, SQL_C_LONG, value, 4, nullptr));
    EXPECT_FALSE(manager->HasCursor());
    EXPECT_FALSE(manager->IsCursorOnValidRow());

    uint64_t fetched = 0;
    // No cursor was initialized beforehand; the fetch has to make it.
    EXPECT_EQ(SQL_SUCCESS, manager->FetchRowset(SQL_FETCH_NEXT, 0, 1, nullptr, &fetched));
    EXPECT_TRUE(manager->IsCursorOnValidRow());
    EXPECT_EQ(1, value[0]);
    EXPECT_EQ(1u, manager->GetCursorRow());
    const uint64_t told = DSIRowsetSize(m_statement);

    // A value the application did not set stays: the same size is not told
    // again.
    m_statement.GetDSIStatement()->SetProperty(Tavro::DSI::DSI_STMT_ROWSET_SIZE,
                                               AttributeData::MakeNewUIntNativeAttributeData(told + 40));
    // The stored size now differs from the one told by 40. A fetch that told its size again would
    // overwrite it, so the surviving value proves that nothing was sent.
    EXPECT_EQ(SQL_SUCCESS, manager->FetchRowset(SQL_FETCH_NEXT, 0, 1, nullptr, &fetched));
    EXPECT_EQ(told + 40, DSIRowsetSize(m_statement));
    EXPECT_EQ(2, value[0]);

    // The application's size goes from 1 to 4, and this change is what makes the next fetch pass
    // it on, replacing the altered value.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, FerrowTest::AsValue(4), 0));
    EXPECT_EQ(SQL_SUCCESS, manager->FetchRowset(SQL_FETCH_NEXT, 0, 4, nullptr, &fetched));
    EXPECT_EQ(4u, DSIRowsetSize(m_statement));
    EXPECT_EQ(4u, fetched);
    // Two single-row fetches have used up rows 1 and 2, so the rowset of four holds rows 3 to 6.
    EXPECT_EQ(3, value[0]);
    EXPECT_EQ(6, value[3]);

    manager->CloseCursor();
    EXPECT_FALSE(manager->HasCursor());
    EXPECT_FALSE(manager->IsCursorOnValidRow());
}

TEST_F(QueryManagerTest, ACursorNeedsACurrentResult)
{
    // An empty AutoPtr gives a manager without a result; constructing it is allowed, and the error
    // comes when a cursor is asked for.
    auto* manager = new CatalogQueryManager(AutoPtr<Tavro::DSI::IResult>(), &m_statement);
    m_statement.ReplaceQueryManager(manager);
    EXPECT_EQ("NoMoreDataToFetch", Raises([manager] { manager->InitializeCursor(); }).m_key);
    EXPECT_FALSE(manager->HasCursor());
}

// Moving to the next result closes the cursor and empties the IRD before
// the next result becomes current.
TEST_F(QueryManagerTest, MovingToTheNextResultClosesTheCursorFirst)
{
    m_results = std::vector<FerrowTest::TestResultEntry>{FerrowTest::TestResultEntry::ResultSet(IntegerRows(2)),
                                                         FerrowTest::TestResultEntry::ResultSet(IntegerRows(3))};
    SQLQueryManager& manager = Prepare(QueryExecutor::MODE_EXECUTE_DIRECT);
    // Installed after Prepare, which is where m_executor comes from. The hook reports parameter
    // set 1 as successful, and Execute is expected to return SQL_SUCCESS.
    m_executor->m_executeHook = [](FerrowTest::TestExecuteCall& in_call) {
        in_call.m_statuses->SetStatus(1, Tavro::DSI::DSI_PARAMSET_SUCCESS);
    };
    QueryExecutor& executor = manager.GetQueryExecutor();
    executor.ResetAndCheckExecuteErrors();
    ASSERT_EQ(SQL_SUCCESS, executor.Execute());
    Tavro::DSI::IResult* first = manager.GetCurrentResult();
    // Filled by hand so that the IRD is known to be populated, and its emptying can be put down to
    // the move.
    m_statement.GetIRD()->PopulateRecords(first->GetSelectColumns());
    uint64_t fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, manager.FetchRowset(SQL_FETCH_NEXT, 0, 1, nullptr, &fetched));
    // Taken just before the move and compared as a difference, so that earlier closes do not
    // matter; the move must add exactly one.
    const int closesBefore = static_cast<TestResult*>(first)->GetCloseCount();

    EXPECT_TRUE(manager.MoveToNextResult());
    EXPECT_FALSE(manager.HasCursor());
    EXPECT_FALSE(m_statement.GetIRD()->IsPopulated());
    EXPECT_NE(first, manager.GetCurrentResult());
    EXPECT_EQ(closesBefore + 1, static_cast<TestResult*>(first)->GetCloseCount());
    // Only two results were scripted, so the second move finds none.
    EXPECT_FALSE(manager.MoveToNextResult());
}

} // namespace
