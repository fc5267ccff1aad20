// Fetching through the HiveServer2 client from the test server, in
// columnar and row-based sessions: every Spark type over pages, empty pages,
// the resume after connections dropped at chosen pages (the delivered rows
// compared to the table), invalid sessions, a cancel during endless empty
// pages, and the server information the client reads. With Arrow on, the
// same results travel as inline Arrow batches, plain or LZ4 frames, and are
// read through the Arrow row-set buffer alike.
#include "retriever_testing.h"
#include "statement_execution_testing.h"

#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/IResult.h"
#include "DSI/OperationCanceledException.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Thread.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneHS2AutoQueryExecutionContext;
using Tavro::Drune::DruneRowSetBuffer;
using Tavro::Drune::DruneSettings;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlData;

namespace hs2 = apache::hive::service::cli::thrift;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

typedef std::vector<std::vector<std::string>> Rows;
const char NULL_TEXT[] = "<null>";

// A row-based session: the server answers with HIVE_CLI_SERVICE_PROTOCOL_V5.
ServerOptions RowBased(ServerOptions in_options = ServerOptions())
{
    in_options.profile.highestProtocol = hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;
    return in_options;
}

// How a statement's results travel: columnar, or as inline Arrow batches,
// plain or as LZ4 frames.
enum class Form
{
    COLUMNAR,
    ARROW,
    ARROW_LZ4
};

// A server answering Arrow batches of a few rows: a page of several
// batches is several sub-pages.
ServerOptions SmallArrowBatches(int in_rows, ServerOptions in_options = ServerOptions())
{
    in_options.arrowBatchRows = in_rows;
    return in_options;
}

class FetchTest : public ServerClientTest
{
protected:
    // Clients take their row-set form from the session when they are made,
    // so the statement's client comes after the connection's opened it.
    void Start(FerrowTestServer::ServerOptions in_options,
               const std::function<void(DruneSettings&)>& in_settings = nullptr)
    {
        // Each server gets a connection of its own: the session manager keeps
        // the session of the previous one.
        m_holder = m_environment->CreateConnection();
        m_holder->RegisterWarningListener(&m_listener);
        ServerClientTest::Start(std::move(in_options), in_settings);
        Tavro::Drune::DruneHiveClientFactory& factory = *Connection().GetClientFactory();
        m_client = std::make_unique<Tavro::Drune::DruneTCLIServiceClient>(
            m_log, Settings(), m_listener, nullptr, *factory.GetBackendCxnPool(), *factory.GetSessionManager(),
            m_managers);
        m_client->SetExecutionClock(m_clock);
    }

    void StartWith(ServerOptions in_options, int32_t in_pageRows = 10000, bool in_directResults = true)
    {
        Start(std::move(in_options), [in_pageRows, in_directResults](DruneSettings& io) {
            io.m_rowsFetchedPerBlock = in_pageRows;
            io.m_enableArrow = false;
            io.m_enableDirectResults = in_directResults;
        });
    }

    // The form of the statements executed from now on; the session stays.
    void UseForm(Form in_form)
    {
        Settings().m_enableArrow = Form::COLUMNAR != in_form;
        Settings().m_isEnableQueryResultLZ4Compression = Form::ARROW_LZ4 == in_form;
    }

    // The form the server's metadata gave the last query's result.
    Form FormOfLastResult() const
    {
        const hs2::TGetResultSetMetadataResp& metadata = *m_context->m_resultSetMetadataResp;
        if (hs2::TSparkRowSetType::ARROW_BASED_SET != metadata.resultFormat)
        {
            return Form::COLUMNAR;
        }
        return metadata.__isset.lz4Compressed && metadata.lz4Compressed ? Form::ARROW_LZ4 : Form::ARROW;
    }

    // The query's rows in each form, which the server must answer in it.
    std::vector<Rows> QueryInForms(const std::string& in_query, const std::vector<Form>& in_forms)
    {
        std::vector<Rows> results;
        for (Form form : in_forms)
        {
            UseForm(form);
            results.push_back(Query(in_query));
            EXPECT_EQ(form, FormOfLastResult());
        }
        return results;
    }

    // A table "nums" of n and its text, 0 to in_rows - 1.
    void MakeNumbers(int in_rows)
    {
        Prepare("CREATE TABLE nums (n INT, s STRING)");
        Prepare("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                std::to_string(in_rows - 1) + ") INSERT INTO nums SELECT x, 'row ' || x FROM c");
    }

