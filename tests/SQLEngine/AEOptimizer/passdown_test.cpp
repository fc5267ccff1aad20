// The pass-down of filters and joins to a scripted driver, over conditions
// and joins built from SQL text: what the driver is offered, what leaves the
// tree, and what a declining or misbehaving driver leaves in place.
#include "optimizer_testing.h"

#include "../ScriptedOperationHandlers.h"

#include "SQLEngine/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

#include <list>

using namespace OptimizerTesting;
using namespace ScriptedHandlers;

namespace {

class PassdownTest : public OptimizerTest
{
protected:
    // The clauses of the condition as the walker reads them.
    static std::vector<std::string> Clauses(AutoPtr<AEBooleanExpr>& io_condition)
    {
        std::vector<std::string> clauses;
        for (AECNFWalker walker(io_condition); walker.HasMoreClauses();)
        {
            clauses.push_back(ConditionText(walker.GetNextClause()));
        }
        return clauses;
    }

    // A driver table of these INTEGER columns.
    SharedPtr<ScriptedResultSet> DriverTable(const std::wstring& in_name, const std::vector<std::wstring>& in_columns)
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_tableData.push_back(
            {L"", L"", in_name, in_columns, {}, std::vector<FerrowTest::MemoryColumnType>(in_columns.size(), integer)});
        return SharedPtr<ScriptedResultSet>(new ScriptedResultSet(m_setup.m_connection, m_tableData.back()));
    }

    // The driver's table of a join of a and b (x, y, z each): a's columns
    // first, then b's.
    SharedPtr<ScriptedResultSet> JoinTable(AEBinaryRelationalExpr* in_join, const std::wstring& in_name = L"ab")
    {
        SharedPtr<ScriptedResultSet> table = DriverTable(in_name, {L"ax", L"ay", L"az", L"bx", L"by", L"bz"});
        for (uint16_t column = 0; column < 3; ++column)
        {
            table->Map(in_join->GetLeftOperand()->GetAsTable()->GetTable().Get(), column, column);
            table->Map(in_join->GetRightOperand()->GetAsTable()->GetTable().Get(), column, column + 3);
        }
        return table;
    }

    // Puts the replacement where the relation stands under its unary parent.
    static void Replace(AERelationalExpr* in_relation, AutoPtr<AERelationalExpr> in_replacement)
    {
        AEUnaryRelationalExpr* parent = GetAsUnaryRelationalExpr(in_relation->GetParent());
        AutoPtr<AERelationalExpr> former = parent->TakeOperand();
        parent->SetOperand(std::move(in_replacement));
    }

    std::vector<std::string> ColumnTexts(AENode* in_root)
    {
        std::vector<std::string> texts;
        for (AENode* column : NodesOfType(in_root, AE_NT_VX_COLUMN))
        {
            texts.push_back(ValueText(column) + "#" +
                            std::to_string(column->GetAsValueExpr()->GetAsColumn()->GetColumnNum()));
        }
        return texts;
    }

    std::list<FerrowTest::MemoryTableData> m_tableData;
    ScriptedOperationHandlerFactory m_factory{ConditionText};
};

using Calls = std::vector<std::string>;

// Filters ------------------------------------------------------------------

TEST_F(PassdownTest, ADecliningHandlerIsOfferedEveryClauseAndLeavesTheCondition)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2 AND a.z = 3");
    const std::string before = Text(condition);
    m_factory.m_filter = BooleanScript{};
    AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(DriverTable(L"a", {L"x"}));
    EXPECT_TRUE(AEPassdownFilter(handler.Get()).Passdown(condition).IsNull());
    EXPECT_EQ(before, Text(condition));
    const std::vector<std::string> clauses = Clauses(condition);
    EXPECT_EQ((Calls{"create filter", "offer " + before + " declined", "offer " + clauses[0] + " declined", "more? yes",
                     "offer " + clauses[1] + " declined", "more? yes", "offer " + clauses[2] + " declined", "more? yes",
                     "result none"}),
              m_factory.m_calls);
}

