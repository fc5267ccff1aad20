// Building whole statements through the tree builder's entry after parsing,
// each beside the parse of the same text in the same run: a FROM list of 20
// tables with correlation names (target: within 3x of its parse), and VALUES
// statements of 100 and of 1,000 rows, whose per-row build time (items per
// second) must stay within 1.5x from the shorter to the longer list, the
// rows nesting one union each; a BI-style select list of 30 aliased
// aggregates and arithmetic over 5 tables (target: within 3x of its parse),
// and select lists of 200 and of 2,000 aliased items with a star now and
// then, whose per-item build time must stay within 1.5x from the shorter to
// the longer list; CREATE TABLE of 1,000 columns (target: within 3x of its
// parse), whose duplicate-name check must not compare each column with every
// earlier one. The engine describes each table once, before
// the rounds, as an engine keeping its tables' descriptions does.
#include "bench_reference.h"

#include "MemoryDataEngine.h"
#include "QuietWarningListener.h"
#include "catalog_testing.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIDriverSingleton.h"
#include "SQLEngine/AEAetBuilder.h"
#include "Support/AttributeData.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;

const size_t FROM_TABLES = 20;

// The in-memory engine over a statement as the ODBC layer's are: with a
// warning listener and a query time-out (none), which the engine's type
// information (CREATE TABLE resolves its type names through it) needs.
class EngineContext
{
    class EngineStatement : public FerrowTest::LoggedStatement
    {
    public:
        using LoggedStatement::LoggedStatement;

        Tavro::Support::IWarningListener* GetWarningListener() override { return &m_listener; }
        Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey in_key) override
        {
            return (Tavro::DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
        }

    private:
        FerrowTest::QuietWarningListener m_listener;
        AutoPtr<Tavro::Support::AttributeData> m_queryTimeout{
            Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
    };

public:
    explicit EngineContext(std::shared_ptr<FerrowTest::MemoryCatalog> in_catalog)
    {
        for (const auto key : {Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                               Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH})
        {
            m_setup.m_driver.SetInt32Property(key, 65532);
        }
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_setup.m_driver, 1);
        m_engine = std::make_unique<FerrowTest::MemoryDataEngine>(&m_statement, std::move(in_catalog));
        m_engine->CreateContext();
    }
    ~EngineContext()
    {
        m_engine.reset();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
    }
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    FerrowTest::CatalogSetup m_setup;
    EngineStatement m_statement{m_setup.m_connection};
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};
const size_t TABLE_COLUMNS = 5;

// Tables t0 ... t19 of five INTEGER columns c0 ... c4.
class StatementBench
{
public:
    StatementBench() : m_context(Catalog())
    {
        // A writable data source that takes CREATE TABLE.
        m_context.m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_CREATE_TABLE,
            Tavro::Support::AttributeData::MakeNewUInt32AttributeData(SQL_CT_CREATE_TABLE));
        m_context.m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
            Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(L"N")));
    }

    // The statement's text as the driver hands it to the parser.
    static Tavro::Support::tavro_wstring Text(const std::string& in_sql) { return ParserTesting::Utf8(in_sql); }

    AutoPtr<PSRootParseNode> Parse(const Tavro::Support::tavro_wstring& in_sql)
    {
        return PSParser::Parse(&m_connection, in_sql, true);
    }

    void Build(PSRootParseNode& in_tree)
    {
        AutoPtr<AEStatement> statement = AEAetBuilder::Build(in_tree.GetRootNode(), m_context.m_engine.get());
        benchmark::DoNotOptimize(statement.Get());
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types;
        for (size_t column = 0; column < TABLE_COLUMNS; ++column)
        {
            names.push_back(L"c" + std::to_wstring(column));
            types.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        for (size_t table = 0; table < FROM_TABLES; ++table)
        {
            catalog->m_tables.push_back({L"", L"", L"t" + std::to_wstring(table), names, {}, types});
        }
        catalog->m_isReusingOpenTables = true;
        return catalog;
    }

    FerrowTest::TypedDataSingletons m_types;
    EngineContext m_context;
    ParserTesting::LimitConnection m_connection;
};

// SELECT a0.c0, a19.c4 FROM t0 a0, t1 a1, ... t19 a19
std::string FromList()
{
    std::string sql = "SELECT a0.c0, a" + std::to_string(FROM_TABLES - 1) + ".c4 FROM ";
    for (size_t table = 0; table < FROM_TABLES; ++table)
    {
        sql += (0 == table ? "t" : ", t") + std::to_string(table) + " a" + std::to_string(table);
    }
    return sql;
}

// VALUES (0, 'r0', 0.5), (1, 'r1', 1.5) ...
std::string Values(size_t in_rows)
{
    std::string sql = "VALUES ";
    for (size_t row = 0; row < in_rows; ++row)
    {
        const std::string number = std::to_string(row);
        sql += (0 == row ? "(" : ", (") + number + ", 'r" + number + "', " + number + ".5)";
    }
    return sql;
}

