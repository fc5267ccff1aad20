// The visitor's routing, the child iterator and the tree walker.
#include "ae_tree_testing.h"
#include "value_function_testing.h"

#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

// Counts what reaches DefaultVisit and VisitScalarFn.
class CountingVisitor : public AENodeVisitor
{
public:
    // Only stores the pointer and never follows it, which lets the first test below pass null
    // nodes.
    void DefaultVisit(AENode* in_node) override { m_defaults.push_back(in_node); }
    void VisitScalarFn(AEScalarFn* in_node) override { m_scalarFns.push_back(in_node); }

    std::vector<AENode*> m_defaults;
    std::vector<AEScalarFn*> m_scalarFns;
};

TEST(VisitorTest, EveryOperationOfTheBaseRoutesToDefaultVisitAndCastsToScalarFunctions)
{
    CountingVisitor visitor;
    // The calls go through the base type, as they do when a node accepts a visitor, so virtual
    // dispatch decides which override is reached.
    AENodeVisitor& base = visitor;
    size_t operations = 0;
// The list macro expands this once for each pair of class and operation. The cast gives the null
// pointer the parameter type that the operation expects.
#define AE_CALL_VISIT(Class, Operation) \
    base.Operation(static_cast<Class*>(nullptr)); \
    ++operations;
    AE_NODE_VISITOR_LIST(AE_CALL_VISIT)
#undef AE_CALL_VISIT
    EXPECT_EQ(86u, operations);
    // Every operation but the two scalar-function ones reaches DefaultVisit.
    EXPECT_EQ(84u, visitor.m_defaults.size());
    // The cast operation forwards to VisitScalarFn, so that override is reached twice: 84 + 2 =
    // 86. Adding a node class to the list changes these counts.
    EXPECT_EQ(2u, visitor.m_scalarFns.size());
}

TEST(VisitorTest, NodesCallTheOperationNamedAfterTheirClassAndTheBaseRaises)
{
    AENull null;
    AELiteral literal(Tavro::SQLEngine::PS_LT_APPROX_NUM, tavro_wstring("1.5"), false, true);
    AEValueList list;
    CountingVisitor visitor;
    for (AENode* node : std::vector<AENode*>{&null, &literal, &list})
    {
        node->AcceptVisitor(visitor);
    }
    EXPECT_EQ((std::vector<AENode*>{&null, &literal, &list}), visitor.m_defaults);

    // A cast is visited as a scalar function unless the visitor handles casts.
    AutoPtr<AECastFn> cast = MakeCastFn(AutoPtr<AEValueList>(new AEValueList()));
    // The function gets a null argument list, which is enough here because visiting does not go
    // into the arguments.
    AutoPtr<AEScalarFn> function = MakeScalarFn("ABS", SE_FN_ABS, AutoPtr<AEValueList>());
    cast->AcceptVisitor(visitor);
    function->AcceptVisitor(visitor);
    EXPECT_EQ((std::vector<AEScalarFn*>{cast.Get(), function.Get()}), visitor.m_scalarFns);

    // A visitor with no overrides at all. VisitAnd and the node's own operation both fall through
    // to the base DefaultVisit, so the error names that method and not the operation called.
    AENodeVisitor plain;
    EXPECT_EQ(std::vector<std::string>({"DefaultVisit", "AENodeVisitor"}),
              RaisedParameters<SEInvalidOperationException>([&] { plain.VisitAnd(nullptr); }));
    EXPECT_EQ(std::vector<std::string>({"DefaultVisit", "AENodeVisitor"}),
              RaisedParameters<SEInvalidOperationException>([&] { null.AcceptVisitor(plain); }));
}

using Owned = AutoPtr<AEValueExpr>;

// A root A with children B (children D, E) and C.
class WalkerTest : public ::testing::Test
{
protected:
    WalkerTest()
        : m_root(Owned(new Binary<Owned>(Owned(new Leaf("D")), Owned(new Leaf("E")))), Owned(new Leaf("C")))
    {
    }

    static std::string NameOf(AENode* in_node)
    {
        // Only childless nodes are cast to Leaf. An inner node whose operands were taken still
        // reports 2 children, because its slots are counted, so it is never cast by mistake.
        return (0 == in_node->GetChildCount()) ? static_cast<Leaf*>(in_node)->Name()
                                               : std::to_string(in_node->GetChildCount());
    }

    // Node names (leaves) or child counts (inner nodes) with their levels.
    static std::vector<std::string> Walk(AETreeWalker& io_walker, const std::string& in_skipAfter = "")
    {
        // Drains the walker and returns entries such as "D@2" for leaf D at level 2. When an entry
        // equals in_skipAfter, the subtree of that node is skipped; the empty default matches no
        // entry.
        std::vector<std::string> walked;
        while (io_walker.HasMore())
        {
            // The level and the peeked node describe the node that comes next, so both must be
            // read before GetNext moves on.
            const size_t level = io_walker.GetNextLevel();
            AENode* peeked = io_walker.PeekNext();
            AENode* node = io_walker.GetNext();
            EXPECT_EQ(peeked, node);
            walked.push_back(NameOf(node) + "@" + std::to_string(level));
            if (walked.back() == in_skipAfter)
            {
                // The skip applies to the node that GetNext returned last, so it has to follow
                // that call directly.
                io_walker.SkipCurSubTree();
            }
        }
        return walked;
    }

