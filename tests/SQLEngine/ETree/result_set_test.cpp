// The engine's results: the result base's defaults and casts, the result set
// over a query tree, the query result over the result sets of parameter
// sets, apart or coalesced, and the concatenation of result lists.
#include "results_testing.h"

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/Results/ETQueryResult.h"
#include "SQLEngine/ETree/Results/ETResultSet.h"
#include "SQLEngine/ETree/Results/ETResults.h"
#include "etree_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ResultsTesting;
using ETreeTesting::RaisesInternal;
using Tavro::DSI::DSI_DIR_NEXT;
using Tavro::DSI::DSI_FORWARD_ONLY;

namespace {

using Rows = std::vector<std::vector<int32_t>>;

class ResultSetTest : public ResultsTest
{
protected:
    // A result set owning its algebraic query, over a new relation of the
    // rows; the relation stays reachable through out_relation.
    AutoPtr<ETResultSet> ResultSetOver(const Rows& in_rows, ScriptedRelation** out_relation = nullptr,
                                       const std::vector<int16_t>& in_types = {SQL_INTEGER, SQL_INTEGER})
    {
        ScriptedRelation* relation = new ScriptedRelation(in_types.size(), in_rows);
        if (out_relation)
        {
            *out_relation = relation;
        }
        SharedPtr<ETQuery> tree = TreeOver(relation);
        return AutoPtr<ETResultSet>(new ETResultSet(AEQueryOf(in_types).Detach(), true, tree));
    }
};

// A listener that counts how often it was told.
class CountingListener : public ETCacheInvalidationListener
{
public:
    size_t m_notified = 0;
    void Note()
    {
        if (IsInvalidated())
        {
            ++m_notified;
            SetInvalidated(false);
        }
    }
};

} // namespace

TEST_F(ResultSetTest, SetCursorTypeReservesTheBudgetAndOpensForwardOnlyWhateverIsAsked)
{
    ScriptedRelation* relation = nullptr;
    AutoPtr<ETResultSet> resultSet = ResultSetOver({{1, 10}, {2, 20}}, &relation);
    EXPECT_FALSE(resultSet->IsOpen());
    // Cursor types other than forward-only (1 is ODBC's static) are not looked at.
    resultSet->SetCursorType(static_cast<Tavro::DSI::DSICursorType>(1));
    EXPECT_TRUE(resultSet->IsOpen());
    EXPECT_TRUE(relation->IsOpen());
    EXPECT_EQ(Tavro::DSI::DSI_FORWARD_ONLY, relation->m_openedWith.m_cursorType);
    EXPECT_FALSE(relation->m_openedWith.m_hasRowLimit);
    EXPECT_EQ(std::vector<int32_t>({1, 2}), ReadAll(*resultSet));

    resultSet->CloseCursor();
    EXPECT_FALSE(resultSet->IsOpen());
    EXPECT_FALSE(relation->IsOpen());
    // Reopened after closing, it reads from the first row again.
    resultSet->SetCursorType(DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<int32_t>({1, 2}), ReadAll(*resultSet));
    resultSet->CloseCursor();
}

TEST_F(ResultSetTest, TheBudgetIsHeldWhileOpenAndGivenBackOnAFailedOpenOrAFailedClose)
{
    ScriptedRelation* relation = new ScriptedRelation(1, {{1}});
    SharedPtr<ETQuery> tree = TreeOver(relation);
    ETResultSet resultSet(AEQueryOf({SQL_INTEGER}).Detach(), true, tree);
    EXPECT_EQ(0u, Reserved(*tree));
    resultSet.SetCursorType(DSI_FORWARD_ONLY);
    EXPECT_LE(4 * ETreeTesting::MIB, Reserved(*tree));

    relation->m_failClose = true;
    EXPECT_TRUE(FerrowTest::Raised([&] { resultSet.CloseCursor(); }).has_value());
    EXPECT_FALSE(resultSet.IsOpen());
    EXPECT_EQ(0u, Reserved(*tree));

    relation->m_failClose = false;
    relation->m_failOpen = true;
    EXPECT_TRUE(FerrowTest::Raised([&] { resultSet.SetCursorType(DSI_FORWARD_ONLY); }).has_value());
    EXPECT_FALSE(resultSet.IsOpen());
    EXPECT_EQ(0u, Reserved(*tree));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "Move", "ETree/Results/ETResultSet",
                               [&] { resultSet.Move(DSI_DIR_NEXT, 0); }));
}

