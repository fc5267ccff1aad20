// The product's acceptance queries on its system environment table (key and
// value texts) over 1 million generated rows of the tests' in-memory engine:
// SQL text prepared there, executed through the engine's query executor and
// every cell read through its results, beside SQLite running the same query
// over the same rows in an in-memory database. Targets: sorts, grouping,
// DISTINCT and equi-joins within 3x SQLite's time; the memory the engine
// books never above the memory manager's limit (the counters "peak_booked_MB"
// and "limit_MB"). Beside them, "txt": 1 million short texts (or as many as
// FERROW_BENCH_TEXT_ROWS says; 20 characters, a tenth of them distinct, in no
// order) grouped, made distinct and sorted, the engine's share of the same
// statements through ODBC over a "#" table; "swap_MB" is what one execution
// writes to swap files.
#include "bench_short_texts.h"
#include "bench_etree_engine.h"
#include "bench_listening_statement.h"
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "OracleExecution.h"
#include "QuietWarningListener.h"
#include "RandomRows.h"
#include "SqliteOracle.h"
#include "catalog_testing.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tavro::Support::AutoPtr;

// Also the fallback for the text table's size. The join group rows count toward this total rather
// than adding to it.
constexpr uint64_t ROWS = 1000 * 1000;
// Rows in each of the two join groups. Their values come from eight texts, so the filtered
// self-join compares 24 x 24 = 576 pairs and, comparing byte for byte, returns about 576 / 8 = 72
// rows.
constexpr uint64_t JOIN_GROUP_ROWS = 24;
constexpr double MEGABYTE = 1024.0 * 1024.0;

// An aggregate filled by brace lists: a list of three values leaves m_table at "env", a fourth
// replaces it.
struct Query
{
    const char* m_name;
    std::string m_engineSql;
    // Differs from the engine's text only where the dialects do, as with TOP 5 against LIMIT 5 or
    // {fn UCASE(...)} against upper(...). Both texts must ask for the same rows, or the times are
    // not comparable.
    std::string m_sqliteSql;
    // The table the statement reads: "env" or "txt".
    const char* m_table = "env";
};

Query Same(const char* in_name, const std::string& in_sql)
{
    return {in_name, in_sql, in_sql};
}

// The table is stated, not parsed from the SQL: m_table decides which rows are loaded, so a
// statement passed here has to read txt.
Query OverText(const char* in_name, const std::string& in_sql)
{
    return {in_name, in_sql, in_sql, "txt"};
}

// The quotes belong to the text, since it is spliced straight into the SQL. The dot after the
// group name keeps 'acc.j.%' from matching the keys of group jk, such as acc.jk.k0.
const std::string J = "'acc.j.%'";
const std::string JK = "'acc.jk.%'";

