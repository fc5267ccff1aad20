// The chain of unions the tree builder makes of a VALUES list of 1,000 rows
// of five columns, beside building the rows' table constructors alone
// (target: within 3x); a pivot of three aggregates over 200 IN entries,
// beside cloning the 600 aggregates it holds (target: within 2x).
#include "bench_reference.h"
#include "bench_sql_lexing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtPivotColumnGenerator.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// Times two constructions of algebraic tree nodes, each paired with a reference that performs just
// the part of the work that scales with the input. The union benchmark folds freshly built rows
// into one chain, while its reference builds and drops the same rows. The pivot benchmark copies
// the lists prepared once in PivotParts with the clock stopped, then times the AEPivot made from
// them; its reference copies each aggregate once per IN entry. Every benchmark calls Singletons()
// before it makes a node.
const int ROWS = 1000;
const int ROW_WIDTH = 5;
const int AGGREGATES = 3;
const int ENTRIES = 200;

void Singletons()
{
    // A function-local static is made on the first call and kept until the process ends, so later
    // benchmarks share the one instance.
    static FerrowTest::TypedDataSingletons singletons;
}

// ---- VALUES rows -------------------------------------------------------------

// Into a vector of room enough, kept from one iteration to the next so that
// neither figure counts the allocator's work on the vector.
void BuildRows(std::vector<AutoPtr<AERelationalExpr>>& out_rows)
{
    // Rows are appended, so the caller must pass an empty vector; the capacity that clear() leaves
    // behind is what saves the reallocation.
    for (int row = 0; row < ROWS; ++row)
    {
        AutoPtr<AEValueList> values(new AEValueList());
        for (int column = 0; column < ROW_WIDTH; ++column)
        {
            // The literal texts step by 7 per row and 1 per column: row 2 holds 14 to 18 and the
            // last row 6993 to 6997. As 7 exceeds the row width of 5, no two literals share a
            // text.
            values->AddNode(SharedPtr<AEValueExpr>(
                new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring(std::to_string(row * 7 + column)), false, true)));
        }
        out_rows.emplace_back(new AETableConstructor(std::move(values)));
    }
}

void BM_UnionOfValuesRows(benchmark::State& state)
{
    Singletons();
    DSIExtCoercionHandler handler;
    std::vector<AutoPtr<AERelationalExpr>> rows;
    rows.reserve(ROWS);
    for (auto _ : state)
    {
        BuildRows(rows);
        // Row 0 is the chain's start, so the loop begins at 1 and makes 999 unions for 1,000 rows.
        AutoPtr<AERelationalExpr> chain = std::move(rows[0]);
        for (size_t i = 1; i < rows.size(); ++i)
        {
            // The chain so far is moved in as the left operand, which gives a left-deep tree:
            // after i = 2 it is ((row 0, row 1), row 2). Each new union owns all that was made
            // before it.
            chain = AutoPtr<AERelationalExpr>(new AEUnion(&handler, std::move(chain), std::move(rows[i]), true));
        }
        benchmark::DoNotOptimize(chain->GetColumn(0));
        // The chain is released inside the timed loop, as the reference releases its rows there,
        // so both figures include the teardown.
        chain.Attach(nullptr);
        // By now the vector holds only moved-from pointers. They must go, or the next round would
        // append behind them and start its chain from an empty rows[0].
        rows.clear();
    }
}

void BM_ValuesRowsAlone(benchmark::State& state)
{
    Singletons();
    std::vector<AutoPtr<AERelationalExpr>> rows;
    rows.reserve(ROWS);
    for (auto _ : state)
    {
        BuildRows(rows);
        benchmark::DoNotOptimize(rows.back().Get());
        rows.clear();
    }
}

// ---- PIVOT -------------------------------------------------------------------

// t(k, c, x), every column an INTEGER.
class PivotedTable : public DSIExtSimpleResultSet
{
public:
    // The order of the names fixes the ordinals k = 0, c = 1 and x = 2, which PivotParts uses as
    // bare numbers in its column references.
    PivotedTable()
    {
        for (const char* name : {"k", "c", "x"})
        {
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
                new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
            metadata->m_name = tavro_wstring(name);
            metadata->m_tableName = tavro_wstring("t");
            metadata->m_unnamed = false;
            m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIColumn(
                Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                    ->CreateNewSqlTypeMetadata(SQL_INTEGER),
                std::move(metadata))));
        }
    }
    // The table has a description but no rows: fetching and moving both report false, in line with
    // a row count of 0.
    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return true; }
    uint64_t GetRowCount() override { return 0; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(tavro_wstring& out_name) override { out_name.Clear(); }
    void GetSchemaName(tavro_wstring& out_name) override { out_name.Clear(); }
    void GetTableName(tavro_wstring& out_name) override { out_name = tavro_wstring("t"); }

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    bool MoveToNextRow() override { return false; }

private:
    Tavro::DSI::DSIResultSetColumns m_columns;
};

