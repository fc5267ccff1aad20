// Queries over 1 million generated rows: SQL text prepared on the tests'
// in-memory engine, executed through the engine's query executor and every
// row read through its results, beside SQLite running the same query over
// the same rows in an in-memory database. The targets, each within twice
// SQLite's time: SELECT a, b + 1 FROM t WHERE c = ? AND d LIKE 'k%'; SELECT
// a, COUNT(*), SUM(b) FROM t GROUP BY a (a thousand groups); SELECT DISTINCT
// a FROM t ORDER BY a. Besides, a self join of 100,000 rows on a text key
// beside the same join on an integer key, both in the engine (target: within
// 3x of the integer key's). And text over 1 million rows, 100,000 distinct
// values of 20 and of 300 characters, as STRING (described with 255
// characters, values of any length) and as VARCHAR (VARCHAR(32) for the 20
// characters): GROUP BY, DISTINCT, ORDER BY with every value fetched, and a
// hash self join, each beside SQLite (target: within 3x of SQLite's time),
// each engine figure with the bytes its query wrote to swap files
// (swapBytes, per execution). And IN, NOT IN, EXISTS and NOT
// EXISTS of a table against itself at 10^4 to 10^6 rows beside SQLite
// (target: within 3x of SQLite's time). And correlated subqueries beyond
// one equality (two equalities, an inequality, correlated aggregates) at
// 10^4 and 10^5 rows beside SQLite (target: within 2x of SQLite's time);
// at 10^6 rows too when FERROW_BENCH_CORRELATED_MILLION is set, as the
// engine's cases then take tens of seconds each (the copy of the table
// spills and each outer row jumps into it):
//   FERROW_BENCH_CORRELATED_MILLION=1 bench_materializer_queries
//   --benchmark_filter='Correlated/.*/1000000'
#include "bench_etree_engine.h"
#include "bench_listening_statement.h"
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
#include "DSI/SwapFile.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavro::Support::AutoPtr;

constexpr uint64_t ROWS = 1000 * 1000;
// A key drawn often: keys are skewed toward 0, key k being k - 4.
constexpr int32_t C_VALUE = -4;

// A query and its parameters; every column it gives is an integer.
struct Query
{
    const char* m_sql;
    std::vector<int32_t> m_parameters;
};

const Query SELECT_WHERE_LIKE = {"SELECT a, b + 1 FROM t WHERE c = ? AND d LIKE 'k%'", {C_VALUE}};
const Query GROUP_BY = {"SELECT a, COUNT(*), SUM(b) FROM t GROUP BY a", {}};
const Query DISTINCT_ORDER_BY = {"SELECT DISTINCT a FROM t ORDER BY a", {}};

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"a", SQL_INTEGER, 0.05, 1000},
                                                           {"b", SQL_INTEGER, 0.05, 1000},
                                                           {"c", SQL_INTEGER, 0.05, 8},
                                                           {"d", SQL_VARCHAR, 0.05, 100}};

const std::shared_ptr<FerrowTest::MemoryTypedRows>& TheRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(COLUMNS, ROWS);
    return rows;
}

// The self joins: w of 100,000 rows, its text key k carrying a driver's
// user data type (a server's VARCHAR), its number n drawn from as many keys.
constexpr uint64_t JOIN_ROWS = 100 * 1000;
constexpr uint32_t JOIN_KEYS = 50000;

const Query TEXT_KEY_SELF_JOIN = {"SELECT COUNT(*) FROM w a INNER JOIN w b ON a.k = b.k", {}};
const Query INTEGER_KEY_SELF_JOIN = {"SELECT COUNT(*) FROM w a INNER JOIN w b ON a.n = b.n", {}};

const std::vector<FerrowTest::RandomColumnSpec>& JoinColumns()
{
    static const std::vector<FerrowTest::RandomColumnSpec> columns = [] {
        FerrowTest::RandomColumnSpec key{"k", SQL_VARCHAR, 0.05, JOIN_KEYS};
        key.m_userDataType = 1;
        return std::vector<FerrowTest::RandomColumnSpec>{key, {"n", SQL_INTEGER, 0.05, JOIN_KEYS}};
    }();
    return columns;
}

