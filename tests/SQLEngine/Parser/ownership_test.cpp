// Who frees parse nodes: the root frees every node of the parse, a parent
// none of its children, and a clone's caller the whole copied subtree.
#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include "ParseTreeOutline.h"
#include "parse_tree_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>

using namespace Tavro::SQLEngine;
using ParseTreeTesting::DeleteClone;
using ParseTreeTesting::FormatParseTreeOutline;
using ParseTreeTesting::NodeRegistry;
using ParseTreeTesting::WalkedNodes;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::tavro_wstring;

namespace {

// An identifier that counts the live ones, its clones included.
class CountedIdentifier : public PSIdentifierParseNode
{
public:
    explicit CountedIdentifier(const char* in_text) : PSIdentifierParseNode(tavro_wstring(in_text), false) { ++s_live; }
    CountedIdentifier(const CountedIdentifier& in_other) : PSIdentifierParseNode(in_other) { ++s_live; }
    ~CountedIdentifier() override { --s_live; }

    AutoPtr<PSParseNode> Clone() const override { return AutoPtr<PSParseNode>(new CountedIdentifier(*this)); }

    static int s_live;
};
int CountedIdentifier::s_live = 0;

// A node whose copy cannot be made, as when memory runs out.
class UncopyableNode : public PSNullParseNode
{
public:
    AutoPtr<PSParseNode> Clone() const override { throw std::bad_alloc(); }
};

class OwnershipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PSNonTerminalParseNode::InitializeMaps(); }
    void SetUp() override { ASSERT_EQ(0, CountedIdentifier::s_live); }
    void TearDown() override { EXPECT_EQ(0, CountedIdentifier::s_live); }
};

} // namespace

TEST_F(OwnershipTest, TheRootDeletesEveryNodeOfTheParseLinkedOrNot)
{
    NodeRegistry nodes;
    PSParseNode* a = nodes.Make<CountedIdentifier>("a");
    PSParseNode* b = nodes.Make<CountedIdentifier>("b");
    nodes.Make<CountedIdentifier>("left out");
    PSNonTerminalParseNode* list = nodes.NonTerminal(PS_NT_SELECT_LIST, {a, b});
    PSNonTerminalParseNode* statement = nodes.NonTerminal(PS_NT_SELECT_STATEMENT, {list});
    EXPECT_EQ(3, CountedIdentifier::s_live);

    AutoPtr<PSRootParseNode> root = nodes.MakeRoot(*statement);
    EXPECT_EQ(0u, nodes.Count());
    EXPECT_EQ(statement, root->GetRootNode());
    root.Attach(nullptr);
    EXPECT_EQ(0, CountedIdentifier::s_live);
}

TEST_F(OwnershipTest, DeletingANonTerminalLeavesItsChildren)
{
    NodeRegistry nodes;
    PSParseNode* a = nodes.Make<CountedIdentifier>("a");
    {
        PSNonTerminalParseNode list(PS_NT_COLUMN_NAME_LIST);
        list.AddChild(a)->AddChild(a);
        EXPECT_EQ(2u, list.GetChildCount());
    }
    EXPECT_EQ(1, CountedIdentifier::s_live);
    EXPECT_EQ("a", a->ToString().GetAsUTF8());
}

TEST_F(OwnershipTest, ChildrenAreSharedReplacedAndTakenWithoutBeingFreed)
{
    NodeRegistry nodes;
    PSParseNode* a = nodes.Make<CountedIdentifier>("a");
    PSParseNode* b = nodes.Make<CountedIdentifier>("b");
    PSNonTerminalParseNode* source =
        nodes.NonTerminal(PS_NT_VALUE_LIST, {nodes.Make<PSNullParseNode>(), a, nodes.Make<PSNullParseNode>()});
    PSNonTerminalParseNode* target = nodes.NonTerminal(PS_NT_VALUE_LIST, {b});

    // Only what is there is appended; the source keeps all it had.
    EXPECT_EQ(target, target->AddChildren(source));
    ASSERT_EQ(2u, target->GetChildCount());
    EXPECT_EQ(a, target->GetChild(1));
    EXPECT_EQ(3u, source->GetChildCount());
    EXPECT_EQ(a, source->GetChild(1));
    // A node may take its own children again.
    target->AddChildren(target);
    EXPECT_EQ((std::vector<PSParseNode*>{b, a, b, a}),
              (std::vector<PSParseNode*>{target->GetChild(0), target->GetChild(1), target->GetChild(2),
                                         target->GetChild(3)}));

    target->SetChild(0, a);
    EXPECT_EQ(a, target->GetChild(0));
    EXPECT_EQ(b, target->TakeChild(2));
    EXPECT_EQ(3u, target->GetChildCount());
    EXPECT_EQ(a, target->GetChild(2));
    // Past the end, the list's own error, on which the tree builders rely.
    EXPECT_THROW(target->TakeChild(3), std::out_of_range);
    EXPECT_EQ(3u, target->GetChildCount());
    EXPECT_EQ(2, CountedIdentifier::s_live);
}

