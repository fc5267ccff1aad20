// Filter placement, select insertion and removal and join conversion over
// trees built from SQL text, each operation followed by the consistency
// check of the tree.
#include "manipulator_testing.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExtPassdownInformation.h"

using namespace ManipulatorTesting;

namespace {

// A driver's answers to the two pass-down questions.
class AnsweringPassdown : public Tavro::SQLEngine::DSIExtPassdownInformation
{
public:
    // Both answers are fixed when the object is made and do not depend on the expression asked
    // about, so a test case steers the placement by the two flags alone.
    AnsweringPassdown(bool in_takesFilter, bool in_takesJoin) : m_takesFilter(in_takesFilter), m_takesJoin(in_takesJoin)
    {
    }
    // The argument's type picks the overload: a boolean expression asks about a filter, a
    // relational one about a join.
    bool CanHandlePassdown(AEBooleanExpr*) override { return m_takesFilter; }
    bool CanHandlePassdown(AERelationalExpr*) override { return m_takesJoin; }

private:
    bool m_takesFilter;
    bool m_takesJoin;
};

// The tests keep raw node pointers across an operation to prove that the very same node was moved
// and not copied. Positions passed to the helpers are pre-order counts over the current tree; once
// nodes have moved, an index may name another node than before, so lookups are repeated after each
// operation.
class FilterPlacementTest : public ManipulatorTest
{
protected:
    // The index counts all select nodes in pre-order, those of HAVING and those inserted by a push
    // included. The default 0 is the topmost one, which in most of the trees here is the WHERE
    // select and still is after another select has been inserted below it.
    static AEBooleanExpr* WhereCondition(AENode* in_root, size_t in_index = 0)
    {
        return Relation(in_root, AE_NT_RX_SELECT, in_index)->GetAsSelect()->GetSelectCond();
    }

    // The comparison at that pre-order position.
    static AEBooleanExpr* Comparison(AENode* in_root, size_t in_index)
    {
        return Condition(in_root, AE_NT_BX_COMPARISON, in_index);
    }

