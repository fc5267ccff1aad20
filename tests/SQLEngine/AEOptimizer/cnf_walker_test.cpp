// The clause walker over WHERE conditions built from SQL text, taken out of
// their select so that the test owns them.
#include "optimizer_testing.h"

#include "SQLEngine/AEOptimizer/AECNFWalker.h"

using namespace OptimizerTesting;

namespace {

// Checks that AECNFWalker hands out the operands of a condition's AND chain one by one, and that
// clauses can be taken out during the walk. The walker works on the caller's AutoPtr itself, so
// removals show up in the condition and can replace or empty it. GetNextClause makes a clause
// current and RemoveCurClause takes that one out, so each removal needs a GetNextClause before it.
// Clauses collects the texts from wherever the walker stands to the end and does not reset it
// first.
class CNFWalkerTest : public OptimizerTest
{
protected:
    static std::vector<std::string> Clauses(AECNFWalker& io_walker)
    {
        std::vector<std::string> clauses;
        while (io_walker.HasMoreClauses())
        {
            clauses.push_back(ConditionText(io_walker.GetNextClause()));
        }
        return clauses;
    }
};

TEST_F(CNFWalkerTest, ClausesAreTheNonAndOperandsLeftToRight)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"a.x = 1 AND (a.y = 2 AND a.z = 3)", {"a.x=1", "a.y=2", "a.z=3"}},
        // Parenthesised conjunctions on both sides; the builder nests them
        // into one chain, in the order shown.
        {"(a.x = 1 AND a.y = 2) AND (a.z = 3 AND a.x = 4)", {"a.x=4", "a.z=3", "a.x=1", "a.y=2"}},
        // An OR, and an AND under it, is one clause.
        {"a.x = 1 OR a.y = 2 AND a.z = 3", {"(a.x=1 OR a.y=2 AND a.z=3)"}},
        {"NOT (a.x = 1 AND a.y = 2) AND a.z = 3", {"NOT(a.x=1 AND a.y=2)", "a.z=3"}},
    };
    for (const auto& c : cases)
    {
        AutoPtr<AEBooleanExpr> condition = Where(c.first);
        // The tree as the builder made it, read in order.
        std::string joined;
        for (const std::string& clause : c.second)
        {
            joined += (joined.empty() ? "" : " AND ") + clause;
        }
        // Pins the order of the tree before the walker is used. If the builder nested the
        // conjunctions differently, the test stops here rather than blaming the walk.
        ASSERT_EQ(joined, Text(condition)) << c.first;
        AECNFWalker walker(condition);
        // The count is taken before the first GetNextClause, so it doesn't depend on walking.
        EXPECT_EQ(c.second.size(), walker.GetClauseCount()) << c.first;
        EXPECT_EQ(c.second, Clauses(walker)) << c.first;
        // The walk has reached its end here; Reset must make the whole list available again, in
        // the same order.
        walker.Reset();
        EXPECT_EQ(c.second, Clauses(walker)) << c.first << " after Reset";
    }
}

TEST_F(CNFWalkerTest, RemovingAClauseMendsTheAndAndTheWalkGoesOn)
{
    // The clause to be removed is the left operand of the nested AND. Once a.y=2 is gone that AND
    // has one operand left, so a.z=3 takes its place under the upper AND.
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND (a.y = 2 AND a.z = 3)");
    AECNFWalker walker(condition);
    EXPECT_EQ(3u, walker.GetClauseCount());
    walker.GetNextClause();
    AEBooleanExpr* second = walker.GetNextClause();
    AutoPtr<AEBooleanExpr> removed = walker.RemoveCurClause();
    EXPECT_EQ(second, removed.Get());
    // The removed clause belongs to the caller now and must not point back into the tree.
    EXPECT_EQ(nullptr, removed->GetParent());
    EXPECT_EQ("a.x=1 AND a.z=3", Text(condition));
    EXPECT_EQ("", TreeConsistency::TreeFaults(condition.Get()));
    EXPECT_EQ(2u, walker.GetClauseCount());
    ASSERT_TRUE(walker.HasMoreClauses());
    // The walk continues behind the gap: it neither skips a.z=3 nor starts over at a.x=1.
    EXPECT_EQ("a.z=3", ConditionText(walker.GetNextClause()));
    EXPECT_FALSE(walker.HasMoreClauses());
}

