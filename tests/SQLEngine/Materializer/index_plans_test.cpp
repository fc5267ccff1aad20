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
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/DSIExtSeekCondition.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/Indexes/ETInSCG.h"
#include "SQLEngine/ETree/Indexes/ETRangeSCG.h"
#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <cstring>
#include <map>
#include <memory>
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
    // The empty last argument of the base is the same for every index here; the null flag is a
    // single value for the whole index.
    NullSeekingIndex(std::vector<Tavro::DSI::IColumn*> in_keys, bool in_canSeekOnPrefix,
                     std::vector<int32_t> in_conditionsPerKey, bool in_canSeekNull)
        : FakeIndexMetadata(std::move(in_keys), in_canSeekOnPrefix, std::move(in_conditionsPerKey), {}),
          m_canSeekNull(in_canSeekNull)
    {
    }
    // The key position is ignored, so an index takes IS NULL on all of its key columns or on none.
    bool CanSeekNull(uint16_t) const override { return m_canSeekNull; }

private:
    bool m_canSeekNull;
};

// The two masks differ only in DSIEXT_COND_NOT_NULL. The case "sm < 100000" turns on that bit: it
// has the plan "2 sm" with this mask and none with the other.
constexpr int32_t EVERY_CONDITION = DSIEXT_COND_NOT_NULL | DSIEXT_COND_RANGE | DSIEXT_COND_IN_SET | DSIEXT_COND_PREFIX;
constexpr int32_t NO_NOT_NULL = DSIEXT_COND_RANGE | DSIEXT_COND_IN_SET | DSIEXT_COND_PREFIX;

// The cases fill this by position in braces, so the order of the members matters, and a new one
// belongs at the end with a default value.
struct PlanCase
{
    // The text put after WHERE in a select from px; its top-level ANDs are split into the
    // conjuncts offered to the index.
    std::string m_conjuncts;
    // Positions of px's columns in the order of the index's keys: {0, 3} is an index on a, then s.
    std::vector<uint16_t> m_keys;
    // The plan as "type column" entries, or "none".
    std::string m_expected;
    bool m_canSeekOnPrefix = true;
    // One mask for the whole index: MakePlan repeats it for each key column.
    int32_t m_conditions = EVERY_CONDITION;
    // Predicates (by extraction order) excluded from the plan.
    std::set<size_t> m_excluded = {};
};

// MakePlan leaves the table, the predicates and the index of the latest case in the members,
// because a plan only points at predicates and the generator tests go on to use all three.
class IndexPlanTest : public ManipulatorTest
{
protected:
    // px: a, b INTEGER; sm SMALLINT; s WVARCHAR(20).
    IndexPlanTest()
    {
        // The cases name columns by position, 0 for a up to 3 for s, so reordering or inserting
        // columns here changes what their key lists mean.
        m_catalog->m_tables.push_back({L"",
                                       L"",
                                       L"px",
                                       {L"a", L"b", L"sm", L"s"},
                                       {},
                                       {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_SMALLINT}, {SQL_WVARCHAR, 20}}});
        // qx shares the name a with px, while z exists only here; the lookup test needs one column
        // of each sort.
        m_catalog->m_tables.push_back({L"", L"", L"qx", {L"a", L"z"}, {}, {{SQL_INTEGER}, {SQL_INTEGER}}});
        Reengine();
    }

    // The plan of the case's index for its conjuncts over px.
    bool MakePlan(const PlanCase& in_case, std::vector<AEIndexablePredicate*>& out_plan)
    {
        AENode* root = Tree("SELECT 1 FROM px WHERE " + in_case.m_conjuncts);
        m_table = Relation(root, AE_NT_RX_TABLE);
        std::vector<AEBooleanExpr*> conjuncts;
        CollectConjuncts(Relation(root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond(), conjuncts);
        // The predicates of the case before go away here, so a plan made by an earlier call must
        // not be read after this point.
        m_predicates.DeleteClear();
        AEIndexUtilities::ExtractIndexablePredicates(m_table, conjuncts, m_predicates);
        std::vector<Tavro::DSI::IColumn*> keys;
        for (uint16_t key : in_case.m_keys)
        {
            keys.push_back(m_table->GetColumn(key));
        }
        // The index is built anew for each case and always accepts IS NULL, which is why "a IS
        // NULL AND b = 3" can start its plan with a.
        m_index = std::make_unique<NullSeekingIndex>(
            keys, in_case.m_canSeekOnPrefix, std::vector<int32_t>(in_case.m_keys.size(), in_case.m_conditions), true);
        std::set<AEIndexablePredicate*> excluded;
        for (size_t position : in_case.m_excluded)
        {
            // Excluded positions count the predicates in the order they were extracted and are not
            // range checked: a case may only name positions that its conjuncts really produce.
            excluded.insert(m_predicates[position]);
        }
        return ETIndexSeekPlanner::GetPredicateUsagePlanForIndex(m_table->GetAsTable(), *m_index, m_predicates,
                                                                 excluded, out_plan);
    }

    std::string Plan(const PlanCase& in_case)
    {
        // A plan left from before must be cleared.
        std::vector<AEIndexablePredicate*> plan{nullptr};
        const bool found = MakePlan(in_case, plan);
        if (!found)
        {
            // A failed call has to empty the plan too. If the null entry put in beforehand
            // survives, the text differs from "none" and the case fails.
            return plan.empty() ? "none" : "none, yet a plan";
        }
        std::string text;
        for (AEIndexablePredicate* predicate : plan)
        {
            tavro_wstring column;
            m_table->GetColumn(predicate->GetIndexedColumn().second)->GetName(column);
            // The predicate type is printed as its number. As the cases show, = gives 1, a range
            // 2, IS NULL 4, an IN list 16 and a LIKE prefix 32, so "a = 1 AND b > 5" reads "1 a; 2
            // b".
            text += (text.empty() ? "" : "; ") + std::to_string(predicate->GetPredicateType()) + " " +
                    column.GetAsUTF8();
        }
        return text;
    }

    AERelationalExpr* m_table = nullptr;
    // Owns the predicates that plans and exclusion sets point to.
    AutoVector<AEIndexablePredicate> m_predicates;
    // Held by the fixture rather than by MakePlan, since the generator is created from it after
    // MakePlan has returned.
    std::unique_ptr<NullSeekingIndex> m_index;
};