    // Passed by the tests that do not vary the driver's answers.
    Tavro::SQLEngine::DSIExtPassdownInformation m_basePassdown;
};

// "AEComparison: EQ" over two single-column lists, as the tree text shows it.
std::vector<std::string> Equal(const std::string& in_left, const std::string& in_right, size_t in_level)
{
    // The level is that of the comparison line; its two lists stand one level deeper and the
    // operands two, whatever depth the caller asks for.
    const std::string indent(4 * in_level, ' ');
    return {indent + "AEComparison: EQ", indent + "    AEValueList", indent + "        " + in_left,
            indent + "    AEValueList", indent + "        " + in_right};
}

std::string Joined(const std::vector<std::vector<std::string>>& in_parts)
{
    // Flattens the groups first, so that the five lines of Equal can be set between single lines
    // of an outline.
    std::vector<std::string> lines;
    for (const auto& part : in_parts)
    {
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return Lines(lines);
}

// Column lines without indentation, so that one text serves at any depth.
const std::string TA = "AEColumn: \"t\".\"a\"";
const std::string UA = "AEColumn: \"u\".\"a\"";
const std::string WA = "AEColumn: \"w\".\"a\"";

// Fits numbers written without a sign. A negative one is built as a negation over a signed literal
// and would need other lines.
std::string Literal(int in_value)
{
    return "AELiteral: " + std::to_string(in_value) + "; Unsigned Integer Literal";
}

} // namespace

TEST_F(FilterPlacementTest, ExtractionFromAnAndAtAnyDepthLeavesTheOtherOperand)
{
    AENode* root = Tree("SELECT t.a FROM t, u WHERE t.a = 1 AND (t.b = 2 AND (t.c = 3 AND t.d = 4))");
    // Comparisons count from 0 in reading order here: t.a = 1, t.b = 2, t.c = 3, t.d = 4. Index 2
    // is the left operand of the innermost AND.
    AEBooleanExpr* third = Comparison(root, 2);
    AutoPtr<AEBooleanExpr> extracted = AETreeManipulator::ProcessFilter(third);
    // The result is the node itself, now owned by the caller, with its parent cleared and marked
    // as optimized.
    ASSERT_EQ(third, extracted.Get());
    EXPECT_TRUE(extracted->HasBeenOptimized());
    EXPECT_EQ(nullptr, extracted->GetParent());
    const std::string c = "AEColumn: \"t\".\"c\"";
    EXPECT_EQ(Joined({Equal(c, Literal(3), 0)}), Checked(extracted.Get()));
    const std::string text = Checked(root);
    EXPECT_EQ(std::string::npos, text.find("\"t\".\"c\"")) << text;
    // The innermost AND is gone; t.d = 4 stands in its place as the right
    // operand of the middle AND.
    EXPECT_EQ(2u, NodesOfType(root, AE_NT_BX_AND).size());
    AEBinaryBooleanExpr* middle = Condition(root, AE_NT_BX_AND, 1)->GetAsBinaryBooleanExpr();
    // With t.c = 3 gone, t.d = 4 has moved from position 3 to position 2. The link from the AND to
    // its operand and the operand's parent pointer are checked separately, because each is a field
    // of its own and one could be left stale.
    EXPECT_EQ(Comparison(root, 2), middle->GetRightOperand());
    EXPECT_EQ(middle, middle->GetRightOperand()->GetParent());
}

// An operand of AND can be taken out and applied elsewhere, as each row must satisfy it anyway.
// Under OR that fails: without a = 1, a row with a = 1 and b = 3 would be lost. Under NOT the
// operand alone means the opposite.
TEST_F(FilterPlacementTest, NothingIsExtractedFromAnOrOrANot)
{
    for (const char* sql : {"SELECT a FROM t WHERE a = 1 OR b = 2", "SELECT a FROM t WHERE NOT a = 1"})
    {
        AENode* root = Tree(sql);
        const std::string before = TreeText(root);
        AEBooleanExpr* comparison = Comparison(root, 0);
        // Called directly with the parent and the operand to see the refusal itself: a null
        // result, and a tree that is unchanged.
        EXPECT_TRUE(AETreeManipulator::CleanUpAtFilterRemoval(comparison->GetParent(), comparison).IsNull()) << sql;
        EXPECT_EQ(before, Checked(root)) << sql;
    }
}

TEST_F(FilterPlacementTest, AWholeSelectConditionLeavesTrue)
{
    AENode* root = Tree("SELECT a FROM t WHERE a = 1");
    // The comparison is the entire condition, so there is no other operand to move up. The select
    // must still hold a condition, and a TRUE node that is already marked as optimized fills the
    // place.
    AutoPtr<AEBooleanExpr> extracted = AETreeManipulator::ProcessFilter(WhereCondition(root));
    EXPECT_EQ(AE_NT_BX_COMPARISON, extracted->GetNodeType());
    AEBooleanExpr* left = WhereCondition(root);
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, left->GetNodeType());
    EXPECT_TRUE(left->HasBeenOptimized());
    Checked(root);
}

TEST_F(FilterPlacementTest, IntoASelectTrueTakesTheFilterWholeElseAnAndWithTheFilterLeft)
{
    // HAVING becomes a select above the aggregate and WHERE one below it. In pre-order the HAVING
    // select is therefore number 0 and the WHERE select number 1.
    AENode* root = Tree("SELECT a FROM t WHERE a = 1 GROUP BY a HAVING SUM(b) > 2");
    AERelationalExpr* having = Relation(root, AE_NT_RX_SELECT, 0);
    AERelationalExpr* where = Relation(root, AE_NT_RX_SELECT, 1);
    AEBooleanExpr* filter = WhereCondition(root, 1);

    // The target is the caller's choice, here the select higher up. Its condition is not TRUE, so
    // the filter joins it under a new AND, while the select it came from is left with TRUE.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, having);
    Checked(root);
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, where->GetAsSelect()->GetSelectCond()->GetNodeType());
    AEBooleanExpr* condition = having->GetAsSelect()->GetSelectCond();
    ASSERT_EQ(AE_NT_BX_AND, condition->GetNodeType());
    // The side matters to code that looks operands up: the incoming filter goes left and the
    // condition already there goes right.
    EXPECT_EQ(filter, condition->GetAsAnd()->GetLeftOperand());
    EXPECT_EQ(AE_NT_BX_COMPARISON, condition->GetAsAnd()->GetRightOperand()->GetNodeType());
    EXPECT_TRUE(filter->HasBeenOptimized());

    // Back down: the AND gives way to the HAVING condition, and the filter
    // replaces the TRUE.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, where);
    Checked(root);
    EXPECT_EQ(filter, where->GetAsSelect()->GetSelectCond());
    // No AND with a single operand stays behind; the former right operand is the whole HAVING
    // condition again.
    EXPECT_EQ(AE_NT_BX_COMPARISON, having->GetAsSelect()->GetSelectCond()->GetNodeType());
    EXPECT_TRUE(NodesOfType(root, AE_NT_BX_AND).empty());
}

