// The hybrid hash join beside its references in the same run, an inner join
// of 1,000,000 x 1,000,000 rows on one BIGINT key (each key once on each
// side, so 1,000,000 rows out), every joined row's two keys read:
//
// - With ample memory (256 MiB: the right input is held whole), beside
//   std::unordered_multimap built from the right keys and probed with every
//   left key: target within 4x of its time.
// - The same, beside SQLite's same join (it builds an automatic index on
//   r.k for each run): target no slower.
// - At the join's least memory, 12 blocks, where pairs are split again and
//   again through the spill file. Counters: "file_over_data", the spill
//   file's pages beside the pages the first repartitioning wrote (target at
//   most 1.5); "held_over_assigned", the most memory the join held at any
//   pair beside what it was assigned (target at most 1); "levels", the
//   repartitionings.
//
// The inputs are relations over arrays, so that the figures are the join's
// own cost.
#include "bench_array_relation.h"
#include "bench_etree_rows.h"
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "MemoryDataEngine.h"
#include "RelationalTrees.h"
#include "SqliteOracle.h"
#include "catalog_testing.h"
#include "engine_testing.h"
#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace Tavro;
using namespace Tavro::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

const int64_t ROWS = 1000000;
const uint64_t AMPLE_BYTES = 256ull << 20;

// Row i's key: a permutation of 0 .. ROWS - 1 (the multipliers are prime to
// ROWS), different on each side.
std::vector<int64_t> Keys(int64_t in_multiplier)
{
    std::vector<int64_t> keys(ROWS);
    for (int64_t row = 0; row < ROWS; ++row)
    {
        keys[row] = (row * in_multiplier) % ROWS;
    }
    return keys;
}

const std::vector<int64_t>& LeftKeys()
{
    static const std::vector<int64_t> keys = Keys(7919);
    return keys;
}

const std::vector<int64_t>& RightKeys()
{
    static const std::vector<int64_t> keys = Keys(104729);
    return keys;
}

// Swap files in a directory of their own, removed at exit; the process's
// driver, typed data and a statement of the in-memory engine (the join's
// context).
struct Fixture
{
    Fixture()
    {
        FerrowBench::UseDefaultMemorySettings(m_setup.m_driver);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        Support::SingletonWrapperT<Support::SqlConverterFactory>::SetInstance(new Support::SqlConverterFactory());
        m_statement.reset(new FerrowTest::ListeningStatement(m_setup.m_connection));
        m_engine.reset(new FerrowTest::MemoryDataEngine(m_statement.get(), FerrowTest::MemoryCatalog::Sample(), true));
        m_engine->CreateContext();
    }

    FerrowBench::SwapDirectory m_swap{"FERROW_BENCH_HASH_JOIN_INI"};
    FerrowTest::CatalogSetup m_setup;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<FerrowTest::ListeningStatement> m_statement;
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Takes back what the join gives and grants nothing more.
class CountingAgent : public IMemManagerAgent
{
public:
    void RecycleMemory(uint64_t in_bytes) override { m_recycled += in_bytes; }
    uint64_t Require(uint64_t) override { return 0; }

    uint64_t m_recycled = 0;
};

// The hash join that notes, at every pair, the memory it holds, the spill
// file's size and whether the pair is repartitioned.
class MeasuredHashJoin : public HybridHashJoinAlgorithm
{
public:
    using HybridHashJoinAlgorithm::HybridHashJoinAlgorithm;

    bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) override
    {
        if (!HybridHashJoinAlgorithm::LoadNextJoinUnit(out_units))
        {
            return false;
        }
        ++m_pairs;
        m_mostHeld = std::max(m_mostHeld, GetHeldMemory());
        if (2 == m_pairs)
        {
            // The first repartitioning's pages, all of them written now.
            m_firstLevelBytes = GetPartitionFile().GetFileSize();
        }
        const Partition* slave =
            dynamic_cast<const Partition*>(IsMasterJoinUnitOnLeft() ? out_units.second : out_units.first);
        m_levels += (slave && (Partition::SLAVE_REPARTITION == slave->GetState())) ? 1 : 0;
        return true;
    }

