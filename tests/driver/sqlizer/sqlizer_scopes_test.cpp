// The generation-state and property managers, and the query-scope trees of
// statements built from SQL text: which nodes form one query, which tables
// it names, which columns it exports, the linked columns of set operations
// and the synthetic scopes an analyzer asks for.
#include "sqlizer_testing.h"

#include <gtest/gtest.h>

using namespace SQLizerTesting;

namespace {

// Checks how the generator's managers work together: a state stack, global and per-scope property
// sets, and the query-scope tree that says which nodes, tables and columns belong to one query.
// Most cases turn SQL text into a statement tree, let Scopes initialize the name, scope and state
// managers in that order, and compare the printed scope tree with expected text. Others query the
// managers directly after that initialization, or walk scopes with StartVisit and EndVisit. The
// fixture's lookups search the statement pushed last, so the order in which statements are built
// matters. An analyzer passed to the generator can turn chosen joins or unions into synthetic
// scopes.
TEST(SQLizerStateManagerTest, StartsEachGenerationAtScopeStartAndTakesAnExtraLeave)
{
    SQLizerStateManager states;
    EXPECT_EQ(SQLIZER_STATE_SCOPE_START, states.GetCurrentState());
    // Nothing has been entered yet, so this leave has no state to undo and the manager must stay
    // at scope start.
    states.LeaveCurrentState();
    EXPECT_EQ(SQLIZER_STATE_SCOPE_START, states.GetCurrentState());
    states.EnterState(SQLIZER_STATE_FROM);
    states.EnterState(SQLIZER_STATE_WHERE);
    EXPECT_EQ(SQLIZER_STATE_WHERE, states.GetCurrentState());
    // Two states are still open here, FROM and WHERE. Initialize has to drop both, not just the
    // top one, because each generation starts from scope start.
    states.Initialize();
    EXPECT_EQ(SQLIZER_STATE_SCOPE_START, states.GetCurrentState());
    states.EnterState(SQLIZER_STATE_ORDER_BY);
    // One enter is followed by three leaves. The first ends ORDER BY and the other two are
    // surplus, so they must change nothing.
    states.LeaveCurrentState();
    states.LeaveCurrentState();
    states.LeaveCurrentState();
    EXPECT_EQ(SQLIZER_STATE_SCOPE_START, states.GetCurrentState());
    // A new enter after the surplus leaves shows that they left no deficit behind: GROUP BY
    // becomes current at once.
    states.EnterState(SQLIZER_STATE_GROUP_BY);
    EXPECT_EQ(SQLIZER_STATE_GROUP_BY, states.GetCurrentState());
}

class SQLizerPropertyManagerTest : public SQLizerTest
{
protected:
    // Reads the properties by casting 0, 1, 2 and so on to the enum, up to and including the
    // shared set operation alias property. The result has six entries whose positions are the enum
    // values, which is how the expected vectors below must be read. A property added after that
    // last one would not be covered until the bound is moved.
    std::vector<bool> Applied(const SQLizerPropertyManager& in_properties)
    {
        std::vector<bool> applied;
        for (int32_t property = 0; property <= SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES; ++property)
        {
            applied.push_back(in_properties.IsPropertyApplied(static_cast<SQLizerProperty>(property)));
        }
        return applied;
    }
};

// Follows three properties by position: 0 is AS before a table's correlation name, 2 is aliasing
// of table references, 4 is omission of DISTINCT. The nested SELECT provides two scopes, so a
// property set in the inner one can be checked for leaking into the outer one.
TEST_F(SQLizerPropertyManagerTest, ScopePropertiesAddToTheGlobalOnesOfTheCurrentScopeOnly)
{
    RecordingSQLizer& generator = Generator("SELECT a FROM (SELECT a FROM t) s");
    SQLizerPropertyManager& properties = generator.GetPropertyManager();
    // No scope yet: the global set alone.
    EXPECT_EQ(std::vector<bool>({true, true, false, false, false, false}), Applied(properties));
    // Position 0 goes from true to false and position 2 from false to true. Setting the same
    // property twice must give the same result as setting it once.
    properties.RemoveGlobalProperty(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME);
    properties.SetGlobalProperty(SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES);
    properties.SetGlobalProperty(SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES);
    EXPECT_EQ(std::vector<bool>({false, true, true, false, false, false}), Applied(properties));
    // A scope property needs a current scope to attach to. The scope tree has not been built at
    // this point, so the call raises InvalidOperation instead of falling back to the global set.
    EXPECT_EQ("error: InvalidOperation|SQLizerPropertyManager::SetScopeProperty|SQLizer/SQLizerPropertyManager\n",
              ErrorOf([&] { properties.SetScopeProperty(SQLIZER_PROP_OMIT_DISTINCT_KEYWORD); }));

    // Building the scopes leaves the global changes made above in place; the last expectation of
    // this test depends on that.
    Scopes(generator);
    SQLizerQueryScopeManager& scopes = generator.GetQueryScopeManager();
    SQLizerStateManager& states = generator.GetStateManager();
    // In pre-order the outer projection comes before the one inside the derived table, so skipping
    // one match yields the inner node.
    AENode* outer = First(AE_NT_RX_PROJECT);
    AENode* inner = First(AE_NT_RX_PROJECT, 1);
    scopes.StartVisit(inner);
    properties.SetScopeProperty(SQLIZER_PROP_OMIT_DISTINCT_KEYWORD);
    properties.SetScopeProperty(SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME);
    // The answer is the union of both sets. Position 0 is true through the scope although it was
    // removed globally, position 2 comes from the global set, and position 4 from the scope.
    EXPECT_EQ(std::vector<bool>({true, true, true, false, true, false}), Applied(properties));
    scopes.EndVisit(inner);
    states.Initialize();
    scopes.StartVisit(outer);
    // In the outer scope positions 0 and 4 are false again, which leaves exactly the global set
    // seen before the inner visit.
    EXPECT_EQ(std::vector<bool>({false, true, true, false, false, false}), Applied(properties));
}

// The smallest tree shows the naming used throughout the expected texts: a table's name is C_
// followed by the hex code of its letter, so u (0x75) becomes C_75 and t (0x74) becomes C_74. The
// column has no entry in the scope's name map and prints a dash.
TEST_F(SQLizerTest, OneColumnFromOneTable)
{
    EXPECT_EQ(Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
                     "      holds AEProject, AETable: u", "      table AETable: u = C_75",
                     "      derived AEColumn: \"u\".\"a\" = -"}),
              Scopes("SELECT a FROM u"));
}