TEST_F(FilterPlacementTest, AnInnerJoinAndsTheFilterIntoItsCondition)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a WHERE t.b = u.f");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    AEBooleanExpr* filter = WhereCondition(root);
    // The WHERE clause lies above the join, and an inner join keeps just the rows that meet its
    // condition, so t.b = u.f can be tested there with the same result. The condition becomes t.b
    // = u.f AND t.a = u.a.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, join);
    Checked(root);
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType());
    AEBooleanExpr* condition = join->GetAsJoin()->GetJoinCond();
    ASSERT_EQ(AE_NT_BX_AND, condition->GetNodeType());
    EXPECT_EQ(filter, condition->GetAsAnd()->GetLeftOperand());

    // Its condition taken out whole, the join holds TRUE, which the next
    // filter replaces.
    AutoPtr<AEBooleanExpr> former = AETreeManipulator::ProcessFilter(condition);
    Checked(root);
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, join->GetAsJoin()->GetJoinCond()->GetNodeType());
    // A filter without parent is handed over with the push.
    AutoPtr<AEBooleanExpr> taken = former->GetAsAnd()->TakeLeftOperand();
    // A filter without a parent is the kind PushToJoin takes over from the caller. A leftover
    // pointer would name the AND, which is no longer part of the tree and belongs to former.
    taken->SetParent(nullptr);
    // Ownership has to be given up before the push. The join owns the node afterwards, and an
    // AutoPtr still holding it would delete it a second time.
    AEBooleanExpr* left = taken.Detach();
    AETreeManipulator::PushToJoin(left, join);
    Checked(root);
    EXPECT_EQ(left, join->GetAsJoin()->GetJoinCond());
}

TEST_F(FilterPlacementTest, AnInnerJoinDropsAFilterEquivalentToItsCondition)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a WHERE t.a = u.a");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    // The join already tests t.a = u.a, so a second copy would reject no further row. The filter
    // leaves the WHERE select and is not added to the join; the test therefore keeps no pointer to
    // it.
    AETreeManipulator::PushDownFilter(&m_basePassdown, WhereCondition(root), join);
    Checked(root);
    EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType());
    EXPECT_EQ(AE_NT_BX_COMPARISON, join->GetAsJoin()->GetJoinCond()->GetNodeType());
    // Two comparisons before the push, one after: the copy has left the tree altogether and was
    // not just moved elsewhere.
    EXPECT_EQ(1u, NodesOfType(root, AE_NT_BX_COMPARISON).size());
}

TEST_F(FilterPlacementTest, AFilterInsideTheJoinConditionStaysMarked)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a AND t.b = 1");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    const std::string before = TreeText(root);
    // Comparison 1 is t.b = 1, the second operand of the ON condition. It already stands where the
    // push would put it, so the tree stays as it is and just the mark is set.
    AEBooleanExpr* inner = Comparison(root, 1);
    AETreeManipulator::PushToJoin(inner, join);
    EXPECT_EQ(before, Checked(root));
    EXPECT_TRUE(inner->HasBeenOptimized());
}

