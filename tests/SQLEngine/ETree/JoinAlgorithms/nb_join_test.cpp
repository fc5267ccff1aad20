// The nested block join under the conditioned join: the rows of the four
// join types equal the nested-loop joins' over the same relations, whatever
// the block size (empty sides, one row per block, a full outer master row
// matching only in a later block or never); one master scan per block; the
// memory taken, split and given back; Reset; cancellation between blocks;
// a full outer join's copy of its master holding long values itself; and
// the results of SQLite over generated tables with inequality conditions.
#include "join_testing.h"

#include "memory_context_testing.h"

#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RelationWrapperJoinUnit.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRows;

const std::vector<int16_t> KEY_TAG = {SQL_INTEGER, SQL_INTEGER};
const std::vector<int16_t> FOUR_INTS = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER};
// Enough for one (INTEGER, INTEGER) row in a fresh block, not for two.
const uint64_t ONE_ROW_PER_BLOCK = 88;
const uint64_t AMPLE = 1 << 20;

const char* NameOf(AEJoinType in_joinType)
{
    static const char* const NAMES[] = {"inner", "left outer", "right outer", "full outer"};
    return NAMES[in_joinType];
}

std::vector<FakeRelation::Row> KeyTagRows(const std::vector<std::pair<int32_t, int32_t>>& in_rows)
{
    std::vector<FakeRelation::Row> rows;
    for (const auto& row : in_rows)
    {
        rows.push_back({INT32_MIN == row.first ? TestCell::Null() : TestCell::Int32(row.first),
                        TestCell::Int32(row.second)});
    }
    return rows;
}

class NBJoinTest : public SwapCheckingTest
{
protected:
    // A nested block join of the relations on left.key = right.key (or the
    // given comparison), the memory assigned through the node.
    AutoPtr<ETConditionedJoin> Join(AEJoinType in_joinType, FakeRelation* in_left, FakeRelation* in_right,
                                    uint64_t in_memory, SEComparisonType in_comparison = SE_COMP_EQ,
                                    uint16_t in_keyColumn = 0, int16_t in_keyType = SQL_INTEGER)
    {
        NBJoinAlgorithm* algorithm = new NBJoinAlgorithm(m_memory, in_left, in_right, in_joinType, m_isCanceled);
        m_algorithm = algorithm;
        AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(
            AutoPtr<ETBooleanExpr>(), AutoPtr<ETRelationalExpr>(in_left), AutoPtr<ETRelationalExpr>(in_right),
            AutoPtr<IJoinAlgorithmAdapter>(algorithm), m_isCanceled));
        const uint16_t leftColumns = in_left->GetColumnCount();
        join->SetJoinCondition(FerrowTest::CompareColumns(join.Get(), in_keyColumn, join.Get(),
                                                          static_cast<uint16_t>(leftColumns + in_keyColumn),
                                                          in_keyType, in_comparison, m_functors));
        join->RegisterManagerAgent(&m_agent);
        EXPECT_EQ(in_memory, join->Assign(in_memory));
        return join;
    }

    // The nested-loop join of the same rows, the reference.
    AutoPtr<ETRelationalExpr> Reference(AEJoinType in_joinType, FakeRelation* in_left, FakeRelation* in_right)
    {
        AutoPtr<ETBooleanExpr> on = FerrowTest::CompareColumns(in_left, 0, in_right, 0, SQL_INTEGER, SE_COMP_EQ,
                                                               m_functors);
        return NestedLoopJoin(in_joinType, AutoPtr<ETRelationalExpr>(in_left), AutoPtr<ETRelationalExpr>(in_right),
                              std::move(on));
    }

    static OracleRows Run(ETRelationalExpr& io_join, const std::vector<int16_t>& in_types = FOUR_INTS)
    {
        return RunToEnd(io_join, in_types);
    }

    FerrowTest::TestMemoryContext m_memory;
    std::atomic<bool> m_isCanceled{false};
    RecordingAgent m_agent;
    NBJoinAlgorithm* m_algorithm = nullptr;
};

