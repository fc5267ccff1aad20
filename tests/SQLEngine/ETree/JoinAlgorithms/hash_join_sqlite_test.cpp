// The hybrid hash join over generated tables of the in-memory engine, driven
// by the conditioned join, gives SQLite's rows (as multisets: the order
// follows the partitioning) for inner, left, right and full joins on an
// INTEGER, a VARCHAR and a BIGINT key and on two keys, NULL keys never
// joining, at the join's least memory (12 blocks) and with ample memory;
// run again through Reset, it gives the same rows from its spill file, also
// over a sort, which the first Reset rewinds; and
// every byte it was given comes back at Close, leaving no swap file.
#include "hash_join_testing.h"
#include "memory_context_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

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

const std::vector<std::pair<AEJoinType, const char*>> KINDS = {{AE_INNER_JOIN, "INNER"},
                                                               {AE_LEFT_OUTER_JOIN, "LEFT"},
                                                               {AE_RIGHT_OUTER_JOIN, "RIGHT"},
                                                               {AE_FULL_OUTER_JOIN, "FULL"}};

class HashJoinSqliteTest : public GeneratedTablesTest
{
protected:
    HashJoinSqliteTest() : HashJoinSqliteTest(1200, 800) {}

    HashJoinSqliteTest(uint64_t in_leftRows, uint64_t in_rightRows)
        : GeneratedTablesTest(31, in_leftRows, 32, in_rightRows), m_engine(Engine())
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
        PlanRecordingHashJoin* algorithm = NewHashJoin(m_memory, in_left.Get(), in_right.Get(), in_keys, in_joinType,
                                                         m_engine->GetContext(), m_functors, m_isCanceled);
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
            condition = condition.IsNull() ? std::move(equal)
                                           : AutoPtr<ETBooleanExpr>(new ETAnd(std::move(condition), std::move(equal)));
        }
        join->SetJoinCondition(std::move(condition));
        join->RegisterManagerAgent(&m_agent);
        return join;
    }

    OracleRows Sqlites(const char* in_kind)
    {
        return m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + in_kind + " JOIN r ON l.a = r.a");
    }

    // The join on the first column at its least memory gives SQLite's rows,
    // and again after each of in_resets Resets, each followed by the check.
    void ExpectSqlitesRowsAfterResets(const std::pair<AEJoinType, const char*>& in_kind, int in_resets,
                                      const std::function<void()>& in_afterReset)
    {
        const std::vector<int16_t> types = JoinedTypes();
        const OracleRows sqlite = Sqlites(in_kind.second);
        AutoPtr<ETConditionedJoin> join = Join(in_kind.first, Left(), Right(), {0});
        const uint64_t memory = join->GetRequiredMemory();
        ASSERT_EQ(memory, join->Assign(memory));
        join->Open(ETRelationalExpr::Context());
        EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, types), sqlite));
        for (int pass = 0; pass < in_resets; ++pass)
        {
            join->Reset();
            EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, types), sqlite)) << pass;
            in_afterReset();
        }
        join->Close();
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
    PlanRecordingHashJoin* m_algorithm = nullptr;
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
    for (const auto& kind : KINDS)
    {
        SCOPED_TRACE(kind.second);
        ExpectSqlitesRowsAfterResets(kind, 2, [&] { EXPECT_TRUE(m_algorithm->IsKeepingPartitions()); });
    }
}

// One input empty: every pair of partitions is one-sided. After a pass of
// such pairs the join gives back what it holds beyond the next pass's need,
// which must leave a one-sided pair its block and one more.
class OneEmptySideHashJoinTest : public HashJoinSqliteTest
{
protected:
    OneEmptySideHashJoinTest() : HashJoinSqliteTest(1200, 0) {}
};

TEST_F(OneEmptySideHashJoinTest, ResetAfterAPassOfOneSidedPairsRunsTheJoinAgain)
{
    // The left input is the full one: the joins that keep its rows.
    for (const auto& kind : {KINDS[1], KINDS[3]})
    {
        SCOPED_TRACE(kind.second);
        ASSERT_FALSE(Sqlites(kind.second).empty());
        ExpectSqlitesRowsAfterResets(kind, 3, [] {});
    }
}

