// How the hybrid hash join plans its pairs, with its memory given directly
// and a memory agent that records what comes back: a pair whose two sides
// both fit holds the larger (the left of equal ones); a pair of one side is
// joined against the dummy slave only when the join preserves that side; a
// pair skewed on both sides goes to the nested block fallback, whose key
// filters alone keep rows of equal hash but different keys apart; and, in
// keep mode, a first pair that joined the whole left input gives back all
// but what the slave held; and pairs repartitioned again and again reuse
// the pages freed as their partitions are read, so the spill file stays
// within 1.5x of what the first repartitioning wrote. The rows always equal
// SQLite's.
#include "hash_join_testing.h"
#include "memory_context_testing.h"

#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRows;

// Rows of (a, b, t): two key columns and a tag.
const std::vector<int16_t> ROW_TYPES = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER};
const std::vector<int16_t> JOINED_TYPES = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER,
                                           SQL_INTEGER, SQL_INTEGER, SQL_INTEGER};

struct Keys
{
    int32_t m_a;
    int32_t m_b;
};

using KeyOf = std::function<Keys(int32_t)>;

class HashJoinPlanningTest : public HashJoinTest
{
protected:
    HashJoinPlanningTest() : HashJoinTest(23) {}

    // The table's rows, the same in SQLite: keys of row i by the function,
    // tag i / 5 modulo in_tags (so that rows of every key share tags).
    void Load(const char* in_table, int32_t in_count, const KeyOf& in_keyOf, int32_t in_tags,
              std::vector<FakeRelation::Row>& out_rows)
    {
        out_rows.clear();
        m_sqlite.Execute(std::string("CREATE TABLE ") + in_table + " (a INTEGER, b INTEGER, t INTEGER)");
        m_sqlite.Execute("BEGIN");
        for (int32_t i = 0; i < in_count; ++i)
        {
            const Keys keys = in_keyOf(i);
            const int32_t tag = (i / 5) % in_tags;
            out_rows.push_back({TestCell::Int32(keys.m_a), TestCell::Int32(keys.m_b), TestCell::Int32(tag)});
            m_sqlite.Execute(std::string("INSERT INTO ") + in_table + " VALUES (" + std::to_string(keys.m_a) + ", " +
                             std::to_string(keys.m_b) + ", " + std::to_string(tag) + ")");
        }
        m_sqlite.Execute("COMMIT");
    }
    void LoadLeft(int32_t in_count, const KeyOf& in_keyOf, int32_t in_tags = 1000000)
    {
        Load("l", in_count, in_keyOf, in_tags, m_left);
    }
    void LoadRight(int32_t in_count, const KeyOf& in_keyOf, int32_t in_tags = 1000000)
    {
        Load("r", in_count, in_keyOf, in_tags, m_right);
    }

    // The hash join on the key columns with the blocks' worth of memory
    // assigned; the condition is the key equalities, or only l.t = r.t so
    // that the join alone tells keys apart.
    AutoPtr<ETConditionedJoin> Join(AEJoinType in_joinType, const std::vector<uint16_t>& in_keys, uint64_t in_blocks,
                                    bool in_isTagTheCondition = false)
    {
        AutoPtr<ETRelationalExpr> left(new DescribedRelation(ROW_TYPES, m_left));
        AutoPtr<ETRelationalExpr> right(new DescribedRelation(ROW_TYPES, m_right));
        m_algorithm = NewHashJoin(m_memory, left.Get(), right.Get(), in_keys, in_joinType, m_engine->GetContext(),
                                  m_functors, m_isCanceled);
        AutoPtr<ETConditionedJoin> join(
            new ETConditionedJoin(AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                                  AutoPtr<IJoinAlgorithmAdapter>(m_algorithm), m_isCanceled));
        const std::vector<uint16_t> compared = in_isTagTheCondition ? std::vector<uint16_t>{2} : in_keys;
        AutoPtr<ETBooleanExpr> condition;
        for (const uint16_t column : compared)
        {
            AutoPtr<ETBooleanExpr> equal = FerrowTest::CompareColumns(
                join.Get(), column, join.Get(), static_cast<uint16_t>(3 + column), SQL_INTEGER, SE_COMP_EQ, m_functors);
            condition = condition.IsNull() ? std::move(equal)
                                           : AutoPtr<ETBooleanExpr>(new ETAnd(std::move(condition), std::move(equal)));
        }
        join->SetJoinCondition(std::move(condition));
        join->RegisterManagerAgent(&m_agent);
        const uint64_t memory = in_blocks * m_algorithm->GetBlockSize();
        EXPECT_EQ(memory, m_algorithm->Assign(memory));
        return join;
    }