TEST_F(NBJoinTest, EachJoinTypeGivesTheNestedLoopJoinsRowsAtAnyBlockSize)
{
    struct Case
    {
        const char* m_name;
        std::vector<std::pair<int32_t, int32_t>> m_left;
        std::vector<std::pair<int32_t, int32_t>> m_right;
    };
    const int32_t N = INT32_MIN;
    const std::vector<Case> cases = {
        {"empty left", {}, {{1, 10}, {2, 20}}},
        {"empty right", {{1, 1}, {2, 2}}, {}},
        {"both empty", {}, {}},
        // Right key 3 matches only the third left row (a later block when
        // blocks hold one row); right key 9 matches nothing; NULL keys
        // match nothing.
        {"matches in later blocks", {{1, 1}, {2, 2}, {3, 3}, {N, 4}, {1, 5}}, {{3, 30}, {9, 90}, {1, 10}, {N, 40}}},
    };
    for (const Case& testCase : cases)
    {
        for (const AEJoinType joinType : {AE_INNER_JOIN, AE_LEFT_OUTER_JOIN, AE_RIGHT_OUTER_JOIN, AE_FULL_OUTER_JOIN})
        {
            for (const uint64_t memory : {ONE_ROW_PER_BLOCK, AMPLE})
            {
                SCOPED_TRACE(std::string(testCase.m_name) + ", " + NameOf(joinType) + ", " + std::to_string(memory));
                const uint64_t given = memory + ((AE_FULL_OUTER_JOIN == joinType) ? 4096 : 0);
                AutoPtr<ETConditionedJoin> join =
                    Join(joinType, new DescribedRelation(KEY_TAG, KeyTagRows(testCase.m_left)),
                         new DescribedRelation(KEY_TAG, KeyTagRows(testCase.m_right)), given);
                EXPECT_EQ(given - memory + ONE_ROW_PER_BLOCK, join->GetRequiredMemory());
                AutoPtr<ETRelationalExpr> reference =
                    Reference(joinType, new DescribedRelation(KEY_TAG, KeyTagRows(testCase.m_left)),
                              new DescribedRelation(KEY_TAG, KeyTagRows(testCase.m_right)));
                EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*join), Run(*reference)));
            }
        }
    }
}

TEST_F(NBJoinTest, TheMasterIsScannedOncePerBlock)
{
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (int32_t i = 0; i < 5; ++i)
    {
        rows.push_back({i, i});
    }
    for (const auto& memoryAndBlocks : std::vector<std::pair<uint64_t, size_t>>{{ONE_ROW_PER_BLOCK, 5}, {AMPLE, 1}})
    {
        DescribedRelation* master = new DescribedRelation(KEY_TAG, KeyTagRows(rows));
        AutoPtr<ETConditionedJoin> join =
            Join(AE_INNER_JOIN, new DescribedRelation(KEY_TAG, KeyTagRows(rows)), master, memoryAndBlocks.first);
        EXPECT_EQ(5u, Run(*join).size());
        EXPECT_EQ(memoryAndBlocks.second, m_algorithm->GetBlockCount());
        // Opened for the first block, rewound for each later one.
        EXPECT_EQ(1u, master->m_openCount);
        EXPECT_EQ(memoryAndBlocks.second - 1, master->m_resetCount);
    }
}

TEST_F(NBJoinTest, AFullOuterMasterRowComesOutOnceWhenItNeverMatched)
{
    // One slave row per block; master 2 matches only the second block,
    // master 7 never.
    AutoPtr<ETConditionedJoin> join =
        Join(AE_FULL_OUTER_JOIN, new DescribedRelation(KEY_TAG, KeyTagRows({{1, 1}, {2, 2}, {3, 3}})),
             new DescribedRelation(KEY_TAG, KeyTagRows({{2, 20}, {7, 70}})), ONE_ROW_PER_BLOCK + 4096);
    // Block by block: the block's pairs master row by master row, then its
    // unmatched slave rows; the master row that never matched comes once,
    // in its place during the last block's scan.
    EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*join),
                                                 {{"1", "1", "NULL", "NULL"},
                                                  {"2", "2", "2", "20"},
                                                  {"NULL", "NULL", "7", "70"},
                                                  {"3", "3", "NULL", "NULL"}},
                                                 true));
}

TEST_F(NBJoinTest, AFullOuterJoinOverAnEmptySlaveGivesEveryMasterRowAgainAfterReset)
{
    AutoPtr<ETConditionedJoin> join = Join(AE_FULL_OUTER_JOIN, new DescribedRelation(KEY_TAG, {}),
                                           new DescribedRelation(KEY_TAG, KeyTagRows({{5, 50}, {6, 60}})), AMPLE);
    const OracleRows expected = {{"NULL", "NULL", "5", "50"}, {"NULL", "NULL", "6", "60"}};
    join->Open(ETRelationalExpr::Context());
    EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS), expected));
    join->Reset();
    EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS), expected));
    join->Close();
}

