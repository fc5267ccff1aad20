// The hybrid hash join over generated tables of the in-memory engine, driven
// by the conditioned join, gives SQLite's rows (as multisets: the order
// follows the partitioning) for inner, left, right and full joins on an
// INTEGER, a VARCHAR and a BIGINT key and on two keys, NULL keys never
// joining, at the join's least memory (12 blocks) and with ample memory;
// run again through Reset, it gives the same rows from its spill file; and
// every byte it was given comes back at Close, leaving no swap file.
#include "join_testing.h"
#include "memory_context_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRows;

const std::vector<std::pair<AEJoinType, const char*>> KINDS = {
    {AE_INNER_JOIN, "INNER"}, {AE_LEFT_OUTER_JOIN, "LEFT"}, {AE_RIGHT_OUTER_JOIN, "RIGHT"}, {AE_FULL_OUTER_JOIN, "FULL"}};

class HashJoinSqliteTest : public GeneratedTablesTest
{
protected:
    HashJoinSqliteTest() : GeneratedTablesTest(31, 1200, 32, 800), m_engine(Engine())
    {
        m_engine->CreateContext();
        // The hashers draw their seeds from rand().
        std::srand(5);
    }

    // The hash join of the operands on left.k = right.k for each key column
    // k, the equalities also its condition.
    AutoPtr<ETConditionedJoin> Join(AEJoinType in_joinType, AutoPtr<ETRelationalExpr> in_left,
                                    AutoPtr<ETRelationalExpr> in_right, const std::vector<uint16_t>& in_keys)
    {
        const uint16_t leftColumns = in_left->GetColumnCount();
        AutoPtr<ETValueList> leftKeys(new ETValueList());
        AutoPtr<ETValueList> rightKeys(new ETValueList());
        Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> types;
        Tavro::Support::AutoVector<Tavro::DSI::DSIColumnMetadata> columns;
        for (const uint16_t key : in_keys)
        {
            leftKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_left.Get(), key, false)));
            rightKeys->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(in_right.Get(), key, false)));
            Tavro::DSI::IColumn* column = in_left->GetColumn(key);
            types.TakeOwnership(column->GetMetadata()->Clone().Detach());
            columns.TakeOwnership(new Tavro::DSI::DSIColumnMetadata(*column->GetColumnMetadata()));
        }
        HybridHashJoinAlgorithm* algorithm = new HybridHashJoinAlgorithm(
            m_memory, in_left.Get(), in_right.Get(), std::move(leftKeys), std::move(rightKeys), in_joinType, types,
            columns, nullptr, m_engine->GetContext(), &m_functors, m_isCanceled);
        m_algorithm = algorithm;
        AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(AutoPtr<ETBooleanExpr>(), std::move(in_left),
                                                              std::move(in_right),
                                                              AutoPtr<IJoinAlgorithmAdapter>(algorithm), m_isCanceled));
        AutoPtr<ETBooleanExpr> condition;
        for (const uint16_t key : in_keys)
        {
            AutoPtr<ETBooleanExpr> equal =
                FerrowTest::CompareColumns(join.Get(), key, join.Get(), static_cast<uint16_t>(leftColumns + key),
                                           GENERATED_TYPES[key], SE_COMP_EQ, m_functors);
            condition = condition.IsNull() ? std::move(equal) : AutoPtr<ETBooleanExpr>(new ETAnd(std::move(condition), std::move(equal)));
        }
        join->SetJoinCondition(std::move(condition));
        join->RegisterManagerAgent(&m_agent);
        return join;
    }

    static std::string On(const std::vector<uint16_t>& in_keys)
    {
        std::string on;
        for (const uint16_t key : in_keys)
        {
            const std::string name = GENERATED_COLUMNS[key].m_name;
            on += (on.empty() ? "" : " AND ") + std::string("l.") + name + " = r." + name;
        }
        return on;
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    FerrowTest::TestMemoryContext m_memory;
    std::atomic<bool> m_isCanceled{false};
    RecordingAgent m_agent;
    HybridHashJoinAlgorithm* m_algorithm = nullptr;
};

TEST_F(HashJoinSqliteTest, EveryJoinTypeOnOneAndTwoKeysGivesSqlitesRowsAtLeastAndAmpleMemory)
{
    const std::vector<std::vector<uint16_t>> keySets = {{0}, {1}, {2}, {0, 1}};
    const std::vector<int16_t> types = JoinedTypes();
    for (const std::vector<uint16_t>& keys : keySets)
    {
        for (const auto& kind : KINDS)
        {
            const OracleRows sqlite =
                m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.second + " JOIN r ON " + On(keys));
            for (const uint64_t extraBlocks : {uint64_t(0), uint64_t(500)})
            {
                SCOPED_TRACE(std::string(kind.second) + " JOIN ON " + On(keys) + ", extra blocks " +
                             std::to_string(extraBlocks));
                AutoPtr<ETConditionedJoin> join = Join(kind.first, Left(), Right(), keys);
                const uint64_t memory = join->GetRequiredMemory() + extraBlocks * m_algorithm->GetBlockSize();
                ASSERT_EQ(memory, join->Assign(memory));
                m_agent.m_recycled.clear();
                EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, types), sqlite));
                EXPECT_EQ(memory, m_agent.Total());
            }
        }
    }
}

TEST_F(HashJoinSqliteTest, ResetRunsTheJoinAgainFromItsSpillFile)
{
    const std::vector<int16_t> types = JoinedTypes();
    for (const auto& kind : KINDS)
    {
        SCOPED_TRACE(kind.second);
        const OracleRows sqlite = m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.second +
                                                 " JOIN r ON l.a = r.a");
        AutoPtr<ETConditionedJoin> join = Join(kind.first, Left(), Right(), {0});
        const uint64_t memory = join->GetRequiredMemory();
        ASSERT_EQ(memory, join->Assign(memory));
        join->Open(ETRelationalExpr::Context());
        EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, types), sqlite));
        for (int pass = 0; pass < 3; ++pass)
        {
            join->Reset();
            EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, types), sqlite)) << pass;
            EXPECT_TRUE(m_algorithm->IsKeepingPartitions());
        }
        join->Close();
    }
}

} // namespace