TEST_F(FilterPlacementTest, OuterJoinsGetTheFilterInANewSelectAboveThem)
{
    for (const char* type : {"LEFT", "RIGHT", "FULL"})
    {
        AENode* root = Tree(std::string("SELECT t.a FROM t ") + type + " JOIN u ON t.a = u.a WHERE u.f = 1");
        AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
        AEBooleanExpr* filter = WhereCondition(root);
        // Adding the filter to the ON condition would change the result. In the LEFT JOIN a row of
        // t whose match fails u.f = 1 would come back with nulls for u, where the WHERE clause
        // drops it. The filter therefore has to be tested after the join, in a select of its own.
        AETreeManipulator::PushDownFilter(&m_basePassdown, filter, join);
        Checked(root);
        AENode* newSelect = join->GetParent();
        ASSERT_EQ(AE_NT_RX_SELECT, newSelect->GetNodeType()) << type;
        EXPECT_EQ(filter, newSelect->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond()) << type;
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType()) << type;
        // The original select is not removed: it holds TRUE and is the parent of the new one, even
        // though the two stand directly above each other.
        EXPECT_EQ(Relation(root, AE_NT_RX_SELECT, 0), newSelect->GetParent()) << type;
        EXPECT_EQ(AE_NT_BX_COMPARISON, join->GetAsJoin()->GetJoinCond()->GetNodeType()) << type;
    }
}

// An outer join returns the rows its ON condition rejects, null-extended; a
// WHERE filter equal to that condition removes them again, so it must not be
// dropped as a copy of the condition.
TEST_F(FilterPlacementTest, AnOuterJoinKeepsAFilterEquivalentToItsCondition)
{
    // The further table w puts a cross join between the WHERE select and the outer join, so the
    // new select has to be inserted as an operand of that cross join. For a row of t with a = 5
    // and no match in u, the join returns null for u.a and the filter then removes the row.
    AENode* root = Tree("SELECT * FROM t LEFT JOIN u ON t.a = u.a, w WHERE t.a = u.a");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    AEBooleanExpr* filter = WhereCondition(root);
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, join);
    const std::string text = Checked(root);
    AENode* newSelect = join->GetParent();
    ASSERT_EQ(AE_NT_RX_SELECT, newSelect->GetNodeType()) << text;
    EXPECT_EQ(filter, newSelect->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond());
    EXPECT_EQ(AE_NT_RX_CROSSJOIN, newSelect->GetParent()->GetNodeType());
    // Both comparisons must be there, the join's own condition and the filter above it. A count of
    // 1 would mean that the filter had been dropped as a copy, as an inner join does.
    EXPECT_EQ(2u, NodesOfType(root, AE_NT_BX_COMPARISON).size()) << text;
}

TEST_F(FilterPlacementTest, ACrossJoinUnderASelectWithAnEquivalentConditionLeavesItInPlace)
{
    AENode* root = Tree("SELECT t.a FROM t, u WHERE t.a = u.a");
    const std::string before = TreeText(root);
    AEBooleanExpr* filter = WhereCondition(root);
    // The select directly above the cross join already holds this very filter as its condition.
    // There is nothing to move, so the outline stays the same and the filter is just marked.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, Relation(root, AE_NT_RX_CROSSJOIN));
    EXPECT_EQ(before, Checked(root));
    EXPECT_TRUE(filter->HasBeenOptimized());
}

TEST_F(FilterPlacementTest, ACrossJoinTakesTheFilterIntoTheSelectAboveOrANewOne)
{
    {
        AENode* root = Tree("SELECT t.a FROM t, u WHERE t.a = u.a AND t.b = 1");
        // Index 1 is t.b = 1. It is taken out of the AND and put back into the same select as the
        // left operand, so the condition now reads t.b = 1 AND t.a = u.a.
        AEBooleanExpr* filter = Comparison(root, 1);
        AETreeManipulator::PushDownFilter(&m_basePassdown, filter, Relation(root, AE_NT_RX_CROSSJOIN));
        Checked(root);
        AEBooleanExpr* condition = WhereCondition(root);
        ASSERT_EQ(AE_NT_BX_AND, condition->GetNodeType());
        EXPECT_EQ(filter, condition->GetAsAnd()->GetLeftOperand());
    }
    {
        AENode* root = Tree("SELECT t.a FROM t, u, w WHERE t.a = u.a");
        // Cross joins nest to the left: number 0 joins the pair (t, u) with w, and number 1 is the
        // pair itself. The parent of the inner one is a cross join and no select, so a new select
        // is put between the two.
        AERelationalExpr* inner = Relation(root, AE_NT_RX_CROSSJOIN, 1);
        AETreeManipulator::PushDownFilter(&m_basePassdown, WhereCondition(root), inner);
        Checked(root);
        EXPECT_EQ(AE_NT_RX_SELECT, inner->GetParent()->GetNodeType());
        EXPECT_EQ(Relation(root, AE_NT_RX_CROSSJOIN, 0), inner->GetParent()->GetParent());
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType());
    }
}

