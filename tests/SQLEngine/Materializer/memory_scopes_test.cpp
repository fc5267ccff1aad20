// The memory scope tree of one statement: scopes nest as correlated
// subqueries do, consumers land in the innermost open scope, and the
// statement's memory manager takes every scope's manager.
#include "materializer_testing.h"

#include "../ETree/TestConsumer.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"

#include <gtest/gtest.h>

using namespace MaterializerTesting;
using ETreeTesting::MIB;
using ETreeTesting::TestConsumer;

namespace {

using MemoryScopesTest = MaterializerTest;

} // namespace

TEST_F(MemoryScopesTest, SiblingAndNestedSubqueriesOpenTheirOwnScopes)
{
    TestConsumer inRoot(1 * MIB);
    TestConsumer inFirst(2 * MIB);
    TestConsumer inNested(4 * MIB);
    TestConsumer inSecond(8 * MIB);
    TestConsumer lateInRoot(16 * MIB);
    ETMaterializerContext scopes(*m_context);
    EXPECT_EQ(1u, scopes.GetOpenScopeCount());
    scopes.AddMemConsumer(&inRoot);
    // First correlated subquery, with one nested inside it.
    scopes.AddSubScope();
    scopes.AddMemConsumer(&inFirst);
    scopes.AddSubScope();
    scopes.AddMemConsumer(&inNested);
    EXPECT_EQ(3u, scopes.GetOpenScopeCount());
    MemScopeManager* nested = scopes.GetScopeManager();
    MemScopeManager* first = scopes.GetScopeManager();
    // Its sibling.
    scopes.AddSubScope();
    scopes.AddMemConsumer(&inSecond);
    MemScopeManager* second = scopes.GetScopeManager();
    scopes.AddMemConsumer(&lateInRoot);

    MemScopeTreeNode* root = scopes.GetRootScope();
    EXPECT_EQ((std::vector<IMemoryConsumer*>{&inRoot, &lateInRoot}), root->GetConsumers());
    ASSERT_EQ(2u, root->GetSubScopes().size());
    MemScopeTreeNode* firstScope = root->GetSubScopes()[0];
    EXPECT_EQ(std::vector<IMemoryConsumer*>{&inFirst}, firstScope->GetConsumers());
    EXPECT_EQ(std::vector<IMemoryConsumer*>{&inSecond}, root->GetSubScopes()[1]->GetConsumers());
    ASSERT_EQ(1u, firstScope->GetSubScopes().size());
    EXPECT_EQ(std::vector<IMemoryConsumer*>{&inNested}, firstScope->GetSubScopes()[0]->GetConsumers());
    // A closed scope keeps its manager until the enclosing one is built; the
    // first scope's manager took the nested one's.
    EXPECT_EQ(first, firstScope->GetScopeManager());
    EXPECT_EQ(nullptr, firstScope->GetSubScopes()[0]->GetScopeManager());
    EXPECT_EQ(2u, first->GetNumConsumer());
    EXPECT_EQ(6 * MIB, first->GetRequiredMemory());
    EXPECT_EQ(4 * MIB, nested->GetRequiredMemory());
    EXPECT_EQ(8 * MIB, second->GetRequiredMemory());

    AutoPtr<ETMemoryManager> memory = scopes.BuildETreeMemManager();
    EXPECT_EQ(0u, scopes.GetOpenScopeCount());
    ASSERT_NE(nullptr, memory->GetRootScope());
    EXPECT_EQ(5u, memory->GetRootScope()->GetNumConsumer());
    EXPECT_EQ(31 * MIB, memory->GetRootScope()->GetRequiredMemory());
    // Every manager moved into the memory manager; the sub-scope managers
    // subquery nodes hold stay valid with it.
    EXPECT_EQ(nullptr, root->GetScopeManager());
    EXPECT_EQ(nullptr, firstScope->GetScopeManager());
    EXPECT_EQ(6 * MIB, first->GetRequiredMemory());
    // Each consumer was given its agent.
    for (TestConsumer* consumer : {&inRoot, &inFirst, &inNested, &inSecond, &lateInRoot})
    {
        EXPECT_NE(nullptr, consumer->m_agent);
    }
}

TEST_F(MemoryScopesTest, BuildingTheManagerTwiceOverAScopeKeepsTheFirst)
{
    MemScopeTreeNode scope;
    TestConsumer consumer(MIB);
    scope.AddConsumer(&consumer);
    scope.BuildScopeManager();
    MemScopeManager* built = scope.GetScopeManager();
    scope.BuildScopeManager();
    EXPECT_EQ(built, scope.GetScopeManager());
    AutoPtr<MemScopeManager> taken = scope.TakeScopeManager();
    EXPECT_EQ(built, taken.Get());
    EXPECT_EQ(nullptr, scope.GetScopeManager());
}

TEST_F(MemoryScopesTest, TheStatementsManagerNeedsExactlyTheRootOpen)
{
    ETMaterializerContext scopes(*m_context);
    scopes.AddSubScope();
    EXPECT_DEATH(scopes.BuildETreeMemManager(), "1 == m_scopeStack.size\\(\\)");
}
