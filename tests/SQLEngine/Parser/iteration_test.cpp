// Moving through parse trees: over one node's children and over a whole
// subtree in pre-order.
#include "SQLEngine/Parser/PSNodeIterator.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "SQLEngine/SESqlEngineException.h"

#include "parse_tree_testing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tavro::SQLEngine;
using ParseTreeTesting::NodeRegistry;
using ParseTreeTesting::RaisedParameters;
using ParseTreeTesting::WalkedNodes;

namespace {

// Each test gets a registry of its own and holds plain pointers to the nodes made through it; no
// test deletes a node.
class IterationTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite builds a node.
    static void SetUpTestSuite() { PSNonTerminalParseNode::InitializeMaps(); }

    NodeRegistry m_nodes;
};

} // namespace

TEST_F(IterationTest, TheWalkerReturnsParentsBeforeChildrenFirstToLast)
{
    // Children are made before their parents, which take them as a list. The shape tells the
    // orders apart: pre-order gives root, a, c, b, while going level by level would give root, a,
    // b, c.
    PSParseNode* c = m_nodes.Identifier("c");
    PSParseNode* a = m_nodes.NonTerminal(PS_NT_SELECT_LIST, {c});
    PSParseNode* b = m_nodes.Identifier("b");
    PSParseNode* root = m_nodes.NonTerminal(PS_NT_SELECT_STATEMENT, {a, b});

    PSTreeWalker walker(root);
    std::vector<PSParseNode*> walked;
    while (walker.HasMore())
    {
        walked.push_back(walker.GetNext());
    }
    EXPECT_EQ((std::vector<PSParseNode*>{root, a, c, b}), walked);
    // Asking an exhausted walker is an error naming the method and the class, not a null node, and
    // the refused call leaves the walker exhausted.
    EXPECT_EQ((std::vector<std::string>{"GetNext", "PSTreeWalker"}),
              RaisedParameters<SEInvalidOperationException>([&] { walker.GetNext(); }));
    EXPECT_FALSE(walker.HasMore());
}

TEST_F(IterationTest, ANodeWithTwoParentsIsWalkedUnderEach)
{
    // Five nodes give a walk of six: the walker must not skip a node it has already returned. The
    // childless node between the two parents is returned itself and must not end the walk.
    PSParseNode* shared = m_nodes.Identifier("t");
    PSParseNode* first = m_nodes.NonTerminal(PS_NT_DERIVED_COLUMN, {shared});
    PSParseNode* empty = m_nodes.NonTerminal(PS_NT_GROUP_BY);
    PSParseNode* second = m_nodes.NonTerminal(PS_NT_TABLE_REFERENCE_LIST, {shared});
    PSParseNode* root = m_nodes.NonTerminal(PS_NT_SELECT_STATEMENT, {first, empty, second});
    EXPECT_EQ((std::vector<PSParseNode*>{root, first, shared, empty, second, shared}), WalkedNodes(root));
    // A terminal root is a walk of one.
    EXPECT_EQ(std::vector<PSParseNode*>{shared}, WalkedNodes(shared));
}

TEST_F(IterationTest, TheIteratorRunsOverTheChildrenAsTheyAreNow)
{
    PSParseNode* a = m_nodes.Identifier("a");
    PSParseNode* b = m_nodes.Identifier("b");
    PSNonTerminalParseNode* list = m_nodes.NonTerminal(PS_NT_COLUMN_NAME_LIST, {a});

    std::vector<PSParseNode*> seen;
    // The second child is added when the iterator has already handed out the only one. A count
    // taken at the start would end the loop with a alone; HasMore has to look at the list again.
    for (PSNodeIterator children = list->GetChildren(); children.HasMore();)
    {
        PSParseNode* child = children.GetNext();
        seen.push_back(child);
        // Adds once only; adding on every round would keep the loop from ending.
        if (a == child)
        {
            list->AddChild(b);
        }
    }
    EXPECT_EQ((std::vector<PSParseNode*>{a, b}), seen);

    // A terminal node hands out an iterator too, one that is finished from the start.
    PSNodeIterator none = a->GetChildren();
    EXPECT_FALSE(none.HasMore());
    EXPECT_EQ((std::vector<std::string>{"GetNext", "PSNodeIterator"}),
              RaisedParameters<SEInvalidOperationException>([&] { none.GetNext(); }));
}

TEST_F(IterationTest, NeitherTakesANullNode)
{
    // The constructor itself refuses, so the class name is the only parameter, without a method
    // name as for GetNext.
    EXPECT_EQ(std::vector<std::string>{"PSNodeIterator"},
              RaisedParameters<SEInvalidArgumentException>([] { PSNodeIterator iterator(nullptr); }));
    EXPECT_EQ(std::vector<std::string>{"PSTreeWalker"},
              RaisedParameters<SEInvalidArgumentException>([] { PSTreeWalker walker(nullptr); }));
}