    // Every row of the result, as the fetch thread and the result set read
    // it: pages through FetchNext, each failure raised before the page is
    // read, sub-pages, then row after row through the retrievers.
    Rows ReadAll(DruneHS2AutoQueryExecutionContext& io_context, size_t in_pageLimit = 1000000)
    {
        std::vector<AutoPtr<SqlData>> holders = Holders(*io_context.m_resultSetSchema->m_columns);
        std::unique_ptr<DruneRowSetBuffer> buffer(
            DruneRowSetBuffer::CreateRowSetBuffer(&m_log, &Settings(), true));
        Tavro::Drune::DruneResultSetCurrentRowContext& row = *io_context.m_currentRowContext;
        row.m_rowSetBuffer = buffer.get();
        Rows& rows = m_read;
        rows.clear();
        for (size_t page = 0; page < in_pageLimit; ++page)
        {
            m_client->FetchNext(*buffer, io_context);
            m_client->ThrowOnFetchFailure(*buffer);
            if (!buffer->m_hasRows)
            {
                break;
            }
            while (buffer->MoveToNextNonEmptySubPage())
            {
                for (int64_t r = buffer->m_subPageStartRowIdx; r < buffer->m_subPageEndRowIdx; ++r)
                {
                    row.m_currentRow = r;
                    std::vector<std::string> cells;
                    for (size_t c = 0; c < holders.size(); ++c)
                    {
                        io_context.m_dataRetrievers[c]->RetrieveData(*holders[c], rows.size(), 0, -1);
                        cells.push_back(holders[c]->IsNull() ? NULL_TEXT : StoredText(*holders[c]));
                    }
                    rows.push_back(cells);
                    if (8 == ++buffer->m_nullsBitIdx)
                    {
                        buffer->m_nullsBitIdx = 0;
                        ++buffer->m_nullsByteIdx;
                    }
                }
            }
        }
        return rows;
    }

    // One value holder per column.
    static std::vector<AutoPtr<SqlData>> Holders(Tavro::DSI::IColumns& in_columns)
    {
        std::vector<AutoPtr<SqlData>> holders;
        for (uint16_t c = 0; c < in_columns.GetColumnCount(); ++c)
        {
            holders.push_back(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()
                                  ->CreateNewSqlData(in_columns.GetColumn(c)->GetMetadata()));
        }
        return holders;
    }

    // Every row as the ODBC layer reads a result: moves and cells.
    static Rows ReadResult(Tavro::DSI::IResult& io_result)
    {
        std::vector<AutoPtr<SqlData>> holders = Holders(*io_result.GetSelectColumns());
        Rows rows;
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            std::vector<std::string> cells;
            for (size_t c = 0; c < holders.size(); ++c)
            {
                io_result.RetrieveData(static_cast<uint16_t>(c), holders[c].Get(), 0, -1);
                cells.push_back(holders[c]->IsNull() ? NULL_TEXT : StoredText(*holders[c]));
            }
            rows.push_back(cells);
        }
        return rows;
    }

    // The statement's executor, over a statement of the connection whose
    // client the connection's factory makes.
    std::unique_ptr<Tavro::Drune::DruneQueryExecutor> Executor(const std::string& in_query)
    {
        m_statement = Connection().CreateStatement();
        return std::make_unique<Tavro::Drune::DruneQueryExecutor>(
            in_query, dynamic_cast<Tavro::Drune::DruneStatement&>(*m_statement), Settings(), CurrentDatabase());
    }

    Rows Query(const std::string& in_query)
    {
        m_context = Context(in_query, false);
        m_client->Execute(*m_context);
        return ReadAll(*m_context);
    }

    // The first column of each row, as numbers.
    static std::vector<int> Numbers(const Rows& in_rows)
    {
        std::vector<int> numbers;
        for (const std::vector<std::string>& row : in_rows)
        {
            numbers.push_back(std::stoi(row.at(0)));
        }
        return numbers;
    }

    static std::vector<int> Range(int in_count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < in_count; ++i)
        {
            numbers.push_back(i);
        }
        return numbers;
    }

    size_t Count(const std::string& in_call) const
    {
        size_t count = 0;
        for (const std::string& call : CallsSinceMark())
        {
            count += 0 == call.rfind(in_call, 0) ? 1 : 0;
        }
        return count;
    }

    void CheckEverySparkType(bool in_columnar);
    void CheckWholeColumns(bool in_columnar, Form in_form = Form::COLUMNAR);

    std::unique_ptr<DruneHS2AutoQueryExecutionContext> m_context;
    AutoPtr<Tavro::DSI::IStatement> m_statement;
    // The rows ReadAll delivered, also when it ended with an error.
    Rows m_read;
};

