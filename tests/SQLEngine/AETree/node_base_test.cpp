// The node base: kind tests and casts, copies, equivalence, validation.
#include "LeafStatement.h"
#include "ae_tree_testing.h"
#include "table_relation_testing.h"

#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

// One kind cast: its name and both forms, answering the node as AENode or
// raising.
struct KindCast
{
    // The text must match the operation's name exactly: the test looks it up in answeringCasts and
    // also expects it as the first parameter of the exception.
    const char* name;
    std::function<const void*(AENode&)> mutableForm;
    std::function<const void*(const AENode&)> constForm;
};

// Stringizing the operation keeps the name and the two calls in step. The second lambda takes a
// const node so that overload resolution picks the const form; both answer const void* so that one
// signature fits casts with different return types.
#define AE_KIND_CAST(Operation)                                               \
    KindCast{#Operation, [](AENode& n) -> const void* { return n.Operation(); }, \
             [](const AENode& n) -> const void* { return n.Operation(); }}

std::vector<KindCast> KindCasts()
{
    return {AE_KIND_CAST(GetAsBooleanExpr),   AE_KIND_CAST(GetAsQueryOperation), AE_KIND_CAST(GetAsRelationalExpr),
            AE_KIND_CAST(GetAsSetClause),     AE_KIND_CAST(GetAsSetClauseList),  AE_KIND_CAST(GetAsStatement),
            AE_KIND_CAST(GetAsValueExpr),     AE_KIND_CAST(GetAsValueList)};
}

// A node of each kind base, the casts that answer it and its kind tests.
struct KindCase
{
    // Becomes the suffix of the test's name, so it has to be unique among the cases and hold only
    // characters that GoogleTest accepts there.
    std::string kind;
    // A factory rather than a node, because the case itself is copied as a test parameter while
    // each test run needs a node it owns alone.
    std::function<AutoPtr<AENode>()> make;
    // A cast left out of this list is expected to raise, so an empty list means that every cast
    // refuses the node.
    std::vector<std::string> answeringCasts;
    // The order is fixed by the vector that the test builds from the Is... calls. A relational
    // node, for example, gives {false, true, true, false, false}, since it also counts as a query
    // operation.
    std::vector<bool> tests; // boolean, query operation, relational, statement, value
};

using Shared = SharedPtr<AEValueExpr>;

// A column of a relation that lives as long as the program.
std::vector<KindCase> KindCases()
{
    return {
        {"Boolean",
         [] { return AutoPtr<AENode>(new BooleanLeaf()); },
         {"GetAsBooleanExpr"},
         {true, false, false, false, false}},
        {"Relational",
         [] { return AutoPtr<AENode>(new RelationalLeaf()); },
         {"GetAsQueryOperation", "GetAsRelationalExpr"},
         {false, true, true, false, false}},
        {"Statement",
         [] { return AutoPtr<AENode>(new AETreeTesting::LeafStatement(tavro_wstring("s"))); },
         {"GetAsStatement"},
         {false, false, false, true, false}},
        {"Value",
         [] { return AutoPtr<AENode>(new Leaf("v")); },
         {"GetAsValueExpr"},
         {false, false, false, false, true}},
        {"ValueList",
         [] { return AutoPtr<AENode>(new AEValueList()); },
         {"GetAsValueList"},
         {false, false, false, false, false}},
        {"SetClause",
         [] {
             // A clause types its value from its column: one of a typed table.
             static const AutoPtr<AETable> s_table = MakeTable("t", {"a"});
             // The column is made from a raw pointer to the table, which is why the table is a
             // function-local static: it is built on the first call and outlives each clause made
             // here.
             return AutoPtr<AENode>(
                 new AESetClause(SharedPtr<AEColumn>(new AEColumn(s_table.Get(), 0)), Shared(new AENull())));
         },
         {"GetAsSetClause"},
         {false, false, false, false, false}},
        {"SetClauseList",
         [] { return AutoPtr<AENode>(new AESetClauseList()); },
         {"GetAsSetClauseList"},
         {false, false, false, false, false}},
        {"PlainNode", [] { return AutoPtr<AENode>(new AEPivotColumnList()); }, {}, {false, false, false, false, false}},
    };
}