TEST_F(CNFWalkerTest, RemovingUnderTheRootAndReplacesTheRoot)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2");
    // Both pointers are taken before the removal, since the root AND is replaced by its right
    // operand, which must then also take over the root's parent.
    AENode* formerParent = condition->GetParent();
    AEBooleanExpr* right = condition->GetAsAnd()->GetRightOperand();
    AECNFWalker walker(condition);
    walker.GetNextClause();
    EXPECT_EQ("a.x=1", Text(walker.RemoveCurClause()));
    EXPECT_EQ(right, condition.Get());
    EXPECT_EQ(formerParent, condition->GetParent());
    // The walk goes on with the clause that was next, now the whole root.
    EXPECT_EQ(right, walker.GetNextClause());
    EXPECT_EQ("a.y=2", Text(walker.RemoveCurClause()));
    EXPECT_TRUE(condition.IsNull());
    EXPECT_EQ(0u, walker.GetClauseCount());
}

TEST_F(CNFWalkerTest, RemovingTheOnlyClauseEmptiesTheRoot)
{
    // An OR at the top is a single clause, so the clause handed out is the root itself, and
    // removing it leaves the AutoPtr null.
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 OR a.y = 2");
    AEBooleanExpr* whole = condition.Get();
    AECNFWalker walker(condition);
    EXPECT_EQ(1u, walker.GetClauseCount());
    EXPECT_EQ(whole, walker.GetNextClause());
    AutoPtr<AEBooleanExpr> removed = walker.RemoveCurClause();
    EXPECT_EQ(whole, removed.Get());
    EXPECT_TRUE(condition.IsNull());
    EXPECT_FALSE(walker.HasMoreClauses());
    // Reset must also cope with a condition that has been emptied.
    walker.Reset();
    EXPECT_FALSE(walker.HasMoreClauses());
}

TEST_F(CNFWalkerTest, RemoveAllDeletesTheCondition)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2");
    AECNFWalker walker(condition);
    // RemoveAll is called in the middle of a walk: it drops the clause already visited as well as
    // the one still ahead.
    walker.GetNextClause();
    walker.RemoveAll();
    EXPECT_TRUE(condition.IsNull());
    EXPECT_FALSE(walker.HasMoreClauses());
    EXPECT_EQ(0u, walker.GetClauseCount());
}

TEST_F(CNFWalkerTest, MisuseRaisesWithTheOperationsName)
{
    AutoPtr<AEBooleanExpr> empty;
    // A walker can't be built over a null condition, although one may end up with a null condition
    // through removals.
    EXPECT_EQ("error: InvalidArgument|AEOptimizer/AECNFWalker\n", ErrorOf([&] { AECNFWalker walker(empty); }));

    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2");
    AECNFWalker walker(condition);
    const std::string removeError = "error: InvalidOperation|RemoveCurClause|AEOptimizer/AECNFWalker\n";
    // Before the first clause, and again right after a removal.
    EXPECT_EQ(removeError, ErrorOf([&] { walker.RemoveCurClause(); }));
    walker.GetNextClause();
    walker.RemoveCurClause();
    // The removal left no current clause. The walker does not move on to a.y=2 by itself, so a
    // second removal needs another GetNextClause.
    EXPECT_EQ(removeError, ErrorOf([&] { walker.RemoveCurClause(); }));
    // Takes a.y=2, the last clause, so the next call has nothing to return and raises.
    walker.GetNextClause();
    EXPECT_EQ("error: InvalidOperation|GetNextClause|AEOptimizer/AECNFWalker\n",
              ErrorOf([&] { walker.GetNextClause(); }));
    // Only the one valid removal changed the condition; the calls that raised left it as it was.
    EXPECT_EQ("a.y=2", Text(condition));
}

} // namespace