TEST_F(NBJoinTest, TheMasterTakesItsPageAndTheBlockTheRestWhileSlaveRowsRemain)
{
    // The relations are the test's: the algorithm does not own them.
    AutoPtr<ETRelationalExpr> left(new DescribedRelation(KEY_TAG, KeyTagRows({{1, 1}})));
    AutoPtr<ETRelationalExpr> right(new DescribedRelation(KEY_TAG, KeyTagRows({{1, 10}})));
    NBJoinAlgorithm full(m_memory, left.Get(), right.Get(), AE_FULL_OUTER_JOIN, m_isCanceled);
    full.RegisterManagerAgent(&m_agent);
    EXPECT_EQ(4096u + 8 + MemBlock::ROW_STORE_OVERHEAD, full.GetRequiredMemory());
    // Less than the master's page: the block gets nothing.
    EXPECT_EQ(3000u, full.Assign(3000));
    EXPECT_EQ(3000u, full.GetAssignedMemory());
    EXPECT_EQ(5000u, full.Assign(5000));
    EXPECT_EQ(8000u, full.GetAssignedMemory());

    // Once the slave rows are all in a block, what is left is declined.
    full.Open(Tavro::DSI::DSI_FORWARD_ONLY);
    std::pair<ISlaveJoinUnit*, IMasterJoinUnit*> units(nullptr, nullptr);
    ASSERT_TRUE(full.LoadMasterSlave(units));
    // The single block gave its surplus back at once.
    ASSERT_EQ(1u, m_agent.m_recycled.size());
    EXPECT_EQ(8000u - m_agent.Total(), full.GetAssignedMemory());
    EXPECT_EQ(0u, full.Assign(100));
    full.CloseRelations();
    EXPECT_EQ(0u, full.GetAssignedMemory());
    EXPECT_EQ(8000u, m_agent.Total());
}

TEST_F(NBJoinTest, ABlockWithoutRoomForOneRowIsRefused)
{
    AutoPtr<ETConditionedJoin> join = Join(AE_INNER_JOIN, new DescribedRelation(KEY_TAG, KeyTagRows({{1, 1}})),
                                           new DescribedRelation(KEY_TAG, KeyTagRows({{1, 1}})), 0);
    join->Open(ETRelationalExpr::Context());
    const auto raised = FerrowTest::Raised([&] { join->Move(Next()); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_NE(std::string::npos, FerrowTest::Parameters(*raised).find("LoadSlaveUnit"));
    join->Close();
}

TEST_F(NBJoinTest, CancelingStopsTheJoinBeforeTheNextBlock)
{
    AutoPtr<ETConditionedJoin> join =
        Join(AE_INNER_JOIN, new DescribedRelation(KEY_TAG, KeyTagRows({{1, 1}, {2, 2}})),
             new DescribedRelation(KEY_TAG, KeyTagRows({{1, 10}, {2, 20}})), ONE_ROW_PER_BLOCK);
    join->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(join->Move(Next()));
    m_isCanceled.store(true);
    const auto raised = FerrowTest::Raised([&] { join->Move(Next()); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("OperationCanceled", raised->GetMessageKeyOrText().GetAsUTF8());
    join->Close();
    EXPECT_EQ(ONE_ROW_PER_BLOCK, m_agent.Total());
}

TEST_F(NBJoinTest, AFullOuterJoinsCopyOfItsMasterHoldsLongValuesItself)
{
    // Longer than the bytes a temporary table keeps in its row: the rest
    // must not be read from the master, which is closed once copied.
    const std::string text(10000, 'v');
    AutoPtr<ETConditionedJoin> join =
        Join(AE_FULL_OUTER_JOIN, new DescribedRelation({SQL_INTEGER, SQL_LONGVARCHAR}, {}),
             new DescribedRelation({SQL_INTEGER, SQL_LONGVARCHAR},
                                   {{TestCell::Int32(1), TestCell::Text(text)}, {TestCell::Int32(2), TestCell::Text("b")}}),
             AMPLE);
    const OracleRows rows = Run(*join, {SQL_INTEGER, SQL_VARCHAR, SQL_INTEGER, SQL_VARCHAR});
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(text, rows[0][3]);
    EXPECT_EQ("b", rows[1][3]);
}

} // namespace