    uint64_t m_pairs = 0;
    uint64_t m_mostHeld = 0;
    uint64_t m_firstLevelBytes = 0;
    uint64_t m_levels = 0;
};

// The inner hash join of the two key relations on l.k = r.k.
struct HashJoin
{
    HashJoin(ETRelationalExpr* in_left, ETRelationalExpr* in_right)
    {
        Fixture& fixture = GetFixture();
        AutoPtr<ETValueList> leftKeys(new ETValueList());
        AutoPtr<ETValueList> rightKeys(new ETValueList());
        leftKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_left, 0, false)));
        rightKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_right, 0, false)));
        Support::AutoVector<Support::SqlTypeMetadata> types;
        Support::AutoVector<DSI::DSIColumnMetadata> columns;
        types.TakeOwnership(in_left->GetColumn(0)->GetMetadata()->Clone().Detach());
        columns.TakeOwnership(new DSI::DSIColumnMetadata(*in_left->GetColumn(0)->GetColumnMetadata()));
        m_algorithm =
            new MeasuredHashJoin(m_memory, in_left, in_right, std::move(leftKeys), std::move(rightKeys), AE_INNER_JOIN,
                                 types, columns, nullptr, fixture.m_engine->GetContext(), &m_functors, m_isCanceled);
        m_join.Attach(new ETConditionedJoin(AutoPtr<ETBooleanExpr>(), AutoPtr<ETRelationalExpr>(in_left),
                                            AutoPtr<ETRelationalExpr>(in_right),
                                            AutoPtr<IJoinAlgorithmAdapter>(m_algorithm), m_isCanceled));
        m_join->SetJoinCondition(
            FerrowTest::CompareColumns(m_join.Get(), 0, m_join.Get(), 1, SQL_BIGINT, SE_COMP_EQ, m_functors));
        m_join->RegisterManagerAgent(&m_agent);
    }

    // Runs the join to its end under the memory; returns the sum of the
    // right keys read (every joined row's two keys are read).
    uint64_t Run(uint64_t in_memory, uint64_t& out_rows)
    {
        m_join->Assign(in_memory);
        m_join->Open(ETRelationalExpr::Context());
        ETDataRequest left(SQL_BIGINT, false);
        ETDataRequest right(SQL_BIGINT, false);
        uint64_t sum = 0;
        out_rows = 0;
        while (m_join->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
        {
            m_join->RetrieveData(0, left);
            m_join->RetrieveData(1, right);
            int64_t value = 0;
            std::memcpy(&value, right.GetSqlData()->GetBuffer(), sizeof value);
            sum += static_cast<uint64_t>(value);
            ++out_rows;
        }
        m_fileBytes = m_algorithm->GetPartitionFile().GetFileSize();
        m_join->Close();
        return sum;
    }

    FerrowBench::MemoryContext m_memory;
    const std::atomic<bool> m_isCanceled{false};
    DSIExtFunctorFactory m_functors;
    CountingAgent m_agent;
    MeasuredHashJoin* m_algorithm = nullptr;
    AutoPtr<ETConditionedJoin> m_join;
    uint64_t m_fileBytes = 0;
};

