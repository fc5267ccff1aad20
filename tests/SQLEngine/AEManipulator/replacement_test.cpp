// Replacement of filters, values, TOP values and subqueries in whatever
// parent holds them, and NOT insertion, over trees built from SQL text (DML
// statements and WHEN clauses, which the builder does not make yet, are put
// together from parts of built trees). Each operation is followed by the
// consistency check of the tree.
#include "manipulator_testing.h"

#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"

#include <functional>

using namespace ManipulatorTesting;

namespace {

// A node's children, to tell which slot an operation changed.
std::vector<AENode*> Children(AENode* in_node)
{
    std::vector<AENode*> children;
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        children.push_back(in_node->GetChild(index));
    }
    return children;
}

// When in_child is not among the children, std::find stops at the end and the result equals the
// child count, so an index from here is in range only while in_child really is a child of
// in_parent.
size_t ChildIndex(AENode* in_parent, const AENode* in_child)
{
    const std::vector<AENode*> children = Children(in_parent);
    return static_cast<size_t>(std::find(children.begin(), children.end(), in_child) - children.begin());
}

// The parts of a built WHERE select, put together into statements and
// clauses of kinds the builder does not make yet.
struct DetachedParts
{
    // Members are destroyed in reverse order, so a condition still held here goes before the table
    // it was built over.
    AutoPtr<AETable> m_table;
    AutoPtr<AEBooleanExpr> m_condition;
};

// Supplies nodes that belong to no tree: parts taken out of a built select, a cloned literal and a
// new TRUE. The tests hand them to the manipulator or to constructors, which take ownership.
class ReplacementTest : public ManipulatorTest
{
protected:
    // The table and the condition of "SELECT a FROM t WHERE a = 1".
    DetachedParts Parts()
    {
        // Each call builds a statement of its own, so two calls give two separate tables and
        // conditions. The select stays in the fixture's m_statements, without the operand and
        // condition taken from it below.
        AESelect* select = Relation(Tree("SELECT a FROM t WHERE a = 1"), AE_NT_RX_SELECT)->GetAsSelect();
        DetachedParts parts;
        // The operand comes as a relational expression. Detach gives up its ownership so that the
        // same node can be attached again under its table type, and nothing is copied.
        parts.m_table.Attach(select->TakeOperand().Detach()->GetAsTable());
        parts.m_condition = select->TakeSelectCond();
        return parts;
    }

    // A literal of no tree.
    AutoPtr<AEValueExpr> Seven()
    {
        AENode* literal = Nth(Tree("SELECT a FROM u WHERE a = 7"), AE_NT_VX_LITERAL);
        // Cloning leaves the source tree whole and gives a node that the caller alone owns, which
        // is what a replacement value has to be.
        return CloneNode(*literal->GetAsValueExpr());
    }

    // TRUE is not a comparison, so putting it in place of one lowers a tree's comparison count by
    // exactly one.
    static AutoPtr<AEBooleanExpr> True() { return AutoPtr<AEBooleanExpr>(new AEBooleanTrue()); }
};

// A boolean expression in its holder, and the root that holds both.
struct BooleanSite
{
    // For a row made from SQL this is the statement's tree, for one put together by hand the node
    // kept in m_nodes. Both pointers of a site are non-owning.
    AENode* m_root;
    AEBooleanExpr* m_target;
};

using BooleanSiteMaker = std::function<BooleanSite(ReplacementTest&)>;

// One parent kind to try. The name goes into the failure messages, because all the rows run inside
// a single test and would otherwise look alike.
struct BooleanRow
{
    const char* m_name;
    // Builds the site only when called, so each test that goes through the rows gets fresh trees
    // and no row sees what an earlier one changed.
    BooleanSiteMaker m_site;
};

} // namespace

