// The filter optimizer over trees built from SQL text: where each filter
// lands at inner, outer and cross joins, what never moves, subqueries
// optimized on their own, and the tidying after (selects over cross joins
// become inner joins, TRUE selects go).
#include "optimizer_testing.h"

#include "SQLEngine/AEOptimizer/AEFilterOptimizer.h"
#include "SQLEngine/AEOptimizer/AEReorderer.h"

#include <algorithm>
#include <random>
#include <set>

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

namespace {

// Random FROM lists over a to f (cross joins, inner, left, right and full
// joins) and WHERE conditions of distinct comparisons, through the
// reorderer and the filter optimizer. What must hold of every comparison
// afterwards, wherever it went: it is still in the tree, it stands above
// every relation it names, it entered no input an outer join null-extends
// unless it stood there or in that join's ON before, and an outer join's ON
// clause left neither the join nor its null-extended input.
class PlacementRules : public FilterOptimizerTest
{
protected:
    // The statement's text for one seed.
    static std::string RandomStatement(std::mt19937& io_random)
    {
        std::vector<std::string> tables = {"a", "b", "c", "d", "e", "f"};
        std::shuffle(tables.begin(), tables.end(), io_random);
        tables.resize(3 + io_random() % 3);
        const auto number = [&io_random] { return std::to_string(io_random() % 9); };
        std::string sql = "SELECT " + tables[0] + ".x FROM " + tables[0];
        for (size_t index = 1; index < tables.size(); ++index)
        {
            const std::string& previous = tables[index - 1];
            const std::string& table = tables[index];
            const std::string on = " ON " + previous + ".x = " + table + ".x";
            switch (io_random() % 6)
            {
            case 2:
                sql += " JOIN " + table + on + " AND " + previous + ".y = " + number();
                break;
            case 3:
                sql += " LEFT JOIN " + table + on + " AND " + table + ".y = " + number();
                break;
            case 4:
                sql += " RIGHT JOIN " + table + on + " AND " + previous + ".z = " + number();
                break;
            case 5:
                sql += " FULL OUTER JOIN " + table + on + " AND " + table + ".z = " + number();
                break;
            default:
                sql += ", " + table;
                break;
            }
        }
        std::set<std::string> conjuncts;
        const size_t count = 2 + io_random() % 5;
        while (conjuncts.size() < count)
        {
            const std::string& r = tables[io_random() % tables.size()];
            const std::string& s = tables[io_random() % tables.size()];
            switch (io_random() % 4)
            {
            case 0:
                conjuncts.insert(r + ".y = " + number());
                break;
            case 1:
                conjuncts.insert(r + ".z > " + s + ".y");
                break;
            case 2:
                conjuncts.insert("? = " + number());
                break;
            default:
                conjuncts.insert("(" + r + ".y = " + number() + " OR " + s + ".z = " + number() + ")");
                break;
            }
        }
        std::string where;
        for (const std::string& conjunct : conjuncts)
        {
            where += (where.empty() ? " WHERE " : " AND ") + conjunct;
        }
        return sql + where;
    }

    // The nearest relation above the node.
    static AENode* Holder(AENode* in_node)
    {
        AENode* node = in_node->GetParent();
        while ((nullptr != node) && !node->IsRelationalExpr())
        {
            node = node->GetParent();
        }
        return node;
    }

    static bool IsIn(AENode* in_root, AENode* in_node)
    {
        return (nullptr != in_root) && (nullptr != AETreeSearcher::FindSubtree(in_root, in_node));
    }

    // The inputs an outer join fills with nulls.
    static std::vector<AENode*> NullExtended(AEJoin* in_join)
    {
        switch (in_join->GetJoinType())
        {
        case AE_LEFT_OUTER_JOIN:
            return {in_join->GetRightOperand()};
        case AE_RIGHT_OUTER_JOIN:
            return {in_join->GetLeftOperand()};
        default:
            return {in_join->GetLeftOperand(), in_join->GetRightOperand()};
        }
    }
};

TEST_F(PlacementRules, HoldForRandomStatements)
{
    std::mt19937 random(20261220);
    for (int round = 0; round < 300; ++round)
    {
        const std::string sql = RandomStatement(random);
        AENode* root = Tree(sql);
        std::vector<AEJoin*> outerJoins;
        for (AENode* node : NodesOfType(root, AE_NT_RX_JOIN))
        {
            if (AE_INNER_JOIN != node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType())
            {
                outerJoins.push_back(node->GetAsRelationalExpr()->GetAsJoin());
            }
        }
        struct Facts
        {
            AENode* m_comparison;
            std::vector<AERelationalExpr*> m_relations;
            // Per outer join: in its ON; in each null-extended input.
            std::vector<bool> m_inCondition;
            std::vector<std::vector<bool>> m_inNullExtended;
        };
        std::vector<Facts> facts;
        for (AENode* comparison : NodesOfType(root, AE_NT_BX_COMPARISON))
        {
            Facts fact{comparison, {}, {}, {}};
            for (AENode* column : NodesOfType(comparison, AE_NT_VX_COLUMN))
            {
                fact.m_relations.push_back(column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
            }
            for (AEJoin* join : outerJoins)
            {
                fact.m_inCondition.push_back(IsIn(join->GetJoinCond(), comparison));
                std::vector<bool> inInputs;
                for (AENode* input : NullExtended(join))
                {
                    inInputs.push_back(IsIn(input, comparison));
                }
                fact.m_inNullExtended.push_back(inInputs);
            }
            facts.push_back(fact);
        }
        const std::string before = Shape(root);
        AEReorderer(Context()).Optimize(root->GetAsStatement());
        AEFilterOptimizer(Context(), &m_passdown).Optimize(root->GetAsStatement());
        const std::string after = CheckedShape(root);
        const std::string trace = sql + "\n  " + before + "\n  " + after;
        for (const Facts& fact : facts)
        {
            ASSERT_TRUE(IsIn(root, fact.m_comparison)) << trace;
            AENode* holder = Holder(fact.m_comparison);
            const std::string what = ConditionText(fact.m_comparison) + " in " + trace;
            for (AERelationalExpr* relation : fact.m_relations)
            {
                EXPECT_TRUE(IsIn(holder, relation)) << what;
            }
            for (size_t join = 0; join < outerJoins.size(); ++join)
            {
                const std::vector<AENode*> inputs = NullExtended(outerJoins[join]);
                bool isInNullExtended = false;
                for (size_t input = 0; input < inputs.size(); ++input)
                {
                    const bool isInInput = IsIn(inputs[input], fact.m_comparison);
                    isInNullExtended = isInNullExtended || isInInput;
                    const bool wasThere =
                        fact.m_inNullExtended[join][input] ||
                        (fact.m_inCondition[join] && (AE_FULL_OUTER_JOIN != outerJoins[join]->GetJoinType()));
                    EXPECT_TRUE(!isInInput || wasThere) << what;
                }
                if (fact.m_inCondition[join])
                {
                    EXPECT_TRUE((holder == outerJoins[join]) || isInNullExtended) << what;
                }
            }
        }
    }
}

} // namespace