// Keys are served from the first on. For keys a, b an equality on a lets b follow, but "a > 1 AND
// b = 5" stops at "2 a" because a range ends the plan, and "b = 5" alone has none because a is
// unserved. "a = 1" covers only part of the key, so it needs an index that can seek on a prefix.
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
    // The column object belongs to qx and the table is px, so a match here can only come from the
    // name a, not from the identity of the column.
    EXPECT_EQ(0, ETIndexSeekPlanner::FindIndexOfColumn(*qx->GetColumn(0), table));
    EXPECT_EQ(2, ETIndexSeekPlanner::FindIndexOfColumn(*px->GetColumn(2), table));
    const std::string error = ErrorOf([&] { ETIndexSeekPlanner::FindIndexOfColumn(*qx->GetColumn(1), table); });
    EXPECT_EQ("error: InvalidArgument|ETIndexSeekPlanner\n", error);
}

// INTEGER keys as numbers, NULL as "null".
std::string KeyText(const DSIExtKeySegment& in_segment)
{
    // Null is tested first so that the data of a null segment is never read.
    if (in_segment.IsNull())
    {
        return "null";
    }
    int32_t value = 0;
    // Copies four bytes whatever the length of the segment, so equality, range and IN keys in
    // these cases must be INTEGER columns. The text column s appears only as a prefix, which is
    // printed without this function.
    std::memcpy(&value, in_segment.m_data, sizeof(value));
    return std::to_string(value);
}

// The bracket stands before the value at both ends: "[5, (9" means from 5 inclusive to 9
// exclusive. The value of an open end is not looked at.
std::string EndpointText(DSIExtRangeEndpointType in_type, const DSIExtKeySegment& in_value)
{
    switch (in_type)
    {
    case DSIEXT_ENDPOINT_INCLUSIVE:
        return "[" + KeyText(in_value);
    case DSIEXT_ENDPOINT_EXCLUSIVE:
        return "(" + KeyText(in_value);
    default:
        return "open";
    }
}

// The equality keys of the generated seek, then its last-column condition.
std::string ConditionText(const DSIExtSeekCondition& in_condition)
{
    std::string text;
    for (const DSIExtKeySegment& segment : in_condition.GetSegments())
    {
        text += (text.empty() ? "" : " ") + KeyText(segment);
    }
    // Without a condition on the last column the equality keys are the whole seek, as in "1 2" for
    // "a = 1 AND b = 2".
    if (!in_condition.HasLastColumnCondition())
    {
        return text;
    }
    const DSIExtColumnCondition& last = in_condition.GetLastColumnCondition();
    // The space is needed only after equality keys: "7 in 1 2" with one, "in 1 2 3" without.
    text += text.empty() ? "" : " ";
    switch (last.GetConditionType())
    {
    case DSIEXT_COND_RANGE:
    {
        const DSIExtColumnRangeCondition& range = last.GetAsColumnRange();
        return text + "range " + EndpointText(range.GetMinimumType(), range.GetMinimumSegment()) + ", " +
               EndpointText(range.GetMaximumType(), range.GetMaximumSegment());
    }
    case DSIEXT_COND_IN_SET:
    {
        text += "in";
        for (const DSIExtKeySegment& segment : last.GetAsColumnInSet().GetKeySegments())
        {
            text += " " + KeyText(segment);
        }
        return text;
    }
    case DSIEXT_COND_PREFIX:
        return text + "prefix " + last.GetAsColumnPrefix().GetPrefix().GetAsUTF8();
    // Any type not handled above is printed as "not null", so a further condition type needs its
    // own case to be told apart.
    default:
        return text + "not null";
    }
}