    OracleRows Expected(const char* in_kind, const std::string& in_on)
    {
        return m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + in_kind + " JOIN r ON " + in_on);
    }

    static size_t CountOf(const std::vector<PairPlan>& in_plans, const std::function<bool(const PairPlan&)>& in_is)
    {
        size_t count = 0;
        for (const PairPlan& plan : in_plans)
        {
            count += in_is(plan) ? 1 : 0;
        }
        return count;
    }
};

const uint64_t LEAST_BLOCKS = MIN_TOTAL_BLOCKS;

Keys ManyKeys(int32_t in_row)
{
    return {in_row % 400, 0};
}

// At the least memory the first pair spills most buckets of the left input
// (held for an inner join); their sub-partitions are paired with the right
// input's of the same bucket, and both sides of each fit.
TEST_F(HashJoinPlanningTest, WhenBothSidesFitTheLargerIsHeldAndOfEqualSizesTheLeft)
{
    struct Case
    {
        const char* m_name;
        int32_t m_leftRows;
        int32_t m_rightRows;
        bool m_isRightHeld;
    };
    const std::vector<Case> cases = {
        {"equal", 2400, 2400, false}, {"left larger", 2400, 1200, false}, {"right larger", 1200, 2400, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_sqlite.Execute("DROP TABLE IF EXISTS l");
        m_sqlite.Execute("DROP TABLE IF EXISTS r");
        LoadLeft(c.m_leftRows, ManyKeys);
        LoadRight(c.m_rightRows, ManyKeys);
        AutoPtr<ETConditionedJoin> join = Join(AE_INNER_JOIN, {0}, LEAST_BLOCKS);
        EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, JOINED_TYPES), Expected("INNER", "l.a = r.a")));
        const std::vector<PairPlan>& plans = m_algorithm->m_plans;
        ASSERT_FALSE(plans.empty());
        EXPECT_EQ(Partition::SLAVE_REPARTITION, plans[0].m_slaveState);
        size_t bothFitting = 0;
        for (size_t index = 1; index < plans.size(); ++index)
        {
            const PairPlan& plan = plans[index];
            ASSERT_TRUE(plan.IsInMemory()) << index;
            ASSERT_GE(LEAST_BLOCKS, plan.m_slaveSize + 2) << index;
            ASSERT_GE(LEAST_BLOCKS, plan.m_masterSize + 2) << index;
            ++bothFitting;
            EXPECT_EQ(c.m_isRightHeld, plan.m_isMasterOnLeft) << index;
            if (0 == std::string("equal").compare(c.m_name))
            {
                EXPECT_EQ(plan.m_slaveSize, plan.m_masterSize) << index;
            }
            else
            {
                EXPECT_GT(plan.m_slaveSize, plan.m_masterSize) << index;
            }
        }
        EXPECT_LE(2u, bothFitting);
    }
}

