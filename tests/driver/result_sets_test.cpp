// The product's result sets over a scripted client: row movement through
// the buffers the fetch thread fills (sub-pages, empty pages, the null-bitmap
// cursor, the end of the rows, recorded and raised fetch failures, cancel,
// a closed cursor), the answers of row-count results, and the query
// executor's runs of a statement sent as written.
#include "result_sets_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/DataEngine/DruneResultSet.h"
#include "driver/DataEngine/DruneRowCountResult.h"

#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResults.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "ThriftExtension/TEEnums.h"

#include <set>

using namespace FerrowTest;
using Tavro::DSI::IResult;
using Tavro::Drune::DruneQueryExecutionContext;
using Tavro::Drune::DruneQueryExecutor;
using Tavro::Drune::DruneResultSet;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

const char PREVIOUS_FETCH_FAILED[] = "Fetch attempted after previous fetch errored out. Throwing previous error.";

class ResultSetTest : public ScriptedStatementTest
{
protected:
    // A result set over an executed context of its own.
    DruneResultSet& Open(const std::string& in_text = "SELECT n FROM t")
    {
        m_result.Attach(nullptr);
        m_context.Attach(m_statement.GetClient()->CreateQueryExecutionContext(in_text, m_cancel, false, &m_statement,
                                                                              &m_schema, nullptr));
        m_statement.GetClient()->Execute(*m_context);
        m_result.Attach(new DruneResultSet(*m_context, m_statement, Settings()));
        return *m_result;
    }

    void TearDown() override
    {
        m_result.Attach(nullptr);
        m_context.Attach(nullptr);
    }

    std::atomic<bool> m_cancel{false};
    Tavro::Drune::_DruneResultSetSchema m_schema;
    AutoPtr<DruneQueryExecutionContext> m_context;
    AutoPtr<DruneResultSet> m_result;
};

typedef std::vector<std::string> Steps;

struct MovementCase
{
    const char* name;
    std::vector<ScriptedPage> pages;
    Steps steps;
};

// Each cell is "page.row@nullsByte.nullsBit"; pages are numbered from 1.
std::vector<MovementCase> MovementCases()
{
    const ScriptedPage failed{0, ScriptedPage::FAILED};
    return {
        {"NoRows", {}, {"-", "-"}},
        // The buffer that ends the rows is still checked for a failure.
        {"NoRowsAndARecordedFailure", {ScriptedPage{0, ScriptedPage::END_FAILED}}, {"!DruneConnFailedWithError"}},
        // The ninth row of a sub-page is at bitmap byte 1, bit 0; the next
        // page starts again at byte 0, bit 0.
        {"NullBitmapCursor",
         {Rows(10), Rows(1)},
         {"1.0@0.0", "1.1@0.1", "1.2@0.2", "1.3@0.3", "1.4@0.4", "1.5@0.5", "1.6@0.6", "1.7@0.7", "1.8@1.0",
          "1.9@1.1", "2.0@0.0", "-"}},
        {"EmptyPagesAreSkipped", {Rows(2), Rows(0), Rows(0), Rows(1)}, {"1.0@0.0", "1.1@0.1", "4.0@0.0", "-"}},
        // Past the end, the buffer that ended the rows (which still holds an
        // older page's window) is not read again.
        {"MovesPastTheEndStayAtTheEnd", {Rows(3), Rows(1)}, {"1.0@0.0", "1.1@0.1", "1.2@0.2", "2.0@0.0", "-", "-"}},
        // A failure is raised when its buffer is reached, and again at the
        // next move, never as a row of the page its buffer held before.
        {"ARecordedFailureIsRaisedAgain",
         {Rows(3), Rows(1), failed},
         {"1.0@0.0", "1.1@0.1", "1.2@0.2", "2.0@0.0", "!DruneConnFailedWithError", "!DruneConnFailedWithError"}},
        {"AFailureOfTheFirstFetchIsRaisedAgain",
         {failed},
         {"!DruneConnFailedWithError", "!DruneConnFailedWithError"}},
        {"AnExceptionOfTheFetchIsRaisedAgain",
         {Rows(1), ScriptedPage{0, ScriptedPage::THROWS}},
         {"1.0@0.0", "!DruneGenericRSFetchError", "!DruneGenericRSFetchError"}},
    };
}

