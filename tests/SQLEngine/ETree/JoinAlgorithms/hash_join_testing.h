// The hash join as its tests build it: over two operands on left.k = right.k
// per key column, noting for every pair it hands out how that pair was
// planned (which side is held, the states' kinds and sizes, a one-sided pair,
// the fallback, the spill file's size).
#pragma once

#include "join_testing.h"
#include "memory_context_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/Partition.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RepartitionStates.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace JoinTesting {

using namespace Tavro::SQLEngine;

// How one pair handed out was joined.
struct PairPlan
{
    bool m_isMasterOnLeft = false;
    bool m_isFallingBack = false;
    // The states' kinds (Partition::State), -1 for the dummy slave or a
    // unit of the fallback.
    int32_t m_slaveState = -1;
    int32_t m_masterState = -1;
    uint64_t m_slaveSize = 0;
    uint64_t m_masterSize = 0;
    // Of a repartitioning slave: blocks of rows kept in memory and buckets
    // spilled.
    uint64_t m_slaveBlocksInMemory = 0;
    uint32_t m_spilledBuckets = 0;
    // Bytes of the spill file given to pages when the pair was loaded.
    uint64_t m_fileSize = 0;

    bool IsOneSided() const { return !m_isFallingBack && (-1 == m_slaveState); }
    bool IsInMemory() const { return Partition::SLAVE == m_slaveState; }
};

class PlanRecordingHashJoin : public HybridHashJoinAlgorithm
{
public:
    using HybridHashJoinAlgorithm::HybridHashJoinAlgorithm;

    bool LoadNextJoinUnit(std::pair<IJoinUnit*, IJoinUnit*>& out_units) override
    {
        if (!HybridHashJoinAlgorithm::LoadNextJoinUnit(out_units))
        {
            return false;
        }
        PairPlan plan;
        plan.m_isMasterOnLeft = IsMasterJoinUnitOnLeft();
        plan.m_isFallingBack = IsFallingBack();
        plan.m_fileSize = GetPartitionFile().GetFileSize();
        IJoinUnit* master = plan.m_isMasterOnLeft ? out_units.first : out_units.second;
        IJoinUnit* slave = plan.m_isMasterOnLeft ? out_units.second : out_units.first;
        if (const Partition* state = dynamic_cast<const Partition*>(master))
        {
            plan.m_masterState = state->GetState();
            plan.m_masterSize = state->GetSizeInBlock();
        }
        if (Partition* state = dynamic_cast<Partition*>(slave))
        {
            plan.m_slaveState = state->GetState();
            plan.m_slaveSize = state->GetSizeInBlock();
            if (Partition::SLAVE_REPARTITION == state->GetState())
            {
                auto& repartition = static_cast<SlaveRepartitionState&>(*state);
                plan.m_slaveBlocksInMemory = repartition.GetMemoryUsageInBlock();
                const uint32_t buckets = 1u << repartition.GetRepartitionHasher()->GetBitsToUse();
                for (uint32_t bucket = 0; bucket < buckets; ++bucket)
                {
                    plan.m_spilledBuckets += repartition.IsPartitionInFile(bucket) ? 1 : 0;
                }
            }
        }
        m_plans.push_back(plan);
        return true;
    }

    std::vector<PairPlan> m_plans;
};

// The hash join algorithm over the operands on left.k = right.k for each
// key column k, the comparisons typed by the left column.
inline PlanRecordingHashJoin* NewHashJoin(const Tavro::DSI::IMemoryContext& in_memory, ETRelationalExpr* in_left,
                                          ETRelationalExpr* in_right, const std::vector<uint16_t>& in_keys,
                                          AEJoinType in_joinType, DSIExtDataEngineContext* in_context,
                                          DSIExtFunctorFactory& io_functors, const std::atomic<bool>& in_isCanceled)
{
    AutoPtr<ETValueList> leftKeys(new ETValueList());
    AutoPtr<ETValueList> rightKeys(new ETValueList());
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> types;
    Tavro::Support::AutoVector<Tavro::DSI::DSIColumnMetadata> columns;
    for (const uint16_t key : in_keys)
    {
        leftKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_left, key, false)));
        rightKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_right, key, false)));
        Tavro::DSI::IColumn* column = in_left->GetColumn(key);
        types.TakeOwnership(column->GetMetadata()->Clone().Detach());
        columns.TakeOwnership(new Tavro::DSI::DSIColumnMetadata(*column->GetColumnMetadata()));
    }
    return new PlanRecordingHashJoin(in_memory, in_left, in_right, std::move(leftKeys), std::move(rightKeys),
                                     in_joinType, types, columns, nullptr, in_context, &io_functors, in_isCanceled);
}

// Two tables, l and r, as rows of relations and in SQLite, joined by the
// hash join under a memory agent that records what comes back.
class HashJoinTest : public SwapCheckingTest
{
protected:
    // The hashers draw their seeds from rand().
    explicit HashJoinTest(unsigned int in_seed) : m_engine(Engine())
    {
        m_engine->CreateContext();
        std::srand(in_seed);
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    FerrowTest::SqliteOracle m_sqlite;
    std::vector<FakeRelation::Row> m_left;
    std::vector<FakeRelation::Row> m_right;
    FerrowTest::TestMemoryContext m_memory;
    std::atomic<bool> m_isCanceled{false};
    RecordingAgent m_agent;
    PlanRecordingHashJoin* m_algorithm = nullptr;
};

} // namespace JoinTesting
