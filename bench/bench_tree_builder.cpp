// Building whole statements through the tree builder's entry after parsing,
// each beside the parse of the same text in the same run: a FROM list of 20
// tables with correlation names (target: within 3x of its parse), and VALUES
// statements of 100 and of 1,000 rows, whose per-row build time (items per
// second) must stay within 1.5x from the shorter to the longer list, the
// rows nesting one union each; a BI-style select list of 30 aliased
// aggregates and arithmetic over 5 tables, and the same led by 20 {fn} calls
// and 2 CASTs (targets: within 3x of their parse),
// and select lists of 200 and of 2,000 aliased items with a star now and
// then, whose per-item build time must stay within 1.5x from the shorter to
// the longer list; a query grouped by 50 expressions whose select list
// holds them and a CASE of 200 WHEN clauses (target: within 3x of the same
// query without GROUP BY), and the same with 400 WHEN clauses (target: at
// most 2.3x the time of the 200); INSERT ... VALUES of 100 and of 1,000
// rows of 10 columns, of literals and separately of parameter markers
// (target: within 3x of its parse, the per-row build time within 1.5x from
// the shorter to the longer list), CREATE TABLE of 1,000 columns (target:
// within 3x of its parse), whose duplicate-name check must not compare each
// column with every earlier one, and an UPDATE of 50 SET clauses with markers (target:
// within 3x of its parse). The engine describes each table once, before
// the rounds, as an engine keeping its tables' descriptions does; its
// connection allows changes.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/AttributeData.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;

const size_t FROM_TABLES = 20;
const size_t TABLE_COLUMNS = 5;
const size_t INSERT_COLUMNS = 10;
const size_t SET_CLAUSES = 50;

