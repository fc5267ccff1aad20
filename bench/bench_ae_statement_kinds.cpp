// Building the table-level forms of a statement after parsing, beside the
// parse of the same text in the same run: the rows of an INSERT ... VALUES of
// 1,000 rows of 20 values through the insertion-table builder (target:
// within 2x), and a PIVOT of 2 aggregates over 50 IN entries through the
// table-reference builder (target: within 3x). Each round builds in a fresh
// scope, over fresh copies of the target columns, and drops the tree.
#include "bench_reference.h"

#include "MemoryEngineContext.h"
#include "Parser/parser_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AEInsertionTableBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// Times the building of two table-level forms from a parse tree that is made once, with the parse
// of the same text as the reference. A benchmark parses its statement, looks up the node of
// interest with Find and hands that node to the builder in every round. The builders only read it
// from the tree, so the tree has to outlive the rounds. For the insertion rows Open() must be
// called first, because the target columns are copied from the table it opens.
const size_t ROWS = 1000;
// Serves both as the number of t's columns and as the number of values in a row, so the INSERT,
// which names no columns, fits the table.
const size_t VALUES_PER_ROW = 20;
const size_t PIVOT_ENTRIES = 50;

std::string ColumnName(size_t in_index)
{
    return "c" + std::to_string(in_index);
}

// The table t of 20 INTEGER columns c0 ... c19 in the in-memory engine.
class StatementKindBench
{
public:
    StatementKindBench() : m_context(Catalog()) {}

    AutoPtr<PSRootParseNode> Parse(const std::string& in_sql)
    {
        return PSParser::Parse(&m_connection, ParserTesting::Utf8(in_sql), true);
    }

    // The first node of the kind in the tree.
    static PSParseNode* Find(PSRootParseNode& in_tree, PSNonTerminalType in_kind)
    {
        for (PSTreeWalker walker(in_tree.GetRootNode()); walker.HasMore();)
        {
            PSParseNode* node = walker.GetNext();
            // The data type is tested first, so the non-terminal type is asked only of parent
            // nodes.
            if ((PS_DT_PARENT == node->GetDataType()) && (in_kind == node->GetNonTerminalType()))
            {
                return node;
            }
        }
        // Null tells the caller that the tree holds no node of this kind.
        return nullptr;
    }

    // Copies of t's columns, as the DML builder hands them over.
    AutoPtr<Tavro::DSI::IColumns> TargetColumns()
    {
        // Reads m_target, which is empty until Open() has run.
        Tavro::DSI::IColumns& source = *m_target->GetSelectColumns();
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
        for (uint16_t index = 0; index < source.GetColumnCount(); ++index)
        {
            Tavro::DSI::IColumn* column = source.GetColumn(index);
            // Both metadata objects are cloned, so the new column shares nothing with the opened
            // table and the builder can take the list over while m_target stays whole for the next
            // round.
            columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIColumn(column->GetMetadata()->Clone(), column->GetColumnMetadata()->Clone())));
        }
        return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
    }

    void BuildRows(PSParseNode* in_rows)
    {
        // The scope, the 20 column copies and the release of the built rows all fall within this
        // call, and so within the timed round.
        AutoPtr<AEInsertionTable> rows =
            AEInsertionTableBuilder(AEQueryScope::CreateQueryScope(m_context.GetEngine()), TargetColumns())
                .Build(in_rows);
        benchmark::DoNotOptimize(rows.Get());
    }

    // The FROM item in a fresh topmost scope building its FROM clause.
    void BuildTableReference(PSParseNode* in_reference)
    {
        SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(m_context.GetEngine());
        scope->SetCurrentClause(AE_QS_FROM);
        AutoPtr<AERelationalExpr> relation = AETableRefBuilder(scope).Build(in_reference);
        benchmark::DoNotOptimize(relation.Get());
    }

    // Needed only before BuildRows; BuildTableReference does not touch m_target, so the pivot
    // benchmark goes without it.
    void Open()
    {
        m_target = m_context.GetEngine().OpenTable(tavro_wstring(L""), tavro_wstring(L""), tavro_wstring(L"t"),
                                                   TABLE_OPEN_READ_WRITE);
    }