class SeekGeneratorTest : public IndexPlanTest
{
protected:
    static std::string KindOf(ETSeekConditionGenerator& in_generator)
    {
        // The name tells which class the planner chose; whatever is neither a range nor an IN
        // generator is reported under the base name.
        if (nullptr != dynamic_cast<ETRangeSCG*>(&in_generator))
        {
            return "ETRangeSCG";
        }
        return (nullptr != dynamic_cast<ETInSCG*>(&in_generator)) ? "ETInSCG" : "ETSeekConditionGenerator";
    }

    // Nothing here asks the executor for anything: any non-null one.
    SeekGeneratorTest()
        : m_context(SharedContextOf(*m_engine), reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get())),
          m_materializer(&m_context)
    {
        m_context.SetWarningListener(&m_warnings);
        // Installed for the length of one test and deleted in the destructor, so that each test
        // starts with a factory of its own.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~SeekGeneratorTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // Static because it runs in the initializer list, before this class's members exist. The
    // context is created first, then handed out.
    static SharedPtr<DSIExtDataEngineContext> SharedContextOf(FerrowTest::MemoryDataEngine& io_engine)
    {
        io_engine.CreateContext();
        return io_engine.GetSharedContext();
    }

    // The generator's node type and its first generated condition, or the
    // planning failure.
    std::string Generated(const PlanCase& in_case)
    {
        std::vector<AEIndexablePredicate*> plan;
        if (!MakePlan(in_case, plan))
        {
            return "no plan";
        }
        // Uses the table and index that MakePlan has just set, so it must follow a successful
        // MakePlan for the same case.
        AutoPtr<ETSeekConditionGenerator> generator =
            ETIndexSeekPlanner::CreateSeekConditionGenerator(m_table, *m_index, plan, &m_materializer);
        generator->Open();
        const ETSeekConditionStatus status = generator->GenerateSeekCondition();
        // The condition is read only when there is a match, and it is turned into text before the
        // generator is closed.
        const std::string text = KindOf(*generator) + ": " +
                                 ((ET_SEEK_CONDITION_NO_MATCH == status)
                                      ? std::string("no match")
                                      : ConditionText(generator->GetGeneratedSeekCondition()));
        generator->Close();
        return text;
    }

    FerrowTest::QuietWarningListener m_warnings;
    // Must stay declared before m_materializer, which is constructed with its address.
    DSIExtExecutorContext m_context;
    ETTavroMaterializer m_materializer;
};

TEST_F(SeekGeneratorTest, APlanGivesTheGeneratorOfItsLastPredicate)
{
    // The expected plan is left empty because Generated does not read it; the second string of the
    // pair is compared. For "a = 1 AND b >= 5 AND b < 9" the equality gives the segment 1 and both
    // bounds on b merge into one range, hence "1 range [5, (9".
    const std::vector<std::pair<PlanCase, std::string>> cases = {
        {{"a = 1 AND b = 2", {0, 1}, ""}, "ETSeekConditionGenerator: 1 2"},
        {{"a = 1 AND b > 5", {0, 1}, ""}, "ETRangeSCG: 1 range (5, open"},
        {{"a = 1 AND b >= 5 AND b < 9", {0, 1}, ""}, "ETRangeSCG: 1 range [5, (9"},
        {{"b <= 3", {1}, ""}, "ETRangeSCG: range open, [3"},
        // The values of an IN list sorted by the key's comparator, once each.
        {{"a IN (3, 1, 2, 1)", {0}, ""}, "ETInSCG: in 1 2 3"},
        {{"a = 7 AND b IN (2, 1)", {0, 1}, ""}, "ETInSCG: 7 in 1 2"},
        {{"a IS NOT NULL", {0}, ""}, "ETSeekConditionGenerator: not null"},
        {{"a = 1 AND s LIKE 'k%'", {0, 3}, ""}, "ETSeekConditionGenerator: 1 prefix k"},
        // A key sought IS NULL has no data source: a NULL segment.
        {{"a IS NULL AND b = 3", {0, 1}, ""}, "ETSeekConditionGenerator: null 3"},
        // An equality with NULL matches nothing.
        {{"a = NULL", {0}, ""}, "ETSeekConditionGenerator: no match"},
    };
    for (const auto& test : cases)
    {
        // Stays empty when generating raises an error, so such a case fails both checks and the
        // loop still goes on to the next.
        std::string generated;
        EXPECT_EQ("", ErrorOf([&] { generated = Generated(test.first); })) << test.first.m_conjuncts;
        EXPECT_EQ(test.second, generated) << test.first.m_conjuncts;
    }
}

TEST_F(SeekGeneratorTest, AnEmptyPlanIsRefused)
{
    std::vector<AEIndexablePredicate*> plan;
    // Planning a valid case first sets the table and the index, which leaves the empty plan as the
    // only invalid argument below.
    ASSERT_TRUE(MakePlan({"a = 1", {0}, ""}, plan));
    const std::string error = ErrorOf([&] {
        ETIndexSeekPlanner::CreateSeekConditionGenerator(m_table, *m_index, std::vector<AEIndexablePredicate*>(),
                                                         &m_materializer);
    });
    EXPECT_EQ("error: InvalidArgument|ETIndexSeekPlanner\n", error);
}

} // namespace