TEST_F(FilterPlacementTest, ADerivedTableGetsASelectOfItsOwn)
{
    {
        AENode* root = Tree("SELECT d.a FROM (SELECT a FROM u) AS d WHERE d.a = 1");
        AERelationalExpr* sub = Relation(root, AE_NT_RX_SUBQUERY);
        AEBooleanExpr* filter = WhereCondition(root);
        // The derived table stands directly under the WHERE select, and still a new select is
        // inserted between them. A cross join or a table in the same place has the filter added to
        // the select above instead.
        AETreeManipulator::PushDownFilter(&m_basePassdown, filter, sub);
        Checked(root);
        ASSERT_EQ(AE_NT_RX_SELECT, sub->GetParent()->GetNodeType());
        EXPECT_EQ(filter, sub->GetParent()->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond());
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType());
        EXPECT_EQ(Relation(root, AE_NT_RX_SELECT, 0), sub->GetParent()->GetParent());
    }
    {
        AENode* root = Tree("SELECT d.a FROM (SELECT a FROM u) AS d, w WHERE d.a = w.a");
        AERelationalExpr* sub = Relation(root, AE_NT_RX_SUBQUERY);
        // With w in the FROM clause the derived table is an operand of a cross join, and the new
        // select takes its place there.
        AETreeManipulator::PushDownFilter(&m_basePassdown, WhereCondition(root), sub);
        Checked(root);
        EXPECT_EQ(AE_NT_RX_SELECT, sub->GetParent()->GetNodeType());
        EXPECT_EQ(AE_NT_RX_CROSSJOIN, sub->GetParent()->GetParent()->GetNodeType());
    }
}

TEST_F(FilterPlacementTest, PassdownInformationDecidesForATableUnderAJoin)
{
    // The filter stays in the WHERE select in one case of the four: when the driver takes the join
    // but not the filter. A select between join and table would then stand in the way of handing
    // over the join. If the driver takes the filter, or neither of the two, the filter moves down
    // to the table.
    const struct
    {
        bool m_takesFilter;
        bool m_takesJoin;
        bool m_isAboveTable;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, false}, {false, false, true}};
    for (const auto& testCase : cases)
    {
        AnsweringPassdown passdown(testCase.m_takesFilter, testCase.m_takesJoin);
        AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a WHERE t.b = 1");
        AERelationalExpr* t = Relation(root, AE_NT_RX_TABLE, 0);
        AEBooleanExpr* filter = WhereCondition(root);
        AETreeManipulator::PushDownFilter(&passdown, filter, t);
        Checked(root);
        // The mark is set in each case, moved or not, so it means that the filter has been dealt
        // with and says nothing about where it stands.
        EXPECT_TRUE(filter->HasBeenOptimized());
        if (testCase.m_isAboveTable)
        {
            ASSERT_EQ(AE_NT_RX_SELECT, t->GetParent()->GetNodeType());
            EXPECT_EQ(filter, t->GetParent()->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond());
            EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, WhereCondition(root)->GetNodeType());
        }
        else
        {
            // The join is still the direct parent of the table, and the same filter node is still
            // the WHERE condition.
            EXPECT_EQ(AE_NT_RX_JOIN, t->GetParent()->GetNodeType());
            EXPECT_EQ(filter, WhereCondition(root));
        }
    }
}

TEST_F(FilterPlacementTest, ATableUnderASelectAndsTheFilterIntoIt)
{
    AENode* root = Tree("SELECT a FROM t WHERE a = 1 AND b = 2");
    AEBooleanExpr* filter = Comparison(root, 1);
    // The table's parent is already a select, so no new one is made. b = 2 is taken out of the AND
    // and added back on the left, which gives b = 2 AND a = 1.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, Relation(root, AE_NT_RX_TABLE));
    Checked(root);
    AEBooleanExpr* condition = WhereCondition(root);
    ASSERT_EQ(AE_NT_BX_AND, condition->GetNodeType());
    EXPECT_EQ(filter, condition->GetAsAnd()->GetLeftOperand());
    // After the swap, position 1 in pre-order is a = 1, the operand that was not pushed.
    EXPECT_EQ(Comparison(root, 1), condition->GetAsAnd()->GetRightOperand());
}