const std::shared_ptr<FerrowTest::MemoryTypedRows>& JoinRows()
{
    static const std::shared_ptr<FerrowTest::MemoryTypedRows> rows =
        FerrowTest::RandomRowGenerator().Generate(JoinColumns(), JOIN_ROWS);
    return rows;
}

// A generated table the queries read.
struct Table
{
    const wchar_t* m_name;
    const std::vector<FerrowTest::RandomColumnSpec>& m_columns;
    const std::shared_ptr<FerrowTest::MemoryTypedRows>& m_rows;
    uint64_t m_rowCount;
    // 0: rows without bookmarks, as a server's result.
    uint32_t m_bookmarkSize = 8;
};

// The integer's low 32 bits (COUNT and SUM give BIGINT), 0 for NULL.
int64_t IntegerOf(Tavro::Support::SqlData& in_cell)
{
    int32_t value = 0;
    std::memcpy(&value, in_cell.GetBuffer(), sizeof(value));
    return in_cell.IsNull() ? 0 : value;
}

std::vector<FerrowTest::OracleValue> ParametersOf(const Query& in_query)
{
    std::vector<FerrowTest::OracleValue> parameters;
    for (const int32_t value : in_query.m_parameters)
    {
        parameters.push_back(FerrowTest::OracleValue::Integer(value));
    }
    return parameters;
}

void BM_EngineQueryRows(benchmark::State& state, const Query& in_query, const Table& in_table)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::CatalogSetup setup;
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&setup.m_driver, 1);
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
        {
            FerrowBench::ListeningStatement statement(setup.m_connection);
            auto catalog = FerrowTest::MemoryCatalog::Sample();
            FerrowTest::MemoryTableData table =
                FerrowTest::MakeGeneratedTable(in_table.m_name, in_table.m_columns, in_table.m_rows);
            table.m_catalog.clear();
            table.m_schema.clear();
            table.m_bookmarkSize = in_table.m_bookmarkSize;
            catalog->m_tables.push_back(std::move(table));
            FerrowTest::MemoryDataEngine engine(&statement, catalog, true);
            AutoPtr<Tavro::DSI::IQueryExecutor> executor =
                engine.Prepare(Tavro::Support::tavro_wstring(in_query.m_sql));
            Tavro::Support::SqlDataFactory& factory = *setup.m_connection.GetSqlDataFactory();
            const std::vector<FerrowTest::OracleValue> parameters = ParametersOf(in_query);
            int64_t rows = 0;
            const uint64_t swapBytesBefore = Tavro::Support::SwapFile::GetBytesWritten();
            for (auto _ : state)
            {
                FerrowTest::ExecuteOnce(*executor, parameters);
                Tavro::DSI::IResult& result = *executor->GetResults()->GetCurrentResult();
                Tavro::DSI::IColumns& columns = *result.GetSelectColumns();
                std::vector<AutoPtr<Tavro::Support::SqlData>> cells;
                for (uint16_t column = 0; column < columns.GetColumnCount(); ++column)
                {
                    cells.push_back(factory.CreateNewSqlData(columns.GetColumn(column)->GetMetadata()));
                }
                result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
                int64_t sum = 0;
                rows = 0;
                while (result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
                {
                    for (uint16_t column = 0; column < cells.size(); ++column)
                    {
                        cells[column]->SetNull(false);
                        result.RetrieveData(column, cells[column].Get(), 0, -1);
                        sum += IntegerOf(*cells[column]);
                    }
                    ++rows;
                }
                benchmark::DoNotOptimize(sum);
                // The results go before the next execution, as the ODBC layer
                // takes them over and lets them go.
                result.CloseCursor();
                executor->ClearCancel();
            }
            state.counters["rows"] = static_cast<double>(rows);
            state.counters["swapBytes"] =
                benchmark::Counter(static_cast<double>(Tavro::Support::SwapFile::GetBytesWritten() - swapBytesBefore),
                                   benchmark::Counter::kAvgIterations);
        }
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_table.m_rowCount));
}