// The left input a sort: the first Reset reads both inputs again, the sort
// rewound rather than sorting again; later ones re-join from the spill file.
TEST_F(HashJoinSqliteTest, OverASortRunAgainTheJoinGivesTheSameRowsEachTime)
{
    const std::vector<int16_t> types = JoinedTypes();
    for (const auto& kind : KINDS)
    {
        SCOPED_TRACE(kind.second);
        const OracleRows sqlite =
            m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.second + " JOIN r ON l.d = r.d");
        FerrowTest::TestMemoryContext sortMemory;
        AutoPtr<ETRelationalExpr> scan = Left();
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
        for (uint16_t column = 0; column < scan->GetColumnCount(); ++column)
        {
            Tavro::DSI::IColumn* described = scan->GetColumn(column);
            columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
                described->GetMetadata()->Clone(),
                AutoPtr<Tavro::DSI::DSIColumnMetadata>(
                    new Tavro::DSI::DSIColumnMetadata(*described->GetColumnMetadata())))));
        }
        AutoPtr<ETRelationalExpr> sort(new ETSort(sortMemory, std::move(scan),
                                                  AutoPtr<Tavro::DSI::IColumns>(columns.Detach()),
                                                  {SESortSpec(2, true), SESortSpec(0, false)}, 0, m_isCanceled,
                                                  m_engine->GetContext()));
        AutoPtr<ETConditionedJoin> join = Join(kind.first, std::move(sort), Right(), {2});
        const uint64_t memory = join->GetRequiredMemory();
        ASSERT_EQ(memory, join->Assign(memory));
        join->Open(ETRelationalExpr::Context());
        for (int pass = 0; pass < 3; ++pass)
        {
            if (0 != pass)
            {
                join->Reset();
            }
            EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, types), sqlite)) << pass;
        }
        join->Close();
    }
}

} // namespace

namespace {

const std::vector<int16_t> KEY_TAG = {SQL_INTEGER, SQL_INTEGER};

// Inputs of (key, tag) where nine rows in ten share one key: hashing cannot
// split them, so the pair falls back to the nested block join. The
// condition also asks for equal tags, which keeps the output small.
class SkewedHashJoinTest : public HashJoinTest
{
protected:
    SkewedHashJoinTest() : HashJoinTest(9)
    {
        m_sqlite.Execute("CREATE TABLE l (k INTEGER, t INTEGER)");
        m_sqlite.Execute("CREATE TABLE r (k INTEGER, t INTEGER)");
        m_left = Rows("l", 2400, 500);
        m_right = Rows("r", 2200, 450);
    }

    std::vector<FakeRelation::Row> Rows(const char* in_table, int32_t in_count, int32_t in_tags)
    {
        std::vector<FakeRelation::Row> rows;
        for (int32_t i = 0; i < in_count; ++i)
        {
            const bool isNull = (0 == i % 37);
            const int32_t key = (0 == i % 10) ? i : 7;
            rows.push_back({isNull ? TestCell::Null() : TestCell::Int32(key), TestCell::Int32(i % in_tags)});
            m_sqlite.Execute(std::string("INSERT INTO ") + in_table + " VALUES (" +
                             (isNull ? std::string("NULL") : std::to_string(key)) + ", " + std::to_string(i % in_tags) +
                             ")");
        }
        return rows;
    }

    // On l.k = r.k (the hash key) and l.t = r.t (a residual condition).
    AutoPtr<ETConditionedJoin> Join(AEJoinType in_joinType)
    {
        AutoPtr<ETRelationalExpr> left(new DescribedRelation(KEY_TAG, m_left));
        AutoPtr<ETRelationalExpr> right(new DescribedRelation(KEY_TAG, m_right));
        PlanRecordingHashJoin* algorithm = NewHashJoin(m_memory, left.Get(), right.Get(), {0}, in_joinType,
                                                         m_engine->GetContext(), m_functors, m_isCanceled);
        m_algorithm = algorithm;
        AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(AutoPtr<ETBooleanExpr>(), std::move(left),
                                                              std::move(right),
                                                              AutoPtr<IJoinAlgorithmAdapter>(algorithm), m_isCanceled));
        join->SetJoinCondition(AutoPtr<ETBooleanExpr>(
            new ETAnd(FerrowTest::CompareColumns(join.Get(), 0, join.Get(), 2, SQL_INTEGER, SE_COMP_EQ, m_functors),
                      FerrowTest::CompareColumns(join.Get(), 1, join.Get(), 3, SQL_INTEGER, SE_COMP_EQ, m_functors))));
        join->RegisterManagerAgent(&m_agent);
        return join;
    }

    OracleRows Expected(const char* in_kind)
    {
        return m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + in_kind + " JOIN r ON l.k = r.k AND l.t = r.t");
    }
};

const std::vector<int16_t> FOUR_INTS = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER};

TEST_F(SkewedHashJoinTest, KeysHashingCannotSplitFallBackAndStillGiveSqlitesRows)
{
    for (const auto& kind : KINDS)
    {
        SCOPED_TRACE(kind.second);
        AutoPtr<ETConditionedJoin> join = Join(kind.first);
        const uint64_t memory = join->GetRequiredMemory();
        ASSERT_EQ(memory, join->Assign(memory));
        m_agent.m_recycled.clear();
        EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, FOUR_INTS), Expected(kind.second)));
        EXPECT_EQ(memory, m_agent.Total());
    }
}