TEST_F(FilterPlacementTest, ATargetOfAnotherKindLeavesTheFilterMarked)
{
    AENode* root = Tree("SELECT a FROM t WHERE a = 1");
    const std::string before = TreeText(root);
    AEBooleanExpr* filter = WhereCondition(root);
    // A project is no place for a filter. PushDownFilter returns without an error and just marks
    // the filter, whereas the functions for a single kind of target, tested below, raise when they
    // are given another kind.
    AETreeManipulator::PushDownFilter(&m_basePassdown, filter, Relation(root, AE_NT_RX_PROJECT));
    EXPECT_EQ(before, Checked(root));
    EXPECT_TRUE(filter->HasBeenOptimized());
}

TEST_F(FilterPlacementTest, WrongTargetKindsAndParentsRaise)
{
    AENode* root = Tree("SELECT a FROM t WHERE a = 1");
    AEBooleanExpr* filter = WhereCondition(root);
    AERelationalExpr* table = Relation(root, AE_NT_RX_TABLE);
    const std::string before = TreeText(root);
    EXPECT_EQ("InvalidOperation", Key([&] { AETreeManipulator::PushToJoin(filter, table); }));
    EXPECT_EQ("InvalidOperation", Key([&] { AETreeManipulator::PushToCrossJoin(filter, table); }));
    EXPECT_EQ("InvalidOperation", Key([&] { AETreeManipulator::PushToSubQuery(filter, table); }));
    EXPECT_EQ("InvalidOperation",
              Key([&] { AETreeManipulator::PushToTable(&m_basePassdown, filter, Relation(root, AE_NT_RX_SELECT)); }));
    // The refused calls must not have taken the filter out of its select first; the unchanged
    // outline shows that they check the target before they touch anything.
    EXPECT_EQ(before, Checked(root));

    // A select whose condition is out, between a take and a set, refuses a
    // filter rather than reading the missing condition.
    AESelect* where = Relation(root, AE_NT_RX_SELECT)->GetAsSelect();
    // Taking the condition leaves a null pointer in the select. The condition has to be put back
    // before the tree is checked again.
    AutoPtr<AEBooleanExpr> held = where->TakeSelectCond();
    EXPECT_EQ("InvalidOperation",
              Key([&] { AETreeManipulator::PushToSelect(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), where); }));
    // The refused push has not filled the gap with the filter it was given.
    EXPECT_EQ(nullptr, where->GetSelectCond());
    where->SetSelectCond(std::move(held));
    EXPECT_EQ(before, Checked(root));

    // A condition held by a statement is not the optimizer's to move.
    AESelect* select = Relation(root, AE_NT_RX_SELECT)->GetAsSelect();
    // Detach gives up the operand as a plain pointer, and the new AutoPtr takes the same node over
    // under its more exact type.
    AutoPtr<AETable> t(select->TakeOperand().Detach()->GetAsTable());
    // The delete statement now owns both the table and the condition, and the select of the tree
    // has neither until they are handed back below.
    AESearchedDelete deletion(std::move(t), select->TakeSelectCond());
    EXPECT_EQ("LogicError",
              Key([&] { AETreeManipulator::CleanUpAtFilterRemoval(&deletion, deletion.GetRightOperand()); }));
    // An empty text means no faults: the refused call has left the condition in the statement with
    // its links intact.
    EXPECT_EQ("", TreeConsistency::TreeFaults(&deletion));
    // Both nodes go back to the select before the statement is destroyed at the end of the test;
    // otherwise they would be deleted with it and the tree would be left incomplete.
    select->SetOperand(AutoPtr<AERelationalExpr>(deletion.TakeLeftOperand().Detach()));
    select->SetSelectCond(deletion.TakeRightOperand());
}