// Tables t0 ... t19 of five INTEGER columns c0 ... c4, and the targets of
// the data changes: w10 and w50 of 10 and 50 INTEGER columns c0 ....
class StatementBench
{
public:
    StatementBench() : m_context(Catalog())
    {
        Tavro::DSI::IConnection* connection = m_context.GetEngine().GetStatement()->GetParentConnection();
        // A writable data source that takes CREATE TABLE.
        connection->SetProperty(Tavro::DSI::DSI_CONN_CREATE_TABLE,
                                Tavro::Support::AttributeData::MakeNewUInt32AttributeData(SQL_CT_CREATE_TABLE));
        connection->SetProperty(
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
        AutoPtr<AEStatement> statement = AEAetBuilder::Build(in_tree.GetRootNode(), &m_context.GetEngine());
        benchmark::DoNotOptimize(statement.Get());
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        for (size_t table = 0; table < FROM_TABLES; ++table)
        {
            catalog->m_tables.push_back(IntegerTable(L"t" + std::to_wstring(table), TABLE_COLUMNS));
        }
        catalog->m_tables.push_back(IntegerTable(L"w10", INSERT_COLUMNS));
        catalog->m_tables.push_back(IntegerTable(L"w50", SET_CLAUSES));
        catalog->m_isReusingOpenTables = true;
        return catalog;
    }

    static FerrowTest::MemoryTableData IntegerTable(const std::wstring& in_name, size_t in_columns)
    {
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types;
        for (size_t column = 0; column < in_columns; ++column)
        {
            names.push_back(L"c" + std::to_wstring(column));
            types.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        return {L"", L"", in_name, names, {}, types};
    }

    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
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

// INSERT INTO w10 VALUES (0, 1, ... 9), (10, ... 19) ..., or with a marker
// for every value.
std::string InsertValues(size_t in_rows, bool in_isParameters)
{
    std::string sql = "INSERT INTO w10 VALUES ";
    for (size_t row = 0; row < in_rows; ++row)
    {
        for (size_t column = 0; column < INSERT_COLUMNS; ++column)
        {
            sql += (0 == column ? (0 == row ? "(" : ", (") : ", ");
            sql += in_isParameters ? "?" : std::to_string(row * INSERT_COLUMNS + column);
        }
        sql += ")";
    }
    return sql;
}

// UPDATE w50 SET c0 = ?, c1 = ?, ... c49 = ? WHERE c0 = ?
std::string UpdateWithMarkers()
{
    std::string sql = "UPDATE w50 SET ";
    for (size_t column = 0; column < SET_CLAUSES; ++column)
    {
        sql += (0 == column ? "c" : ", c") + std::to_string(column) + " = ?";
    }
    return sql + " WHERE c0 = ?";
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

const size_t BI_CALLS = 20;
const size_t BI_CASTS = 2;

// The BI select list led by 20 {fn} calls over its columns and 2 CASTs, each
// under a MAX as the list is aggregated:
// SELECT MAX({fn ABS(a0.c0)}) AS f0, MAX({fn MOD(a1.c2, 7)}) AS f1, ...,
// MAX(CAST(a1.c2 AS VARCHAR(10))) AS k0, ..., SUM(...
std::string BiSelectWithCalls()
{
    static const char* const CALLS[] = {
        "ABS(%)",     "MOD(%, 7)",   "SIGN(%)",        "ROUND(%, 2)", "FLOOR(%)",
        "CEILING(%)", "POWER(%, 2)", "TRUNCATE(%, 1)", "SQRT(%)",     "CONVERT(%, SQL_VARCHAR)"};
    static const char* const CASTS[] = {"VARCHAR(10)", "DECIMAL(10, 2)"};
    std::string sql = "SELECT ";
    for (size_t item = 0; item < BI_CALLS; ++item)
    {
        std::string call = CALLS[item % (sizeof(CALLS) / sizeof(CALLS[0]))];
        call.replace(call.find('%'), 1, Operand(item, 0, BI_TABLES));
        sql += "MAX({fn " + call + "}) AS f" + std::to_string(item) + ", ";
    }
    for (size_t item = 0; item < BI_CASTS; ++item)
    {
        sql +=
            "MAX(CAST(" + Operand(item, 1, BI_TABLES) + " AS " + CASTS[item] + ")) AS k" + std::to_string(item) + ", ";
    }
    // The BI list's own items follow its "SELECT ".
    return sql + BiSelect().substr(7);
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

const size_t GROUPING_EXPRESSIONS = 50;

// a0.c0 ... a0.c4, then a0.c0 + 5, a0.c1 + 6 ...: all distinct.
std::string GroupingExpression(size_t in_index)
{
    const std::string column = Operand(in_index, 0, 1);
    return (in_index < TABLE_COLUMNS) ? column : column + " + " + std::to_string(in_index);
}

// SELECT <the grouping expressions>, CASE WHEN a0.c0 = 0 THEN a0.c1 * 0
// WHEN a0.c0 = 1 THEN a0.c1 * 1 ... END FROM t0 a0 [GROUP BY <them>]: with
// GROUP BY every column of the CASE becomes a grouping proxy.
std::string CaseQuery(size_t in_whens, bool in_isGrouped)
{
    std::string expressions;
    for (size_t index = 0; index < GROUPING_EXPRESSIONS; ++index)
    {
        expressions += (0 == index ? "" : ", ") + GroupingExpression(index);
    }
    std::string sql = "SELECT " + expressions + ", CASE";
    for (size_t when = 0; when < in_whens; ++when)
    {
        const std::string number = std::to_string(when);
        sql += " WHEN a0.c0 = " + number + " THEN a0.c1 * " + number;
    }
    sql += " END" + FromTables(1);
    return in_isGrouped ? sql + " GROUP BY " + expressions : sql;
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

// Each statement's build beside its parse, per item of the statement, or
// beside the build of the reference statement when one is given.
struct TreeBuilderCase
{
    TreeBuilderCase(const char* in_name, std::string in_sql, size_t in_items, std::string in_referenceSql = "")
        : m_name(in_name), m_sql(std::move(in_sql)), m_items(in_items), m_referenceSql(std::move(in_referenceSql))
    {
    }

    const char* m_name;
    std::string m_sql;
    size_t m_items;
    std::string m_referenceSql;
};

const bool s_registered = [] {
    const std::vector<TreeBuilderCase> cases = {{"FromList", FromList(), FROM_TABLES},
                                                {"Values100", Values(100), 100},
                                                {"Values1000", Values(1000), 1000},
                                                {"BiSelect", BiSelect(), BI_ITEMS},
                                                {"BiSelectCalls", BiSelectWithCalls(), BI_ITEMS + BI_CALLS + BI_CASTS},
                                                {"Select200", LongSelect(200), 200},
                                                {"Select2000", LongSelect(2000), 2000},
                                                {"GroupedCase200", CaseQuery(200, true), 200, CaseQuery(200, false)},
                                                {"GroupedCase400", CaseQuery(400, true), 400, CaseQuery(400, false)},
                                                {"InsertLiterals100", InsertValues(100, false), 100},
                                                {"InsertLiterals1000", InsertValues(1000, false), 1000},
                                                {"InsertMarkers100", InsertValues(100, true), 100},
                                                {"InsertMarkers1000", InsertValues(1000, true), 1000},
                                                {"Update50Markers", UpdateWithMarkers(), SET_CLAUSES},
                                                {"CreateTable1000", CreateTable(CREATE_COLUMNS), CREATE_COLUMNS}};
    for (const TreeBuilderCase& test : cases)
    {
        const bool isBuildReference = !test.m_referenceSql.empty();
        const auto registered = FerrowBench::RegisterWithReference(
            std::string("BM_Build") + test.m_name,
            [test](benchmark::State& state) { BuildRounds(state, test.m_sql, test.m_items); },
            isBuildReference ? "build without GROUP BY" : "parse",
            [test, isBuildReference](benchmark::State& state) {
                if (isBuildReference)
                {
                    BuildRounds(state, test.m_referenceSql, test.m_items);
                    return;
                }
                ParseRounds(state, test.m_sql, test.m_items);
            });
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