void BM_HybridHashJoinAmpleMemory(benchmark::State& state)
{
    GetFixture();
    uint64_t rows = 0;
    for (auto _ : state)
    {
        HashJoin join(new FerrowBench::ArrayRelation(LeftKeys()), new FerrowBench::ArrayRelation(RightKeys()));
        benchmark::DoNotOptimize(join.Run(AMPLE_BYTES, rows));
        state.counters["file_bytes"] = static_cast<double>(join.m_fileBytes);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_UnorderedMultimapBuildAndProbe(benchmark::State& state)
{
    const std::vector<int64_t>& left = LeftKeys();
    const std::vector<int64_t>& right = RightKeys();
    uint64_t rows = 0;
    for (auto _ : state)
    {
        std::unordered_multimap<int64_t, int64_t> table;
        for (const int64_t key : right)
        {
            table.emplace(key, key);
        }
        uint64_t sum = 0;
        rows = 0;
        for (const int64_t key : left)
        {
            const auto range = table.equal_range(key);
            for (auto match = range.first; match != range.second; ++match)
            {
                sum += static_cast<uint64_t>(match->second);
                ++rows;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_SqliteJoinWithAutomaticIndex(benchmark::State& state)
{
    FerrowTest::SqliteOracle sqlite;
    for (const auto& table : {std::make_pair("l", &LeftKeys()), std::make_pair("r", &RightKeys())})
    {
        sqlite.Execute(std::string("CREATE TABLE ") + table.first + " (k INTEGER)");
        sqlite.Execute("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(sqlite.GetDatabase(), (std::string("INSERT INTO ") + table.first + " VALUES (?)").c_str(),
                           -1, &insert, nullptr);
        for (const int64_t key : *table.second)
        {
            sqlite3_bind_int64(insert, 1, key);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite.Execute("COMMIT");
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(sqlite.GetDatabase(), "SELECT l.k, r.k FROM l JOIN r ON l.k = r.k", -1, &query, nullptr);
    uint64_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        uint64_t sum = 0;
        while (SQLITE_ROW == sqlite3_step(query))
        {
            benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
            sum += static_cast<uint64_t>(sqlite3_column_int64(query, 1));
            ++rows;
        }
        sqlite3_reset(query);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(query);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_HybridHashJoinLeastMemory(benchmark::State& state)
{
    GetFixture();
    uint64_t rows = 0;
    for (auto _ : state)
    {
        HashJoin join(new FerrowBench::ArrayRelation(LeftKeys()), new FerrowBench::ArrayRelation(RightKeys()));
        const uint64_t assigned = join.m_join->GetRequiredMemory();
        benchmark::DoNotOptimize(join.Run(assigned, rows));
        const MeasuredHashJoin& measured = *join.m_algorithm;
        state.counters["file_over_data"] = static_cast<double>(join.m_fileBytes) /
                                           static_cast<double>(std::max<uint64_t>(1, measured.m_firstLevelBytes));
        state.counters["file_bytes"] = static_cast<double>(join.m_fileBytes);
        state.counters["held_over_assigned"] = static_cast<double>(measured.m_mostHeld) / static_cast<double>(assigned);
        state.counters["given_back"] = static_cast<double>(join.m_agent.m_recycled);
        state.counters["levels"] = static_cast<double>(measured.m_levels);
        state.counters["pairs"] = static_cast<double>(measured.m_pairs);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

const bool g_registered = [] {
    const auto multimap = FerrowBench::RegisterWithReference(
        "BM_HybridHashJoinAmpleMemory/1000000x1000000", BM_HybridHashJoinAmpleMemory,
        "std::unordered_multimap build and probe", BM_UnorderedMultimapBuildAndProbe);
    multimap.first->Unit(benchmark::kMillisecond)->Iterations(3);
    multimap.second->Unit(benchmark::kMillisecond)->Iterations(3);
    const auto sqlite =
        FerrowBench::RegisterWithReference("BM_HybridHashJoinAmpleMemory/1000000x1000000", BM_HybridHashJoinAmpleMemory,
                                           "SQLite join with its automatic index", BM_SqliteJoinWithAutomaticIndex);
    sqlite.first->Unit(benchmark::kMillisecond)->Iterations(3);
    sqlite.second->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_HybridHashJoinLeastMemory/1000000x1000000", BM_HybridHashJoinLeastMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

} // namespace