TEST_F(FilterPlacementTest, SelectInsertionAndRemoval)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a WHERE t.b = 1");
    const std::string before = TreeText(root);
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    AERelationalExpr* u = Relation(root, AE_NT_RX_TABLE, 1);
    // ProcessFilter takes t.b = 1 out of the WHERE select, which keeps TRUE, and its result is
    // handed straight to the new select above u.
    AETreeManipulator::InsertSelectInBinaryRelExpr(join->GetAsBinaryRelationalExpr(), u,
                                                   AETreeManipulator::ProcessFilter(WhereCondition(root)));
    Checked(root);
    EXPECT_EQ(AE_NT_RX_SELECT, u->GetParent()->GetNodeType());
    EXPECT_EQ(u->GetParent(), join->GetAsJoin()->GetRightOperand());
    // Removing the select removes the condition it holds as well: t.b = 1 is gone from the tree,
    // and u is again a direct operand of the join.
    AETreeManipulator::RemoveSelectNode(u->GetParent()->GetAsRelationalExpr());
    Checked(root);
    EXPECT_EQ(join, u->GetParent());
    // The WHERE select holds TRUE now; removed, its parent takes the join.
    AETreeManipulator::RemoveSelectNode(Relation(root, AE_NT_RX_SELECT));
    Checked(root);
    EXPECT_EQ(AE_NT_RX_PROJECT, join->GetParent()->GetNodeType());
    EXPECT_TRUE(NodesOfType(root, AE_NT_RX_SELECT).empty());
    // The outline cannot equal the first one, since both the WHERE select and its filter have been
    // removed on the way.
    EXPECT_NE(before, TreeText(root));
}

TEST_F(FilterPlacementTest, SelectRemovalIsRefusedUnderQuerySortTopAndDerivedTable)
{
    for (const char* sql : {"SELECT a FROM u WHERE a = 1", "SELECT a FROM u WHERE a = 1 ORDER BY a",
                            "SELECT TOP 2 a FROM u WHERE a = 1", "SELECT d.a FROM (SELECT a FROM u WHERE a = 1) AS d"})
    {
        AENode* root = Tree(sql);
        AEBooleanExpr* filter = WhereCondition(root);
        // Position 0 is the topmost project. The kind of its parent decides which way the select
        // is inserted above it.
        AENode* holder = Relation(root, AE_NT_RX_PROJECT, 0)->GetParent();
        // The filter is taken out first so that the inserted select holds a real condition; the
        // WHERE select keeps TRUE.
        AutoPtr<AEBooleanExpr> detached = AETreeManipulator::ProcessFilter(filter);
        // Asked first because a statement is no relational expression, and the other branches
        // treat the holder as one.
        if (holder->IsStatement())
        {
            AETreeManipulator::InsertSelectInQueryStatement(holder->GetAsStatement()->GetAsQuery(),
                                                            std::move(detached));
        }
        else if (AE_NT_RX_SUBQUERY == holder->GetNodeType())
        {
            AERelationalExpr* sub = holder->GetAsRelationalExpr();
            sub->GetAsSubQuery()->SetOperand(
                AutoPtr<AERelationalExpr>(new AESelect(sub->GetAsSubQuery()->TakeOperand(), std::move(detached))));
        }
        else
        {
            AETreeManipulator::InsertSelectInUnaryRelExpr(holder->GetAsRelationalExpr()->GetAsUnaryRelationalExpr(),
                                                          std::move(detached));
        }
        // Taken after the insertion, so the comparison at the end covers the refused removal
        // alone.
        const std::string before = Checked(root);
        AERelationalExpr* inserted = Relation(root, AE_NT_RX_PROJECT, 0)->GetParent()->GetAsRelationalExpr();
        ASSERT_EQ(AE_NT_RX_SELECT, inserted->GetNodeType()) << sql;
        // The refusal is an InvalidArgument error, raised before the select loses its operand, as
        // the unchanged outline confirms.
        EXPECT_EQ("InvalidArgument", Key([&] { AETreeManipulator::RemoveSelectNode(inserted); })) << sql;
        EXPECT_EQ(before, Checked(root)) << sql;
    }
}