void PrintTo(const MovementCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

class RowMovementTest : public ResultSetTest, public ::testing::WithParamInterface<MovementCase>
{
};

TEST_P(RowMovementTest, StepsAsTheCaseSays)
{
    m_script.m_pages = GetParam().pages;
    DruneResultSet& result = Open();
    Steps steps;
    for (size_t i = 0; i < GetParam().steps.size(); ++i)
    {
        steps.push_back(Step(result));
    }
    EXPECT_EQ(GetParam().steps, steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowMovementTest, ::testing::ValuesIn(MovementCases()),
                         [](const ::testing::TestParamInfo<MovementCase>& in_info) { return in_info.param.name; });

TEST_F(ResultSetTest, ARaisedFailureIsRaisedAgainAfterTheWarningLine)
{
    m_script.m_pages = {Rows(1), ScriptedPage{0, ScriptedPage::FAILED}};
    DruneResultSet& result = Open();
    EXPECT_EQ((Steps{"1.0@0.0", "!DruneConnFailedWithError"}), ReadAll(result));
    EXPECT_EQ(0u, WarningsLogged(PREVIOUS_FETCH_FAILED));
    EXPECT_EQ("!DruneConnFailedWithError", Step(result));
    EXPECT_EQ(1u, WarningsLogged(PREVIOUS_FETCH_FAILED));
}

TEST_F(ResultSetTest, ACancelRaisesAtTheNextMoveWhateverIsBuffered)
{
    m_script.m_pages = {Rows(3)};
    DruneResultSet& result = Open();
    // Before the first move: raised, and no thread started, so the rows are
    // all there once the flag is cleared.
    m_cancel = true;
    EXPECT_EQ("!DruneQueryCancelled", Step(result));
    m_cancel = false;
    EXPECT_EQ("1.0@0.0", Step(result));
    m_cancel = true;
    EXPECT_EQ("!DruneQueryCancelled", Step(result));
    m_cancel = false;
    EXPECT_EQ((Steps{"1.1@0.1", "1.2@0.2", "-"}), ReadAll(result));
}

// A closed cursor whose read had started is never read on: a failed first
// read must not look like an empty result. One that never moved reads from
// the start.
TEST_F(ResultSetTest, AMoveAfterTheCursorWasClosedIsRefused)
{
    m_script.m_pages = {Rows(2)};
    DruneResultSet& unread = Open();
    unread.CloseCursor();
    EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "-"}), ReadAll(unread));

    DruneResultSet& started = Open();
    EXPECT_EQ("1.0@0.0", Step(started));
    started.CloseCursor();
    EXPECT_EQ(nullptr, m_context->m_currentRowContext->m_rowSetBuffer);
    EXPECT_EQ("!DruneIllegalOperation", Step(started));
    EXPECT_EQ("!DruneIllegalOperation", Step(started));
}

TEST_F(ResultSetTest, AResultOverANeverExecutedContextRefusesToMove)
{
    m_context.Attach(m_statement.GetClient()->CreateQueryExecutionContext("SELECT 1", m_cancel, false, &m_statement,
                                                                          &m_schema, nullptr));
    DruneResultSet result(*m_context, m_statement, Settings());
    EXPECT_EQ("!DruneIllegalOperation", Step(result));
}

TEST_F(ResultSetTest, AQueryResultHasColumnsAndNoRowCountOrTable)
{
    DruneResultSet& result = Open("  select n FROM t");
    EXPECT_EQ(Tavro::DSI::RESULT_SET, result.GetResultType());
    EXPECT_FALSE(result.HasRowCount());
    EXPECT_EQ(IResult::ROW_COUNT_UNKNOWN, result.GetRowCount());
    EXPECT_FALSE(result.IsOffsetSupported());
    EXPECT_EQ(&m_script.m_columns, result.GetSelectColumns());
    EXPECT_EQ(1, m_script.m_schemaCalls);
    Tavro::Support::tavro_wstring name;
    EXPECT_EQ("DruneIllegalOperation", RaisedKey([&] { result.GetCatalogName(name); }));
    EXPECT_EQ("DruneIllegalOperation", RaisedKey([&] { result.GetSchemaName(name); }));
    EXPECT_EQ("DruneIllegalOperation", RaisedKey([&] { result.GetTableName(name); }));
}