TEST_F(PassdownTest, TakenClausesLeaveOnlyWhenATableComesBack)
{
    for (const bool hasResult : {true, false})
    {
        AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2 AND a.z = 3 AND a.x = 4");
        const std::vector<std::string> clauses = Clauses(condition);
        ASSERT_EQ(4u, clauses.size());
        const std::string before = Text(condition);
        SharedPtr<DSIExtResultSet> driverResult(DriverTable(L"a", {L"x", L"y", L"z"}).Get());
        // Offer 0 is the whole condition; 1 and 3 the first and third clauses.
        m_factory.m_filter = BooleanScript{
            {1, 3}, std::numeric_limits<size_t>::max(), hasResult ? driverResult : SharedPtr<DSIExtResultSet>()};
        AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(driverResult);
        SharedPtr<DSIExtResultSet> result = AEPassdownFilter(handler.Get()).Passdown(condition);
        if (hasResult)
        {
            EXPECT_EQ(driverResult.Get(), result.Get());
            EXPECT_EQ(clauses[1] + " AND " + clauses[3], Text(condition));
        }
        else
        {
            EXPECT_TRUE(result.IsNull());
            EXPECT_EQ(before, Text(condition));
        }
        EXPECT_EQ("", TreeConsistency::TreeFaults(condition.Get()));
    }
}

TEST_F(PassdownTest, CanTakeMoreFalseEndsTheOffer)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2 AND a.z = 3");
    const std::vector<std::string> clauses = Clauses(condition);
    const std::string before = Text(condition);
    SharedPtr<DSIExtResultSet> table(DriverTable(L"a", {L"x", L"y", L"z"}).Get());
    m_factory.m_filter = BooleanScript{{1}, 0, table};
    AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(table);
    EXPECT_EQ(table.Get(), AEPassdownFilter(handler.Get()).Passdown(condition).Get());
    EXPECT_EQ((Calls{"create filter", "offer " + before + " declined", "offer " + clauses[0] + " taken", "more? no",
                     "result table"}),
              m_factory.m_calls);
    EXPECT_EQ(clauses[1] + " AND " + clauses[2], Text(condition));
}

TEST_F(PassdownTest, AWholeTakeEmptiesTheCondition)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2");
    SharedPtr<DSIExtResultSet> table(DriverTable(L"a", {L"x", L"y", L"z"}).Get());
    m_factory.m_filter = BooleanScript{{0}, std::numeric_limits<size_t>::max(), table};
    AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(table);
    EXPECT_EQ(table.Get(), AEPassdownFilter(handler.Get()).Passdown(condition).Get());
    EXPECT_TRUE(condition.IsNull());
    EXPECT_EQ((Calls{"create filter", "offer a.x=1 AND a.y=2 taken", "result table"}), m_factory.m_calls);
}

// A driver that takes the whole condition and then gives no table has not
// taken it: the condition stays whole and the process goes on.
TEST_F(PassdownTest, AWholeTakeWithoutATableIsADecline)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 AND a.y = 2");
    const std::string before = Text(condition);
    m_factory.m_filter = BooleanScript{{0, 1, 2}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>()};
    AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(DriverTable(L"a", {L"x"}));
    EXPECT_TRUE(AEPassdownFilter(handler.Get()).Passdown(condition).IsNull());
    EXPECT_EQ(before, Text(condition));
    EXPECT_EQ((Calls{"create filter", "offer " + before + " taken", "result none"}), m_factory.m_calls);
}

TEST_F(PassdownTest, ADeclinedSingleClauseStaysButATableGivenAnywayIsUsed)
{
    AutoPtr<AEBooleanExpr> condition = Where("a.x = 1 OR a.y = 2");
    SharedPtr<DSIExtResultSet> table(DriverTable(L"a", {L"x", L"y", L"z"}).Get());
    m_factory.m_filter = BooleanScript{{}, std::numeric_limits<size_t>::max(), table};
    AutoPtr<IBooleanExprHandler> handler = m_factory.CreateFilterHandler(table);
    EXPECT_EQ(table.Get(), AEPassdownFilter(handler.Get()).Passdown(condition).Get());
    EXPECT_EQ("(a.x=1 OR a.y=2)", Text(condition));
    EXPECT_EQ((Calls{"create filter", "offer (a.x=1 OR a.y=2) declined", "result table"}), m_factory.m_calls);
}

// Joins --------------------------------------------------------------------

TEST_F(PassdownTest, ADecliningFactoryLeavesEveryJoinInPlace)
{
    for (const char* sql : {"SELECT a.x, b.y FROM a, b", "SELECT a.x FROM a JOIN b ON a.x = b.x AND a.y = 1",
                            "SELECT a.x FROM a LEFT JOIN b ON a.x = b.x"})
    {
        for (const bool hasHandler : {false, true})
        {
            AENode* root = Tree(sql);
            const std::string before = TreeText(root);
            // Without a join handler, or with one that takes nothing and
            // gives no table.
            m_factory.m_join = hasHandler ? std::optional<BooleanScript>(BooleanScript{}) : std::nullopt;
            AEPassdownJoin passdown(&m_factory);
            const std::vector<AENode*> joins = NodesOfType(root, AE_NT_RX_JOIN);
            AutoPtr<AERelationalExpr> replacement =
                joins.empty() ? passdown.Passdown(Relation(root, AE_NT_RX_CROSSJOIN)->GetAsCrossJoin())
                              : passdown.Passdown(joins[0]->GetAsRelationalExpr()->GetAsJoin());
            EXPECT_TRUE(replacement.IsNull()) << sql;
            EXPECT_EQ(before, Checked(root)) << sql;
        }
    }
}

