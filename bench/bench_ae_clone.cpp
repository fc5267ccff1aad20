// Cloning a prepared query, as the result factories do for every parameter
// set after the first: SELECT of 1,000 columns from a cross join of 10 tables
// of 100 columns each with a WHERE condition over every table, cloned with
// validation (the copy's column references re-pointed to its own tables),
// beside the same copy construction without validation: within 1.3x.
#include "bench_ae_tables.h"
#include "bench_reference.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

const int TABLE_COUNT = 10;
const int COLUMNS_PER_TABLE = 100;

AutoPtr<AEValueList> ListOf(SharedPtr<AEValueExpr> in_value)
{
    AutoPtr<AEValueList> list(new AEValueList());
    list->AddNode(std::move(in_value));
    return list;
}

// SELECT every column FROM t0, ..., t9 WHERE t0.c0 IS NULL AND ... AND
// t9.c900 IS NULL.
AutoPtr<AEQuery> WideQuery()
{
    std::vector<AETable*> tables;
    AutoPtr<AERelationalExpr> from;
    for (int table = 0; table < TABLE_COUNT; ++table)
    {
        AutoPtr<AETable> next = FerrowBench::BenchTable(table * COLUMNS_PER_TABLE, COLUMNS_PER_TABLE);
        tables.push_back(next.Get());
        from = from.IsNull() ? AutoPtr<AERelationalExpr>(next.Detach())
                             : AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(from), AutoPtr<AERelationalExpr>(next.Detach())));
    }
    AutoPtr<AEBooleanExpr> condition;
    AutoPtr<AEValueList> items(new AEValueList());
    for (AETable* table : tables)
    {
        AutoPtr<AEBooleanExpr> isNull(new AENullPredicate(ListOf(SharedPtr<AEValueExpr>(new AEColumn(table, 0)))));
        condition = condition.IsNull() ? std::move(isNull)
                                       : AutoPtr<AEBooleanExpr>(new AEAnd(std::move(condition), std::move(isNull)));
        for (uint16_t column = 0; column < COLUMNS_PER_TABLE; ++column)
        {
            items->AddNode(SharedPtr<AEValueExpr>(new AEColumn(table, column)));
        }
    }
    AutoPtr<AERelationalExpr> select(new AESelect(std::move(from), std::move(condition)));
    return AutoPtr<AEQuery>(
        new AEQuery(AutoPtr<AEQueryOperation>(new AEProject(std::move(select), std::move(items)))));
}

void CloneValidated(benchmark::State& state)
{
    AutoPtr<AEQuery> query = WideQuery();
    for (auto _ : state)
    {
        AutoPtr<AENode> copy = query->Clone();
        benchmark::DoNotOptimize(copy.Get());
    }
}

void CopyUnvalidated(benchmark::State& state)
{
    AutoPtr<AEQuery> query = WideQuery();
    for (auto _ : state)
    {
        AutoPtr<AENode> copy(new AEQuery(*query));
        benchmark::DoNotOptimize(copy.Get());
    }
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("Clone a query of 1,000 columns over 10 tables", CloneValidated,
                                       "the copy without validation", CopyUnvalidated);
    return true;
}();

} // namespace