// The acceptance table's queries whose work grows with the rows, on "env".
const std::vector<Query>& Queries()
{
    // Static because the registered benchmarks keep references to the elements and run long after
    // registration. The vector must not be changed or rebuilt once it has been handed out.
    static const std::vector<Query> queries = {
        Same("Filter/LikePrefix", "SELECT envkey, envvalue FROM env WHERE envkey LIKE 'acc.ab.%'"),
        Same("Filter/LikeEscaped", "SELECT envkey, envvalue FROM env WHERE envvalue LIKE '%!%%' ESCAPE '!'"),
        Same("Filter/InList", "SELECT envkey, envvalue FROM env WHERE envvalue IN ('true', 'false', '')"),
        Same("Sort/KeyDescending", "SELECT envkey, envvalue FROM env ORDER BY envkey DESC"),
        Same("Sort/ValueThenKey", "SELECT envvalue, envkey FROM env ORDER BY envvalue, envkey"),
        {"Sort/Top", "SELECT TOP 5 envkey FROM env ORDER BY envkey", "SELECT envkey FROM env ORDER BY envkey LIMIT 5"},
        Same("Distinct/Value", "SELECT DISTINCT envvalue FROM env"),
        Same("Distinct/Ordered", "SELECT DISTINCT envvalue FROM env ORDER BY envvalue DESC"),
        Same("Group/Having", "SELECT envvalue, COUNT(*) FROM env GROUP BY envvalue HAVING COUNT(*) > 3"),
        Same("Group/MinMax", "SELECT envvalue, MIN(envkey), MAX(envkey), COUNT(*) FROM env GROUP BY envvalue"),
        Same("Group/Counts", "SELECT COUNT(*), COUNT(DISTINCT envvalue) FROM env"),
        Same("Union/Distinct", "SELECT envvalue FROM env WHERE envkey LIKE 'acc.a.%' UNION SELECT envvalue FROM env "
                               "WHERE envkey LIKE 'acc.b.%'"),
        Same("Case/Classify", "SELECT envkey, CASE WHEN envvalue = '' THEN 'empty' WHEN envvalue LIKE '%!%%' ESCAPE "
                              "'!' THEN 'percent' ELSE 'other' END FROM env"),
        {"Functions/Scalar", "SELECT {fn UCASE(envkey)}, {fn LENGTH(envvalue)}, {fn SUBSTRING(envkey, 5, 3)} FROM env",
         "SELECT upper(envkey), length(envvalue), substr(envkey, 5, 3) FROM env"},
        Same("Join/SelfEqualKey", "SELECT COUNT(*) FROM env a INNER JOIN env b ON a.envkey = b.envkey"),
        Same("Join/SelfEqualValueFiltered", "SELECT a.envkey, b.envkey FROM env a INNER JOIN env b ON a.envvalue = "
                                            "b.envvalue WHERE a.envkey LIKE " +
                                                J + " AND b.envkey LIKE " + JK),
        Same("Join/SelfLeftEqualValueFiltered",
             "SELECT a.envkey, b.envkey FROM env a LEFT OUTER JOIN env b ON a.envvalue = b.envvalue AND b.envkey "
             "LIKE " +
                 JK + " WHERE a.envkey LIKE " + J),
        Same("Subquery/InFiltered", "SELECT envkey FROM env WHERE envvalue IN (SELECT envvalue FROM env WHERE envkey "
                                    "LIKE " +
                                        J + ")"),
        OverText("Text20/GroupBy", "SELECT s, COUNT(*) FROM txt GROUP BY s"),
        OverText("Text20/Distinct", "SELECT DISTINCT s FROM txt"),
        OverText("Text20/OrderBy", "SELECT s FROM txt ORDER BY s"),
    };
    return queries;
}

// The order must match the columns filled by TheRows(): key first, value second. The engine's
// table and SQLite's are both described by this list.
const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"envkey", SQL_VARCHAR, 0, 0},
                                                           {"envvalue", SQL_VARCHAR, 0, 0}};

void AppendText(FerrowTest::MemoryTypedColumn& io_column, const std::string& in_text)
{
    io_column.Append(in_text.data(), in_text.size(), false);
}