TEST_F(OwnershipTest, ACloneIsAnIndependentCopyOfTheWholeSubtree)
{
    NodeRegistry nodes;
    PSParseNode* shared = nodes.Make<CountedIdentifier>("t");
    PSNonTerminalParseNode* statement =
        nodes.NonTerminal(PS_NT_SELECT_STATEMENT,
                          {nodes.NonTerminal(PS_NT_SELECT_LIST, {nodes.NonTerminal(PS_NT_DERIVED_COLUMN, {shared})}),
                           nodes.NonTerminal(PS_NT_TABLE_REFERENCE_LIST, {shared})});
    const std::string outline = FormatParseTreeOutline(statement);

    AutoPtr<PSParseNode> copy = statement->Clone();
    EXPECT_EQ(outline, FormatParseTreeOutline(copy.Get()));
    // No node is shared with the source; the shared one is copied under each
    // of its parents.
    const std::vector<PSParseNode*> sourceNodes = WalkedNodes(statement);
    for (PSParseNode* node : WalkedNodes(copy.Get()))
    {
        EXPECT_EQ(sourceNodes.end(), std::find(sourceNodes.begin(), sourceNodes.end(), node));
    }
    EXPECT_EQ(3, CountedIdentifier::s_live);

    // Changes to the copy leave the source as it was.
    PSParseNode* copiedList = copy->GetChild(0);
    PSParseNode* copiedColumn = copiedList->GetChild(0);
    copiedColumn->GetChild(0)->SetString(tavro_wstring(L"u"));
    copiedList->SetChild(0, copy->GetChild(1));
    copy->TakeChild(1);
    EXPECT_EQ(outline, FormatParseTreeOutline(statement));
    EXPECT_EQ("PS_NT_SELECT_STATEMENT\n"
              "    PS_NT_SELECT_LIST\n"
              "        PS_NT_TABLE_REFERENCE_LIST\n"
              "            PS_DT_IDENTIFIER: t\n",
              FormatParseTreeOutline(copy.Get()));
    EXPECT_EQ("PS_NT_DERIVED_COLUMN\n"
              "    PS_DT_IDENTIFIER: u\n",
              FormatParseTreeOutline(copiedColumn));
    DeleteClone(AutoPtr<PSParseNode>(copiedColumn));
    DeleteClone(std::move(copy));
}

TEST_F(OwnershipTest, ACloneThatFailsPartWayLeavesNothing)
{
    NodeRegistry nodes;
    PSNonTerminalParseNode* statement = nodes.NonTerminal(
        PS_NT_SELECT_LIST,
        {nodes.NonTerminal(PS_NT_DERIVED_COLUMN,
                           {nodes.Make<CountedIdentifier>("a"), nodes.Make<CountedIdentifier>("b")}),
         nodes.Make<CountedIdentifier>("c"),
         nodes.NonTerminal(PS_NT_DERIVED_COLUMN, {nodes.Make<CountedIdentifier>("d"), nodes.Make<UncopyableNode>()})});
    EXPECT_EQ(4, CountedIdentifier::s_live);
    EXPECT_THROW(statement->Clone(), std::bad_alloc);
    // The copies of a, b, c and d are gone, and with ASan the copied inner
    // nodes too; the source is as it was.
    EXPECT_EQ(4, CountedIdentifier::s_live);
    EXPECT_EQ(3u, statement->GetChildCount());
}

TEST_F(OwnershipTest, ARootOutsideItsNodesEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NodeRegistry nodes;
    nodes.Make<CountedIdentifier>("registered");
    PSNullParseNode outside;
    EXPECT_DEATH(nodes.MakeRoot(outside), "Assertion Failed: in_parseNodeCollection.end\\(\\) != "
                                          "std::find\\(in_parseNodeCollection.begin\\(\\), "
                                          "in_parseNodeCollection.end\\(\\), &in_rootNode\\)");
}