TEST_F(ResultSetTest, DestroyingAnOpenResultSetLeavesTheCursorToTheTreeWhoseBudgetGoesFirst)
{
    ScriptedRelation* relation = new ScriptedRelation(1, {{1}});
    SharedPtr<ETQuery> tree = TreeOver(relation);
    const void* token = tree->GetMemoryManager()->GetToken();
    {
        ETResultSet resultSet(AEQueryOf({SQL_INTEGER}).Detach(), true, tree);
        resultSet.SetCursorType(DSI_FORWARD_ONLY);
    }
    EXPECT_EQ(0u, relation->m_closeCount);
    EXPECT_LT(0u, Reserved(*tree));
    // The query's budget gives its token back before the operator tree goes.
    bool tokenHeldAtRelationEnd = true;
    relation->m_onDestroy = [&] {
        Tavro::DSI::MemoryManager::MemoryUsage usage{};
        tokenHeldAtRelationEnd = m_memory.GetTokenUsage(token, usage);
    };
    tree = SharedPtr<ETQuery>();
    EXPECT_FALSE(tokenHeldAtRelationEnd);
}

TEST_F(ResultSetTest, MoveIsForOpenCursorsAndTheNextDirectionAndTellsTheListenersEachTime)
{
    ScriptedRelation* relation = nullptr;
    AutoPtr<ETResultSet> resultSet = ResultSetOver({{1, 10}, {2, 20}}, &relation);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "Move", "ETree/Results/ETResultSet",
                               [&] { resultSet->Move(DSI_DIR_NEXT, 0); }));
    resultSet->SetCursorType(DSI_FORWARD_ONLY);
    // DSI_DIR_PRIOR is 3.
    EXPECT_EQ("2|ResultSetTraverseDirNotSupported|3",
              FerrowTest::RaisedErrorText([&] { resultSet->Move(Tavro::DSI::DSI_DIR_PRIOR, 0); }));
    EXPECT_EQ(0u, relation->m_moveCount);

    CountingListener listener;
    listener.SetInvalidated(false);
    relation->RegisterCacheInvalidationListener(&listener);
    std::vector<bool> answers;
    for (int move = 0; move < 3; ++move)
    {
        answers.push_back(resultSet->Move(DSI_DIR_NEXT, 0));
        listener.Note();
    }
    EXPECT_EQ(std::vector<bool>({true, true, false}), answers);
    EXPECT_EQ(3u, listener.m_notified);
    resultSet->CloseCursor();
}

TEST_F(ResultSetTest, RetrieveDataPassesTheHolderOffsetAndMaximumSize)
{
    ScriptedRelation* relation = nullptr;
    AutoPtr<ETResultSet> resultSet = ResultSetOver({{7, 70}}, &relation);
    resultSet->SetCursorType(DSI_FORWARD_ONLY);
    ASSERT_TRUE(resultSet->Move(DSI_DIR_NEXT, 0));
    AutoPtr<Tavro::Support::SqlData> cell = IntegerCell();
    EXPECT_FALSE(resultSet->RetrieveData(1, cell.Get(), 3, 17));
    EXPECT_EQ(cell.Get(), relation->m_lastHolder);
    EXPECT_EQ(3, relation->m_lastOffset);
    EXPECT_EQ(17, relation->m_lastMaxSize);
    int32_t value = 0;
    std::memcpy(&value, cell->GetBuffer(), sizeof(value));
    EXPECT_EQ(70, value);
    // Each read goes to the holder it names, the same again or another one.
    AutoPtr<Tavro::Support::SqlData> other = IntegerCell();
    resultSet->RetrieveData(0, other.Get(), 0, -1);
    EXPECT_EQ(other.Get(), relation->m_lastHolder);
    EXPECT_EQ(0, relation->m_lastOffset);
    EXPECT_EQ(-1, relation->m_lastMaxSize);
    resultSet->RetrieveData(0, cell.Get(), 5, 9);
    EXPECT_EQ(cell.Get(), relation->m_lastHolder);
    EXPECT_EQ(5, relation->m_lastOffset);
    EXPECT_EQ(9, relation->m_lastMaxSize);
    resultSet->CloseCursor();
}

TEST_F(ResultSetTest, DescribesItselfFromTheAlgebraicQueryAndTheRelation)
{
    ScriptedRelation* relation = nullptr;
    AutoPtr<ETResultSet> resultSet = ResultSetOver({{1, 2}, {3, 4}, {5, 6}}, &relation);
    EXPECT_EQ(Tavro::DSI::RESULT_SET, resultSet->GetResultType());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::SELECT_CURSOR, &resultSet->GetExecutedSQLInfo());
    EXPECT_EQ(2u, resultSet->GetSelectColumns()->GetColumnCount());
    EXPECT_EQ(resultSet.Get(), resultSet->GetAsResultSet());
    uint64_t count = 0;
    EXPECT_TRUE(resultSet->HasRowCount());
    EXPECT_TRUE(resultSet->GetRowCount(count));
    EXPECT_EQ(3u, count);
    relation->m_isRowCountKnown = false;
    EXPECT_FALSE(resultSet->HasRowCount());
    EXPECT_FALSE(resultSet->GetRowCount(count));
}