// The values of the seeded row of all_types (the second row is all NULL),
// by column; intervals only where the session reads them.
const std::vector<std::pair<std::string, std::string>> ALL_TYPES_ROW = {
    {"c_boolean", "1"},
    {"c_tinyint", "-1"},
    {"c_smallint", "-32768"},
    {"c_int", "2147483647"},
    {"c_bigint", "9223372036854775807"},
    {"c_double", "2.25"},
    {"c_decimal", "12345678.90"},
    {"c_string", "Spark text"},
    {"c_varchar", "varchar text"},
    {"c_date", "2024-02-29"},
    {"c_timestamp", "2024-02-29 12:34:56.123456"},
    {"c_binary", std::string("\x00\xFF\x10", 3)},
};

void CheckAllTypes(const Rows& in_rows, size_t in_expectedRows, size_t in_typeColumns)
{
    ASSERT_EQ(in_expectedRows, in_rows.size());
    for (size_t r = 0; r < in_rows.size(); ++r)
    {
        SCOPED_TRACE(testing::Message() << "row " << r);
        ASSERT_EQ(1 + in_typeColumns, in_rows[r].size());
        EXPECT_EQ(std::to_string(r / 2), in_rows[r][0]);
        for (size_t c = 0; c < in_typeColumns; ++c)
        {
            const std::string expected = 0 == r % 2 ? ALL_TYPES_ROW[c].second : NULL_TEXT;
            EXPECT_EQ(expected, in_rows[r][1 + c]) << ALL_TYPES_ROW[c].first;
        }
    }
}

std::string AllTypesQuery(const std::string& in_extraColumns = "")
{
    std::string columns;
    for (const auto& column : ALL_TYPES_ROW)
    {
        columns += ", t." + column.first;
    }
    return "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 12500) SELECT c.x" + columns +
           in_extraColumns + " FROM c CROSS JOIN all_types t ORDER BY c.x, t.c_int IS NULL";
}

// 25,002 rows of every Spark type the session reads, in pages of 10,000.
void FetchTest::CheckEverySparkType(bool in_columnar)
{
    StartWith(in_columnar ? ServerOptions() : RowBased());
    ASSERT_EQ(in_columnar, m_client->IsColumnarResult());
    const Rows rows = Query(AllTypesQuery());
    CheckAllTypes(rows, 25002, ALL_TYPES_ROW.size());
    // Columnar (Spark): the first page comes with the direct results, the
    // last says no more rows; row-based: an empty page ends the result.
    EXPECT_EQ(in_columnar ? 2u : 4u, Count("FetchResults"));
}

TEST_F(FetchTest, EverySparkTypeOverPagesInAColumnarSession)
{
    CheckEverySparkType(true);
}

TEST_F(FetchTest, EverySparkTypeOverPagesInARowBasedSession)
{
    CheckEverySparkType(false);
}

// The query executor's result set reads the same rows through its fetch
// thread in every form: columnar pages, row-based pages, and Arrow batches
// (ten sub-pages to a page). Described at prepare, the WITH statement runs
// there (no LIMIT 0 probe is made for it), and only there.
TEST_F(FetchTest, EverySparkTypeThroughTheExecutorsResultSetInEveryForm)
{
    const struct
    {
        const char* name;
        bool rowBased;
        Form form;
    } forms[] = {{"columnar", false, Form::COLUMNAR}, {"row-based", true, Form::COLUMNAR}, {"arrow", false, Form::ARROW}};
    for (const auto& f : forms)
    {
        SCOPED_TRACE(f.name);
        m_statement.Attach(nullptr);
        StartWith(f.rowBased ? RowBased(SmallArrowBatches(1000)) : SmallArrowBatches(1000));
        UseForm(f.form);
        const std::string query = AllTypesQuery();
        std::unique_ptr<Tavro::Drune::DruneQueryExecutor> executor = Executor(query);
        ASSERT_NE(nullptr, executor->GetPrepareMetadata());
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        CheckAllTypes(ReadResult(*executor->GetResults()->GetCurrentResult()), 25002, ALL_TYPES_ROW.size());
        EXPECT_EQ(1u, Count("ExecuteStatement " + query));
        executor.reset();
    }
}