class KindCastTest : public ::testing::TestWithParam<KindCase>
{
};

// Runs every cast over one node. A cast named by the case must answer through both forms; any
// other must raise through both.
TEST_P(KindCastTest, CastsAnswerTheNodeOrRaiseWithTheirName)
{
    AutoPtr<AENode> node = GetParam().make();
    const std::vector<bool> tests = {node->IsBooleanExpr(), node->IsQueryOperation(), node->IsRelationalExpr(),
                                     node->IsStatement(), node->IsValueExpr()};
    EXPECT_EQ(GetParam().tests, tests);
    const std::vector<std::string>& answering = GetParam().answeringCasts;
    for (const KindCast& cast : KindCasts())
    {
        const bool answers = std::find(answering.begin(), answering.end(), cast.name) != answering.end();
        if (answers)
        {
            EXPECT_NE(nullptr, cast.mutableForm(*node)) << cast.name;
            // Both sides are const void*, so this compares addresses: the const form has to hand
            // back the very object that the mutable one does.
            EXPECT_EQ(cast.mutableForm(*node), cast.constForm(*node)) << cast.name;
            continue;
        }
        // The exception carries two parameters, the cast that was tried and the class that refused
        // it, for instance "GetAsStatement" and "AENode" on a value leaf.
        const std::vector<std::string> expected = {cast.name, "AENode"};
        EXPECT_EQ(expected, RaisedParameters<SEInvalidOperationException>([&] { cast.mutableForm(*node); }));
        EXPECT_EQ(expected, RaisedParameters<SEInvalidOperationException>([&] { cast.constForm(*node); }));
    }
}

INSTANTIATE_TEST_SUITE_P(KindBases, KindCastTest, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& in_info) { return in_info.param.kind; });

TEST(NodeBaseTest, ACopyHasANullParent)
{
    Unary<AutoPtr<AEValueExpr>> holder(MakeLeaf<AutoPtr<AEValueExpr>>("a"));
    AENode* child = holder.GetChild(0);
    // The child must have a parent to begin with, otherwise the null checks on its copies would
    // prove nothing.
    ASSERT_EQ(&holder, child->GetParent());
    // Copies through the constructor directly, while the clone below goes through the virtual
    // Clone; neither way may carry over the parent pointer.
    const Leaf copy(*static_cast<Leaf*>(child));
    EXPECT_EQ(nullptr, copy.GetParent());
    EXPECT_EQ(nullptr, CloneNode(*child)->GetParent());
}

TEST(NodeBaseTest, ValidateOnALeafDoesNothing)
{
    Leaf leaf("a");
    EXPECT_NO_THROW(leaf.Validate());
}

// A value whose validation fails, counting the calls.
class FailingLeaf : public Leaf
{
public:
    // The counter belongs to the test. Copies take the pointer along, so a clone adds to the same
    // count and the counter must outlive them all.
    FailingLeaf(int* io_calls) : Leaf("failing"), m_calls(io_calls) {}
    FailingLeaf(const FailingLeaf&) = default;
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new FailingLeaf(*this)); }
    void Validate() override
    {
        // Counted before the raise, so that a failing call is still seen.
        ++*m_calls;
        SETHROW_INVALID_ARG();
    }

private:
    int* m_calls;
};

TEST(NodeBaseTest, ValidateStopsAtTheFirstChildThatRaises)
{
    int calls = 0;
    // Both children would fail. A count of one therefore shows that the exception from one child
    // left the walk before the other was validated.
    Binary<AutoPtr<AEValueExpr>> node(AutoPtr<AEValueExpr>(new FailingLeaf(&calls)),
                                      AutoPtr<AEValueExpr>(new FailingLeaf(&calls)));
    EXPECT_THROW(node.Validate(), SEInvalidArgumentException);
    EXPECT_EQ(1, calls);
}

