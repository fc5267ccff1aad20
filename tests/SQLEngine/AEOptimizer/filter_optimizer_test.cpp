// The filter optimizer over trees built from SQL text: where each filter
// lands at inner, outer and cross joins, what never moves, subqueries
// optimized on their own, and the tidying after (selects over cross joins
// become inner joins, TRUE selects go).
#include "optimizer_testing.h"

#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"

using namespace OptimizerTesting;

namespace {

struct PlacementCase
{
    const char* m_sql;
    const char* m_before;
    const char* m_after;
};

class FilterOptimizerTest : public OptimizerTest
{
protected:
    // The statement's tree after the pass.
    AENode* OptimizedTree(const std::string& in_sql)
    {
        AENode* root = Tree(in_sql);
        AEFilterOptimizer(Context(), &m_passdown).Optimize(root->GetAsStatement());
        return root;
    }

    std::string Optimized(const std::string& in_sql) { return CheckedShape(OptimizedTree(in_sql)); }

    // Each statement's outline as built and after the pass.
    void ExpectPlacements(const std::vector<PlacementCase>& in_cases);

    DSIExtPassdownInformation m_passdown;
};

void FilterOptimizerTest::ExpectPlacements(const std::vector<PlacementCase>& in_cases)
{
    for (const PlacementCase& c : in_cases)
    {
        EXPECT_EQ(c.m_before, Shape(Tree(c.m_sql))) << c.m_sql;
        EXPECT_EQ(c.m_after, Optimized(c.m_sql)) << c.m_sql;
    }
}


TEST_F(FilterOptimizerTest, FiltersGoAsLowAsTheirRelationsAllow)
{
    const std::vector<PlacementCase> cases = {
        // One relation's filter goes onto it; a two-relation filter onto the
        // cross join of both, which becomes an inner join; c gets nothing.
        {"SELECT a.x FROM a, b, c WHERE a.x = b.y AND a.z = 1", "AEProject(select[a.x=b.y AND a.z=1](((a x b) x c)))",
         "AEProject(((select[a.z=1](a) JOIN[a.x=b.y] b) x c))"},
        // Relations on both sides of the top cross join: it becomes the join.
        {"SELECT a.x FROM a, b, c WHERE a.x = c.x", "AEProject(select[a.x=c.x](((a x b) x c)))",
         "AEProject(((a x b) JOIN[a.x=c.x] c))"},
        // An OR moves as one filter.
        {"SELECT a.x FROM a, b WHERE a.x = 1 OR a.y = 2", "AEProject(select[(a.x=1 OR a.y=2)]((a x b)))",
         "AEProject((select[(a.x=1 OR a.y=2)](a) x b))"},
        // A filter without columns goes left at every join, to the leftmost
        // relation.
        {"SELECT a.x FROM a, b, c WHERE ? = 5", "AEProject(select[?=5](((a x b) x c)))",
         "AEProject(((select[?=5](a) x b) x c))"},
        // An inner join's ON clauses and WHERE filters go into its inputs.
        {"SELECT a.x FROM a JOIN b ON a.x = b.x AND a.y = 1 WHERE b.y = 4",
         "AEProject(select[b.y=4]((a JOIN[a.x=b.x AND a.y=1] b)))",
         "AEProject((select[a.y=1](a) JOIN[a.x=b.x] select[b.y=4](b)))"},
    };
    ExpectPlacements(cases);
}

TEST_F(FilterOptimizerTest, OuterJoinsKeepTheRowsTheyPreserve)
{
    const std::vector<PlacementCase> cases = {
        // A WHERE filter on the null-extended side stays above the join; one
        // on the preserved side goes into it; the join's own clause on the
        // null-extended side narrows that input.
        {"SELECT a.x FROM a LEFT JOIN b ON a.x = b.x AND b.y = 1 WHERE b.z = 2 AND a.z = 3",
         "AEProject(select[b.z=2 AND a.z=3]((a LEFT[a.x=b.x AND b.y=1] b)))",
         "AEProject(select[b.z=2]((select[a.z=3](a) LEFT[a.x=b.x] select[b.y=1](b))))"},
        {"SELECT a.x FROM a RIGHT JOIN b ON a.x = b.x AND a.y = 1 WHERE a.z = 2 AND b.z = 3",
         "AEProject(select[a.z=2 AND b.z=3]((a RIGHT[a.x=b.x AND a.y=1] b)))",
         "AEProject(select[a.z=2]((select[a.y=1](a) RIGHT[a.x=b.x] select[b.z=3](b))))"},
        // An ON clause on the preserved side stays in the condition.
        {"SELECT a.x FROM a LEFT JOIN b ON a.x = b.x AND a.y = 1", "AEProject((a LEFT[a.x=b.x AND a.y=1] b))",
         "AEProject((a LEFT[a.x=b.x AND a.y=1] b))"},
        // A full outer join takes nothing and gives nothing.
        {"SELECT a.x FROM a FULL OUTER JOIN b ON a.x = b.x AND b.y = 1 WHERE a.z = 1",
         "AEProject(select[a.z=1]((a FULL[a.x=b.x AND b.y=1] b)))",
         "AEProject(select[a.z=1]((a FULL[a.x=b.x AND b.y=1] b)))"},
        // A WHERE filter equal to an outer join's condition removes the rows
        // the join null-extends: it gets a select of its own above the join
        // and is not dropped as a copy of the condition.
        {"SELECT a.x FROM a LEFT JOIN b ON a.x = b.x, c WHERE a.x = b.x",
         "AEProject(select[a.x=b.x](((a LEFT[a.x=b.x] b) x c)))",
         "AEProject((select[a.x=b.x]((a LEFT[a.x=b.x] b)) x c))"},
    };
    ExpectPlacements(cases);
}

TEST_F(FilterOptimizerTest, SubqueriesAreOptimizedOnTheirOwn)
{
    const std::vector<PlacementCase> cases = {
        {"SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b, c WHERE b.y = c.y AND c.z = 1)",
         "AEProject(select[a.x IN AESubQuery(AEProject(select[b.y=c.y AND c.z=1]((b x c))))](a))",
         "AEProject(select[a.x IN AESubQuery(AEProject((b JOIN[b.y=c.y] select[c.z=1](c))))](a))"},
        // A derived table's filters stay inside it; an outer filter on it
        // gets a select above it.
        {"SELECT s.x FROM (SELECT b.x FROM b, c WHERE b.y = c.y AND c.z = 1) s, a WHERE s.x = a.x AND s.x = 1",
         "AEProject(select[s.x=a.x AND s.x=1]((AESubQuery(AEProject(select[b.y=c.y AND c.z=1]((b x c)))) x a)))",
         "AEProject((select[s.x=1](AESubQuery(AEProject((b JOIN[b.y=c.y] select[c.z=1](c))))) JOIN[s.x=a.x] a))"},
        // EXISTS stays with the condition it stood in.
        {"SELECT a.x FROM a, b WHERE EXISTS (SELECT * FROM c, d WHERE c.x = d.x AND d.y = 2) AND a.x = b.x",
         "AEProject(select[EXISTS AESubQuery(AEProject(select[c.x=d.x AND d.y=2]((c x d)))) AND a.x=b.x]((a x b)))",
         "AEProject((a JOIN[a.x=b.x AND EXISTS AESubQuery(AEProject((c JOIN[c.x=d.x] select[d.y=2](d))))] b))"},
    };
    ExpectPlacements(cases);
}

TEST_F(FilterOptimizerTest, ACorrelatedSubqueryKeepsTheFilterOnTheOuterRelation)
{
    AENode* root =
        OptimizedTree("SELECT a.x FROM a WHERE a.y = (SELECT MAX(b.x) FROM b, c WHERE b.y = c.y AND c.z = a.z)");
    EXPECT_EQ("AEProject(select[a.y=AEValueSubQuery](a))", CheckedShape(root));
    AENode* subquery = Nth(root, AE_NT_VX_SUBQUERY);
    // The clause naming the outer a finds no relation of the subquery to go
    // onto and stays in the WHERE select, which then becomes the inner join
    // with the join clause.
    EXPECT_EQ("AEProject(AEAggregate((b JOIN[b.y=c.y AND c.z=a.z] c)))", Shape(subquery->GetChild(0)));
}

TEST_F(FilterOptimizerTest, ConditionsInsideValuesAndOnComputedValuesNeverMove)
{
    // A comparison inside CASE is a value of the select list, not a
    // condition on rows.
    AENode* root = Tree("SELECT CASE WHEN a.x = 1 THEN 1 ELSE 0 END FROM a, b");
    AEBooleanExpr* inCase = Condition(root, AE_NT_BX_COMPARISON);
    AENode* when = inCase->GetParent();
    AEFilterOptimizer(Context(), &m_passdown).Optimize(root->GetAsStatement());
    EXPECT_EQ("AEProject((a x b))", CheckedShape(root));
    EXPECT_EQ(when, inCase->GetParent());
    EXPECT_EQ(AE_NT_VX_SEARCHEDWHEN, when->GetNodeType());
    EXPECT_TRUE(inCase->HasBeenOptimized());

    // A HAVING filter on an aggregate stands on a proxy column.
    EXPECT_EQ("AEProject(select[AEProxyColumn>1 AND AEProxyColumn=2](AEAggregate((a x b))))",
              Optimized("SELECT a.x, SUM(b.y) FROM a, b GROUP BY a.x HAVING SUM(b.y) > 1 AND a.x = 2"));
}

TEST_F(FilterOptimizerTest, TheDriverMayKeepAFilterAtTheJoinAboveItsTable)
{
    // A driver that refuses filters on a table but takes them with the join:
    // the filter stays in the join condition.
    class JoinTaking : public DSIExtPassdownInformation
    {
    public:
        bool CanHandlePassdown(AEBooleanExpr*) override { return false; }
        bool CanHandlePassdown(AERelationalExpr*) override { return true; }
    };
    JoinTaking passdown;
    AENode* root = Tree("SELECT a.x FROM a JOIN b ON a.x = b.x AND a.y = 1");
    AEFilterOptimizer(Context(), &passdown).Optimize(root->GetAsStatement());
    EXPECT_EQ("AEProject((a JOIN[a.x=b.x AND a.y=1] b))", CheckedShape(root));
}

TEST_F(FilterOptimizerTest, ASecondRunChangesNothing)
{
    AENode* root = OptimizedTree("SELECT a.x FROM a, b, c WHERE a.x = b.y AND a.z = 1 AND c.x = 3");
    const std::string once = CheckedShape(root);
    EXPECT_EQ("AEProject(((select[a.z=1](a) JOIN[a.x=b.y] b) x select[c.x=3](c)))", once);
    AEFilterOptimizer(Context(), &m_passdown).Optimize(root->GetAsStatement());
    EXPECT_EQ(once, CheckedShape(root));
}

} // namespace
