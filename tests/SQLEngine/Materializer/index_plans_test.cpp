// The predicates a seek on an index answers, from filters built from SQL
// text over the table px: which predicate each key column takes, where the
// plan ends, and when there is none.
#include "../AEManipulator/manipulator_testing.h"
#include "../Indexes/conjuncts_testing.h"
#include "../ETree/index_testing.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ManipulatorTesting;
using IndexTesting::CollectConjuncts;
using Tavro::Support::AutoVector;

namespace {

// FakeIndexMetadata that also says which key positions take IS NULL.
class NullSeekingIndex : public IndexTesting::FakeIndexMetadata
{
public:
    NullSeekingIndex(std::vector<Tavro::DSI::IColumn*> in_keys, bool in_canSeekOnPrefix,
                     std::vector<int32_t> in_conditionsPerKey, bool in_canSeekNull)
        : FakeIndexMetadata(std::move(in_keys), in_canSeekOnPrefix, std::move(in_conditionsPerKey), {}),
          m_canSeekNull(in_canSeekNull)
    {
    }
    bool CanSeekNull(uint16_t) const override { return m_canSeekNull; }

private:
    bool m_canSeekNull;
};

constexpr int32_t EVERY_CONDITION = DSIEXT_COND_NOT_NULL | DSIEXT_COND_RANGE | DSIEXT_COND_IN_SET | DSIEXT_COND_PREFIX;
constexpr int32_t NO_NOT_NULL = DSIEXT_COND_RANGE | DSIEXT_COND_IN_SET | DSIEXT_COND_PREFIX;

struct PlanCase
{
    std::string m_conjuncts;
    std::vector<uint16_t> m_keys;
    // The plan as "type column" entries, or "none".
    std::string m_expected;
    bool m_canSeekOnPrefix = true;
    int32_t m_conditions = EVERY_CONDITION;
    // Predicates (by extraction order) excluded from the plan.
    std::set<size_t> m_excluded = {};
};

class IndexPlanTest : public ManipulatorTest
{
protected:
    // px: a, b INTEGER; sm SMALLINT; s WVARCHAR(20).
    IndexPlanTest()
    {
        m_catalog->m_tables.push_back({L"",
                                       L"",
                                       L"px",
                                       {L"a", L"b", L"sm", L"s"},
                                       {},
                                       {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_SMALLINT}, {SQL_WVARCHAR, 20}}});
        m_catalog->m_tables.push_back({L"", L"", L"qx", {L"a", L"z"}, {}, {{SQL_INTEGER}, {SQL_INTEGER}}});
        Reengine();
    }

    std::string Plan(const PlanCase& in_case)
    {
        AENode* root = Tree("SELECT 1 FROM px WHERE " + in_case.m_conjuncts);
        AERelationalExpr* table = Relation(root, AE_NT_RX_TABLE);
        std::vector<AEBooleanExpr*> conjuncts;
        CollectConjuncts(Relation(root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond(), conjuncts);
        AutoVector<AEIndexablePredicate> predicates;
        AEIndexUtilities::ExtractIndexablePredicates(table, conjuncts, predicates);
        std::vector<Tavro::DSI::IColumn*> keys;
        for (uint16_t key : in_case.m_keys)
        {
            keys.push_back(table->GetColumn(key));
        }
        NullSeekingIndex index(keys, in_case.m_canSeekOnPrefix,
                               std::vector<int32_t>(in_case.m_keys.size(), in_case.m_conditions), true);
        std::set<AEIndexablePredicate*> excluded;
        for (size_t position : in_case.m_excluded)
        {
            excluded.insert(predicates[position]);
        }
        std::vector<AEIndexablePredicate*> plan{predicates.empty() ? nullptr : predicates[0]};
        const bool found = ETIndexSeekPlanner::GetPredicateUsagePlanForIndex(table->GetAsTable(), index, predicates,
                                                                            excluded, plan);
        if (!found)
        {
            return plan.empty() ? "none" : "none, yet a plan";
        }
        std::string text;
        for (AEIndexablePredicate* predicate : plan)
        {
            tavro_wstring column;
            table->GetColumn(predicate->GetIndexedColumn().second)->GetName(column);
            text += (text.empty() ? "" : "; ") + std::to_string(predicate->GetPredicateType()) + " " +
                    column.GetAsUTF8();
        }
        return text;
    }
};

TEST_F(IndexPlanTest, EachKeyTakesItsBestPredicateUntilThePlanEnds)
{
    const std::vector<PlanCase> cases = {
        {"a = 1 AND b > 5", {0, 1}, "1 a; 2 b"},
        {"a > 1 AND b = 5", {0, 1}, "2 a"},
        {"b = 5", {0, 1}, "none"},
        {"a = 1", {0, 1}, "1 a"},
        {"a = 1", {0, 1}, "none", false},
        {"a = 1 AND a IN (1, 2)", {0, 1}, "1 a"},
        // With the equality excluded the IN list serves the key.
        {"a = 1 AND a IN (1, 2)", {0, 1}, "16 a", true, EVERY_CONDITION, {0}},
        // Excluded predicates still serve a key nothing else serves.
        {"a = 1", {0}, "1 a", true, EVERY_CONDITION, {0}},
        // An INTEGER bound may not fit a SMALLINT key, whose index would
        // then return its nulls; IS NOT NULL support lifts the test.
        {"sm < 100000", {2}, "none", true, NO_NOT_NULL},
        {"sm < 100000", {2}, "2 sm"},
        {"sm < 100000 AND sm > CAST(1 AS SMALLINT)", {2}, "2 sm", true, NO_NOT_NULL},
        {"a IS NULL AND b = 3", {0, 1}, "4 a; 1 b"},
        {"a IS NOT NULL AND a > 3", {0}, "2 a"},
        {"a = 1 AND s LIKE 'k%'", {0, 3}, "1 a; 32 s"},
        {"a = 1 AND s LIKE 'k%'", {0, 3}, "1 a", true, DSIEXT_COND_RANGE},
        {"a = 1 AND b = 2 AND sm = 3", {0, 1, 2}, "1 a; 1 b; 1 sm"},
    };
    for (const PlanCase& test : cases)
    {
        EXPECT_EQ(test.m_expected, Plan(test)) << test.m_conjuncts;
    }
}

// A key column is found by its name; one the table lacks is an invalid
// argument.
TEST_F(IndexPlanTest, AKeyColumnIsTheTablesColumnOfItsName)
{
    AERelationalExpr* px = Relation(Tree("SELECT 1 FROM px"), AE_NT_RX_TABLE);
    AERelationalExpr* qx = Relation(Tree("SELECT 1 FROM qx"), AE_NT_RX_TABLE);
    DSIExtResultSet& table = *px->GetAsTable()->GetTable();
    EXPECT_EQ(0, ETIndexSeekPlanner::FindIndexOfColumn(*qx->GetColumn(0), table));
    EXPECT_EQ(2, ETIndexSeekPlanner::FindIndexOfColumn(*px->GetColumn(2), table));
    const std::string error = ErrorOf([&] { ETIndexSeekPlanner::FindIndexOfColumn(*qx->GetColumn(1), table); });
    EXPECT_EQ("error: InvalidArgument|ETIndexSeekPlanner\n", error);
}

} // namespace