TEST_F(PassdownTest, AnAcceptedCrossJoinBecomesOneTableWithRepointedColumns)
{
    AENode* root = Tree("SELECT a.z, b.y, a.x FROM a, b");
    AECrossJoin* crossJoin = Relation(root, AE_NT_RX_CROSSJOIN)->GetAsCrossJoin();
    const DSIExtResultSet* left = crossJoin->GetLeftOperand()->GetAsTable()->GetTable().Get();
    const DSIExtResultSet* right = crossJoin->GetRightOperand()->GetAsTable()->GetTable().Get();
    SharedPtr<ScriptedResultSet> joined = JoinTable(crossJoin);
    m_factory.m_join = BooleanScript{{0}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(joined.Get())};
    AutoPtr<AERelationalExpr> replacement = AEPassdownJoin(&m_factory).Passdown(crossJoin);
    ASSERT_FALSE(replacement.IsNull());
    EXPECT_EQ((Calls{"create join AE_INNER_JOIN", "offer TRUE taken", "result table"}), m_factory.m_calls);
    ASSERT_EQ(1u, m_factory.m_joinTables.size());
    EXPECT_EQ(std::make_pair(left, right), m_factory.m_joinTables[0]);
    Replace(crossJoin, std::move(replacement));
    EXPECT_EQ("AEProject(ab)", CheckedShape(root));
    EXPECT_EQ((std::vector<std::string>{"ab.az#2", "ab.by#4", "ab.ax#0"}), ColumnTexts(root));
}

TEST_F(PassdownTest, AColumnTheDriversTableCannotMapFailsTheStatement)
{
    AENode* root = Tree("SELECT a.x, b.y FROM a, b");
    AECrossJoin* crossJoin = Relation(root, AE_NT_RX_CROSSJOIN)->GetAsCrossJoin();
    // Maps nothing of b.
    SharedPtr<ScriptedResultSet> joined = DriverTable(L"ab", {L"ax", L"ay", L"az", L"bx", L"by", L"bz"});
    joined->Map(crossJoin->GetLeftOperand()->GetAsTable()->GetTable().Get(), 0, 0);
    m_factory.m_join = BooleanScript{{0}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(joined.Get())};
    EXPECT_EQ("LogicError", Key([&] { AEPassdownJoin(&m_factory).Passdown(crossJoin); }));
}

TEST_F(PassdownTest, AnInnerJoinTakenInPartLeavesASelectOfTheRestOverTheNewTable)
{
    AENode* root = Tree("SELECT a.x FROM a JOIN b ON a.x = b.x AND a.y = 1 AND b.z = 2");
    AEJoin* join = Relation(root, AE_NT_RX_JOIN)->GetAsJoin();
    AutoPtr<AEBooleanExpr> probe = CloneNode(*join->GetJoinCond());
    const std::vector<std::string> clauses = Clauses(probe);
    ASSERT_EQ(3u, clauses.size());
    SharedPtr<ScriptedResultSet> joined = JoinTable(join);
    // The second clause only.
    m_factory.m_join = BooleanScript{{2}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(joined.Get())};
    AutoPtr<AERelationalExpr> replacement = AEPassdownJoin(&m_factory).Passdown(join);
    ASSERT_FALSE(replacement.IsNull());
    EXPECT_EQ("create filter none", m_factory.m_calls.back());
    Replace(join, std::move(replacement));
    // The clauses left, their columns now the join table's.
    std::string rest;
    for (const size_t index : {size_t(0), size_t(2)})
    {
        std::string clause = clauses[index];
        for (const auto& rename : std::vector<std::pair<std::string, std::string>>{
                 {"a.x", "ab.ax"}, {"a.y", "ab.ay"}, {"b.x", "ab.bx"}, {"b.z", "ab.bz"}})
        {
            for (size_t at = clause.find(rename.first); std::string::npos != at; at = clause.find(rename.first, at + 1))
            {
                clause.replace(at, rename.first.size(), rename.second);
            }
        }
        rest += (rest.empty() ? "" : " AND ") + clause;
    }
    EXPECT_EQ("AEProject(select[" + rest + "](ab))", CheckedShape(root));
}