// A leaf counting how often it is compared.
class CountingLeaf : public Leaf
{
public:
    CountingLeaf(const std::string& in_name, int* io_compared) : Leaf(in_name), m_compared(io_compared) {}
    CountingLeaf(const CountingLeaf&) = default;
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new CountingLeaf(*this)); }
    bool IsEquivalent(const AENode* in_another) const override
    {
        // Only the node on which the method is called adds to the count, not the one passed in, so
        // each compared pair counts once.
        ++*m_compared;
        return Leaf::IsEquivalent(in_another);
    }

private:
    int* m_compared;
};

Shared Counting(const std::string& in_name, int* io_compared)
{
    return Shared(new CountingLeaf(in_name, io_compared));
}

TEST(NodeBaseTest, EquivalenceStopsAtTheFirstDifferingChildPair)
{
    int compared = 0;
    // Against theirs the pairs are a/a, b/x and c/c. The first matches, the second differs and the
    // third must not be reached, which gives a count of two.
    Ternary<Shared> mine(Counting("a", &compared), Counting("b", &compared), Counting("c", &compared));
    Ternary<Shared> theirs(Counting("a", &compared), Counting("x", &compared), Counting("c", &compared));
    EXPECT_FALSE(mine.IsEquivalent(&theirs));
    EXPECT_EQ(2, compared);

    Ternary<Shared> same(Counting("a", &compared), Counting("b", &compared), Counting("c", &compared));
    EXPECT_TRUE(mine.IsEquivalent(&same));
    // Equal leaves are equivalent; nodes of different kinds are not, whatever
    // their children.
    EXPECT_TRUE(Leaf("z").IsEquivalent(&*CloneNode(Leaf("z"))));
    // A leaf against a ternary node, then a relational leaf against the same node: the kinds
    // differ before any child could matter.
    EXPECT_FALSE(Leaf("z").IsEquivalent(&mine));
    EXPECT_FALSE(RelationalLeaf().IsEquivalent(&mine));
}

// Nodes that the default IsEqual accepts can differ in their number of
// children (an aggregate with and without grouping, lists of different
// lengths): they are not equivalent, and comparing them must not end the
// process.
TEST(NodeBaseTest, NodesOfOneKindWithDifferentChildCountsAreNotEquivalent)
{
    TestList shorter;
    shorter.AddNode(MakeLeaf<Shared>("a"));
    TestList longer;
    longer.AddNode(MakeLeaf<Shared>("a"));
    longer.AddNode(MakeLeaf<Shared>("b"));
    // A precondition for the checks below: the lists pass for equal by themselves, so only the
    // number of children can make them inequivalent.
    ASSERT_TRUE(shorter.IsEqual(&longer));
    // Asked in both directions, because a walk led by either side's child count could otherwise
    // run past the end of the shorter list.
    EXPECT_FALSE(shorter.IsEquivalent(&longer));
    EXPECT_FALSE(longer.IsEquivalent(&shorter));

    AEPivotColumnList one;
    AEPivotColumnList two;
    // The second list is named twice on purpose: one receives a single pivot column, two receives
    // two identical ones.
    for (AEPivotColumnList* list : {&one, &two, &two})
    {
        SharedPtr<AEValueList> values(new AEValueList());
        values->AddNode(MakeLeaf<Shared>("v"));
        list->AddNode(SharedPtr<AEPivotColumn>(new AEPivotColumn(values, tavro_wstring("p"))));
    }
    EXPECT_FALSE(one.IsEquivalent(&two));
    // The counterpart to the refusal above: with equal counts and equal children the same kind of
    // list is equivalent to its clone.
    EXPECT_TRUE(two.IsEquivalent(&*CloneNode(two)));
}

} // namespace