// A result the execution's reply holds whole is read on the reader's thread:
// no thread is started for it (the library's count of started threads says
// so), no FetchResults is sent, and every row arrives. So is one that came
// without direct results in a single page: the reader waits for that page
// anyway. A result of more pages still gets its fetch thread.
TEST_F(FetchTest, AResultTheDirectResultsHoldWholeStartsNoThread)
{
    const std::string hundred =
        "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 99) SELECT x, 'row ' || x FROM c";
    const struct
    {
        const char* name;
        std::string query;
        int32_t pageRows;
        bool directResults;
        uint64_t threadsStarted;
        size_t fetchCalls;
    } cases[] = {
        {"all_types in the reply", "SELECT * FROM all_types", 10000, true, 0, 0},
        {"a hundred rows in the reply", hundred, 10000, true, 0, 0},
        {"a hundred rows over pages of 30", hundred, 30, true, 1, 3},
        {"without direct results", hundred, 10000, false, 0, 1},
        {"without direct results over pages of 30", hundred, 30, false, 1, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last case's client holds a connection of the connection that
        // StartWith replaces.
        m_context.reset();
        m_client.reset();
        m_statement.Attach(nullptr);
        StartWith(ServerOptions(), c.pageRows, c.directResults);
        // The client's own reading is the reference; it also makes the
        // driver's lazily started services (the heartbeat's pool) exist.
        const Rows expected = Query(c.query);
        ASSERT_FALSE(expected.empty());
        std::unique_ptr<Tavro::Drune::DruneQueryExecutor> executor = Executor(c.query);
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        const size_t fetchesBefore = Count("FetchResults");
        const uint64_t threadsBefore = Tavro::Support::Thread::GetStartedThreadCount();
        EXPECT_EQ(expected, ReadResult(*executor->GetResults()->GetCurrentResult()));
        EXPECT_EQ(c.threadsStarted, Tavro::Support::Thread::GetStartedThreadCount() - threadsBefore);
        EXPECT_EQ(c.fetchCalls, Count("FetchResults") - fetchesBefore);
        executor.reset();
    }
}

TEST_F(FetchTest, ColumnarIntervals)
{
    StartWith(ServerOptions());
    const Rows rows = Query("SELECT c_interval_ym, c_interval_dt FROM all_types ORDER BY c_int IS NULL");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"1-02", "3 04:05:06.789000"}), rows[0]);
    EXPECT_EQ((std::vector<std::string>{NULL_TEXT, NULL_TEXT}), rows[1]);
}

TEST_F(FetchTest, RowBasedSmallIntsInI32Val)
{
    ServerOptions options = RowBased();
    options.fetch.smallIntInI32Val = true;
    StartWith(options);
    const Rows rows = Query("SELECT c_smallint FROM all_types ORDER BY c_int IS NULL");
    EXPECT_EQ((Rows{{"-32768"}, {NULL_TEXT}}), rows);
}

TEST_F(FetchTest, EmptySparkPagesAreSkipped)
{
    ServerOptions spark;
    spark.fetch.emptyPages = 2;
    StartWith(spark, 4);
    MakeNumbers(10);
    EXPECT_EQ(Range(10), Numbers(Query("SELECT n FROM nums ORDER BY n")));
}

TEST_F(FetchTest, AnEmptyPreSparkPageEndsTheResult)
{
    ServerOptions older = RowBased();
    older.fetch.emptyPages = 1;
    StartWith(older, 4);
    MakeNumbers(10);
    EXPECT_TRUE(Query("SELECT n FROM nums ORDER BY n").empty());
}

struct ResumeCase
{
    const char* name;
    std::function<void(ServerOptions&)> server;
    std::function<void(DruneSettings&)> settings;
    std::vector<std::string> faults; // occurrences from the first fetch on
    const char* key;                 // "" when every row arrives
    // The capabilities the connection is left with: FETCH_FIRST, FETCH_PRIOR,
    // correct offsets.
    std::vector<bool> capabilities;
};

