// Resolving every unqualified column name of a left-deep join of ten tables
// of 100 columns each, beside resolving the same names on one table of 1,000
// columns: asking both operands of every join (to find ambiguous names) must
// stay linear in the columns, within 2x of the single table.
#include "bench_ae_tables.h"
#include "bench_reference.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

const int TABLE_COUNT = 10;
const int COLUMNS_PER_TABLE = 100;

AutoPtr<AERelationalExpr> Table(int in_first, int in_count)
{
    return AutoPtr<AERelationalExpr>(FerrowBench::BenchTable(in_first, in_count).Detach());
}

std::vector<AEQColumnName> EveryName()
{
    std::vector<AEQColumnName> names;
    for (int column = 0; column < TABLE_COUNT * COLUMNS_PER_TABLE; ++column)
    {
        AEQColumnName name;
        name.m_columnName = FerrowBench::BenchColumnName(column);
        names.push_back(name);
    }
    return names;
}

void Resolve(benchmark::State& state, AERelationalExpr& in_relation)
{
    const std::vector<AEQColumnName> names = EveryName();
    for (auto _ : state)
    {
        for (const AEQColumnName& name : names)
        {
            AEColumnInfo info;
            benchmark::DoNotOptimize(in_relation.FindQColumn(name, false, true, info));
        }
    }
}

void ResolveThroughJoins(benchmark::State& state)
{
    AutoPtr<AERelationalExpr> join = Table(0, COLUMNS_PER_TABLE);
    for (int table = 1; table < TABLE_COUNT; ++table)
    {
        join = AutoPtr<AERelationalExpr>(
            new AEJoin(AE_INNER_JOIN, std::move(join), Table(table * COLUMNS_PER_TABLE, COLUMNS_PER_TABLE)));
    }
    Resolve(state, *join);
}

void ResolveOnOneTable(benchmark::State& state)
{
    AutoPtr<AERelationalExpr> table = Table(0, TABLE_COUNT * COLUMNS_PER_TABLE);
    Resolve(state, *table);
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("Resolve 1,000 names through a join of 10 tables", ResolveThroughJoins,
                                       "one table of 1,000 columns", ResolveOnOneTable);
    return true;
}();

} // namespace