// The left input of many keys, the right of one key: the left input held
// first spills buckets the right input has no row of. The mirror for a left
// join, which holds the right input first.
TEST_F(HashJoinPlanningTest, APairOfOneSideIsJoinedOnlyWhenTheJoinPreservesThatSide)
{
    struct Case
    {
        const char* m_kind;
        AEJoinType m_joinType;
        bool m_isManyKeysLeft;
        bool m_isKept;
    };
    const std::vector<Case> cases = {{"INNER", AE_INNER_JOIN, true, false},
                                     {"FULL", AE_FULL_OUTER_JOIN, true, true},
                                     {"LEFT", AE_LEFT_OUTER_JOIN, false, false}};
    const KeyOf oneKey = [](int32_t) { return Keys{7, 0}; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_kind);
        m_sqlite.Execute("DROP TABLE IF EXISTS l");
        m_sqlite.Execute("DROP TABLE IF EXISTS r");
        LoadLeft(c.m_isManyKeysLeft ? 2400 : 100, c.m_isManyKeysLeft ? KeyOf(ManyKeys) : oneKey);
        LoadRight(c.m_isManyKeysLeft ? 100 : 2400, c.m_isManyKeysLeft ? oneKey : KeyOf(ManyKeys));
        AutoPtr<ETConditionedJoin> join = Join(c.m_joinType, {0}, LEAST_BLOCKS);
        EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, JOINED_TYPES), Expected(c.m_kind, "l.a = r.a")));
        const std::vector<PairPlan>& plans = m_algorithm->m_plans;
        ASSERT_FALSE(plans.empty());
        // The held input of many keys spilled buckets the other has no row
        // of (it has one bucket).
        EXPECT_EQ(c.m_isManyKeysLeft, !plans[0].m_isMasterOnLeft);
        const uint32_t spilled = plans[0].m_spilledBuckets;
        ASSERT_LE(2u, spilled);
        const size_t oneSided = CountOf(plans, [](const PairPlan& p) { return p.IsOneSided(); });
        if (c.m_isKept)
        {
            EXPECT_LE(spilled - 1u, oneSided);
            EXPECT_EQ(oneSided, CountOf(plans, [](const PairPlan& p) { return p.IsOneSided() && p.m_isMasterOnLeft; }));
        }
        else
        {
            EXPECT_EQ(0u, oneSided);
            // At most the other input's one bucket is paired.
            EXPECT_GE(2u, plans.size());
        }
    }
}

// Four rows in five of key (7, 1), the others a = 7 and one of 60 other
// b. A spilled bucket of (7, 1) on both sides cannot be split: the
// fallback joins it, and as the condition compares only tags, the filters on
// both keys alone keep (7, 1) from joining (7, x). Skewed on one side only,
// the pair is repartitioned instead.
TEST_F(HashJoinPlanningTest, ABucketSkewedOnBothSidesFallsBackAndItsFiltersCompareEveryKey)
{
    const KeyOf skewed = [](int32_t i) { return (0 != i % 5) ? Keys{7, 1} : Keys{7, 2 + (i / 5) % 60}; };
    struct Case
    {
        const char* m_name;
        bool m_isLeftSkewed;
        bool m_isRightSkewed;
    };
    const std::vector<Case> cases = {{"both", true, true}, {"left only", true, false}, {"right only", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        m_sqlite.Execute("DROP TABLE IF EXISTS l");
        m_sqlite.Execute("DROP TABLE IF EXISTS r");
        // Without skew: many keys, and enough rows that a bucket does not
        // fit.
        const KeyOf spread = [](int32_t i) { return Keys{i % 100, i % 50}; };
        LoadLeft(c.m_isLeftSkewed ? 3000 : 9000, c.m_isLeftSkewed ? skewed : spread, 500);
        LoadRight(c.m_isRightSkewed ? 2800 : 9000, c.m_isRightSkewed ? skewed : spread, 450);
        AutoPtr<ETConditionedJoin> join = Join(AE_FULL_OUTER_JOIN, {0, 1}, LEAST_BLOCKS, true);
        EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, JOINED_TYPES),
                                                     Expected("FULL", "l.a = r.a AND l.b = r.b AND l.t = r.t")));
        const size_t fallBacks = CountOf(m_algorithm->m_plans, [](const PairPlan& p) { return p.m_isFallingBack; });
        if (c.m_isLeftSkewed && c.m_isRightSkewed)
        {
            EXPECT_LT(0u, fallBacks);
        }
        else
        {
            EXPECT_EQ(0u, fallBacks);
            EXPECT_LT(1u, CountOf(m_algorithm->m_plans,
                                  [](const PairPlan& p) { return Partition::SLAVE_REPARTITION == p.m_slaveState; }));
        }
    }
}