// Runs the same boolean operations against each kind of holder. Rows made from SQL leave ownership
// to the inherited statement list, while rows put together by hand keep their nodes and any loose
// table in the two vectors below.
class BooleanSlotTest : public ReplacementTest
{
protected:
    // One case per parent kind that holds a boolean slot, the target being
    // the in_index-th comparison of the SQL text's tree.
    BooleanSite FromSql(const std::string& in_sql, size_t in_index)
    {
        AENode* root = Tree(in_sql);
        return {root, Condition(root, AE_NT_BX_COMPARISON, in_index)};
    }

    // The lambdas take the fixture as a ReplacementTest, the type the maker was declared with
    // before this class existed, and go through Self to reach the members added here.
    std::vector<BooleanRow> Rows()
    {
        return {
            {"AND left",
             [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE a = 1 AND b = 2", 0); }},
            {"AND right",
             [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE a = 1 AND b = 2", 1); }},
            {"OR left",
             [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE a = 1 OR b = 2", 0); }},
            {"OR right",
             [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE a = 1 OR b = 2", 1); }},
            {"NOT", [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE NOT a = 1", 0); }},
            {"join",
             [](ReplacementTest& test) { return Self(test).FromSql("SELECT t.a FROM t JOIN u ON t.a = u.a", 0); }},
            {"select", [](ReplacementTest& test) { return Self(test).FromSql("SELECT a FROM t WHERE a = 1", 0); }},
            {"searched WHEN",
             [](ReplacementTest& test) {
                 BooleanSlotTest& self = Self(test);
                 DetachedParts parts = self.Parts();
                 // Read before the move below empties the AutoPtr. The pointer stays good
                 // afterwards because the new node owns the condition.
                 AEBooleanExpr* condition = parts.m_condition.Get();
                 self.m_nodes.emplace_back(new AESearchedWhenClause(std::move(parts.m_condition),
                                                                    SharedPtr<AEValueExpr>(self.Seven().Detach())));
                 // A WHEN clause has no operand to hold the table, so the fixture keeps it alive
                 // for the condition that was built over it.
                 self.m_tables.push_back(std::move(parts.m_table));
                 return BooleanSite{self.m_nodes.back().Get(), condition};
             }},
            {"DELETE",
             [](ReplacementTest& test) {
                 BooleanSlotTest& self = Self(test);
                 DetachedParts parts = self.Parts();
                 AEBooleanExpr* condition = parts.m_condition.Get();
                 // The DELETE takes both parts, so no table is left over for m_tables.
                 self.m_nodes.emplace_back(
                     new AESearchedDelete(std::move(parts.m_table), std::move(parts.m_condition)));
                 return BooleanSite{self.m_nodes.back().Get(), condition};
             }},
            {"UPDATE",
             [](ReplacementTest& test) {
                 BooleanSlotTest& self = Self(test);
                 DetachedParts parts = self.Parts();
                 AEBooleanExpr* condition = parts.m_condition.Get();
                 // An empty SET list is enough here, since the slot under test is the condition.
                 self.m_nodes.emplace_back(new AESearchedUpdate(std::move(parts.m_table),
                                                                AutoPtr<AESetClauseList>(new AESetClauseList()),
                                                                std::move(parts.m_condition)));
                 return BooleanSite{self.m_nodes.back().Get(), condition};
             }},
            {"UPSERT",
             [](ReplacementTest& test) {
                 BooleanSlotTest& self = Self(test);
                 DetachedParts parts = self.Parts();
                 AEBooleanExpr* condition = parts.m_condition.Get();
                 self.m_nodes.emplace_back(new AESearchedUpsert(std::move(parts.m_table),
                                                                AutoPtr<AESetClauseList>(new AESetClauseList()),
                                                                std::move(parts.m_condition)));
                 return BooleanSite{self.m_nodes.back().Get(), condition};
             }},
            {"MERGE",
             [](ReplacementTest& test) {
                 // Target and source each need a table of their own, hence two sets of parts. Only
                 // the target's condition goes into the MERGE; the source's is dropped when the
                 // lambda returns.
                 BooleanSlotTest& self = Self(test);
                 DetachedParts target = self.Parts();
                 DetachedParts source = self.Parts();
                 AEBooleanExpr* condition = target.m_condition.Get();
                 AutoPtr<AESetClauseList> clauses(new AESetClauseList());
                 // The column is made from the raw table pointer, so this has to come before
                 // target.m_table is moved into the MERGE, after which Get would no longer give
                 // the table.
                 clauses->AddNode(
                     SharedPtr<AESetClause>(new AESetClause(SharedPtr<AEColumn>(new AEColumn(target.m_table.Get(), 0)),
                                                            SharedPtr<AEValueExpr>(self.Seven().Detach()))));
                 ISupportedConversions& conversions =
                     *self.m_engine->GetContext()->GetCustomBehaviorProvider()->GetSupportedConversions();
                 self.m_nodes.emplace_back(new AEMerge(
                     std::move(target.m_table), AutoPtr<AERelationalExpr>(source.m_table.Detach()),
                     std::move(target.m_condition), std::move(clauses), AutoPtr<AEValueList>(new AEValueList()),
                     AutoPtr<AEValueList>(new AEValueList()), conversions));
                 return BooleanSite{self.m_nodes.back().Get(), condition};
             }},
        };
    }

    // The downcast holds because the rows are run only by tests of this fixture, which pass *this.
    // It is also needed for access: the protected members of ReplacementTest can be reached from
    // this class only through a BooleanSlotTest.
    static BooleanSlotTest& Self(ReplacementTest& in_test) { return static_cast<BooleanSlotTest&>(in_test); }

    // Destroyed before the trees their parts came from.
    std::vector<AutoPtr<AETable>> m_tables;
    std::vector<AutoPtr<AENode>> m_nodes;

    // Clears the nodes before the loose tables, since a WHEN clause's condition was built over a
    // table kept in m_tables. The base class's statements go last, after this body and the members
    // of this class.
    ~BooleanSlotTest() override
    {
        m_nodes.clear();
        m_tables.clear();
    }
};

TEST_F(BooleanSlotTest, FindAndReplaceFilterReplacesExactlyThatSlot)
{
    for (const BooleanRow& row : Rows())
    {
        const BooleanSite site = row.m_site(*this);
        // Parent, index and child list are all taken before the replacement, because the target
        // may not be touched once it has been replaced.
        AENode* parent = site.m_target->GetParent();
        const size_t index = ChildIndex(parent, site.m_target);
        std::vector<AENode*> expected = Children(parent);
        const size_t comparisons = NodesOfType(site.m_root, AE_NT_BX_COMPARISON).size();
        AutoPtr<AEBooleanExpr> replacement = True();
        // The expected list differs from the current one in a single pointer. If the target is
        // child 0 of an AND, it becomes {replacement, old child 1}, so a change to the sibling or
        // to the number of children fails the comparison too.
        expected[index] = replacement.Get();

        // Ownership of the replacement passes to the tree, and expected[index] keeps its address
        // for the checks that follow.
        AETreeManipulator::FindAndReplaceFilter(site.m_target, std::move(replacement));
        Checked(site.m_root);
        EXPECT_EQ(expected, Children(parent)) << row.m_name;
        EXPECT_EQ(parent, expected[index]->GetParent()) << row.m_name;
        // The replaced comparison is gone from the tree (and destroyed).
        EXPECT_EQ(comparisons - 1, NodesOfType(site.m_root, AE_NT_BX_COMPARISON).size()) << row.m_name;
    }
}

// Unlike a replacement, this keeps the target alive: it moves one level down, under a new NOT that
// takes its old slot. In the row whose parent is already a NOT, the outcome is NOT over NOT over
// the comparison.
TEST_F(BooleanSlotTest, AddNotAbovePutsANotInThatSlot)
{
    for (const BooleanRow& row : Rows())
    {
        const BooleanSite site = row.m_site(*this);
        AENode* parent = site.m_target->GetParent();
        const size_t index = ChildIndex(parent, site.m_target);
        const std::vector<AENode*> before = Children(parent);

        AETreeManipulator::AddNotAbove(site.m_target);
        Checked(site.m_root);
        const std::vector<AENode*> after = Children(parent);
        // Has to stop the test on failure, as the loop below uses one index for both lists.
        ASSERT_EQ(before.size(), after.size()) << row.m_name;
        for (size_t other = 0; other < after.size(); ++other)
        {
            if (other != index)
            {
                EXPECT_EQ(before[other], after[other]) << row.m_name;
            }
        }
        ASSERT_EQ(AE_NT_BX_NOT, after[index]->GetNodeType()) << row.m_name;
        // The same node must be under the NOT, not a copy of it, so pointers are compared rather
        // than text.
        EXPECT_EQ(site.m_target, after[index]->GetChild(0)) << row.m_name;
        EXPECT_EQ(AE_NT_BX_COMPARISON, site.m_target->GetNodeType()) << row.m_name;
    }
}

// Adding a NOT above an existing one neither cancels the pair nor reuses the old node. The chain
// from the select's condition becomes new NOT, old NOT, comparison.
TEST_F(BooleanSlotTest, ANotAboveANotStaysADoubleNegation)
{
    AENode* root = Tree("SELECT a FROM t WHERE NOT a = 1");
    AENode* negation = Nth(root, AE_NT_BX_NOT);
    AETreeManipulator::AddNotAbove(negation->GetAsBooleanExpr());
    Checked(root);
    AEBooleanExpr* condition = Relation(root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond();
    ASSERT_EQ(AE_NT_BX_NOT, condition->GetNodeType());
    EXPECT_EQ(negation, condition->GetChild(0));
    EXPECT_EQ(AE_NT_BX_COMPARISON, negation->GetChild(0)->GetNodeType());
}

// A comparison in a select list sits inside a boolean value node. That holder accepts another
// condition in its slot but refuses a NOT above it, so the two operations are checked against the
// same tree in turn.
TEST_F(BooleanSlotTest, ABooleanValueReplacesItsConditionButTakesNoNot)
{
    AENode* root = Tree("SELECT (a = 1) FROM t");
    AENode* value = Nth(root, AE_NT_VX_BOOLEAN);
    AEBooleanExpr* comparison = Condition(root, AE_NT_BX_COMPARISON);
    const std::string before = TreeText(root);
    EXPECT_EQ("InvalidArgument", Key([&] { AETreeManipulator::AddNotAbove(comparison); }));
    // The refusal must come before any change, so the text is compared with the one taken
    // beforehand. The replacement below also relies on the comparison still being in place.
    EXPECT_EQ(before, Checked(root));

    AutoPtr<AEBooleanExpr> replacement = True();
    AEBooleanExpr* expected = replacement.Get();
    AETreeManipulator::FindAndReplaceFilter(comparison, std::move(replacement));
    Checked(root);
    EXPECT_EQ(expected, value->GetChild(0));
    EXPECT_TRUE(NodesOfType(root, AE_NT_BX_COMPARISON).empty());
}

namespace {

// A value expression in its holder.
struct ValueSite
{
    AENode* m_root;
    AEValueExpr* m_target;
};

// The counterpart of BooleanSlotTest for value expressions. Its rows are lambdas inside the test
// body that capture the fixture, so they need no downcast.
class ValueSlotTest : public ReplacementTest
{
protected:
    ValueSite FromSql(const std::string& in_sql, AENodeType in_type, size_t in_index = 0)
    {
        AENode* root = Tree(in_sql);
        return {root, Nth(root, in_type, in_index)->GetAsValueExpr()};
    }

    // Destroyed before the trees their parts came from.
    std::vector<AutoPtr<AETable>> m_tables;
    std::vector<AutoPtr<AENode>> m_nodes;

    ~ValueSlotTest() override
    {
        m_nodes.clear();
        m_tables.clear();
    }
};

} // namespace

TEST_F(ValueSlotTest, ReplaceValueExprHandsBackTheOldValueFromEveryHolder)
{
    const std::string like = "SELECT a FROM t WHERE s LIKE 'x%' ESCAPE '!'";
    const std::string searched = "SELECT CASE WHEN a = 1 THEN 2 ELSE 3 END FROM t";
    // The rows count the literals of this text as 0 for the WHEN value 1, 1 for the THEN value 2
    // and 2 for the ELSE value 3. In the searched form, literal 0 belongs to the condition, so its
    // rows begin at 1.
    const std::string simple = "SELECT CASE a WHEN 1 THEN 2 ELSE 3 END FROM t";
    const struct
    {
        const char* m_name;
        std::function<ValueSite()> m_site;
    } rows[] = {
        {"select list", [&] { return FromSql("SELECT a, b FROM t", AE_NT_VX_COLUMN, 1); }},
        {"comparison operand list", [&] { return FromSql("SELECT a FROM t WHERE a = 1", AE_NT_VX_LITERAL); }},
        {"IN list", [&] { return FromSql("SELECT a FROM u WHERE a IN (1, 2)", AE_NT_VX_LITERAL, 1); }},
        {"binary left", [&] { return FromSql("SELECT a + 1 FROM t", AE_NT_VX_COLUMN); }},
        {"binary right", [&] { return FromSql("SELECT a + 1 FROM t", AE_NT_VX_LITERAL); }},
        {"negate", [&] { return FromSql("SELECT -a FROM t", AE_NT_VX_COLUMN); }},
        {"rename", [&] { return FromSql("SELECT -a FROM t", AE_NT_VX_NEGATE); }},
        {"aggregate", [&] { return FromSql("SELECT SUM(a) FROM t", AE_NT_VX_COLUMN); }},
        {"LIKE value", [&] { return FromSql(like, AE_NT_VX_COLUMN, 0); }},
        {"LIKE pattern", [&] { return FromSql(like, AE_NT_VX_LITERAL, 0); }},
        {"LIKE escape", [&] { return FromSql(like, AE_NT_VX_LITERAL, 1); }},
        {"searched CASE ELSE", [&] { return FromSql(searched, AE_NT_VX_LITERAL, 2); }},
        {"searched WHEN THEN", [&] { return FromSql(searched, AE_NT_VX_LITERAL, 1); }},
        {"simple CASE operand", [&] { return FromSql(simple, AE_NT_VX_COLUMN, 0); }},
        {"simple WHEN value", [&] { return FromSql(simple, AE_NT_VX_LITERAL, 0); }},
        {"simple WHEN THEN", [&] { return FromSql(simple, AE_NT_VX_LITERAL, 1); }},
        {"simple CASE ELSE", [&] { return FromSql(simple, AE_NT_VX_LITERAL, 2); }},
        {"WHEN THEN",
         [&] {
             DetachedParts parts = Parts();
             m_tables.push_back(std::move(parts.m_table));
             m_nodes.emplace_back(
                 new AESearchedWhenClause(std::move(parts.m_condition), SharedPtr<AEValueExpr>(Seven().Detach())));
             // Child 0 of the clause is its condition and child 1 its THEN value, the target here.
             return ValueSite{m_nodes.back().Get(), m_nodes.back()->GetChild(1)->GetAsValueExpr()};
         }},
        {"SET value",
         [&] {
             DetachedParts parts = Parts();
             // Made while parts still owns the table, because the UPDATE below takes it over. The
             // pointer given to the column stays good, as the table itself does not move.
             SharedPtr<AEColumn> column(new AEColumn(parts.m_table.Get(), 0));
             SharedPtr<AESetClause> clause(new AESetClause(column, SharedPtr<AEValueExpr>(Seven().Detach())));
             AutoPtr<AESetClauseList> clauses(new AESetClauseList());
             // The list and the local pointer share the clause, so its right operand can still be
             // read after the list has moved into the UPDATE.
             clauses->AddNode(clause);
             m_nodes.emplace_back(
                 new AESearchedUpdate(std::move(parts.m_table), std::move(clauses), std::move(parts.m_condition)));
             // The target lies deeper than in the other row put together by hand: its parent is
             // the SET clause, while the root is the whole UPDATE.
             return ValueSite{m_nodes.back().Get(), clause->GetRightOperand()};
         }},
    };
    for (const auto& row : rows)
    {
        const ValueSite site = row.m_site();
        AENode* parent = site.m_target->GetParent();
        const size_t index = ChildIndex(parent, site.m_target);
        std::vector<AENode*> expected = Children(parent);
        // Guards the write to expected[index] below, since ChildIndex gives the child count for a
        // node it does not find.
        ASSERT_LT(index, expected.size()) << row.m_name;
        AutoPtr<AEValueExpr> replacement = Seven();
        expected[index] = replacement.Get();
        // Taken before the call, so that the text read through the returned pointer afterwards can
        // show that the old value survived intact.
        const std::string oldText = site.m_target->GetLogString().GetAsUTF8();

        // Here the old value is handed back instead of being destroyed, so site.m_target may still
        // be used for as long as old is held.
        SharedPtr<AEValueExpr> old = AETreeManipulator::ReplaceValueExpr(site.m_target, std::move(replacement));
        Checked(site.m_root);
        EXPECT_EQ(site.m_target, old.Get()) << row.m_name;
        // Still alive while held here.
        EXPECT_EQ(oldText, old->GetLogString().GetAsUTF8()) << row.m_name;
        EXPECT_EQ(expected, Children(parent)) << row.m_name;
        EXPECT_EQ(parent, expected[index]->GetParent()) << row.m_name;
        EXPECT_EQ(nullptr, AETreeSearcher::FindSubtree(site.m_root, old.Get())) << row.m_name;
    }
}

// Both values hang from the same node, so each replacement must find the right slot by the value
// passed in and leave the other alone. LIMIT 2, 3 means skip 2 and count 3.
TEST_F(ValueSlotTest, TopCountAndSkipAreReplacedApart)
{
    AENode* root = Tree("SELECT a FROM u LIMIT 2, 3");
    AETop* top = Relation(root, AE_NT_RX_TOP)->GetAsTop();
    AEValueExpr* count = top->GetTopValueExpr();
    AEValueExpr* skip = top->GetSkipValueExpr();
    ASSERT_EQ("AELiteral: 3; Unsigned Integer Literal", count->GetLogString().GetAsUTF8());

    AutoPtr<AEValueExpr> newCount = Seven();
    AEValueExpr* expectedCount = newCount.Get();
    SharedPtr<AEValueExpr> oldCount = AETreeManipulator::ReplaceValueExpr(count, std::move(newCount));
    EXPECT_EQ(count, oldCount.Get());
    EXPECT_EQ(expectedCount, top->GetTopValueExpr());
    EXPECT_EQ(top, expectedCount->GetParent());
    // The skip must be the same node as before, not merely an equal value.
    EXPECT_EQ(skip, top->GetSkipValueExpr());

    AutoPtr<AEValueExpr> newSkip = Seven();
    AEValueExpr* expectedSkip = newSkip.Get();
    SharedPtr<AEValueExpr> oldSkip = AETreeManipulator::ReplaceValueExpr(skip, std::move(newSkip));
    EXPECT_EQ(skip, oldSkip.Get());
    EXPECT_EQ(expectedSkip, top->GetSkipValueExpr());
    EXPECT_EQ(expectedCount, top->GetTopValueExpr());

    // Swapped back through the node's own operations.
    EXPECT_EQ(expectedCount, top->ReplaceTopValueExpr(oldSkip).Get());
    // After both swaps the slots are crossed: the count slot holds the former skip, 2, and the
    // skip slot the former count, 3. The tree and the local pointers now share these two values.
    EXPECT_EQ(expectedSkip, top->ReplaceSkipValueExpr(oldCount).Get());
    EXPECT_EQ(skip, top->GetTopValueExpr());
    EXPECT_EQ(count, top->GetSkipValueExpr());
    EXPECT_EQ(top, count->GetParent());
    EXPECT_EQ(top, skip->GetParent());
    // An empty pointer is refused in either slot, and the value already there stays.
    EXPECT_EQ("InvalidArgument", Key([&] { top->ReplaceTopValueExpr(SharedPtr<AEValueExpr>()); }));
    EXPECT_EQ("InvalidArgument", Key([&] { top->ReplaceSkipValueExpr(SharedPtr<AEValueExpr>()); }));
    EXPECT_EQ(skip, top->GetTopValueExpr());
    Checked(root);
}

TEST_F(ValueSlotTest, AHolderWithoutValueSlotRaisesBeforeChangingAnything)
{
    // A TOP-N sort holds its count as a child, not through a value slot of
    // the manipulator's.
    AENode* root = Tree("SELECT TOP 2 a FROM u ORDER BY a");
    // The 2 of TOP 2 is the only literal in the statement, so index 0 finds it.
    AEValueExpr* count = Nth(root, AE_NT_VX_LITERAL)->GetAsValueExpr();
    const std::string before = TreeText(root);
    // The error differs from the InvalidArgument of the tests above: here the value and its
    // replacement are both present, but the parent offers no slot to put one in.
    EXPECT_EQ("InvalidOperation", Key([&] { AETreeManipulator::ReplaceValueExpr(count, Seven()); }));
    EXPECT_EQ(before, Checked(root));
}

TEST_F(ReplacementTest, ReplaceSubQueryNodeInExistsInAndAny)
{
    AENode* root = Tree("SELECT a FROM u WHERE EXISTS (SELECT a FROM w) AND a IN (SELECT a FROM w) AND "
                        "a > ANY (SELECT a FROM w)");
    // In pre-order: the ANY's, the EXISTS's, the IN's.
    const struct
    {
        size_t m_index;
        AENodeType m_predicate;
    } rows[] = {{0, AE_NT_BX_QUANTIFIEDCOMPARISON}, {1, AE_NT_BX_EXISTS}, {2, AE_NT_BX_IN}};
    // All three are collected before the first replacement, because each one takes a subquery out
    // of the tree and shifts the indexes. Once the ANY's is gone, the EXISTS's would be found at 0
    // instead of 1.
    std::vector<AERelationalExpr*> subqueries;
    for (const auto& row : rows)
    {
        subqueries.push_back(Relation(root, AE_NT_RX_SUBQUERY, row.m_index));
    }
    for (size_t index = 0; index < subqueries.size(); ++index)
    {
        AERelationalExpr* subquery = subqueries[index];
        AENode* predicate = subquery->GetParent();
        ASSERT_EQ(rows[index].m_predicate, predicate->GetNodeType());
        std::vector<AENode*> expected = Children(predicate);
        // The replacement is a bare table, cloned from another statement. As it is not a subquery
        // node, none may be left in the tree once the loop is done.
        AutoPtr<AERelationalExpr> replacement = CloneNode(*Relation(Tree("SELECT a FROM w"), AE_NT_RX_TABLE));
        // The subquery is the last child of its predicate in all three kinds: EXISTS has nothing
        // before it, while IN and ANY hold their left operand first.
        expected.back() = replacement.Get();

        // The detached subquery comes back as the caller's own and is destroyed at the end of each
        // round, so the checks that use it have to stay inside the loop.
        AutoPtr<AERelationalExpr> taken = AETreeManipulator::ReplaceSubQueryNode(subquery, std::move(replacement));
        Checked(root);
        EXPECT_EQ(subquery, taken.Get());
        EXPECT_EQ(expected, Children(predicate)) << predicate->GetLogString().GetAsUTF8();
        EXPECT_EQ(predicate, expected.back()->GetParent());
        EXPECT_EQ(nullptr, AETreeSearcher::FindSubtree(root, taken.Get()));
    }
    EXPECT_TRUE(NodesOfType(root, AE_NT_RX_SUBQUERY).empty());
}