// in_setupSql (an index SQLite may use, say) runs once before the timing.
void BM_SqliteQueryRows(benchmark::State& state, const Query& in_query, const Table& in_table,
                        const char* in_setupSql = nullptr)
{
    FerrowBench::WithEngine([&] {
        FerrowTest::SqliteOracle sqlite;
        sqlite.Load(std::string(in_table.m_name, in_table.m_name + std::wcslen(in_table.m_name)), in_table.m_columns,
                    *in_table.m_rows);
        if (nullptr != in_setupSql)
        {
            sqlite3_exec(sqlite.GetDatabase(), in_setupSql, nullptr, nullptr, nullptr);
        }
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), in_query.m_sql, -1, &query, nullptr);
        const int columns = sqlite3_column_count(query);
        int64_t rows = 0;
        for (auto _ : state)
        {
            sqlite3_reset(query);
            for (size_t parameter = 0; parameter < in_query.m_parameters.size(); ++parameter)
            {
                sqlite3_bind_int(query, static_cast<int>(parameter + 1), in_query.m_parameters[parameter]);
            }
            int64_t sum = 0;
            rows = 0;
            while (SQLITE_ROW == sqlite3_step(query))
            {
                for (int column = 0; column < columns; ++column)
                {
                    // Text is read as the engine's is: its bytes.
                    sum += (SQLITE_TEXT == sqlite3_column_type(query, column))
                               ? static_cast<int64_t>(sqlite3_column_bytes(query, column))
                               : sqlite3_column_int(query, column);
                }
                ++rows;
            }
            benchmark::DoNotOptimize(sum);
        }
        sqlite3_finalize(query);
        state.counters["rows"] = static_cast<double>(rows);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_table.m_rowCount));
}

const Table T = {L"t", COLUMNS, TheRows(), ROWS};

bool RegisterQuery(const char* in_name, const Query& in_query)
{
    FerrowBench::RegisterWithReference(
        in_name, [&in_query](benchmark::State& state) { BM_EngineQueryRows(state, in_query, T); }, "SQLite",
        [&in_query](benchmark::State& state) { BM_SqliteQueryRows(state, in_query, T); });
    return true;
}

// The text tables: one column s of 100,000 values drawn evenly (so that the
// self join gives about ten rows a row), and n beside it.
constexpr uint32_t TEXT_KEYS = 100 * 1000;

struct TextTable
{
    const wchar_t* m_name;
    const char* m_label;
    uint32_t m_length;
    bool m_isString;
    // Without bookmarks, as a server's result is read, a sort keeps the long
    // values in a long-data cache of its own rather than reading them again
    // through the source's bookmarks.
    bool m_hasBookmarks;
};

const TextTable TEXT_TABLES[] = {{L"s20", "String20", 20, true, true},
                                 {L"v20", "Varchar20", 20, false, true},
                                 {L"s300", "String300", 300, true, true},
                                 {L"v300", "Varchar300", 300, false, true},
                                 {L"u300", "String300Unbookmarked", 300, true, false}};

struct TextQuery
{
    const char* m_label;
    const char* m_sql;
};

const TextQuery TEXT_QUERIES[] = {{"GroupBy", "SELECT s, COUNT(*) FROM %s GROUP BY s"},
                                  {"Distinct", "SELECT DISTINCT s FROM %s"},
                                  {"OrderBy", "SELECT s FROM %s ORDER BY s"},
                                  {"SelfJoin", "SELECT COUNT(*) FROM %s a INNER JOIN %s b ON a.s = b.s"}};

// Generated once, on the first benchmark of the table that runs.
struct TextTableRows
{
    std::vector<FerrowTest::RandomColumnSpec> m_columns;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rows;
    Table m_table;