TEST_F(FilterPlacementTest, ACrossJoinUnderASelectBecomesAnInnerJoin)
{
    AENode* root = Tree("SELECT t.a FROM t, u WHERE t.a = u.a");
    AEBooleanExpr* condition = WhereCondition(root);
    // The cross join and the select above it merge into one node. The select's condition becomes
    // the join condition, and the join takes the select's place directly under the project.
    AETreeManipulator::ConvertCrossJoinToJoin(Relation(root, AE_NT_RX_CROSSJOIN), Relation(root, AE_NT_RX_SELECT));
    EXPECT_EQ(Joined({{"AEQuery", "    AEProject", "        AEJoin: AE_INNER_JOIN", "            AETable: t",
                       "            AETable: u"},
                      Equal(TA, UA, 3),
                      {"        AEValueList", "            " + TA}}),
              Checked(root));
    // The join holds the same condition node as the select did, not a copy, so pointers to it stay
    // valid.
    EXPECT_EQ(condition, Relation(root, AE_NT_RX_JOIN)->GetAsJoin()->GetJoinCond());
}

TEST_F(FilterPlacementTest, AJoinBecomesACrossJoinOnlyWithATrueCondition)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a, w");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    const std::string before = TreeText(root);
    // A cross join has no place for a condition, so converting now would lose t.a = u.a and return
    // more rows. The call raises and leaves the tree alone.
    EXPECT_EQ("InvalidOperation", Key([&] { AETreeManipulator::ConvertJoinToCrossJoin(join); }));
    EXPECT_EQ(before, Checked(root));

    // Once the condition is taken out the join holds TRUE and may be converted. The local pointer
    // keeps the removed condition alive and owns it.
    AutoPtr<AEBooleanExpr> condition = AETreeManipulator::ProcessFilter(join->GetAsJoin()->GetJoinCond());
    AETreeManipulator::ConvertJoinToCrossJoin(join);
    // The new cross join stands exactly where the join was, as the left operand of the cross join
    // with w, and t and u keep their order.
    EXPECT_EQ(Lines({"AEQuery", "    AEProject", "        AECrossJoin", "            AECrossJoin",
                     "                AETable: t", "                AETable: u", "            AETable: w",
                     "        AEValueList", "            " + TA}),
              Checked(root));
}

TEST_F(FilterPlacementTest, AConvertedRightOperandLeavesALeftJoinWithATrueConditionAlone)
{
    // JOIN binds more tightly than the comma, so the tree is a cross join with the LEFT JOIN of t
    // and u on the left and the inner join of w and v on the right.
    AENode* root = Tree("SELECT t.a FROM t LEFT JOIN u ON t.a = u.a, w JOIN v ON w.a = v.i");
    AERelationalExpr* outer = Relation(root, AE_NT_RX_JOIN, 0);
    AERelationalExpr* inner = Relation(root, AE_NT_RX_JOIN, 1);
    ASSERT_EQ(AE_INNER_JOIN, inner->GetAsJoin()->GetJoinType());
    AutoPtr<AEBooleanExpr> outerCondition = AETreeManipulator::ProcessFilter(outer->GetAsJoin()->GetJoinCond());
    AutoPtr<AEBooleanExpr> innerCondition = AETreeManipulator::ProcessFilter(inner->GetAsJoin()->GetJoinCond());
    // By now both joins hold TRUE, but just the inner one is converted. A LEFT JOIN on TRUE is not
    // a cross join: with u empty it still returns the rows of t, while a cross join returns none.
    AETreeManipulator::ConvertJoinToCrossJoin(inner);
    Checked(root);
    AEBinaryRelationalExpr* from = Relation(root, AE_NT_RX_CROSSJOIN, 0)->GetAsBinaryRelationalExpr();
    // The left operand is the same node as before, so replacing the right operand did not disturb
    // its neighbour.
    EXPECT_EQ(outer, from->GetLeftOperand());
    ASSERT_EQ(AE_NT_RX_CROSSJOIN, from->GetRightOperand()->GetNodeType());
    // Checks that w is still the first operand of the converted join, so the order of the columns
    // below it is kept.
    EXPECT_EQ("AETable: w", from->GetRightOperand()->GetChild(0)->GetLogString().GetAsUTF8());
    // The one join left is the LEFT JOIN.
    EXPECT_EQ(1u, NodesOfType(root, AE_NT_RX_JOIN).size());
}