// The operations that log their entrance log it at the trace level, and at
// no level below it.
TEST_F(ResultSetTest, EntrancesAreLoggedAtTheTraceLevelOnly)
{
    const std::string where = "|FOResultSetBase|";
    for (const Tavro::Support::LogLevel level : {Tavro::Support::LOG_TRACE, Tavro::Support::LOG_DEBUG})
    {
        SCOPED_TRACE(testing::Message() << "log level " << level);
        DruneResultSet& result = Open();
        m_log.SetLogLevel(level);
        m_log.Clear();
        result.HasRowCount();
        result.GetRowCount();
        result.IsOffsetSupported();
        result.GetSelectColumns();
        m_log.SetLogLevel(Tavro::Support::LOG_WARNING);
        std::vector<std::string> entered;
        for (const FakeLogger::Record& record : m_log.Snapshot())
        {
            const size_t at = record.where.find(where);
            if ("LogFunctionEntrance" == record.operation && std::string::npos != at)
            {
                entered.push_back(record.where.substr(at + where.size()));
            }
        }
        const std::vector<std::string> traced = {"HasRowCount", "GetRowCount", "IsOffsetSupported", "GetSelectColumns"};
        EXPECT_EQ(Tavro::Support::LOG_TRACE == level ? traced : std::vector<std::string>(), entered);
    }
}

TEST_F(ResultSetTest, ARowCountTextGivesARowCountResultThatNeverAsksForColumns)
{
    for (const char* text : {"INSERT INTO t VALUES (1)", ""})
    {
        DruneResultSet& result = Open(text);
        EXPECT_EQ(Tavro::DSI::ROW_COUNT, result.GetResultType()) << text;
        EXPECT_TRUE(result.HasRowCount());
        Tavro::DSI::IColumns* columns = result.GetSelectColumns();
        ASSERT_NE(nullptr, columns);
        EXPECT_EQ(0, columns->GetColumnCount());
        EXPECT_EQ(columns, Open(text).GetSelectColumns());
    }
    EXPECT_EQ(0, m_script.m_schemaCalls);
}

TEST(RowCountResultTest, AnswersEveryOperationWithItsConstant)
{
    Tavro::Drune::DruneRowCountResult result;
    EXPECT_EQ(Tavro::DSI::ROW_COUNT, result.GetResultType());
    EXPECT_FALSE(result.HasRowCount());
    EXPECT_EQ(IResult::ROW_COUNT_UNKNOWN, result.GetRowCount());
    uint64_t count = 7;
    EXPECT_FALSE(result.GetRowCount(count));
    EXPECT_EQ(7u, count);
    EXPECT_EQ(nullptr, result.GetSelectColumns());
    EXPECT_FALSE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    EXPECT_FALSE(result.RetrieveData(0, nullptr, 0, -1));
    EXPECT_FALSE(result.GetDataNeeded(0));
    EXPECT_EQ(0u, result.BulkFetch(10, {}));
    std::set<uint32_t> columns{1};
    EXPECT_FALSE(result.IsBulkFetchSupported(columns));
}

// The executor over the scripted client.
class QueryExecutorTest : public ScriptedStatementTest
{
protected:
    std::unique_ptr<DruneQueryExecutor> Prepare(const std::string& in_text)
    {
        return std::make_unique<DruneQueryExecutor>(in_text, m_statement, Settings(),
                                                    *m_connection.GetCurrentDatabaseManager());
    }

    static void Execute(DruneQueryExecutor& io_executor) { io_executor.Execute(nullptr, nullptr, nullptr, nullptr); }

    static IResult& Current(DruneQueryExecutor& in_executor) { return *in_executor.GetResults()->GetCurrentResult(); }
};

// How a case runs the executor before the checks.
enum class Run
{
    FRESH,              // Execute once
    DESCRIBED,          // the result's columns at prepare, then Execute
    READ_THEN_AGAIN,    // Execute, read all rows, Execute again
    TWICE_UNREAD,       // Execute twice, reading nothing
};

struct ExecuteCase
{
    const char* name;
    const char* text;
    Run run;
    // Contexts made in all, result-set executions, row-count texts run.
    int contexts;
    int executions;
    std::vector<std::string> rowCountTexts;
    Tavro::DSI::DSIResultType type;
};