private:
    static std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
    {
        auto catalog = FerrowTest::MemoryCatalog::Sample();
        std::vector<std::wstring> names;
        std::vector<FerrowTest::MemoryColumnType> types;
        for (size_t index = 0; index < VALUES_PER_ROW; ++index)
        {
            const std::string name = ColumnName(index);
            // Widens character by character, which is enough for names made of a letter and
            // digits.
            names.emplace_back(name.begin(), name.end());
            types.push_back(FerrowTest::MemoryColumnType{SQL_INTEGER});
        }
        catalog->m_tables.push_back({L"", L"", L"t", names, {}, types});
        return catalog;
    }

    // Members are constructed in the order of declaration, so the typed-data singletons are in
    // place before the engine context is made.
    FerrowTest::TypedDataSingletons m_types;
    FerrowTest::MemoryEngineContext m_context;
    ParserTesting::LimitConnection m_connection;
    SharedPtr<DSIExtResultSet> m_target;
};

std::string Insert()
{
    std::string sql = "INSERT INTO t VALUES ";
    for (size_t row = 0; row < ROWS; ++row)
    {
        sql += (0 == row ? "(" : ", (");
        for (size_t value = 0; value < VALUES_PER_ROW; ++value)
        {
            // The values count on across rows: row 2, value 3 is 2 * 20 + 3 = 43, and the last one
            // is 19999, so no value occurs twice.
            sql += (0 == value ? "" : ", ") + std::to_string(row * VALUES_PER_ROW + value);
        }
        sql += ")";
    }
    return sql;
}

std::string Pivot()
{
    std::string entries;
    for (size_t entry = 0; entry < PIVOT_ENTRIES; ++entry)
    {
        // The entries are the integers 1 to 50, matching the INTEGER column c0 that is pivoted on.
        entries += (0 == entry ? "" : ", ") + std::to_string(entry + 1);
    }
    // Two aggregates over 50 entries make 100 result columns. c0, c1 and c2 are used up by the
    // clause, which leaves c3 to c19 as they are.
    return "SELECT * FROM t PIVOT (SUM(c1) AS s, MAX(c2) AS m FOR c0 IN (" + entries + ")) AS p";
}

void ParseRounds(benchmark::State& state, const std::string& in_sql)
{
    StatementKindBench bench;
    for (auto _ : state)
    {
        AutoPtr<PSRootParseNode> tree = bench.Parse(in_sql);
        benchmark::DoNotOptimize(tree.Get());
    }
}

void BM_BuildInsertRows(benchmark::State& state)
{
    StatementKindBench bench;
    bench.Open();
    AutoPtr<PSRootParseNode> tree = bench.Parse(Insert());
    // The search is done once, before the rounds. The result points into the tree, which is
    // declared above it and lives to the end of the function.
    PSParseNode* rows = StatementKindBench::Find(*tree, PS_NT_TABLE_VALUE_LIST);
    for (auto _ : state)
    {
        bench.BuildRows(rows);
    }
}

void BM_ParseInsertRows(benchmark::State& state)
{
    ParseRounds(state, Insert());
}

void BM_BuildPivot(benchmark::State& state)
{
    StatementKindBench bench;
    AutoPtr<PSRootParseNode> tree = bench.Parse(Pivot());
    // The node is the whole FROM item, t with its PIVOT, so the table-reference builder can start
    // from it directly.
    PSParseNode* pivot = StatementKindBench::Find(*tree, PS_NT_PIVOT_CLAUSE);
    for (auto _ : state)
    {
        bench.BuildTableReference(pivot);
    }
}

void BM_ParsePivot(benchmark::State& state)
{
    ParseRounds(state, Pivot());
}

const bool s_registered = [] {
    // Registration gives back a pair, the benchmark and its reference. Both are set to the same
    // unit so that their figures can be compared directly.
    for (const auto& registered :
         {FerrowBench::RegisterWithReference("BM_BuildInsertRows", BM_BuildInsertRows, "parse", BM_ParseInsertRows),
          FerrowBench::RegisterWithReference("BM_BuildPivot", BM_BuildPivot, "parse", BM_ParsePivot)})
    {
        registered.first->Unit(benchmark::kMicrosecond);
        registered.second->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