TEST_F(SQLizerTest, DerivedTablesAndClausesOfOneTable)
{
    // Each case pairs a statement with the lines of its scope tree. Clause flags appear in the
    // printer's fixed order, not in SQL order, so ORDER BY comes before WHERE. Held nodes follow
    // the tree walk from the top down. The same AESelect node counts as WHERE above a table and as
    // HAVING above an aggregation.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        // The derived table belongs to the outer query; its contents form
        // the scope it opens.
        {"SELECT x.a FROM (SELECT a FROM t) x",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection", "      holds AEProject, AESubQuery: x",
          "      table AESubQuery: x = C_78", "      derived AEColumn: \"x\".\"a\" = -",
          "        scope of AESubQuery: x: projection", "          holds AEProject, AETable: t",
          "          table AETable: t = C_74", "          derived AEColumn: \"t\".\"a\" = -"}},
        // A selection over an aggregation is HAVING.
        {"SELECT b, COUNT(*) FROM t GROUP BY b HAVING COUNT(*) > 1",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: group by, having, projection",
          "      holds AEProject, AESelect, AEAggregate, AETable: t, AEComparison: GT", "      table AETable: t = C_74",
          "      derived AEProxyColumn: t.b = -", "      derived AERename: EXPR_1 = C_455850525f31"}},
        // An empty grouping list is no GROUP BY.
        {"SELECT COUNT(*) FROM t",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
          "      holds AEProject, AEAggregate, AETable: t", "      table AETable: t = C_74",
          "      derived AERename: EXPR_1 = C_455850525f31"}},
        {"SELECT a FROM t WHERE a = 1 ORDER BY a",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: order by, where, projection",
          "      holds AESort, AEProject, AESelect, AETable: t, AEComparison: EQ", "      table AETable: t = C_74",
          "      derived AEColumn: \"t\".\"a\" = -"}},
        {"SELECT DISTINCT TOP 3 a FROM t",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: top, distinct, projection",
          "      holds AETop, AEDistinct, AEProject, AETable: t", "      table AETable: t = C_74",
          "      derived AEColumn: \"t\".\"a\" = -"}},
        // Tables under joins under a projection are its table references.
        {"SELECT t.a FROM t JOIN u ON t.a = u.a",
         {"scope (root)", "  holds AEQuery", "    scope of AEQuery: projection",
          "      holds AEProject, AEJoin: AE_INNER_JOIN, AETable: t, AETable: u, AEComparison: EQ",
          "      table AETable: t = C_74", "      table AETable: u = C_75", "      derived AEColumn: \"t\".\"a\" = -"}},
    };
    for (const auto& testCase : cases)
    {
        // The SQL text is added to the message because the cases share one assertion, and a
        // failure would otherwise not show which statement it belongs to.
        EXPECT_EQ(Lines(testCase.second), Scopes(testCase.first)) << testCase.first;
    }
}