std::vector<ExecuteCase> ExecuteCases()
{
    using Tavro::DSI::RESULT_SET;
    using Tavro::DSI::ROW_COUNT;
    return {
        {"Fresh", "SELECT n FROM t", Run::FRESH, 1, 1, {}, RESULT_SET},
        {"DescribedAtPrepareRunsOnce", "SELECT n FROM t", Run::DESCRIBED, 1, 1, {}, RESULT_SET},
        {"ReadThenExecutedAgainRunsTwiceOverOneContext", "SELECT n FROM t", Run::READ_THEN_AGAIN, 1, 2, {},
         RESULT_SET},
        {"ExecutedTwiceUnreadRunsOnce", "SELECT n FROM t", Run::TWICE_UNREAD, 1, 1, {}, RESULT_SET},
        {"RowCountText", "INSERT INTO t VALUES (1)", Run::FRESH, 1, 0, {"INSERT INTO t VALUES (1)"}, ROW_COUNT},
        {"RowCountTextTwice", "DELETE FROM t", Run::TWICE_UNREAD, 2, 0, {"DELETE FROM t", "DELETE FROM t"}, ROW_COUNT},
        {"EmptyText", "", Run::FRESH, 1, 0, {""}, ROW_COUNT},
        // The database manager runs it through a context of its own.
        {"DatabaseSetting", "USE sales", Run::FRESH, 1, 0, {"USE sales"}, ROW_COUNT},
    };
}

void PrintTo(const ExecuteCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

class ExecuteStatesTest : public QueryExecutorTest, public ::testing::WithParamInterface<ExecuteCase>
{
};

TEST_P(ExecuteStatesTest, RunsAsTheCaseSays)
{
    const ExecuteCase& c = GetParam();
    m_script.m_pages = {Rows(2)};
    std::unique_ptr<DruneQueryExecutor> executor = Prepare(c.text);
    // Nothing runs at construction; the result is there.
    EXPECT_EQ(0, m_script.m_resultSetExecutions);
    EXPECT_EQ(c.type, Current(*executor).GetResultType());
    Tavro::DSI::IResults* const first = executor->GetResults();
    if (Run::DESCRIBED == c.run)
    {
        executor->GetPrepareMetadata();
    }
    Execute(*executor);
    if (Run::READ_THEN_AGAIN == c.run)
    {
        EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "-"}), ReadAll(Current(*executor)));
    }
    if ((Run::READ_THEN_AGAIN == c.run) || (Run::TWICE_UNREAD == c.run))
    {
        Execute(*executor);
    }
    EXPECT_EQ(c.contexts, m_script.m_contextsMade);
    EXPECT_EQ(c.executions, m_script.m_resultSetExecutions);
    EXPECT_EQ(c.rowCountTexts, m_script.m_rowCountTexts);
    ASSERT_EQ(1, executor->GetResults()->GetResultsCount());
    IResult& result = Current(*executor);
    EXPECT_EQ(c.type, result.GetResultType());
    // A new list only after a read; the old one is gone then.
    EXPECT_EQ(Run::READ_THEN_AGAIN != c.run, first == executor->GetResults());
    if (Tavro::DSI::RESULT_SET == c.type)
    {
        EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "-"}), ReadAll(result));
    }
    else
    {
        EXPECT_EQ(IResult::ROW_COUNT_UNKNOWN, result.GetRowCount());
        EXPECT_FALSE(result.HasRowCount());
        EXPECT_FALSE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(States, ExecuteStatesTest, ::testing::ValuesIn(ExecuteCases()),
                         [](const ::testing::TestParamInfo<ExecuteCase>& in_info) { return in_info.param.name; });

// The statement ran and its first fetch failed: the context says "not
// fetched", yet its result cannot be read on, so the next execution runs the
// statement again with a new result set instead of handing the old one back.
TEST_F(QueryExecutorTest, AResultWhoseFirstFetchFailedIsNotHandedBackAgain)
{
    m_script.m_pages = {ScriptedPage{0, ScriptedPage::FAILED}};
    std::unique_ptr<DruneQueryExecutor> executor = Prepare("SELECT n FROM t");
    Execute(*executor);
    EXPECT_EQ("!DruneConnFailedWithError", Step(Current(*executor)));
    Current(*executor).CloseCursor();
    m_script.m_pages = {Rows(2)};
    Execute(*executor);
    EXPECT_EQ(2, m_script.m_resultSetExecutions);
    EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "-"}), ReadAll(Current(*executor)));
}

TEST_F(QueryExecutorTest, ADatabaseSettingStatementIsRecordedByTheManager)
{
    std::unique_ptr<DruneQueryExecutor> executor = Prepare("USE sales");
    Execute(*executor);
    EXPECT_EQ("sales", m_connection.GetCurrentDatabaseManager()->GetCurrentDatabase());
}