// Unique keys under prefixes that share their start, two small join groups;
// values shared by many keys (empty, cased alike, with LIKE's wildcards),
// a thousand others, and some of a row's own.
const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    // Built on the first call and then shared, so the engine and SQLite read identical rows in
    // every query. Both benchmarks make that call before their timed loops, which keeps generation
    // out of the times.
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows = [] {
        // The order matters: the join groups draw from the first eight entries only, so moving or
        // repeating entries there changes the size of the join results.
        static const char* const shared[] = {"",  "true", "True", "TRUE", "false", "100%",  "a_b",   "50%_off",
                                             "%", "_",    "x",    "0",    "1",     "spark", "Spark", "a%b_c"};
        static const char* const groups[] = {"a", "ab", "abc", "b", "b_c", "c1", "c10"};
        auto made = std::make_shared<FerrowTest::MemoryTypedRows>();
        for (int column = 0; column < 2; ++column)
        {
            made->m_columns.push_back({SQL_VARCHAR, 0, {}, {}, {}});
        }
        // A fixed seed, with plain remainders instead of a standard distribution, gives the same
        // rows on every run and with every standard library, because the generator's sequence is
        // fixed by the C++ standard.
        std::mt19937_64 random(20261228);
        // Appends to both columns and counts the row in one step, so the columns stay equally
        // long. The filling loop below ends on this count.
        const auto add = [&made](const std::string& in_key, const std::string& in_value) {
            AppendText(made->m_columns[0], in_key);
            AppendText(made->m_columns[1], in_value);
            ++made->m_rowCount;
        };
        // The join groups go in first and take 48 rows, which leaves 999,952 for the loop that
        // fills up the table.
        for (const char* group : {"j", "jk"})
        {
            for (uint64_t number = 0; number < JOIN_GROUP_ROWS; ++number)
            {
                add(std::string("acc.") + group + ".k" + std::to_string(number), shared[random() % 8]);
            }
        }
        // Numbering starts at 0 again, yet no key repeats: these prefixes differ from those of the
        // join groups, and within this loop each number is used once.
        for (uint64_t number = 0; made->m_rowCount < ROWS; ++number)
        {
            // The group goes round with the number: 9 % 7 = 2 picks "abc" and gives acc.abc.k9.
            // Neighbouring rows therefore have different prefixes, and the table does not start
            // out sorted by key.
            const std::string key = std::string("acc.") + groups[number % (sizeof(groups) / sizeof(groups[0]))] + ".k" +
                                    std::to_string(number);
            // Picks 0 to 5 (about 60% of the rows) take one of the 16 shared values, 6 to 8 (30%)
            // one of v0 to v999, and 9 (10%) a value of the row's own. That makes roughly 100,000
            // distinct values, with some 37,000 rows for each shared one and 300 for each v value.
            const uint64_t pick = random() % 10;
            const std::string value = pick < 6   ? shared[random() % (sizeof(shared) / sizeof(shared[0]))]
                                      : pick < 9 ? "v" + std::to_string(random() % 1000)
                                                 : "unique-" + std::to_string(number);
            add(key, value);
        }
        return made;
    }();
    return rows;
}

const std::vector<FerrowTest::RandomColumnSpec> TEXT_COLUMNS = {{"s", SQL_VARCHAR, 0, 0}};
constexpr uint64_t TEXT_LENGTH = 20;

// The texts' row count: 1 million, or FERROW_BENCH_TEXT_ROWS (10^7 shows
// whether rows that fit the memory budget stay out of the swap files).
uint64_t TextRowCount()
{
    // Read once, so the table that is built and the item counts reported later agree even if the
    // environment changes.
    static const uint64_t count = [] {
        const char* value = std::getenv("FERROW_BENCH_TEXT_ROWS");
        // strtoull returns 0 for text that does not start with a number, so an unset variable, "0"
        // and such text all lead to the default.
        const uint64_t asked = (nullptr == value) ? 0 : std::strtoull(value, nullptr, 10);
        return 0 == asked ? ROWS : asked;
    }();
    return count;
}

std::string TextOf(uint64_t in_key)
{
    return FerrowBench::ShortTextOf(in_key, TEXT_LENGTH);
}

// Row r holds the text of key (r x 7919) mod a tenth of the rows: every key
// equally often.
const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheTextRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows = [] {
        auto made = std::make_shared<FerrowTest::MemoryTypedRows>();
        made->m_columns.push_back({SQL_VARCHAR, 0, {}, {}, {}});
        // 100,000 different texts for the default million rows, each of them occurring ten times.
        const uint64_t distinct = TextRowCount() / 10;
        for (uint64_t row = 0; row < TextRowCount(); ++row)
        {
            // With 100,000 keys, rows 0, 1 and 2 get keys 0, 7919 and 15838, and row 13 is the
            // first to wrap: 102,947 becomes 2,947. As 7919 shares no factor with 100,000, every
            // run of 100,000 rows visits each key once, in scattered order.
            AppendText(made->m_columns[0], TextOf((row * 7919) % distinct));
            ++made->m_rowCount;
        }
        return made;
    }();
    return rows;
}

bool IsOverText(const Query& in_query)
{
    // Wrapping one side in std::string compares the characters; comparing the two pointers would
    // depend on whether equal literals share storage.
    return std::string("txt") == in_query.m_table;
}