TEST_F(SQLizerTest, TheRowLimitValuesBelongToTheScopeOfTheirTop)
{
    RecordingSQLizer& generator = Generator("SELECT TOP 3 a FROM t");
    Scopes(generator);
    AETop* top = First(AE_NT_RX_TOP)->GetAsRelationalExpr()->GetAsTop();
    const SQLizerQueryScopeManager& scopes = generator.GetQueryScopeManager();
    // The limit expression is looked up on the next line, so the test stops here if the tree has
    // none.
    ASSERT_NE(nullptr, top->GetTopValueExpr());
    EXPECT_EQ(scopes.GetQueryScope(top), scopes.GetQueryScope(top->GetTopValueExpr()));
    // Two failed lookups would both give null and compare equal above. This check makes sure that
    // the shared scope really exists.
    EXPECT_NE(nullptr, scopes.GetQueryScope(top));
}

TEST_F(SQLizerTest, TheTargetTableOfAnInsertIsNoTableReference)
{
    // The builder does not make INSERT statements yet: the node is put
    // together from built parts.
    m_statements.push_back(Statement("SELECT a, b FROM t"));
    // First searches only the statement pushed last, so the projection has to be fetched before
    // the statement over u is added.
    AENode* project = First(AE_NT_RX_PROJECT);
    m_statements.push_back(Statement("SELECT a FROM u"));
    AutoPtr<AETable> target = CloneNode(*First(AE_NT_RX_TABLE)->GetAsRelationalExpr()->GetAsTable());
    // The raw pointer is taken before the table is moved into the INSERT, since the smart pointer
    // gives up the node there. It stays valid because the fixture keeps the statement that then
    // owns the node.
    AETable* targetNode = target.Get();
    // The projection still belongs to the first statement, so the INSERT receives a clone. The new
    // statement must also be the last one in the list, because both the generator and the scope
    // printer take their root from there.
    m_statements.push_back(
        AutoPtr<AEStatement>(new AEInsert(std::move(target), AutoPtr<AEValueList>(new AEValueList()),
                                          CloneNode(*project->GetAsRelationalExpr()), m_engine->GetContext())));
    m_generators.emplace_back(
        new RecordingSQLizer(m_statements.back().Get(), AutoPtr<SQLizerAETreeAnalyzer>(new SQLizerAETreeAnalyzer())));
    // The target belongs to the scope the statement opens, without a name.
    EXPECT_EQ(Lines({"scope (root)", "  holds AEInsert", "    scope of AEInsert: projection",
                     "      holds AETable: u, AEProject, AETable: t", "      table AETable: t = C_74",
                     "      derived AEColumn: \"t\".\"a\" = -", "      derived AEColumn: \"t\".\"b\" = -"}),
              Scopes(*m_generators.back()));
    // The target does appear among the nodes its scope holds, so this is a separate property: it
    // has neither a table line nor a correlation name, unlike t in the SELECT part.
    EXPECT_FALSE(m_generators.back()->GetQueryScopeManager().IsTableReference(targetNode));
}