// The manager's context reads the executor's own flag while it runs, so a
// cancel that comes during the statement reaches it.
TEST_F(QueryExecutorTest, ACancelDuringARowCountStatementReachesItsContext)
{
    for (const char* text : {"USE sales", "INSERT INTO t VALUES (1)"})
    {
        std::unique_ptr<DruneQueryExecutor> executor = Prepare(text);
        m_script.m_duringRowCountExecution = [&] { executor->CancelExecute(); };
        Execute(*executor);
        m_script.m_duringRowCountExecution = nullptr;
        executor->ClearCancel();
    }
    EXPECT_EQ((std::vector<bool>{true, true}), m_script.m_rowCountCancelFlags);
}

// Every parameter set is marked as succeeded.
class Statuses : public Tavro::DSI::IParameterSetStatusSet
{
public:
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t in_index) override { return m_statuses.at(in_index - 1); }
    void SetStatus(uint64_t in_index, Tavro::DSI::DSIParamSetStatus in_status) override
    {
        m_statuses.at(in_index - 1) = in_status;
    }
    uint64_t GetStatusSetCount() const override { return m_statuses.size(); }
    bool IsEmpty() override { return m_statuses.empty(); }

    std::vector<Tavro::DSI::DSIParamSetStatus> m_statuses =
        std::vector<Tavro::DSI::DSIParamSetStatus>(3, Tavro::DSI::DSI_PARAMSET_UNUSED);
};

class ThreeSets : public Tavro::DSI::IParameterSetIter
{
public:
    bool Next() override { return false; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return nullptr; }
    uint64_t GetParameterSetIndex() override { return 0; }
    uint64_t GetParameterSetCount() override { return 3; }
    bool IsEmpty() override { return false; }
};

TEST_F(QueryExecutorTest, ANativeStatementHasNoParametersAndItsSetsAllSucceed)
{
    std::unique_ptr<DruneQueryExecutor> executor = Prepare("SELECT n FROM t WHERE n = ?");
    EXPECT_EQ(0, executor->GetNumParams());
    EXPECT_EQ("SELECT n FROM t WHERE n = ?", executor->GetStatementString());
    executor->PopulateParameters(nullptr);
    executor->PushParamData(1, nullptr);
    executor->FinalizePushedParamData();
    EXPECT_EQ(0, executor->GetPushedParamMode());
    ThreeSets sets;
    Statuses statuses;
    executor->Execute(nullptr, &sets, nullptr, &statuses);
    EXPECT_EQ(std::vector<Tavro::DSI::DSIParamSetStatus>(3, Tavro::DSI::DSI_PARAMSET_SUCCESS), statuses.m_statuses);
    EXPECT_EQ(1, m_script.m_resultSetExecutions);
}

TEST_F(QueryExecutorTest, PushedParametersAreNeverRequested)
{
    std::unique_ptr<DruneQueryExecutor> executor = Prepare("SELECT 1");
    uint64_t set = 0;
    uint16_t parameter = 0;
    try
    {
        executor->GetNextPushedParamRequested(set, parameter);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const Tavro::Support::InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", e.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("GetNextPushedParamRequested", e.GetMessageParams()[0].GetAsUTF8());
    }
}

struct CancelCase
{
    const char* text;
    bool asynchronous;
    int serverCancels;
};

TEST_F(QueryExecutorTest, CancelSetsTheFlagAndCancelsOnTheServerOnlyWhenAsked)
{
    const CancelCase cases[] = {
        {"SELECT n FROM t", false, 0},
        {"SELECT n FROM t", true, 1},
        // A row-count statement keeps no context to cancel.
        {"INSERT INTO t VALUES (1)", true, 0},
    };
    Settings().m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
    for (const CancelCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.asynchronous ? " asynchronous" : ""));
        Settings().m_isEnableAsyncQueryCancellation = c.asynchronous;
        m_script.m_pages = {Rows(2)};
        m_script.m_asyncCancels = 0;
        std::unique_ptr<DruneQueryExecutor> executor = Prepare(c.text);
        Execute(*executor);
        executor->CancelExecute();
        EXPECT_TRUE(executor->IsCanceled());
        EXPECT_EQ(c.serverCancels, m_script.m_asyncCancels);
        IResult& result = Current(*executor);
        if (Tavro::DSI::RESULT_SET == result.GetResultType())
        {
            EXPECT_EQ("!DruneQueryCancelled", Step(result));
            executor->ClearCancel();
            EXPECT_EQ((Steps{"1.0@0.0", "1.1@0.1", "-"}), ReadAll(result));
        }
    }
}

} // namespace