    Binary<Owned> m_root;
};

TEST_F(WalkerTest, DepthFirstPreOrderWithLevels)
{
    AETreeWalker walker(&m_root);
    EXPECT_EQ((std::vector<std::string>{"2@0", "2@1", "D@2", "E@2", "C@1"}), Walk(walker));
    // At the end, PeekNext reports null, while GetNext and GetNextLevel raise. Callers can
    // therefore test with either HasMore or PeekNext.
    EXPECT_EQ(nullptr, walker.PeekNext());
    EXPECT_EQ(std::vector<std::string>({"GetNext", "AETreeWalker"}),
              RaisedParameters<SEInvalidOperationException>([&] { walker.GetNext(); }));
    EXPECT_EQ(std::vector<std::string>({"GetNextLevel", "AETreeWalker"}),
              RaisedParameters<SEInvalidOperationException>([&] { walker.GetNextLevel(); }));
}

TEST_F(WalkerTest, SkippingASubtreeOrALeaf)
{
    AETreeWalker afterInner(&m_root);
    // "2@1" is the inner node; skipping it drops D and E, and the walk goes on with its sibling C.
    EXPECT_EQ((std::vector<std::string>{"2@0", "2@1", "C@1"}), Walk(afterInner, "2@1"));
    AETreeWalker afterLeaf(&m_root);
    // A leaf has nothing below it, so skipping it changes nothing: its sibling E is still visited.
    EXPECT_EQ((std::vector<std::string>{"2@0", "2@1", "D@2", "E@2", "C@1"}), Walk(afterLeaf, "D@2"));
    AETreeWalker afterRoot(&m_root);
    // Skipping the root's subtree ends the walk.
    EXPECT_EQ((std::vector<std::string>{"2@0"}), Walk(afterRoot, "2@0"));

    // Nothing has been returned yet, so there is no current subtree to skip.
    AETreeWalker fresh(&m_root);
    EXPECT_EQ(std::vector<std::string>({"SkipCurSubTree", "AETreeWalker"}),
              RaisedParameters<SEInvalidOperationException>([&] { fresh.SkipCurSubTree(); }));
    EXPECT_THROW(AETreeWalker(nullptr), SEInvalidArgumentException);
}

TEST_F(WalkerTest, ASingleLeafAndNullChildrenArePassedOver)
{
    Leaf leaf("L");
    AETreeWalker single(&leaf);
    EXPECT_EQ((std::vector<std::string>{"L@0"}), Walk(single));

    Binary<Owned>* inner = static_cast<Binary<Owned>*>(m_root.GetLeftOperand());
    // The leaves are kept in locals while their slots are empty, so they stay alive and can be put
    // back at the end.
    Owned d = inner->TakeLeftOperand();
    Owned e = inner->TakeRightOperand();
    AETreeWalker walker(&m_root);
    // The inner node is still visited, while its two null children are passed over without raising
    // or appearing as entries.
    EXPECT_EQ((std::vector<std::string>{"2@0", "2@1", "C@1"}), Walk(walker));
    inner->SetLeftOperand(std::move(d));
    inner->SetRightOperand(std::move(e));
}

TEST(IteratorTest, ThreeChildrenThenTheEnd)
{
    Ternary<Owned> node(Owned(new Leaf("a")), Owned(new Leaf("b")), Owned(new Leaf("c")));
    AENodeIterator children = node.GetChildren();
    std::vector<std::string> names;
    while (children.HasMore())
    {
        names.push_back(static_cast<Leaf*>(children.GetNext())->Name());
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
    // The iterator's error names AENode as the class, not the iterator type.
    EXPECT_EQ(std::vector<std::string>({"GetNext", "AENode"}),
              RaisedParameters<SEInvalidOperationException>([&] { children.GetNext(); }));
    EXPECT_THROW(AENodeIterator(nullptr), SEInvalidArgumentException);
}

// A chain as deep as the parser allows survives every recursive operation.
TEST(DepthTest, AThousandDeepChainIsClonedComparedValidatedWalkedAndDestroyed)
{
    Owned chain(new Leaf("bottom"));
    for (int i = 0; i < 1000; ++i)
    {
        // The old chain moves in as the left operand of a new node, so each round adds one level
        // at the top and two nodes. Moving first leaves the variable empty, ready to take the new
        // root.
        chain = Owned(new Binary<Owned>(std::move(chain), Owned(new Leaf("side"))));
    }
    AutoPtr<AENode> copy = chain->Clone();
    EXPECT_TRUE(chain->IsEquivalent(copy.Get()));
    EXPECT_NO_THROW(copy->Validate());
    size_t nodes = 0;
    size_t deepest = 0;
    // Walks the copy, not the original, so the counts also show that the clone is complete.
    for (AETreeWalker walker(copy.Get()); walker.HasMore(); ++nodes)
    {
        deepest = std::max(deepest, walker.GetNextLevel());
        walker.GetNext();
    }
    // One bottom leaf plus 1000 rounds of two nodes gives 2001. The bottom leaf ends up below 1000
    // inner nodes, hence level 1000.
    EXPECT_EQ(2001u, nodes);
    EXPECT_EQ(1000u, deepest);
}

} // namespace