TEST_F(SQLizerTest, OnlyTheOutermostSetOperationLinksTheColumnsOfAllItsBranches)
{
    RecordingSQLizer& generator = Generator("SELECT a, b FROM t UNION SELECT a, f FROM u UNION SELECT a, g FROM w");
    Scopes(generator);
    const SQLizerQueryScopeManager& scopes = generator.GetQueryScopeManager();
    std::vector<std::string> linked;
    // Collects the sets by address, to tell one shared set from several sets with equal contents.
    // Six columns over three branches with two positions must lead to two objects, one for each
    // position.
    std::set<const SQLizerQueryScopeManager::DerivedColumnSet*> sets;
    for (AETreeWalker walker(m_statements.back().Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        // Linked columns exist only for value expressions, so relational and statement nodes are
        // treated as having no set and are skipped.
        const auto* set = node->IsValueExpr() ? scopes.GetLinkedDerivedColumns(node->GetAsValueExpr()) : nullptr;
        if (nullptr != set)
        {
            sets.insert(set);
            std::string members;
            for (const AEValueExpr* member : *set)
            {
                members += " " + Label(member);
            }
            linked.push_back(Label(node) + ":" + members);
        }
    }
    EXPECT_EQ(2u, sets.size());
    // Each column reports its whole position, itself included. For example b of t, f of u and g of
    // w share the second position although their names differ. A link made by the inner UNION
    // alone would show up as a set with two members.
    EXPECT_EQ(std::vector<std::string>(
                  {"AEColumn: \"t\".\"a\": AEColumn: \"t\".\"a\" AEColumn: \"u\".\"a\" AEColumn: \"w\".\"a\"",
                   "AEColumn: \"t\".\"b\": AEColumn: \"t\".\"b\" AEColumn: \"u\".\"f\" AEColumn: \"w\".\"g\"",
                   "AEColumn: \"u\".\"a\": AEColumn: \"t\".\"a\" AEColumn: \"u\".\"a\" AEColumn: \"w\".\"a\"",
                   "AEColumn: \"u\".\"f\": AEColumn: \"t\".\"b\" AEColumn: \"u\".\"f\" AEColumn: \"w\".\"g\"",
                   "AEColumn: \"w\".\"a\": AEColumn: \"t\".\"a\" AEColumn: \"u\".\"a\" AEColumn: \"w\".\"a\"",
                   "AEColumn: \"w\".\"g\": AEColumn: \"t\".\"b\" AEColumn: \"u\".\"f\" AEColumn: \"w\".\"g\""}),
              linked);
}

// The parent is read only once the node is known to be a join, so the root of the tree, which has
// no parent, is not followed. In a left-deep chain of three joins this selects the lower two and
// leaves out the one under the projection.
bool IsNestedJoin(AENode* in_node)
{
    return (AE_NT_RX_JOIN == in_node->GetNodeType()) && (AE_NT_RX_JOIN == in_node->GetParent()->GetNodeType());
}

TEST_F(SQLizerTest, NestedJoinsBecomeSyntheticScopesThatExportTheirColumnsLevelByLevel)
{
    RecordingSQLizer& generator =
        Generator("SELECT t.a, w.g FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a JOIN v ON w.a = v.i",
                  AutoPtr<SQLizerAETreeAnalyzer>(new RegisteringAnalyzer(IsNestedJoin)));
    // Every column of a table directly under a join is exported, from the
    // scope of its table up to the level below the projection's parent.
    EXPECT_EQ(Lines({"scope (root)",
                     "  holds AEQuery",
                     "    scope of AEQuery: projection",
                     "      holds AEProject, AEJoin: AE_INNER_JOIN, AETable: v, AEComparison: EQ",
                     "      table AETable: v = C_76",
                     "      derived AEColumn: \"t\".\"a\" = -",
                     "      derived AEColumn: \"w\".\"g\" = -",
                     "        synthetic C_53 (paren scope) of AEJoin: AE_INNER_JOIN",
                     "          holds AEJoin: AE_INNER_JOIN, AETable: w, AEComparison: EQ",
                     "          table AETable: w = C_77",
                     "          derived AEColumn: \"t\".\"a\" = C_1",
                     "          derived AEColumn: \"u\".\"a\" = C_3",
                     "          derived AEColumn: \"u\".\"a\" = C_5",
                     "          derived AEColumn: \"w\".\"a\" = C_6",
                     "          derived AEColumn: \"w\".\"a\" = C_7",
                     "          derived AEColumn: \"t\".\"a\" = C_9",
                     "          derived AEColumn: \"w\".\"g\" = C_10",
                     "          exports AEColumn: \"t\".\"a\"",
                     "          exports AEColumn: \"u\".\"a\"",
                     "          exports AEColumn: \"u\".\"a\"",
                     "          exports AEColumn: \"w\".\"a\"",
                     "          exports AEColumn: \"w\".\"a\"",
                     "          exports AEColumn: \"t\".\"a\"",
                     "          exports AEColumn: \"w\".\"g\"",
                     "            synthetic S_0 (paren scope) of AEJoin: AE_INNER_JOIN",
                     "              holds AEJoin: AE_INNER_JOIN, AETable: t, AETable: u, AEComparison: EQ",
                     "              table AETable: t = C_74",
                     "              table AETable: u = C_75",
                     "              derived AEColumn: \"t\".\"a\" = C_43",
                     "              derived AEColumn: \"u\".\"a\" = C_2",
                     "              derived AEColumn: \"u\".\"a\" = C_4",
                     "              derived AEColumn: \"t\".\"a\" = C_8",
                     "              exports AEColumn: \"t\".\"a\"",
                     "              exports AEColumn: \"u\".\"a\"",
                     "              exports AEColumn: \"u\".\"a\"",
                     "              exports AEColumn: \"t\".\"a\""}),
              Scopes(generator));
    const SQLizerAETreeAnalyzer& analyzer = generator.GetTreeAnalyzer();
    // The first column in pre-order is t.a in the innermost ON condition, because a projection's
    // operand is walked before its list. Its table sits in a synthetic scope, so the answer is
    // true.
    EXPECT_TRUE(analyzer.IsReferencedJoinTableColumnInSytheticSubQuery(First(AE_NT_VX_COLUMN)));
    // v sits under the outermost join, whose scope is not synthetic.
    AENode* ofV = nullptr;
    for (size_t skip = 0; (nullptr == ofV) || ("AEColumn: \"v\".\"i\"" != Label(ofV)); ++skip)
    {
        ofV = First(AE_NT_VX_COLUMN, skip);
    }
    EXPECT_TRUE(analyzer.IsJoinTableColumnReference(ofV));
    EXPECT_FALSE(analyzer.IsReferencedJoinTableColumnInSytheticSubQuery(ofV));
}

TEST_F(SQLizerTest, AWrappedUnionIsASyntheticScopeAndOtherTypesAreNotRegistered)
{
    // The predicate also offers tables and selections for registration. In the expected tree they
    // stay ordinary nodes inside the union's scope, so only the union has become synthetic.
    const auto isRegistered = [](AENode* in_node) {
        const AENodeType type = in_node->GetNodeType();
        return (AE_NT_RX_UNION == type) || (AE_NT_RX_TABLE == type) || (AE_NT_RX_SELECT == type);
    };
    RecordingSQLizer& generator = Generator("SELECT a FROM t UNION SELECT a FROM u WHERE a = 1",
                                            AutoPtr<SQLizerAETreeAnalyzer>(new RegisteringAnalyzer(isRegistered)));
    // With the union wrapped, the query's own scope holds no relational node and has no clause
    // flags; these move to the synthetic scope, where WHERE comes from the second branch. The
    // derived columns are listed in both scopes, unnamed.
    EXPECT_EQ(
        Lines({"scope (root)", "  holds AEQuery", "    scope of AEQuery", "      holds ",
               "      derived AEColumn: \"t\".\"a\" = -", "      derived AEColumn: \"u\".\"a\" = -",
               "        synthetic C_53 (paren tables) of AEUnion: where, projection",
               "          holds AEUnion, AEProject, AETable: t, AEProject, AESelect, AETable: u, AEComparison: EQ",
               "          table AETable: t = C_74", "          table AETable: u = C_75",
               "          derived AEColumn: \"t\".\"a\" = -", "          derived AEColumn: \"u\".\"a\" = -"}),
        Scopes(generator));
}

TEST_F(SQLizerTest, ARebuildForgetsTheScopesOfTheLastOneAndTheWalkKeepsItsScope)
{
    // The analyzer's predicate captures this flag by reference and reads it whenever the scopes
    // are built, so the same generator can be built first with the union wrapped and then without.
    bool isUnionWrapped = true;
    RecordingSQLizer& generator =
        Generator("SELECT a FROM t UNION SELECT a FROM u",
                  AutoPtr<SQLizerAETreeAnalyzer>(new RegisteringAnalyzer(
                      [&](AENode* in_node) { return isUnionWrapped && (AE_NT_RX_UNION == in_node->GetNodeType()); })));
    Scopes(generator);
    SQLizerQueryScopeManager& scopes = generator.GetQueryScopeManager();
    AENode* setOperation = First(AE_NT_RX_UNION);
    ASSERT_NE(nullptr, scopes.GetDefinedQueryScope(setOperation));
    EXPECT_TRUE(scopes.GetDefinedQueryScope(setOperation)->IsSyntheticQueryScope());
    // A node that opens no scope any more answers none, not the scope the
    // last construction destroyed.
    isUnionWrapped = false;
    // Scopes initializes the managers again over the same tree. Scope pointers obtained before
    // this call must not be used afterwards, which is why the outer scope is looked up only after
    // the rebuild.
    const std::string rebuilt = Scopes(generator);
    EXPECT_EQ(nullptr, scopes.GetDefinedQueryScope(setOperation));
    EXPECT_EQ(std::string::npos, rebuilt.find("synthetic"));
    // Only the first node visited in a scope ends it.
    SQLizerQueryScope* outer = scopes.GetQueryScope(setOperation);
    // The union no longer opens a scope, so visiting it enters the one opened by the query node.
    scopes.StartVisit(setOperation);
    EXPECT_EQ(outer, scopes.GetCurrentQueryScope());
    // This projection is a branch of the union and lies in the same scope, but the visit did not
    // start with it. Leaving the scope here would put the rest of the union's walk in the root
    // scope.
    scopes.EndVisit(First(AE_NT_RX_PROJECT));
    EXPECT_EQ(outer, scopes.GetCurrentQueryScope());
    scopes.EndVisit(setOperation);
    EXPECT_EQ(scopes.GetRootQueryScope(), scopes.GetCurrentQueryScope());
}

} // namespace