    explicit TextTableRows(const TextTable& in_table)
        : m_columns(ColumnsOf(in_table)),
          m_rows(FerrowTest::RandomRowGenerator().Generate(m_columns, ROWS)),
          m_table{in_table.m_name, m_columns, m_rows, ROWS, in_table.m_hasBookmarks ? 8u : 0u}
    {
    }

    static std::vector<FerrowTest::RandomColumnSpec> ColumnsOf(const TextTable& in_table)
    {
        FerrowTest::RandomColumnSpec text{"s", SQL_VARCHAR, 0.01, TEXT_KEYS};
        text.m_textLength = in_table.m_length;
        text.m_isLengthUnbounded = in_table.m_isString;
        text.m_isUniform = true;
        return {text, {"n", SQL_INTEGER, 0.05, 1000}};
    }
};

const Table& TextTableOf(size_t in_index)
{
    static std::unique_ptr<TextTableRows> tables[sizeof(TEXT_TABLES) / sizeof(TEXT_TABLES[0])];
    if (!tables[in_index])
    {
        tables[in_index] = std::make_unique<TextTableRows>(TEXT_TABLES[in_index]);
    }
    return tables[in_index]->m_table;
}

bool RegisterTextQueries()
{
    // The texts outlive registration: the benchmarks hold their queries.
    static std::vector<std::unique_ptr<std::string>> texts;
    static std::vector<std::unique_ptr<Query>> queries;
    for (size_t table = 0; table < sizeof(TEXT_TABLES) / sizeof(TEXT_TABLES[0]); ++table)
    {
        for (const TextQuery& textQuery : TEXT_QUERIES)
        {
            std::string sql(textQuery.m_sql);
            const std::string name(TEXT_TABLES[table].m_name,
                                   TEXT_TABLES[table].m_name + std::wcslen(TEXT_TABLES[table].m_name));
            for (size_t at = sql.find("%s"); std::string::npos != at; at = sql.find("%s", at))
            {
                sql.replace(at, 2, name);
            }
            texts.push_back(std::make_unique<std::string>(sql));
            queries.push_back(std::make_unique<Query>(Query{texts.back()->c_str(), {}}));
            const Query& query = *queries.back();
            const auto both = FerrowBench::RegisterWithReference(
                std::string("EngineText/") + TEXT_TABLES[table].m_label + "/" + textQuery.m_label,
                [&query, table](benchmark::State& state) { BM_EngineQueryRows(state, query, TextTableOf(table)); },
                "sqlite",
                [&query, table](benchmark::State& state) { BM_SqliteQueryRows(state, query, TextTableOf(table)); });
            both.first->Unit(benchmark::kMillisecond)->Iterations(1);
            both.second->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
    return true;
}

// The text key join beside the same join on the integer key, both in the
// engine: a hash join each.
bool RegisterSelfJoins()
{
    static const Table w = {L"w", JoinColumns(), JoinRows(), JOIN_ROWS};
    const auto both = FerrowBench::RegisterWithReference(
        "EngineQuery/TextKeySelfJoin",
        [](benchmark::State& state) { BM_EngineQueryRows(state, TEXT_KEY_SELF_JOIN, w); }, "the INTEGER key's",
        [](benchmark::State& state) { BM_EngineQueryRows(state, INTEGER_KEY_SELF_JOIN, w); });
    both.first->Unit(benchmark::kMillisecond);
    both.second->Unit(benchmark::kMillisecond);
    return true;
}

// IN, NOT IN, EXISTS and NOT EXISTS of a table against itself at 10^4, 10^5
// and 10^6 rows, on text and integer keys, half of the rows in the
// subquery (target: within 3x of SQLite's time, growing with the rows).
struct MembershipQuery
{
    const char* m_label;
    const char* m_sql;
    // SQLite's text where it differs.
    const char* m_sqliteSql;
};

// SQLite scans the subquery again for each row of a correlated EXISTS: its
// reference is the same question asked with IN, which it answers through an
// index it builds once.
const MembershipQuery MEMBERSHIP_QUERIES[] = {
    {"InText", "SELECT COUNT(*) FROM m WHERE k IN (SELECT k FROM m WHERE i > 0)", nullptr},
    {"InInteger", "SELECT COUNT(*) FROM m WHERE id IN (SELECT i FROM m WHERE i > 0)", nullptr},
    {"NotInText", "SELECT COUNT(*) FROM m WHERE k NOT IN (SELECT k FROM m WHERE i > 0 AND k IS NOT NULL)", nullptr},
    {"NotInInteger", "SELECT COUNT(*) FROM m WHERE id NOT IN (SELECT i FROM m WHERE i > 0)", nullptr},
    {"ExistsText", "SELECT COUNT(*) FROM m a WHERE EXISTS (SELECT 1 FROM m b WHERE b.k = a.k AND b.i > 0)",
     "SELECT COUNT(*) FROM m WHERE k IN (SELECT k FROM m WHERE i > 0)"},
    {"ExistsInteger", "SELECT COUNT(*) FROM m a WHERE EXISTS (SELECT 1 FROM m b WHERE b.i = a.id AND b.i > 0)",
     "SELECT COUNT(*) FROM m WHERE id IN (SELECT i FROM m WHERE i > 0)"},
    {"NotExistsText", "SELECT COUNT(*) FROM m a WHERE NOT EXISTS (SELECT 1 FROM m b WHERE b.k = a.k AND b.i > 0)",
     "SELECT COUNT(*) FROM m WHERE k IS NULL OR k NOT IN (SELECT k FROM m WHERE i > 0 AND k IS NOT NULL)"},
    {"NotExistsInteger", "SELECT COUNT(*) FROM m a WHERE NOT EXISTS (SELECT 1 FROM m b WHERE b.i = a.id AND b.i > 0)",
     "SELECT COUNT(*) FROM m WHERE id NOT IN (SELECT i FROM m WHERE i > 0)"},
};

const uint64_t MEMBERSHIP_ROWS[] = {10 * 1000, 100 * 1000, 1000 * 1000};

// m (id INTEGER, k VARCHAR of 20 characters, i INTEGER) of in_rowCount rows,
// each column of about in_rowCount values drawn evenly.
struct MembershipTableRows
{
    std::vector<FerrowTest::RandomColumnSpec> m_columns;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rows;
    Table m_table;

    explicit MembershipTableRows(uint64_t in_rowCount)
        : m_columns(ColumnsOf(in_rowCount)),
          m_rows(FerrowTest::RandomRowGenerator().Generate(m_columns, in_rowCount)),
          m_table{L"m", m_columns, m_rows, in_rowCount, 8u}
    {
    }

    static std::vector<FerrowTest::RandomColumnSpec> ColumnsOf(uint64_t in_rowCount)
    {
        const uint32_t keys = static_cast<uint32_t>(in_rowCount);
        FerrowTest::RandomColumnSpec id{"id", SQL_INTEGER, 0.0, keys};
        FerrowTest::RandomColumnSpec text{"k", SQL_VARCHAR, 0.01, keys};
        FerrowTest::RandomColumnSpec integer{"i", SQL_INTEGER, 0.01, keys};
        text.m_textLength = 20;
        for (FerrowTest::RandomColumnSpec* column : {&id, &text, &integer})
        {
            column->m_isUniform = true;
        }
        return {id, text, integer};
    }
};

const Table& MembershipTableOf(size_t in_index)
{
    static std::unique_ptr<MembershipTableRows> tables[sizeof(MEMBERSHIP_ROWS) / sizeof(MEMBERSHIP_ROWS[0])];
    if (!tables[in_index])
    {
        tables[in_index] = std::make_unique<MembershipTableRows>(MEMBERSHIP_ROWS[in_index]);
    }
    return tables[in_index]->m_table;
}

bool RegisterMembershipQueries()
{
    static std::vector<std::unique_ptr<Query>> queries;
    for (size_t size = 0; size < sizeof(MEMBERSHIP_ROWS) / sizeof(MEMBERSHIP_ROWS[0]); ++size)
    {
        for (const MembershipQuery& membership : MEMBERSHIP_QUERIES)
        {
            queries.push_back(std::make_unique<Query>(Query{membership.m_sql, {}}));
            const Query& query = *queries.back();
            queries.push_back(std::make_unique<Query>(
                Query{(nullptr != membership.m_sqliteSql) ? membership.m_sqliteSql : membership.m_sql, {}}));
            const Query& sqliteQuery = *queries.back();
            const auto both = FerrowBench::RegisterWithReference(
                std::string("EngineMembership/") + membership.m_label + "/" + std::to_string(MEMBERSHIP_ROWS[size]),
                [&query, size](benchmark::State& state) { BM_EngineQueryRows(state, query, MembershipTableOf(size)); },
                "sqlite",
                [&sqliteQuery, size](benchmark::State& state) {
                    BM_SqliteQueryRows(state, sqliteQuery, MembershipTableOf(size));
                });
            both.first->Unit(benchmark::kMillisecond)->Iterations(1);
            both.second->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
    return true;
}

// Correlated subqueries beyond one equality of a table against itself at
// 10^4 and 10^5 rows, the table without bookmarks as a driver's temporary
// table that is a server's query: two equalities, an equality and an
// inequality against the outer row, correlated MAX, MIN, COUNT and SUM, an
// equality beside a condition of the outer row alone, in EXISTS, NOT
// EXISTS, IN, NOT IN and scalar comparisons (target: within 2x of SQLite's
// time over the table with an index on k, growing linearly with the rows).
const MembershipQuery CORRELATED_QUERIES[] = {
    {"ExistsTwoKeys", "SELECT COUNT(*) FROM c a WHERE EXISTS (SELECT 1 FROM c b WHERE b.k = a.k AND b.g = a.g)",
     nullptr},
    {"NotExistsTwoKeys", "SELECT COUNT(*) FROM c a WHERE NOT EXISTS (SELECT 1 FROM c b WHERE b.k = a.k AND b.g = a.g)",
     nullptr},
    {"ExistsKeyAndInequality",
     "SELECT COUNT(*) FROM c a WHERE EXISTS (SELECT 1 FROM c b WHERE b.k = a.k AND b.id < a.id)", nullptr},
    {"NotExistsKeyAndInequality",
     "SELECT COUNT(*) FROM c a WHERE NOT EXISTS (SELECT 1 FROM c b WHERE b.k = a.k AND b.id < a.id)", nullptr},
    {"MaxPerKey", "SELECT COUNT(*) FROM c a WHERE a.g = (SELECT MAX(b.g) FROM c b WHERE b.k = a.k)", nullptr},
    {"MinPerKey", "SELECT COUNT(*) FROM c a WHERE a.g = (SELECT MIN(b.g) FROM c b WHERE b.k = a.k)", nullptr},
    {"CountPerKey", "SELECT COUNT(*) FROM c a WHERE (SELECT COUNT(*) FROM c b WHERE b.k = a.k) > 4", nullptr},
    {"SumPerKey", "SELECT COUNT(*) FROM c a WHERE a.g * 4 > (SELECT SUM(b.g) FROM c b WHERE b.k = a.k)", nullptr},
    {"ExistsKeyAndOuterCondition",
     "SELECT COUNT(*) FROM c a WHERE EXISTS (SELECT 1 FROM c b WHERE b.k = a.k AND a.g = 1)", nullptr},
    {"InKeyed", "SELECT COUNT(*) FROM c a WHERE a.g IN (SELECT b.g FROM c b WHERE b.k = a.k AND b.id <> a.id)",
     nullptr},
    {"NotInKeyed", "SELECT COUNT(*) FROM c a WHERE a.g NOT IN (SELECT b.g FROM c b WHERE b.k = a.k AND b.id <> a.id)",
     nullptr},
};

const uint64_t CORRELATED_ROWS[] = {10 * 1000, 100 * 1000, 1000 * 1000};
// The 10^6 rows are opt-in (see the head comment).
const uint64_t CORRELATED_OPT_IN_ROWS = 1000 * 1000;

bool IsCorrelatedSizeRegistered(uint64_t in_rowCount)
{
    return (CORRELATED_OPT_IN_ROWS != in_rowCount) || (nullptr != std::getenv("FERROW_BENCH_CORRELATED_MILLION"));
}

// Without an index SQLite scans the subquery again for each outer row; its
// reference has one on the key, made before the timing, which it seeks for
// each outer row.
const char* const CORRELATED_SQLITE_INDEX = "CREATE INDEX c_k ON c (k)";

// c (id INTEGER, k VARCHAR of 20 characters, g INTEGER) of in_rowCount rows
// without bookmarks: about four rows a key k, eight values of g.
struct CorrelatedTableRows
{
    std::vector<FerrowTest::RandomColumnSpec> m_columns;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rows;
    Table m_table;

    explicit CorrelatedTableRows(uint64_t in_rowCount)
        : m_columns(ColumnsOf(in_rowCount)),
          m_rows(FerrowTest::RandomRowGenerator().Generate(m_columns, in_rowCount)),
          m_table{L"c", m_columns, m_rows, in_rowCount, 0u}
    {
    }

    static std::vector<FerrowTest::RandomColumnSpec> ColumnsOf(uint64_t in_rowCount)
    {
        FerrowTest::RandomColumnSpec id{"id", SQL_INTEGER, 0.0, static_cast<uint32_t>(in_rowCount)};
        FerrowTest::RandomColumnSpec text{"k", SQL_VARCHAR, 0.01, static_cast<uint32_t>(in_rowCount / 4)};
        FerrowTest::RandomColumnSpec group{"g", SQL_INTEGER, 0.01, 8};
        text.m_textLength = 20;
        for (FerrowTest::RandomColumnSpec* column : {&id, &text, &group})
        {
            column->m_isUniform = true;
        }
        return {id, text, group};
    }
};

const Table& CorrelatedTableOf(size_t in_index)
{
    static std::unique_ptr<CorrelatedTableRows> tables[sizeof(CORRELATED_ROWS) / sizeof(CORRELATED_ROWS[0])];
    if (!tables[in_index])
    {
        tables[in_index] = std::make_unique<CorrelatedTableRows>(CORRELATED_ROWS[in_index]);
    }
    return tables[in_index]->m_table;
}

bool RegisterCorrelatedQueries()
{
    static std::vector<std::unique_ptr<Query>> queries;
    for (size_t size = 0; size < sizeof(CORRELATED_ROWS) / sizeof(CORRELATED_ROWS[0]); ++size)
    {
        if (!IsCorrelatedSizeRegistered(CORRELATED_ROWS[size]))
        {
            continue;
        }
        for (const MembershipQuery& correlated : CORRELATED_QUERIES)
        {
            queries.push_back(std::make_unique<Query>(Query{correlated.m_sql, {}}));
            const Query& query = *queries.back();
            const auto both = FerrowBench::RegisterWithReference(
                std::string("EngineCorrelated/") + correlated.m_label + "/" + std::to_string(CORRELATED_ROWS[size]),
                [&query, size](benchmark::State& state) { BM_EngineQueryRows(state, query, CorrelatedTableOf(size)); },
                "sqlite",
                [&query, size](benchmark::State& state) {
                    BM_SqliteQueryRows(state, query, CorrelatedTableOf(size), CORRELATED_SQLITE_INDEX);
                });
            both.first->Unit(benchmark::kMillisecond)->Iterations(1);
            both.second->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
    return true;
}

const bool REGISTERED = RegisterQuery("EngineQuery/SelectWhereLike", SELECT_WHERE_LIKE) &&
                        RegisterQuery("EngineQuery/GroupBy", GROUP_BY) &&
                        RegisterQuery("EngineQuery/DistinctOrderBy", DISTINCT_ORDER_BY) && RegisterSelfJoins() &&
                        RegisterTextQueries() && RegisterMembershipQueries() && RegisterCorrelatedQueries();

} // namespace
