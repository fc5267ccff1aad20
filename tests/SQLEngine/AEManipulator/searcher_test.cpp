// The tree searcher over trees built from SQL text: subtrees, node kinds,
// the relations of a subtree and the references to them.
#include "manipulator_testing.h"

#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"

using namespace ManipulatorTesting;

namespace {

// Builds trees from SQL text and checks what the static AETreeSearcher functions and the free node
// predicates answer about them. The tests take the nodes they ask about from the same tree with
// Relation or Nth, where an optional last argument picks a later node of that kind, counted from
// 0. Expected nodes are mostly compared by pointer, so an equal-looking node elsewhere would not
// pass. The fixture adds nothing to its base and only gives the tests their own group name.
class SearcherTest : public ManipulatorTest
{
};

} // namespace

TEST_F(SearcherTest, FindSubtreeFindsOnlyNodesOfTheSubtree)
{
    // The WHERE select stands above the join, so the tree offers a condition inside the join's
    // subtree and one outside it.
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a WHERE t.b = 1");
    AENode* other = Tree("SELECT a FROM w");
    AERelationalExpr* join = Relation(root, AE_NT_RX_JOIN);
    AENode* onCondition = join->GetAsJoin()->GetJoinCond();
    AENode* whereCondition = Relation(root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond();

    // A subtree includes its own root, so searching for the start node finds it.
    EXPECT_EQ(root, AETreeSearcher::FindSubtree(root, root));
    EXPECT_EQ(onCondition, AETreeSearcher::FindSubtree(root, onCondition));
    EXPECT_EQ(onCondition, AETreeSearcher::FindSubtree(join, onCondition));
    // The next three answer null for different reasons: the condition hangs on the select above
    // the join, the node belongs to another tree, and the join is an ancestor of the start node,
    // while the search only goes down.
    EXPECT_EQ(nullptr, AETreeSearcher::FindSubtree(join, whereCondition));
    EXPECT_EQ(nullptr, AETreeSearcher::FindSubtree(root, other));
    EXPECT_EQ(nullptr, AETreeSearcher::FindSubtree(onCondition, join));
}

TEST_F(SearcherTest, NodeTypeSearchesAnswerTheFirstInPreOrder)
{
    AENode* root = Tree("SELECT t.a FROM t, u WHERE t.a = 1 OR u.a = 2");
    // Both t and u are tables under the cross join. Pre-order visits the left input first, so t is
    // the answer.
    AENode* first = AETreeSearcher::FindSubTreeOfType(root, AE_NT_RX_TABLE);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("AETable: t", first->GetLogString().GetAsUTF8());
    EXPECT_EQ(Nth(root, AE_NT_BX_OR), AETreeSearcher::FindSubTreeOfType(root, AE_NT_BX_OR));
    EXPECT_EQ(root, AETreeSearcher::FindSubTreeOfType(root, AE_NT_STMT_QUERY));
    // The comma in FROM builds a cross join, which has a node type of its own, so a search for
    // AE_NT_RX_JOIN finds nothing here.
    EXPECT_EQ(nullptr, AETreeSearcher::FindSubTreeOfType(root, AE_NT_RX_JOIN));
    EXPECT_TRUE(AETreeSearcher::FindNodeTypeInTree(AE_NT_BX_COMPARISON, root));
    EXPECT_FALSE(AETreeSearcher::FindNodeTypeInTree(AE_NT_BX_AND, root));
    // Below the OR there is no table.
    EXPECT_FALSE(AETreeSearcher::FindNodeTypeInTree(AE_NT_RX_TABLE, Nth(root, AE_NT_BX_OR)));
}

TEST_F(SearcherTest, AllRelationsOfAThreeWayJoinAndItsConditions)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a "
                        "WHERE EXISTS (SELECT i FROM v)");
    const AETreeSearcher::RelationSet relations = AETreeSearcher::GetAllRelationsInSubtree(root);
    // Names collapse duplicates: both joins log the same text, and so do the outer and the inner
    // project. The set therefore holds 8 names for 10 relations, and the size check below covers
    // what the names can't tell apart.
    std::set<std::string> names;
    for (AERelationalExpr* relation : relations)
    {
        names.insert(relation->GetLogString().GetAsUTF8());
    }
    // The subquery's own relations count too: the walk goes into conditions.
    EXPECT_EQ((std::set<std::string>{"AEProject", "AESelect", "AEJoin: AE_INNER_JOIN", "AETable: t", "AETable: u",
                                     "AETable: w", "AESubQuery: ", "AETable: v"}),
              names);
    EXPECT_EQ(10u, relations.size()) << TreeText(root);

    // Index 1 is the second join met, the one nested inside the first. It holds itself, t and u,
    // hence 3. Its ON condition has columns but no relation nodes, so the set for it is empty: a
    // column's reference to a table does not count as containing it.
    AERelationalExpr* lowerJoin = Relation(root, AE_NT_RX_JOIN, 1);
    EXPECT_EQ(3u, AETreeSearcher::GetAllRelationsInSubtree(lowerJoin).size());
    EXPECT_TRUE(AETreeSearcher::GetAllRelationsInSubtree(lowerJoin->GetAsJoin()->GetJoinCond()).empty());
}