// Pages of 10 rows over 45 rows, the connection dropped after the server
// served a page: the delivered rows are exactly the table's.
const auto none = [](ServerOptions&) {};
const auto keep = [](DruneSettings&) {};
const ResumeCase RESUME_CASES[] = {
        {"FETCH_PRIOR with true offsets", none, keep, {"call=FetchResults,occurrence=3,kind=drop-after"}, "",
         {true, true, true}},
        {"before the first page was read: FETCH_FIRST", none, keep,
         {"call=FetchResults,occurrence=1,kind=drop-after"}, "", {true, true, true}},
        {"offsets found wrong: FETCH_FIRST and FETCH_NEXT pages",
         [](ServerOptions& io) { io.fetch.startRowOffsetShift = 3; }, keep,
         {"call=FetchResults,occurrence=3,kind=drop-after"}, "", {true, true, false}},
        {"FETCH_FIRST only", none, [](DruneSettings& io) { io.m_supportsFetchPrior = false; },
         {"call=FetchResults,occurrence=3,kind=drop-after"}, "", {true, false, true}},
        {"HY106 for FETCH_PRIOR switches it off", [](ServerOptions& io) { io.profile.supportsFetchPrior = false; },
         keep, {"call=FetchResults,occurrence=3,kind=drop-after"}, "", {true, false, true}},
        {"HY106 for FETCH_FIRST and no FETCH_PRIOR: neither", [](ServerOptions& io) { io.fetch.refuseFetchFirst = true; },
         [](DruneSettings& io) { io.m_supportsFetchPrior = false; },
         {"call=FetchResults,occurrence=3,kind=drop-after"}, "DruneTCLIServiceClientStatusError",
         {false, false, true}},
        {"a drop before the page was served", none, keep, {"call=FetchResults,occurrence=2,kind=drop"}, "",
         {true, true, true}},
        // The server's cursor moved on: the pages are found again, and the
        // offsets, true all along, stay trusted.
        {"a page further on, twice", none, keep,
         {"call=FetchResults,occurrence=2,kind=next-page", "call=FetchResults,occurrence=5,kind=next-page"}, "",
         {true, true, true}},
        {"an empty page past the end for the last", none, keep, {"call=FetchResults,occurrence=5,kind=next-page"},
         "", {true, true, true}},
};

// Each case over columnar pages and over pages of LZ4 Arrow batches of 3
// rows.
class FetchResumeTest : public FetchTest, public ::testing::WithParamInterface<std::tuple<ResumeCase, Form>>
{
};