TEST_F(ResultSetTest, TheBaseDefaultsAndCastsOfAResult)
{
    AutoPtr<ETResultSet> resultSet = ResultSetOver({});
    ETResult& result = *resultSet;
    std::set<uint32_t> columns{0, 1};
    EXPECT_FALSE(result.IsBulkFetchSupported(columns));
    result.SetDataNeeded(0, false);
    EXPECT_TRUE(result.GetDataNeeded(0));
    EXPECT_TRUE(result.GetDataNeeded(1));
    result.SetFetchRowsetSize(100);

    const std::vector<std::pair<std::string, std::function<void()>>> refusals = {
        {"BulkFetch", [&] { result.BulkFetch(1, {}); }},
        {"GetAsProcedureResult", [&] { result.GetAsProcedureResult(); }},
        {"GetAsRowCountResult", [&] { result.GetAsRowCountResult(); }},
    };
    for (const auto& refusal : refusals)
    {
        EXPECT_TRUE(RaisesInternal("InvalidOperation", refusal.first, "ETree/Results/ETResult", refusal.second))
            << refusal.first;
    }
}

TEST_F(ResultSetTest, ConstructionNeedsBothQueriesAndDeletesAnOwnedQueryWhenItFails)
{
    SharedPtr<ETQuery> tree = TreeOver(new ScriptedRelation(1, {}));
    // AddressSanitizer reports the owned query if it leaked.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Results/ETResultSet",
                               [&] { ETResultSet(AEQueryOf({SQL_INTEGER}).Detach(), true, SharedPtr<ETQuery>()); }));
    EXPECT_TRUE(
        RaisesInternal("InvalidArgument", "", "ETree/Results/ETResultSet", [&] { ETResultSet(nullptr, false, tree); }));
    // A query the result set does not own stays the caller's.
    AutoPtr<AEQuery> kept = AEQueryOf({SQL_INTEGER});
    {
        ETResultSet resultSet(kept.Get(), false, tree);
    }
    EXPECT_EQ(1u, kept->CreateResultSetColumns()->GetColumnCount());
}

// Query results.

namespace {

class QueryResultTest : public ResultSetTest
{
protected:
    // A query result over result sets of these rows, for parameter sets 1,
    // 2, ...; the relations are kept in m_relations.
    AutoPtr<ETQueryResult> QueryResultOver(bool in_coalesce, const std::vector<Rows>& in_sets)
    {
        AutoPtr<ETQueryResult> result(new ETQueryResult(in_coalesce));
        for (const Rows& rows : in_sets)
        {
            ScriptedRelation* relation = nullptr;
            result->AddResult(ResultSetOver(rows, &relation), m_relations.size() + 1);
            m_relations.push_back(relation);
        }
        return result;
    }

    std::vector<bool> OpenStates() const
    {
        std::vector<bool> states;
        for (ScriptedRelation* relation : m_relations)
        {
            states.push_back(relation->IsOpen());
        }
        return states;
    }

    std::vector<ScriptedRelation*> m_relations;
};

} // namespace

TEST_F(QueryResultTest, ACoalescedResultReadsTheSetsInTurnWithOneCursorOpenAtATime)
{
    AutoPtr<ETQueryResult> result = QueryResultOver(true, {{}, {{1, 0}, {2, 0}}, {{3, 0}}});
    ASSERT_EQ(static_cast<Tavro::DSI::IResult*>(result.Get()), result->GetCurrentResult());
    result->SetCursorType(DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<bool>({true, false, false}), OpenStates());

    AutoPtr<Tavro::Support::SqlData> cell = IntegerCell();
    std::vector<int32_t> values;
    std::vector<std::vector<bool>> openWhileReading;
    while (result->Move(DSI_DIR_NEXT, 0))
    {
        result->RetrieveData(0, cell.Get(), 0, -1);
        int32_t value = 0;
        std::memcpy(&value, cell->GetBuffer(), sizeof(value));
        values.push_back(value);
        openWhileReading.push_back(OpenStates());
    }
    EXPECT_EQ(std::vector<int32_t>({1, 2, 3}), values);
    EXPECT_EQ((std::vector<std::vector<bool>>{{false, true, false}, {false, true, false}, {false, false, true}}),
              openWhileReading);
    EXPECT_EQ(std::vector<bool>({false, false, false}), OpenStates());
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "RetrieveData", "ETree/Results/ETQueryResult",
                               [&] { result->RetrieveData(0, cell.Get(), 0, -1); }));
    result->CloseCursor();
    for (ScriptedRelation* relation : m_relations)
    {
        EXPECT_EQ(1u, relation->m_closeCount);
    }
}

