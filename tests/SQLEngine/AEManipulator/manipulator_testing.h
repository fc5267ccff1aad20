// Trees built from SQL text through the parser and the tree builder, for the
// searcher and manipulator tests, with lookups of their nodes and the
// consistency check every rewriting test runs after each operation.
#pragma once

#include "../AEBuilder/statement_builder_testing.h"
#include "../tree_consistency.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ManipulatorTesting {

using namespace StatementBuilderTesting;

// Every node of the subtree of that type, in pre-order.
inline std::vector<AENode*> NodesOfType(AENode* in_root, AENodeType in_type)
{
    std::vector<AENode*> nodes;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (in_type == node->GetNodeType())
        {
            nodes.push_back(node);
        }
    }
    return nodes;
}

class ManipulatorTest : public StatementBuildTest
{
protected:
    // The statement's tree, kept by the fixture.
    AENode* Tree(const std::string& in_sql)
    {
        m_statements.push_back(Statement(in_sql));
        EXPECT_EQ("", TreeConsistency::TreeFaults(m_statements.back().Get()));
        return m_statements.back().Get();
    }

    // The in_index-th node of that type (0 the first) in pre-order.
    static AENode* Nth(AENode* in_root, AENodeType in_type, size_t in_index = 0)
    {
        const std::vector<AENode*> nodes = NodesOfType(in_root, in_type);
        EXPECT_LT(in_index, nodes.size()) << TreeText(in_root);
        return in_index < nodes.size() ? nodes[in_index] : nullptr;
    }

    static AERelationalExpr* Relation(AENode* in_root, AENodeType in_type, size_t in_index = 0)
    {
        AENode* node = Nth(in_root, in_type, in_index);
        return (nullptr == node) ? nullptr : node->GetAsRelationalExpr();
    }

    static AEBooleanExpr* Condition(AENode* in_root, AENodeType in_type, size_t in_index = 0)
    {
        AENode* node = Nth(in_root, in_type, in_index);
        return (nullptr == node) ? nullptr : node->GetAsBooleanExpr();
    }

    // The tree's text after the consistency check, which a fault fails.
    static std::string Checked(AENode* in_root)
    {
        EXPECT_EQ("", TreeConsistency::TreeFaults(in_root));
        return TreeText(in_root);
    }

    std::vector<AutoPtr<AEStatement>> m_statements;
};

} // namespace ManipulatorTesting