TEST_P(FetchResumeTest, ResumesAtTheRightRowAfterADroppedConnection)
{
    const ResumeCase& c = std::get<0>(GetParam());
    const Form form = std::get<1>(GetParam());
    {
        ServerOptions options = SmallArrowBatches(3);
        // The page's connection is the one the session lives on, which a
        // server that ties them would close the session with: the drop
        // stands for one on another connection.
        options.sessions.tieToConnection = false;
        c.server(options);
        Start(options, [&c, form](DruneSettings& io) {
            io.m_rowsFetchedPerBlock = 10;
            io.m_enableArrow = Form::COLUMNAR != form;
            io.m_isEnableQueryResultLZ4Compression = Form::ARROW_LZ4 == form;
            io.m_enableDirectResults = false;
            c.settings(io);
        });
        MakeNumbers(45);
        m_context = Context("SELECT n, s FROM nums ORDER BY n", false);
        m_client->Execute(*m_context);
        for (const std::string& fault : c.faults)
        {
            AddFault(fault);
        }
        Rows rows;
        const RaisedKeyAndState raised = CatchKeyAndState([&]() { rows = ReadAll(*m_context); });
        EXPECT_EQ(c.key, raised.m_key);
        if ('\0' == *c.key)
        {
            EXPECT_EQ(Range(45), Numbers(rows));
            for (size_t i = 0; i < rows.size(); ++i)
            {
                EXPECT_EQ("row " + std::to_string(i), rows[i][1]);
            }
        }
        EXPECT_EQ(c.capabilities,
                  (std::vector<bool>{Settings().IsServerSupportsFetchFirst(), Settings().IsServerSupportsFetchPrior(),
                                     Settings().IsServerReportsCorrectStartRowOffset()}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FetchResumeTest,
                         ::testing::Combine(::testing::ValuesIn(RESUME_CASES),
                                            ::testing::Values(Form::COLUMNAR, Form::ARROW_LZ4)),
                         [](const ::testing::TestParamInfo<std::tuple<ResumeCase, Form>>& in_info) {
                             return "case" + std::to_string(in_info.index / 2) +
                                    (Form::COLUMNAR == std::get<1>(in_info.param) ? "Columnar" : "Lz4Arrow");
                         });

class FetchDropsTest : public FetchTest, public ::testing::WithParamInterface<int>
{
};

// Ten lost connections in one resume are healed; the eleventh ends it.
TEST_P(FetchDropsTest, ElevenDropsInOneResumeExceedTheRetryLimit)
{
    const int drops = GetParam();
    {
        // Drops of a connection the session does not live on.
        ServerOptions options;
        options.sessions.tieToConnection = false;
        StartWith(options, 10);
        MakeNumbers(45);
        m_context = Context("SELECT n FROM nums ORDER BY n", false);
        m_client->Execute(*m_context);
        for (int i = 0; i < drops; ++i)
        {
            AddFault("call=FetchResults,occurrence=" + std::to_string(2 + i) + ",kind=drop");
        }
        const RaisedKeyAndState raised = CatchKeyAndState([&]() { ReadAll(*m_context); });
        const Rows& rows = m_read;
        if (10 == drops)
        {
            EXPECT_EQ("", raised.m_key);
            EXPECT_EQ(Range(45), Numbers(rows));
        }
        else
        {
            EXPECT_EQ("DruneTCLIServiceClientStatusError", raised.m_key);
            // What was delivered has neither a gap nor a duplicate.
            EXPECT_GE(rows.size(), 10u);
            EXPECT_EQ(Range(static_cast<int>(rows.size())), Numbers(rows));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TenAndEleven, FetchDropsTest, ::testing::Values(10, 11));

TEST_F(FetchTest, InvalidSessionOnTheFirstFetchRunsTheStatementAgain)
{
    StartWith(ServerOptions(), 10, false);
    MakeNumbers(25);
    m_context = Context("SELECT n FROM nums ORDER BY n", false);
    m_client->Execute(*m_context);
    AddFault("call=FetchResults,occurrence=1,kind=invalid-session");
    EXPECT_EQ(Range(25), Numbers(ReadAll(*m_context)));
    // The statement runs again: the server refuses the old session, the
    // execution opens one new session and runs it there.
    EXPECT_EQ(1u, Count("OpenSession"));
    EXPECT_EQ(3u, Count("ExecuteStatement"));

    // Later, the rows already delivered cannot be taken back: reported as
    // the result lost with its session, a failure of the connection.
    m_context = Context("SELECT n FROM nums ORDER BY n", false);
    m_client->Execute(*m_context);
    AddFault("call=FetchResults,occurrence=2,kind=invalid-session");
    const auto raised = CatchKeyAndState([&]() { ReadAll(*m_context); });
    EXPECT_EQ("DruneResultClosedByServerError", raised.m_key);
    EXPECT_EQ("08S01", raised.m_state);
    EXPECT_EQ(Range(10), Numbers(m_read));
}

// The test hook of the bare fetch speed reads a SELECT's whole result and
// delivers none of it.
TEST_F(FetchTest, TheFetchBaselineHookReadsAndDropsTheResult)
{
    StartWith(ServerOptions(), 10, false);
    MakeNumbers(45);
    Settings().m_fetchPerformanceBaselineTest = true;
    EXPECT_TRUE(Query("SELECT n FROM nums").empty());
    EXPECT_EQ(5u, Count("FetchResults"));
}

// A server that answers empty pages saying more rows follow holds the fetch
// only until the statement is cancelled.
TEST_F(FetchTest, CancelEndsEndlessEmptyPages)
{
    ServerOptions options;
    options.fetch.emptyPages = -1;
    StartWith(options, 10);
    MakeNumbers(5);
    m_context = Context("SELECT n FROM nums", false);
    m_client->Execute(*m_context);
    std::thread canceller([this]() {
        while (m_server->CallCount("FetchResults") < 20)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_cancel = true;
    });
    // The cancel is raised by the page's call that saw it, as a cancel;
    // no row was read.
    bool isCancelled = false;
    try
    {
        ReadAll(*m_context);
    }
    catch (const Tavro::DSI::OperationCanceledException&)
    {
        isCancelled = true;
    }
    canceller.join();
    EXPECT_TRUE(isCancelled);
    EXPECT_TRUE(m_read.empty());
    EXPECT_GE(m_server->CallCount("FetchResults"), 20u);
}

TEST_F(FetchTest, ServerInformation)
{
    StartWith(ServerOptions());
    EXPECT_EQ("Spark SQL", m_client->GetServerName());
    EXPECT_EQ("3.5.1", m_client->GetServerVersion());
    // A failure status gives an empty name; a lost connection is reported.
    AddFault("call=GetInfo,occurrence=1,kind=error");
    EXPECT_EQ("", m_client->GetServerName());
    AddFault("call=GetInfo,occurrence=1,kind=drop");
    const RaisedKeyAndState dropped = CatchKeyAndState([&]() { m_client->GetServerName(); });
    EXPECT_EQ("DruneConnFailedWithError", dropped.m_key);
    EXPECT_EQ("08S01", dropped.m_state);
    // The SET reply has key and value: the first column of the first row.
    Prepare("SET spark.sql.test.answer=42");
    EXPECT_EQ("spark.sql.test.answer", m_client->GetServerSideProperty("spark.sql.test.answer"));
}

TEST_F(FetchTest, LivyVersionComesFromItsQuery)
{
    StartWith(ServerOptions{});
    m_client.reset();
    m_server.reset();
    ServerOptions livy;
    livy.profile = FerrowTestServer::ProfileNamed("livy");
    Start(livy, [](DruneSettings& io) { io.m_isLivyServer = true; });
    EXPECT_EQ("Livy JDBC", m_client->GetServerName());
    EXPECT_EQ("3.3.2", m_client->GetServerVersion());
    EXPECT_EQ(1u, Count("ExecuteStatement select version()"));
    AddFault("call=ExecuteStatement,occurrence=1,kind=error,message=no version here");
    const size_t logged = m_log.Records().size();
    EXPECT_EQ("2.4.4", m_client->GetServerVersion());
    bool warned = false;
    for (size_t i = logged; i < m_log.Records().size(); ++i)
    {
        const std::string& text = m_log.Records()[i].text;
        warned = warned || (std::string::npos != text.find("Server version query failed") &&
                            std::string::npos != text.find("2.4.4"));
    }
    EXPECT_TRUE(warned) << [&]() {
        std::string all;
        for (size_t i = logged; i < m_log.Records().size(); ++i)
        {
            all += m_log.Records()[i].text + "\n";
        }
        return all;
    }();
}

void FetchTest::CheckWholeColumns(bool in_columnar, Form in_form)
{
    StartWith(in_columnar ? SmallArrowBatches(2) : RowBased(), 3);
    UseForm(in_form);
    MakeNumbers(7);
    m_context = Context("SELECT s, n FROM nums ORDER BY n", false);
    m_client->Execute(*m_context);
    std::vector<std::string> texts;
    std::vector<std::string> numbers;
    std::vector<std::vector<std::string>*> outputs = {&texts, &numbers};
    m_client->FetchEntireStringColumns(m_context->m_operationHandle, {0, 1}, 3, outputs,
                                       &m_context->m_resultSetMetadataResp->schema.columns, m_context.get(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4", "row 5", "row 6"}), texts);
    // A column that is not text adds nothing to a columnar read; row-based
    // cells without text read as empty.
    EXPECT_EQ(in_columnar ? 0u : 7u, numbers.size());
    // Columnar: 3 rows with the direct results, then 3 and 1; row-based: 3,
    // 3, 1 and the empty page that ends the result.
    EXPECT_EQ(in_columnar ? 2u : 4u, Count("FetchResults"));
}

TEST_F(FetchTest, WholeColumnsAreReadAcrossPagesInAColumnarSession)
{
    CheckWholeColumns(true);
}

TEST_F(FetchTest, WholeColumnsAreReadAcrossPagesInARowBasedSession)
{
    CheckWholeColumns(false);
}

// Pages of 3 rows in batches of 2: each batch's values, not the list its
// longer predecessor left behind.
TEST_F(FetchTest, WholeColumnsAreReadAcrossArrowBatches)
{
    CheckWholeColumns(true, Form::ARROW);
}

TEST_F(FetchTest, WholeColumnsAreReadAcrossLz4ArrowBatches)
{
    CheckWholeColumns(true, Form::ARROW_LZ4);
}

// Every Spark type that has an Arrow type: 20 rows, every second one all
// NULL, in pages of 7 rows and batches of 3, so that sub-pages begin at
// every bit of the validity bytes. The retrievers read the same cells in all
// three forms.
TEST_F(FetchTest, EveryArrowTypeReadsAlikeColumnarAndAsArrowBatches)
{
    StartWith(SmallArrowBatches(3), 7);
    const std::string query =
        "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 9) SELECT c.x, t.c_boolean, "
        "t.c_tinyint, t.c_smallint, t.c_int, t.c_bigint, t.c_float, t.c_double, t.c_decimal, t.c_string, "
        "t.c_varchar, t.c_char, t.c_date, t.c_timestamp, t.c_binary, t.c_array, t.c_map, t.c_struct FROM c CROSS "
        "JOIN all_types t ORDER BY c.x, t.c_int IS NULL";
    const std::vector<Rows> results = QueryInForms(query, {Form::COLUMNAR, Form::ARROW, Form::ARROW_LZ4});
    const Rows& columnar = results[0];
    ASSERT_EQ(20u, columnar.size());
    for (size_t r = 0; r < columnar.size(); ++r)
    {
        SCOPED_TRACE(testing::Message() << "row " << r);
        EXPECT_EQ(std::to_string(r / 2), columnar[r][0]);
        for (size_t c = 1; c < columnar[r].size(); ++c)
        {
            EXPECT_EQ(0 == r % 2, NULL_TEXT != columnar[r][c]) << "column " << c;
        }
    }
    EXPECT_EQ("1.5", columnar[0][6]);
    EXPECT_EQ("2024-02-29 12:34:56.123456", columnar[0][13]);
    EXPECT_EQ(columnar, results[1]);
    EXPECT_EQ(columnar, results[2]);
}

// TIMESTAMP as microseconds (time64) and DATE as days: the buffer writes
// their text as the server's columnar text reads.
TEST_F(FetchTest, ArrowTimestampsAsMicrosecondsReadAsTheirText)
{
    ServerOptions options = SmallArrowBatches(3);
    options.arrowTimestampAsString = false;
    StartWith(options, 7);
    Settings().m_isArrowTimestampAsString = false;
    const std::string query = "SELECT c_timestamp, c_date FROM all_types ORDER BY c_int IS NULL";
    const std::vector<Rows> results = QueryInForms(query, {Form::COLUMNAR, Form::ARROW_LZ4});
    EXPECT_EQ((Rows{{"2024-02-29 12:34:56.123456", "2024-02-29"}, {NULL_TEXT, NULL_TEXT}}), results[0]);
    EXPECT_EQ(results[0], results[1]);
}

// Timestamps sent as text where microseconds are expected: the batch does
// not decode, and nothing is read of it.
TEST_F(FetchTest, ArrowTimestampsAsTextWhereMicrosecondsAreExpectedAreRefused)
{
    StartWith(SmallArrowBatches(3), 7);
    Settings().m_isArrowTimestampAsString = false;
    UseForm(Form::ARROW);
    EXPECT_EQ("DruneArrowRecordDeserializationError",
              CatchKeyAndState([&]() { Query("SELECT c_int, c_timestamp FROM all_types"); }).m_key);
    EXPECT_TRUE(m_read.empty());
}

// A server that answers Arrow batches to a row-based session: the
// row-based retrievers would find no rows to read. The fetch fails, and so
// does a read of whole columns.
TEST_F(FetchTest, ArrowBatchesInARowBasedSessionAreRefused)
{
    ServerOptions faulty;
    faulty.profile = FerrowTestServer::ProfileNamed("spark-extensions");
    faulty.grantedProtocol = hs2::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V5;
    StartWith(faulty, 10);
    ASSERT_FALSE(m_client->IsColumnarResult());
    UseForm(Form::ARROW);
    m_context = Context("SELECT c_string FROM all_types", false);
    m_client->Execute(*m_context);
    std::unique_ptr<DruneRowSetBuffer> buffer(DruneRowSetBuffer::CreateRowSetBuffer(&m_log, &Settings(), true));
    m_client->FetchNext(*buffer, *m_context);
    // The failure is recorded for the reading thread (its text needs the
    // driver's message files, which this test does not load).
    EXPECT_EQ(hs2::TStatusCode::ERROR_STATUS, buffer->m_fetchResultsResp.status.statusCode);
    EXPECT_EQ("HY000", buffer->m_fetchResultsResp.status.sqlState);
    EXPECT_NE("", CatchKeyAndState([&]() { m_client->ThrowOnFetchFailure(*buffer); }).m_key);

    m_context = Context("SELECT c_string FROM all_types", false);
    m_client->Execute(*m_context);
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>*> outputs = {&texts};
    EXPECT_EQ("DruneArrowResultInRowBasedSession", CatchKeyAndState([&]() {
                  m_client->FetchEntireStringColumns(m_context->m_operationHandle, {0}, 10, outputs,
                                                     &m_context->m_resultSetMetadataResp->schema.columns,
                                                     m_context.get(), nullptr);
              }).m_key);
    EXPECT_TRUE(texts.empty());
}

} // namespace