const size_t BI_TABLES = 5;
const size_t BI_ITEMS = 30;

// The table alias and column of the item's n-th operand.
std::string Operand(size_t in_item, size_t in_operand, size_t in_tables)
{
    return "a" + std::to_string((in_item + in_operand) % in_tables) + ".c" +
           std::to_string((in_item + 2 * in_operand) % TABLE_COLUMNS);
}

std::string FromTables(size_t in_tables)
{
    std::string from = " FROM ";
    for (size_t table = 0; table < in_tables; ++table)
    {
        from += (0 == table ? "t" : ", t") + std::to_string(table) + " a" + std::to_string(table);
    }
    return from;
}

// SELECT SUM(a0.c0 * 1) AS m0, AVG(a1.c1 + a2.c3) / 2 AS m1,
// COUNT(DISTINCT a2.c2) AS m2, ... FROM t0 a0, ... t4 a4
std::string BiSelect()
{
    std::string sql = "SELECT ";
    for (size_t item = 0; item < BI_ITEMS; ++item)
    {
        const std::string first = Operand(item, 0, BI_TABLES);
        const std::string second = Operand(item, 1, BI_TABLES);
        std::string value;
        switch (item % 4)
        {
        case 0:
            value = "SUM(" + first + " * " + std::to_string(item + 1) + ")";
            break;
        case 1:
            value = "AVG(" + first + " + " + second + ") / 2";
            break;
        case 2:
            value = "COUNT(DISTINCT " + first + ")";
            break;
        default:
            value = "MAX(" + first + " - " + second + ") + MIN(" + second + ")";
            break;
        }
        sql += (0 == item ? "" : ", ") + value + " AS m" + std::to_string(item);
    }
    return sql + FromTables(BI_TABLES);
}

// SELECT a0.c0 AS x0, a0.c1 * 1 AS x1, ..., a0.*, ... FROM t0 a0: every
// 50th item a star over the table, counted as one item.
std::string LongSelect(size_t in_items)
{
    std::string sql = "SELECT ";
    for (size_t item = 0; item < in_items; ++item)
    {
        const std::string column = Operand(item, 0, 1);
        std::string value = (0 == item % 2) ? column : column + " * " + std::to_string(item);
        value = (49 == item % 50) ? "a0.*" : value + " AS x" + std::to_string(item);
        sql += (0 == item ? "" : ", ") + value;
    }
    return sql + FromTables(1);
}

const size_t CREATE_COLUMNS = 1000;

// CREATE TABLE n (k0 INTEGER NOT NULL, k1 VARCHAR(20), k2 DECIMAL(10, 2)
// NULL, k3 DOUBLE, ...)
std::string CreateTable(size_t in_columns)
{
    static const char* const definitions[] = {" INTEGER NOT NULL", " VARCHAR(20)", " DECIMAL(10, 2) NULL", " DOUBLE"};
    std::string sql = "CREATE TABLE n (";
    for (size_t column = 0; column < in_columns; ++column)
    {
        sql += (0 == column ? "k" : ", k") + std::to_string(column) + definitions[column % 4];
    }
    return sql + ")";
}

void BuildRounds(benchmark::State& state, const std::string& in_sql, size_t in_items)
{
    StatementBench bench;
    AutoPtr<PSRootParseNode> tree = bench.Parse(StatementBench::Text(in_sql));
    // The first build opens (describes) the tables; the rounds reuse them.
    bench.Build(*tree);
    for (auto _ : state)
    {
        bench.Build(*tree);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

void ParseRounds(benchmark::State& state, const std::string& in_sql, size_t in_items)
{
    StatementBench bench;
    // Converted once, as the build's rounds get their tree made once.
    const Tavro::Support::tavro_wstring text = StatementBench::Text(in_sql);
    for (auto _ : state)
    {
        AutoPtr<PSRootParseNode> tree = bench.Parse(text);
        benchmark::DoNotOptimize(tree.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_items));
}

// Each statement's build beside its parse, per item of the statement.
struct TreeBuilderCase
{
    const char* m_name;
    std::string m_sql;
    size_t m_items;
};

const bool s_registered = [] {
    const std::vector<TreeBuilderCase> cases = {{"FromList", FromList(), FROM_TABLES},
                                                {"Values100", Values(100), 100},
                                                {"Values1000", Values(1000), 1000},
                                                {"BiSelect", BiSelect(), BI_ITEMS},
                                                {"Select200", LongSelect(200), 200},
                                                {"Select2000", LongSelect(2000), 2000},
                                                {"CreateTable1000", CreateTable(CREATE_COLUMNS), CREATE_COLUMNS}};
    for (const TreeBuilderCase& test : cases)
    {
        const auto registered = FerrowBench::RegisterWithReference(
            std::string("BM_Build") + test.m_name,
            [test](benchmark::State& state) { BuildRounds(state, test.m_sql, test.m_items); }, "parse",
            [test](benchmark::State& state) { ParseRounds(state, test.m_sql, test.m_items); });
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
