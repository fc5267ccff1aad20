// Materializing a 20-table join built from SQL text (each table joined to
// the one before on an equality, alternately inner and left outer), beside
// parsing and building the same statement (target: less time). The join
// materializer offers conjuncts, chooses each join's evaluation and
// re-points the statement's columns at every join: all that must stay below
// what parsing and name resolution cost.
#include "bench_etree_engine.h"
#include "bench_materializer_engine.h"
#include "bench_reference.h"

#include "RandomRows.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

constexpr int TABLES = 20;

const std::vector<FerrowTest::RandomColumnSpec> COLUMNS = {{"k", SQL_INTEGER, 0.05, 10}, {"v", SQL_INTEGER, 0.05, 10}};

// SELECT t0.v, ..., t19.v FROM t0 INNER JOIN t1 ON t0.k = t1.k LEFT OUTER
// JOIN t2 ON t1.k = t2.k ...
std::string JoinText()
{
    std::string list;
    std::string from = "t0";
    for (int table = 0; table < TABLES; ++table)
    {
        const std::string name = "t" + std::to_string(table);
        list += (0 == table ? "" : ", ") + name + ".v";
        if (0 < table)
        {
            const std::string previous = "t" + std::to_string(table - 1);
            from += std::string((1 == table % 2) ? " INNER" : " LEFT OUTER") + " JOIN " + name + " ON " + previous +
                    ".k = " + name + ".k";
        }
    }
    return "SELECT " + list + " FROM " + from;
}

std::shared_ptr<FerrowTest::MemoryCatalog> Catalog()
{
    auto catalog = FerrowTest::MemoryCatalog::Sample();
    const std::shared_ptr<FerrowTest::MemoryTypedRows> rows = FerrowTest::RandomRowGenerator().Generate(COLUMNS, 10);
    for (int table = 0; table < TABLES; ++table)
    {
        FerrowTest::MemoryTableData data =
            FerrowTest::MakeGeneratedTable(L"t" + std::to_wstring(table), COLUMNS, rows);
        data.m_catalog.clear();
        data.m_schema.clear();
        catalog->m_tables.push_back(std::move(data));
    }
    return catalog;
}

// The tables, the parser's connection and the materializer's executor
// context over the in-memory engine.
class JoinBench : public FerrowBench::MaterializerBenchEngine
{
public:
    JoinBench() : MaterializerBenchEngine(Catalog()), m_text(ParserTesting::Utf8(JoinText())) {}

    AutoPtr<AEStatement> Build() { return MaterializerBenchEngine::Build(m_text); }

private:
    const Tavro::Support::tavro_wstring m_text;
};

// The statement is materialized again at every iteration, as a prepared
// statement is at every execution, and the tree destroyed.
void BM_MaterializeTwentyTableJoin(benchmark::State& state)
{
    JoinBench bench;
    AutoPtr<AEStatement> statement = bench.Build();
    for (auto _ : state)
    {
        ETTavroMaterializer materializer(&bench.GetExecutorContext());
        SharedPtr<ETStatement> tree = materializer.Materialize(statement.Get());
        benchmark::DoNotOptimize(tree.Get());
    }
}

void BM_ParseAndBuildTwentyTableJoin(benchmark::State& state)
{
    JoinBench bench;
    for (auto _ : state)
    {
        AutoPtr<AEStatement> statement = bench.Build();
        benchmark::DoNotOptimize(statement.Get());
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_MaterializeTwentyTableJoin", BM_MaterializeTwentyTableJoin,
                                       "parse and build the statement", BM_ParseAndBuildTwentyTableJoin);
    return true;
}();

} // namespace
