// A program of its own: the kinds' maps are process-wide, and here nothing
// has built them yet.
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

#include "parse_tree_testing.h"

#include <gtest/gtest.h>

using namespace Tavro::SQLEngine;
using ParseTreeTesting::RaisedParameters;

TEST(NodeKindMapsTest, NoNonTerminalNodeIsMadeBeforeTheMapsAre)
{
    ASSERT_EQ(nullptr, PSNonTerminalParseNode::GetMaps());
    EXPECT_EQ(std::vector<std::string>{"PSNonTerminalParseNode"},
              RaisedParameters<SEInvalidArgumentException>([] { PSNonTerminalParseNode node(PS_NT_AND); }));
    // Terminal nodes need no maps, not even those that carry a kind.
    const PSFlagParseNode flag(PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_ALL);
    EXPECT_EQ("ALL", flag.ToString().GetAsUTF8());

    PSNonTerminalParseNode::InitializeMaps();
    ASSERT_NE(nullptr, PSNonTerminalParseNode::GetMaps());
    const PSNonTerminalParseNode node(PS_NT_AND);
    EXPECT_EQ("PS_NT_AND", node.GetLogString().GetAsUTF8());
    EXPECT_EQ("AND", node.ToString().GetAsUTF8());
}