TEST_F(QueryResultTest, CountsSourceSetsAndStepsApartOrCoalesced)
{
    AutoPtr<ETQueryResult> apart = QueryResultOver(false, {{{1, 0}}, {{2, 0}}, {{3, 0}}});
    AutoPtr<ETQueryResult> coalesced = QueryResultOver(true, {{{1, 0}}, {{2, 0}}, {{3, 0}}});
    EXPECT_EQ(3u, apart->GetResultsCount());
    EXPECT_EQ(1u, coalesced->GetResultsCount());
    EXPECT_EQ(0u, ETQueryResult(false).GetResultsCount());
    EXPECT_EQ(nullptr, ETQueryResult(true).GetCurrentResult());

    uint64_t set = 0;
    EXPECT_FALSE(coalesced->GetSourceParameterSet(set));
    ETQueryResult single(true);
    single.AddResult(ResultSetOver({}), 4);
    EXPECT_TRUE(single.GetSourceParameterSet(set));
    EXPECT_EQ(4u, set);
    ETQueryResult withoutSet(true);
    withoutSet.AddResult(ResultSetOver({}), 0);
    EXPECT_FALSE(withoutSet.GetSourceParameterSet(set));

    // Apart: each result in turn, then none.
    std::vector<uint64_t> sets;
    std::vector<Tavro::DSI::IResult*> results;
    do
    {
        results.push_back(apart->GetCurrentResult());
        ASSERT_TRUE(apart->GetSourceParameterSet(set));
        sets.push_back(set);
    } while (apart->Next());
    EXPECT_EQ(std::vector<uint64_t>({1, 2, 3}), sets);
    EXPECT_EQ(3u, std::set<Tavro::DSI::IResult*>(results.begin(), results.end()).size());
    EXPECT_EQ(nullptr, apart->GetCurrentResult());
    EXPECT_FALSE(apart->GetSourceParameterSet(set));
    EXPECT_FALSE(apart->Next());
    apart->Reset();
    EXPECT_EQ(results.front(), apart->GetCurrentResult());

    EXPECT_FALSE(coalesced->Next());
    EXPECT_EQ(nullptr, coalesced->GetCurrentResult());
    coalesced->Reset();
    EXPECT_NE(nullptr, coalesced->GetCurrentResult());
}

TEST_F(QueryResultTest, AResultSetOfOtherColumnsIsRefusedAndTheOthersStay)
{
    AutoPtr<ETQueryResult> result = QueryResultOver(false, {{{1, 0}}});
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Results/ETQueryResult", [&] {
        result->AddResult(ResultSetOver({}, nullptr, {SQL_INTEGER, SQL_WVARCHAR}), 2);
    }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Results/ETQueryResult",
                               [&] { result->AddResult(ResultSetOver({}, nullptr, {SQL_INTEGER}), 2); }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Results/ETQueryResult",
                               [&] { result->AddResult(AutoPtr<ETResultSet>(), 2); }));
    EXPECT_EQ(1u, result->GetResultsCount());
    result->AddResult(ResultSetOver({}), 2);
    EXPECT_EQ(2u, result->GetResultsCount());
}

TEST_F(QueryResultTest, HoldsAtMost65535ResultSets)
{
    ETQueryResult result(false);
    AutoPtr<AEQuery> query = AEQueryOf({SQL_INTEGER});
    SharedPtr<ETQuery> tree = TreeOver(new ScriptedRelation(1, {}));
    for (size_t added = 0; added < ETQueryResult::MAX_RESULTS; ++added)
    {
        result.AddResult(AutoPtr<ETResultSet>(new ETResultSet(query.Get(), false, tree)), added + 1);
    }
    EXPECT_EQ(65535u, result.GetResultsCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "AddResult", "ETree/Results/ETQueryResult", [&] {
        result.AddResult(AutoPtr<ETResultSet>(new ETResultSet(query.Get(), false, tree)), 65536);
    }));
    EXPECT_EQ(65535u, result.GetResultsCount());
}