// The outer joins, whose outer rows must come out once per run; the first
// run and two more through Reset.
TEST_F(SkewedHashJoinTest, InKeepModeASkewedPairKeepsTheBlocksItHoldsAndEveryOuterRowComesOutOnce)
{
    for (const auto& kind : KINDS)
    {
        if (AE_INNER_JOIN == kind.first)
        {
            continue;
        }
        SCOPED_TRACE(kind.second);
        const OracleRows expected = Expected(kind.second);
        AutoPtr<ETConditionedJoin> join = Join(kind.first);
        const uint64_t memory = join->GetRequiredMemory();
        ASSERT_EQ(memory, join->Assign(memory));
        join->Open(ETRelationalExpr::Context());
        EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS), expected));
        for (int pass = 0; pass < 2; ++pass)
        {
            join->Reset();
            EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS), expected)) << pass;
        }
        join->Close();
    }
}

TEST_F(SkewedHashJoinTest, FewerThanTwelveBlocksAtTheFirstRepartitioningAreAMemoryError)
{
    AutoPtr<ETConditionedJoin> join = Join(AE_INNER_JOIN);
    const uint64_t memory = join->GetRequiredMemory() - m_algorithm->GetBlockSize();
    ASSERT_EQ(memory, join->Assign(memory));
    join->Open(ETRelationalExpr::Context());
    try
    {
        join->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1));
        ADD_FAILURE() << "11 blocks accepted";
    }
    catch (const Tavro::SQLEngine::SESqlEngineException& e)
    {
        EXPECT_EQ(Tavro::Support::DIAG_MEM_ALLOC_ERR, e.GetStateKey());
        EXPECT_EQ("MemAllocErr", e.GetMessageKeyOrText().GetAsUTF8());
    }
    join->Close();
}

// A cancel during the first repartitioning ends the statement with the
// cancel error; Close then gives every byte back and leaves no spill file.
TEST_F(SkewedHashJoinTest, ACancelDuringTheFirstRepartitioningEndsTheJoinCleanly)
{
    AutoPtr<ETConditionedJoin> join = Join(AE_FULL_OUTER_JOIN);
    const uint64_t memory = join->GetRequiredMemory();
    ASSERT_EQ(memory, join->Assign(memory));
    join->Open(ETRelationalExpr::Context());
    m_isCanceled = true;
    try
    {
        join->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1));
        ADD_FAILURE() << "not canceled";
    }
    catch (const Tavro::SQLEngine::SESqlEngineException& e)
    {
        EXPECT_EQ(Tavro::Support::DIAG_OPER_CANCELED, e.GetStateKey());
    }
    m_agent.m_recycled.clear();
    join->Close();
    EXPECT_EQ(memory, m_agent.Total());
}

// Long data is never a hash key: refused when the join is built.
TEST_F(SkewedHashJoinTest, ALongDataKeyIsRefusedAtConstruction)
{
    const std::vector<int16_t> longKey = {SQL_LONGVARCHAR, SQL_INTEGER};
    DescribedRelation left(longKey, {});
    DescribedRelation right(longKey, {});
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] {
        AutoPtr<HybridHashJoinAlgorithm> join(
            NewHashJoin(m_memory, &left, &right, {0}, AE_INNER_JOIN, m_engine->GetContext(), m_functors, m_isCanceled));
    }));
}

// The first pair (both whole inputs) is always repartitioned, the right
// input held for a left outer join and the left one otherwise, so that the
// preserved side of a left or full join is the streamed master.
TEST_F(SkewedHashJoinTest, TheFirstPairHoldsTheRightInputOnlyForALeftJoin)
{
    for (const auto& kind : KINDS)
    {
        SCOPED_TRACE(kind.second);
        DescribedRelation left(KEY_TAG, m_left);
        DescribedRelation right(KEY_TAG, m_right);
        AutoPtr<HybridHashJoinAlgorithm> join(
            NewHashJoin(m_memory, &left, &right, {0}, kind.first, m_engine->GetContext(), m_functors, m_isCanceled));
        join->RegisterManagerAgent(&m_agent);
        join->Assign(join->GetRequiredMemory());
        join->Open(Tavro::DSI::DSI_FORWARD_ONLY);
        std::pair<IJoinUnit*, IJoinUnit*> units(nullptr, nullptr);
        ASSERT_TRUE(join->LoadNextJoinUnit(units));
        EXPECT_EQ(AE_LEFT_OUTER_JOIN == kind.first, join->IsMasterJoinUnitOnLeft());
        EXPECT_FALSE(join->IsFallingBack());
        // Every block but the master's (one per bucket and its cache) is
        // lent to the slave.
        EXPECT_EQ(0u, join->GetAvailableBlocks());
        join->CloseRelations();
    }
}

} // namespace