// What the tree builder has at hand when it makes the pivot: the IN entries
// as parsed, the operand and the lists of the clause.
struct PivotParts
{
    PivotParts()
    {
        // The text is parsed only for the nodes of its IN entries, 'v0' to 'v199'. Its single SUM
        // is not used; the three aggregates are built by hand below.
        std::string sql = "SELECT k FROM t PIVOT (SUM(x) FOR c IN (";
        for (int i = 0; i < ENTRIES; ++i)
        {
            sql += std::string(i ? ", " : "") + "'v" + std::to_string(i) + "'";
        }
        sql += "))";
        FerrowBench::LimitFreeConnection connection;
        m_tree = PSParser::Parse(&connection, tavro_wstring(sql), false);
        // These child positions follow the shape of the statement above, so a change to its
        // clauses has to be matched here.
        PSParseNode* entries = m_tree->GetRootNode()->GetChild(3)->GetChild(0)->GetChild(2);
        for (size_t i = 0; i < entries->GetChildCount(); ++i)
        {
            m_entries.push_back(entries->GetChild(i));
            // One pivot column is added per entry, in the same order, so that both lists have 200
            // members and correspond by index.
            m_pivotColumns->AddNode(SharedPtr<AEPivotColumn>(
                new AEPivotColumn(SharedPtr<AEValueList>(new AEValueList()), tavro_wstring(L""))));
        }
        m_table.Attach(new AETable(SharedPtr<DSIExtResultSet>(new PivotedTable())));
        // The array's size is AGGREGATES, so raising that constant needs another function here; an
        // element without an initializer would be zero.
        const SEAggrFunctionID functions[AGGREGATES] = {SE_FUNCT_SUM, SE_FUNCT_MAX, SE_FUNCT_MIN};
        for (int i = 0; i < AGGREGATES; ++i)
        {
            SharedPtr<AEValueExpr> aggregate(new AEAggrFunction(
                functions[i], SE_SET_QUANTIFIER_ALL, SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), 2)), nullptr));
            // Each aggregate is wrapped in a rename, a0 to a2. BM_CloneOfItsAggregates casts the
            // list's children to AERename and relies on this.
            m_aggregates->AddNode(
                SharedPtr<AEValueExpr>(new AERename(aggregate, tavro_wstring("a" + std::to_string(i)))));
        }
        m_forColumns->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), 1)));
    }

    AutoPtr<PSRootParseNode> m_tree;
    // These are plain pointers into m_tree, which must stay alive as long as they are used.
    std::vector<PSParseNode*> m_entries;
    // The column references in the two lists below hold this table's address. Members are
    // destroyed in reverse order, so declaring the table first keeps it alive until the lists are
    // gone.
    AutoPtr<AETable> m_table;
    AutoPtr<AEValueList> m_aggregates{new AEValueList()};
    AutoPtr<AEValueList> m_forColumns{new AEValueList()};
    AutoPtr<AEPivotColumnList> m_pivotColumns{new AEPivotColumnList()};
};

void BM_WidePivot(benchmark::State& state)
{
    Singletons();
    PivotParts parts;
    DSIExtPivotColumnGenerator generator;
    for (auto _ : state)
    {
        // The clause's lists are the tree builder's before the pivot is made.
        // The aggregates' references point at the table the operand is a
        // copy of, which the pivot takes for its operand.
        state.PauseTiming();
        // The pivot takes its operand and lists by move, so each round needs its own copies.
        // Detach() lets the AETable copy be held as an AERelationalExpr.
        AutoPtr<AERelationalExpr> operand(CloneNode(*parts.m_table).Detach());
        AutoPtr<AEValueList> aggregates = CloneNode(*parts.m_aggregates);
        AutoPtr<AEValueList> forColumns = CloneNode(*parts.m_forColumns);
        AutoPtr<AEPivotColumnList> pivotColumns = CloneNode(*parts.m_pivotColumns);
        state.ResumeTiming();
        AEPivot pivot(generator, std::move(operand), std::move(aggregates), std::move(forColumns),
                      std::move(pivotColumns), parts.m_entries, tavro_wstring("p"));
        // The ordinal is zero-based: 3 * 200 = 600 asks for the 601st column, which leaves room
        // for the 600 aggregate results and k. The pivot's destruction at the end of the round is
        // timed too.
        benchmark::DoNotOptimize(pivot.GetColumn(AGGREGATES * ENTRIES));
    }
}

void BM_CloneOfItsAggregates(benchmark::State& state)
{
    Singletons();
    PivotParts parts;
    for (auto _ : state)
    {
        std::vector<AutoPtr<AEValueExpr>> copies;
        copies.reserve(AGGREGATES * ENTRIES);
        for (int i = 0; i < AGGREGATES; ++i)
        {
            // The rename is stripped, so the bare aggregate is what gets copied, 200 times for
            // each of the three.
            const AEValueExpr& aggregate = *static_cast<AERename*>(parts.m_aggregates->GetChild(i))->GetOperand();
            for (int j = 0; j < ENTRIES; ++j)
            {
                copies.push_back(CloneNode(aggregate));
            }
        }
        benchmark::DoNotOptimize(copies.back().Get());
    }
}

// The flag exists for its initializer, which registers the benchmarks during static
// initialization, before main runs.
const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_UnionOfValuesRows", BM_UnionOfValuesRows, "the rows alone",
                                       BM_ValuesRowsAlone);
    FerrowBench::RegisterWithReference("BM_WidePivot", BM_WidePivot, "cloning its 600 aggregates",
                                       BM_CloneOfItsAggregates);
    return true;
}();

} // namespace