// Run again in keep mode, a first pair whose slave held the whole left
// input gives back, at once, all but the slave's blocks of rows and the two
// of a pair, then down to what the largest pair to re-join needs; a first
// pair that spilled gives back straight down to that. Either way later
// passes re-join from the spill file within what is left.
TEST_F(HashJoinPlanningTest, InKeepModeAFirstPairThatJoinedTheWholeLeftInputKeepsOnlyTheSlavesBlocks)
{
    struct Case
    {
        const char* m_name;
        uint64_t m_blocks;
        bool m_isLeftJoinedAtOnce;
    };
    const std::vector<Case> cases = {{"ample", 200, true}, {"least", LEAST_BLOCKS, false}};
    LoadLeft(2400, ManyKeys);
    LoadRight(1800, ManyKeys);
    const OracleRows expected = Expected("LEFT", "l.a = r.a");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A left join holds the right input first; the left one, streamed,
        // is written whole in keep mode.
        AutoPtr<ETConditionedJoin> join = Join(AE_LEFT_OUTER_JOIN, {0}, c.m_blocks);
        join->Open(ETRelationalExpr::Context());
        EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, JOINED_TYPES), expected));
        EXPECT_TRUE(m_agent.m_recycled.empty());
        join->Reset();
        m_algorithm->m_plans.clear();
        EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, JOINED_TYPES), expected));
        ASSERT_FALSE(m_algorithm->m_plans.empty());
        const PairPlan& first = m_algorithm->m_plans[0];
        ASSERT_EQ(Partition::SLAVE_REPARTITION, first.m_slaveState);
        EXPECT_EQ(!c.m_isLeftJoinedAtOnce, 0 != first.m_spilledBuckets);
        const uint64_t blockSize = m_algorithm->GetBlockSize();
        ASSERT_FALSE(m_agent.m_recycled.empty());
        if (c.m_isLeftJoinedAtOnce)
        {
            EXPECT_EQ(blockSize * (c.m_blocks - first.m_slaveBlocksInMemory - 2), m_agent.m_recycled[0]);
        }
        const uint64_t kept = m_algorithm->GetAvailableBlocks();
        if (c.m_isLeftJoinedAtOnce)
        {
            EXPECT_GT(first.m_slaveBlocksInMemory + 2, kept);
        }
        EXPECT_EQ(blockSize * (c.m_blocks - kept), m_agent.Total());
        for (int pass = 0; pass < 2; ++pass)
        {
            join->Reset();
            EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, JOINED_TYPES), expected))
                << pass;
        }
        EXPECT_EQ(blockSize * (c.m_blocks - kept), m_agent.Total());
        m_agent.m_recycled.clear();
        join->Close();
        EXPECT_EQ(blockSize * kept, m_agent.Total());
        m_agent.m_recycled.clear();
    }
}

// Inputs of about 150 blocks each at the least memory: the first pair's
// buckets are too large to fit, and so are theirs, so the pages of every
// partition are read (and freed) while its sub-partitions are written.
TEST_F(HashJoinPlanningTest, RepartitioningAgainReusesTheSpillFilesFreedPages)
{
    const KeyOf keys = [](int32_t i) { return Keys{i % 5000, 0}; };
    LoadLeft(18000, keys);
    LoadRight(17000, keys);
    AutoPtr<ETConditionedJoin> join = Join(AE_INNER_JOIN, {0}, LEAST_BLOCKS);
    join->Open(ETRelationalExpr::Context());
    EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, JOINED_TYPES),
                                                 Expected("INNER", "l.a = r.a")));
    const std::vector<PairPlan>& plans = m_algorithm->m_plans;
    ASSERT_LE(2u, plans.size());
    // Repartitionings of sub-partitions, which read pages of the file.
    EXPECT_LE(4u, CountOf(plans, [](const PairPlan& p) {
                  return (Partition::SLAVE_REPARTITION == p.m_slaveState) &&
                         (Partition::WHOLE_INPUT_SIZE != p.m_slaveSize);
              }));
    const uint64_t firstLevel = plans[1].m_fileSize;
    const uint64_t largest = m_algorithm->GetPartitionFile().GetFileSize();
    EXPECT_LT(0u, firstLevel);
    EXPECT_GE(firstLevel * 3 / 2, largest) << firstLevel;
    join->Close();
}

} // namespace