TEST_F(SearcherTest, ColumnsReferToTheirTableOnly)
{
    // With w joined by a comma, the ON condition names t and u but not w, and the WHERE condition
    // has literals only, so it refers to no relation at all.
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a, w WHERE 1 = 2");
    AERelationalExpr* t = Relation(root, AE_NT_RX_TABLE, 0);
    AERelationalExpr* u = Relation(root, AE_NT_RX_TABLE, 1);
    AERelationalExpr* w = Relation(root, AE_NT_RX_TABLE, 2);
    AENode* onCondition = Relation(root, AE_NT_RX_JOIN)->GetAsJoin()->GetJoinCond();
    AENode* literalsOnly = Relation(root, AE_NT_RX_SELECT)->GetAsSelect()->GetSelectCond();

    EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(t, onCondition));
    EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(u, onCondition));
    EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(w, onCondition));
    EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(t, literalsOnly));
    // The join holds no column of its own.
    EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(Relation(root, AE_NT_RX_JOIN), root));
}

TEST_F(SearcherTest, AProxyColumnRefersToTheRelationComputingItsValue)
{
    AENode* root = Tree("SELECT a FROM t GROUP BY a");
    AERelationalExpr* aggregate = Relation(root, AE_NT_RX_AGGREGATE);
    // Child 1 of the project is its select list. Searching only there keeps the columns of the
    // GROUP BY out of the answer.
    AENode* selectList = Relation(root, AE_NT_RX_PROJECT)->GetChild(1);
    // The checks below mean something only if the grouped column was built as a proxy, so the test
    // stops here if it was not.
    ASSERT_EQ(AE_NT_VX_PROXYCOLUMN, selectList->GetChild(0)->GetNodeType());
    EXPECT_TRUE(AETreeSearcher::IsRelationReferencedInSubTree(aggregate, selectList));
    // The proxy stands for t.a, but refers to the aggregation, not to t.
    EXPECT_FALSE(AETreeSearcher::IsRelationReferencedInSubTree(Relation(root, AE_NT_RX_TABLE), selectList));
}

TEST_F(SearcherTest, AnyRelationOfASetReferenced)
{
    AENode* root = Tree("SELECT t.a FROM t JOIN u ON t.a = u.a, w");
    AERelationalExpr* u = Relation(root, AE_NT_RX_TABLE, 1);
    AERelationalExpr* w = Relation(root, AE_NT_RX_TABLE, 2);
    AENode& onCondition = *Relation(root, AE_NT_RX_JOIN)->GetAsJoin()->GetJoinCond();

    // One referenced member is enough: {w} fails, {w, u} passes because of u, and an empty set has
    // no member that could be referenced. The last call passes although the set also holds
    // relations no column refers to, such as the join.
    EXPECT_FALSE(AETreeSearcher::AreRelationsReferencedInSubTree({}, onCondition));
    EXPECT_FALSE(AETreeSearcher::AreRelationsReferencedInSubTree({w}, onCondition));
    EXPECT_TRUE(AETreeSearcher::AreRelationsReferencedInSubTree({w, u}, onCondition));
    EXPECT_TRUE(AETreeSearcher::AreRelationsReferencedInSubTree(AETreeSearcher::GetAllRelationsInSubtree(root), *root));
}

TEST_F(SearcherTest, NodePredicatesOverRelationKinds)
{
    // This one statement supplies a left join, a cross join, tables, a derived table, a select and
    // a sort. The inner join comes from a second tree, because Nth on this one would give the left
    // join first.
    AENode* root =
        Tree("SELECT t.a FROM t LEFT JOIN u ON t.a = u.a, (SELECT a FROM w) AS d WHERE t.b = 1 ORDER BY t.a");
    AENode* inner = Nth(Tree("SELECT t.a FROM t JOIN u ON t.a = u.a"), AE_NT_RX_JOIN);
    // Each row lists the expected answers in the order of the fields. A cross join counts as a
    // join and as binary but not as outer. A derived table counts as named and not as unary, even
    // though it has a query beneath it. The comparison and the statement root are no relations, so
    // they get false throughout.
    const struct
    {
        AENode* m_node;
        bool m_isJoin;
        bool m_isOuterJoin;
        bool m_isNamed;
        bool m_isUnary;
        bool m_isBinary;
    } rows[] = {
        {Nth(root, AE_NT_RX_JOIN), true, true, false, false, true},
        {inner, true, false, false, false, true},
        {Nth(root, AE_NT_RX_CROSSJOIN), true, false, false, false, true},
        {Nth(root, AE_NT_RX_TABLE), false, false, true, false, false},
        {Nth(root, AE_NT_RX_SUBQUERY), false, false, true, false, false},
        {Nth(root, AE_NT_RX_SELECT), false, false, false, true, false},
        {Nth(root, AE_NT_SORT), false, false, false, true, false},
        {Nth(root, AE_NT_BX_COMPARISON), false, false, false, false, false},
        {root, false, false, false, false, false},
    };
    for (const auto& row : rows)
    {
        // Stops before the node is dereferenced for its name, in case the tree was built without
        // that kind of node.
        ASSERT_NE(nullptr, row.m_node);
        const std::string name = row.m_node->GetLogString().GetAsUTF8();
        EXPECT_EQ(row.m_isJoin, IsJoin(row.m_node)) << name;
        EXPECT_EQ(row.m_isOuterJoin, IsOuterJoin(row.m_node)) << name;
        EXPECT_EQ(row.m_isNamed, IsNamedRelationalExpr(row.m_node)) << name;
        EXPECT_EQ(row.m_isUnary, IsUnaryRelationalExpr(row.m_node)) << name;
        EXPECT_EQ(row.m_isBinary, IsBinaryRelationalExpr(row.m_node)) << name;
    }
    // The left join is covered by the rows above; these are the two other outer kinds.
    for (const char* type : {"RIGHT", "FULL"})
    {
        AENode* join = Nth(Tree(std::string("SELECT t.a FROM t ") + type + " JOIN u ON t.a = u.a"), AE_NT_RX_JOIN);
        EXPECT_TRUE(IsOuterJoin(join)) << type;
    }
}