TEST_F(QueryResultTest, ACoalescedRowCountIsTheSumUnlessOneIsUnknown)
{
    AutoPtr<ETQueryResult> result = QueryResultOver(true, {{{1, 0}}, {{2, 0}, {3, 0}}});
    uint64_t count = 0;
    EXPECT_TRUE(result->HasRowCount());
    EXPECT_TRUE(result->GetRowCount(count));
    EXPECT_EQ(3u, count);
    m_relations[1]->m_isRowCountKnown = false;
    EXPECT_FALSE(result->HasRowCount());
    EXPECT_FALSE(result->GetRowCount(count));
    EXPECT_TRUE(ETQueryResult(true).HasRowCount());

    EXPECT_EQ(Tavro::DSI::RESULT_SET, result->GetResultType());
    EXPECT_EQ(&Tavro::DSI::ExecutedSQLInfo::SELECT_CURSOR, &result->GetExecutedSQLInfo());
    EXPECT_EQ(m_relations.size(), 2u);
    EXPECT_EQ(2u, result->GetSelectColumns()->GetColumnCount());
    EXPECT_TRUE(result->GetDataNeeded(1));
    std::set<uint32_t> columns{0};
    EXPECT_FALSE(result->IsBulkFetchSupported(columns));
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "BulkFetch", "ETree/Results/ETQueryResult",
                               [&] { result->BulkFetch(1, {}); }));
}

// A relation whose row count is the largest 64-bit number.
class HugeRelation : public ScriptedRelation
{
public:
    HugeRelation() : ScriptedRelation(2, {}) {}
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = UINT64_MAX;
        return true;
    }
};

TEST_F(QueryResultTest, ACoalescedRowCountThatWouldOverflowIsNone)
{
    ETQueryResult result(true);
    for (uint64_t set = 1; set <= 2; ++set)
    {
        result.AddResult(AutoPtr<ETResultSet>(new ETResultSet(AEQueryOf({SQL_INTEGER, SQL_INTEGER}).Detach(), true,
                                                              TreeOver(new HugeRelation()))),
                         set);
    }
    uint64_t count = 0;
    EXPECT_TRUE(result.HasRowCount());
    EXPECT_FALSE(result.GetRowCount(count));
}

// Result lists.

namespace {

// A list of results of which only the count and the position matter: its
// current result stands for parameter set position + 1.
class CountedResults : public Tavro::DSI::IResults
{
public:
    explicit CountedResults(uint16_t in_count) : m_count(in_count) {}

    Tavro::DSI::IResult* GetCurrentResult() override { return nullptr; }
    bool GetSourceParameterSet(uint64_t& out_index) const override
    {
        out_index = m_position + 1;
        return m_position < m_count;
    }
    uint16_t GetResultsCount() override { return m_count; }
    bool Next() override
    {
        if (m_position < m_count)
        {
            ++m_position;
        }
        return m_position < m_count;
    }
    void Reset() override { m_position = 0; }

private:
    uint16_t m_count;
    uint16_t m_position = 0;
};

AutoPtr<Tavro::DSI::IResults> ListOf(uint16_t in_results)
{
    return AutoPtr<Tavro::DSI::IResults>(new CountedResults(in_results));
}

} // namespace

TEST_F(QueryResultTest, ConcatenatedListsStepThroughEveryMemberAndCountThemAll)
{
    ETResults results;
    EXPECT_EQ(0u, results.GetResultsCount());
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_FALSE(results.Next());

    ETResults twoAndOne;
    twoAndOne.AddResults(ListOf(2));
    twoAndOne.AddResults(ListOf(1));
    EXPECT_EQ(3u, twoAndOne.GetResultsCount());
    std::vector<uint64_t> sets;
    uint64_t set = 0;
    twoAndOne.GetSourceParameterSet(set);
    sets.push_back(set);
    std::vector<bool> steps;
    for (int step = 0; step < 3; ++step)
    {
        steps.push_back(twoAndOne.Next());
        if (steps.back())
        {
            twoAndOne.GetSourceParameterSet(set);
            sets.push_back(set);
        }
    }
    EXPECT_EQ(std::vector<bool>({true, true, false}), steps);
    EXPECT_EQ(std::vector<uint64_t>({1, 2, 1}), sets);
    EXPECT_EQ(nullptr, twoAndOne.GetCurrentResult());
    twoAndOne.Reset();
    twoAndOne.GetSourceParameterSet(set);
    EXPECT_EQ(1u, set);
    EXPECT_TRUE(twoAndOne.Next());
    twoAndOne.GetSourceParameterSet(set);
    EXPECT_EQ(2u, set);
}

TEST_F(QueryResultTest, TheTotalStopsAt65535)
{
    ETResults results;
    results.AddResults(ListOf(65000));
    results.AddResults(ListOf(1000));
    EXPECT_EQ(65535u, results.GetResultsCount());
}