TEST_F(PassdownTest, AFilterHandlerOnTheJoinTableMayTakeTheRest)
{
    AENode* root = Tree("SELECT a.x FROM a JOIN b ON a.x = b.x AND a.y = 1");
    AEJoin* join = Relation(root, AE_NT_RX_JOIN)->GetAsJoin();
    SharedPtr<ScriptedResultSet> joined = JoinTable(join);
    SharedPtr<ScriptedResultSet> filtered = DriverTable(L"ab_filtered", {L"ax", L"ay", L"az", L"bx", L"by", L"bz"});
    m_factory.m_join = BooleanScript{{1}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(joined.Get())};
    m_factory.m_filter =
        BooleanScript{{0}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(filtered.Get())};
    AutoPtr<AERelationalExpr> replacement = AEPassdownJoin(&m_factory).Passdown(join);
    ASSERT_FALSE(replacement.IsNull());
    ASSERT_EQ(1u, m_factory.m_filterTables.size());
    EXPECT_EQ(joined.Get(), m_factory.m_filterTables[0]);
    Replace(join, std::move(replacement));
    EXPECT_EQ("AEProject(ab_filtered)", CheckedShape(root));
    EXPECT_EQ((std::vector<std::string>{"ab_filtered.ax#0"}), ColumnTexts(root));
}

TEST_F(PassdownTest, AnOuterJoinIsOfferedWholeOnce)
{
    const std::string sql = "SELECT a.x, b.y FROM a LEFT JOIN b ON a.x = b.x AND b.y = 1";
    {
        // A driver that would take a clause is never offered one.
        AENode* root = Tree(sql);
        const std::string before = TreeText(root);
        AEJoin* join = Relation(root, AE_NT_RX_JOIN)->GetAsJoin();
        const std::string condition = ConditionText(join->GetJoinCond());
        m_factory.m_join = BooleanScript{
            {1, 2}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(JoinTable(join).Get())};
        EXPECT_TRUE(AEPassdownJoin(&m_factory).Passdown(join).IsNull());
        EXPECT_EQ((Calls{"create join AE_LEFT_OUTER_JOIN", "offer " + condition + " declined"}), m_factory.m_calls);
        EXPECT_EQ(before, Checked(root));
    }
    for (const bool hasResult : {true, false})
    {
        AENode* root = Tree(sql);
        const std::string before = TreeText(root);
        AEJoin* join = Relation(root, AE_NT_RX_JOIN)->GetAsJoin();
        m_factory.m_join =
            BooleanScript{{0},
                          std::numeric_limits<size_t>::max(),
                          hasResult ? SharedPtr<DSIExtResultSet>(JoinTable(join).Get()) : SharedPtr<DSIExtResultSet>()};
        AutoPtr<AERelationalExpr> replacement = AEPassdownJoin(&m_factory).Passdown(join);
        if (!hasResult)
        {
            // Taken without a table: declined, the condition back in place.
            EXPECT_TRUE(replacement.IsNull());
            EXPECT_EQ(before, Checked(root));
            continue;
        }
        ASSERT_FALSE(replacement.IsNull());
        Replace(join, std::move(replacement));
        EXPECT_EQ("AEProject(ab)", CheckedShape(root));
        EXPECT_EQ((std::vector<std::string>{"ab.ax#0", "ab.by#4"}), ColumnTexts(root));
    }
}

TEST_F(PassdownTest, TheJoinTableTakesExplicitColumnNamesCompletedFromTheOtherSide)
{
    struct Case
    {
        const char* m_sql;
        std::vector<std::string> m_names;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM a AS p(p1, p2, p3), b", {"p1", "p2", "p3", "x", "y", "z"}},
        {"SELECT * FROM a, b AS q(q1, q2, q3)", {"x", "y", "z", "q1", "q2", "q3"}},
        // Without explicit names the driver's table names its columns.
        {"SELECT * FROM a, b", {"ax", "ay", "az", "bx", "by", "bz"}},
    };
    for (const Case& c : cases)
    {
        AENode* root = Tree(c.m_sql);
        AECrossJoin* crossJoin = Relation(root, AE_NT_RX_CROSSJOIN)->GetAsCrossJoin();
        AutoPtr<AETable> table =
            AEPassdownJoin::CreateJoinTable(crossJoin, SharedPtr<DSIExtResultSet>(JoinTable(crossJoin).Get()));
        std::vector<std::string> names;
        for (uint16_t index = 0; index < table->GetColumnCount(); ++index)
        {
            tavro_wstring name;
            table->GetColumn(index)->GetName(name);
            names.push_back(Narrow(name));
        }
        EXPECT_EQ(c.m_names, names) << c.m_sql;
    }
}

} // namespace