// The most memory the manager has booked while it runs, sampled.
class BookedMemoryPeak
{
public:
    // Samples about once a millisecond on a thread of its own while the query runs. A booking that
    // comes and goes between two samples is not seen, so the result is a lower bound of the true
    // peak.
    BookedMemoryPeak()
        : m_thread([this] {
              while (!m_stop.load())
              {
                  Sample();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }

    ~BookedMemoryPeak()
    {
        // The flag has to be set before the join, or the loop would never end and the join would
        // wait forever.
        m_stop.store(true);
        m_thread.join();
    }

    // Called by the sampling thread and by the benchmark loop at the same time, so the maximum is
    // raised without a lock.
    void Sample()
    {
        const uint64_t booked = Tavro::DSI::MemoryManager::GetInstance()->GetAllocatedMemorySize();
        uint64_t peak = m_peak.load();
        // A failed exchange loads the current peak into the local variable and the condition is
        // tested again. With 80 booked and 50 read, if the other thread stores 90 first, the retry
        // sees 80 > 90 as false and leaves 90 in place.
        while (booked > peak && !m_peak.compare_exchange_weak(peak, booked))
        {
        }
    }

    uint64_t Peak() const { return m_peak.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_peak{0};
    // Must stay the last member: members are initialized in declaration order, and the thread
    // reads m_stop and m_peak as soon as it starts.
    std::thread m_thread;
};

// Reads every cell of the current result; the bytes read.
int64_t ReadAllRows(Tavro::DSI::IResult& io_result, Tavro::Support::SqlDataFactory& in_factory, int64_t& out_rows)
{
    Tavro::DSI::IColumns& columns = *io_result.GetSelectColumns();
    std::vector<AutoPtr<Tavro::Support::SqlData>> cells;
    for (uint16_t column = 0; column < columns.GetColumnCount(); ++column)
    {
        // One cell per column, typed by the column's metadata and reused for every row, so the
        // loop does not allocate a cell per value.
        cells.push_back(in_factory.CreateNewSqlData(columns.GetColumn(column)->GetMetadata()));
    }
    io_result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    int64_t bytes = 0;
    // Reset on each call, so the caller ends up with the rows of the last execution and not a sum
    // over all iterations.
    out_rows = 0;
    while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        for (uint16_t column = 0; column < cells.size(); ++column)
        {
            // The cell still carries the previous row's state; clearing the flag keeps an earlier
            // NULL, as the left join produces, from sticking to this row's value.
            cells[column]->SetNull(false);
            io_result.RetrieveData(column, cells[column].Get(), 0, -1);
            bytes += cells[column]->IsNull() ? 0 : cells[column]->GetLength();
        }
        ++out_rows;
    }
    return bytes;
}

void BM_EngineAcceptanceQuery(benchmark::State& state, const Query& in_query)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::CatalogSetup setup;
        FerrowBench::UseDefaultMemorySettings(setup.m_driver);
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        try
        {
            FerrowBench::ListeningStatement statement(setup.m_connection);
            auto catalog = FerrowTest::MemoryCatalog::Sample();
            FerrowTest::MemoryTableData table =
                IsOverText(in_query) ? FerrowTest::MakeGeneratedTable(L"txt", TEXT_COLUMNS, TheTextRows())
                                     : FerrowTest::MakeGeneratedTable(L"env", COLUMNS, TheRows());
            // The statements name the table bare, without catalog or schema, so the generated
            // table is given neither.
            table.m_catalog.clear();
            table.m_schema.clear();
            catalog->m_tables.push_back(std::move(table));
            FerrowTest::MemoryDataEngine engine(&statement, catalog, true);
            // Prepared once outside the loop, as on the SQLite side: the times cover execution and
            // reading, not parsing.
            AutoPtr<Tavro::DSI::IQueryExecutor> executor =
                engine.Prepare(Tavro::Support::tavro_wstring(in_query.m_engineSql.c_str()));
            Tavro::Support::SqlDataFactory& factory = *setup.m_connection.GetSqlDataFactory();
            // Declared after the executor and so destroyed before it: the sampling thread has
            // ended before the executor, the engine and the statement go, also when an exception
            // leaves the block.
            BookedMemoryPeak peak;
            int64_t rows = 0;
            // The byte count keeps growing across benchmarks, so only the difference from here on
            // belongs to this query.
            const uint64_t swappedBefore = Tavro::Support::SwapFile::GetBytesWritten();
            for (auto _ : state)
            {
                FerrowTest::ExecuteOnce(*executor, {});
                Tavro::DSI::IResult& result = *executor->GetResults()->GetCurrentResult();
                benchmark::DoNotOptimize(ReadAllRows(result, factory, rows));
                // Taken while the cursor is still open, so even a query shorter than the sampling
                // interval is measured at least once with its result alive.
                peak.Sample();
                // The same executor serves every iteration, so the cursor is closed and the cancel
                // state cleared before it executes again.
                result.CloseCursor();
                executor->ClearCancel();
            }
            state.counters["rows"] = static_cast<double>(rows);
            state.counters["peak_booked_MB"] = static_cast<double>(peak.Peak()) / MEGABYTE;
            state.counters["limit_MB"] =
                static_cast<double>(Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize()) / MEGABYTE;
            // Bytes written to swap files per execution.
            state.counters["swap_MB"] =
                static_cast<double>(Tavro::Support::SwapFile::GetBytesWritten() - swappedBefore) / MEGABYTE /
                static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        }
        catch (...)
        {
            // A query the engine does not run yet (joins before their
            // materialization) is reported, and the other queries go on.
            state.SkipWithError("the engine refused the query");
        }
        // Also reached after a refused query, since the handler swallows the exception. The
        // statement, engine and executor are local to the try block and are gone by now, and the
        // next benchmark installs its own factory.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    });
    // Items are the rows of the table read, not the rows returned, so the rates of selective and
    // unselective queries share one base.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (IsOverText(in_query) ? TextRowCount() : ROWS)));
}

void BM_SqliteAcceptanceQuery(benchmark::State& state, const Query& in_query)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::SqliteOracle sqlite;
        if (IsOverText(in_query))
        {
            sqlite.Load("txt", TEXT_COLUMNS, *TheTextRows());
        }
        else
        {
            sqlite.Load("env", COLUMNS, *TheRows());
        }
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), in_query.m_sqliteSql.c_str(), -1, &query, nullptr);
        const int columns = sqlite3_column_count(query);
        int64_t rows = 0;
        for (auto _ : state)
        {
            // Rewinds the statement so that it can be stepped from the start again; on the first
            // iteration it has no effect.
            sqlite3_reset(query);
            int64_t bytes = 0;
            rows = 0;
            while (SQLITE_ROW == sqlite3_step(query))
            {
                for (int column = 0; column < columns; ++column)
                {
                    // Asked for before the byte count because this call converts the value to
                    // text, numbers included, and the count then refers to that text. A NULL
                    // counts as 0 bytes.
                    sqlite3_column_text(query, column);
                    bytes += sqlite3_column_bytes(query, column);
                }
                ++rows;
            }
            benchmark::DoNotOptimize(bytes);
        }
        // The statement has to be finalized while the database is still open, so this comes before
        // the oracle leaves its scope.
        sqlite3_finalize(query);
        state.counters["rows"] = static_cast<double>(rows);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (IsOverText(in_query) ? TextRowCount() : ROWS)));
}

// Runs during static initialization and must stay below J and JK, which Queries() reads: objects
// in one source file are initialized from top to bottom.
const bool REGISTERED = [] {
    for (const Query& query : Queries())
    {
        FerrowBench::RegisterWithReference(
            std::string("AcceptanceQuery/") + query.m_name,
            [&query](benchmark::State& state) { BM_EngineAcceptanceQuery(state, query); }, "SQLite",
            [&query](benchmark::State& state) { BM_SqliteAcceptanceQuery(state, query); });
    }
    return true;
}();

} // namespace
