// The optimizer's helpers over trees built from SQL text: the query root of
// a node, operands read as tables, and column references moved to a
// relation that replaces another.
#include "optimizer_testing.h"

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"

#include <list>

using namespace OptimizerTesting;

namespace {

// Tests call one helper at a time and then look at the tree. Helpers that redirect columns do not
// put the new relation into the tree, so a test has to swap it in itself before the consistency
// check can pass.
class OptimizerUtilsTest : public OptimizerTest
{
protected:
    // A driver table of these INTEGER columns.
    SharedPtr<DSIExtResultSet> DriverTable(const std::wstring& in_name, const std::vector<std::wstring>& in_columns)
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_tableData.push_back(
            {L"", L"", in_name, in_columns, {}, std::vector<FerrowTest::MemoryColumnType>(in_columns.size(), integer)});
        return SharedPtr<DSIExtResultSet>(new FerrowTest::MemoryTable(m_setup.m_connection, m_tableData.back()));
    }

    // A list keeps its elements in place as more are added, so a table made from one entry is not
    // disturbed by the next; a vector could move them.
    std::list<FerrowTest::MemoryTableData> m_tableData;
};

TEST_F(OptimizerUtilsTest, TheQueryRootIsTheStatementOrTheNearestSubquery)
{
    AENode* root = Tree("SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b)");
    // Tables are numbered in the order the tree is walked, so 0 is a of the outer query and 1 is b
    // of the subquery.
    AENode* outer = Nth(root, AE_NT_RX_TABLE, 0);
    AENode* inner = Nth(root, AE_NT_RX_TABLE, 1);
    AENode* subquery = Nth(root, AE_NT_RX_SUBQUERY);
    EXPECT_EQ(root, AEFindQueryRoot(outer));
    // The search starts at the node itself: a statement or a subquery is its own root.
    EXPECT_EQ(root, AEFindQueryRoot(root));
    EXPECT_EQ(subquery, AEFindQueryRoot(inner));
    EXPECT_EQ(subquery, AEFindQueryRoot(subquery));
}

TEST_F(OptimizerUtilsTest, OperandsReadAsTablesOnlyWhenTheyAreTables)
{
    // Three tables in FROM nest to the left as ((a x b) x c). The top cross join thus has a cross
    // join on its left, and the lower one has the tables a and b.
    AENode* root = Tree("SELECT a.x FROM a, b, c");
    AECrossJoin* top = Relation(root, AE_NT_RX_CROSSJOIN, 0)->GetAsCrossJoin();
    AECrossJoin* lower = Relation(root, AE_NT_RX_CROSSJOIN, 1)->GetAsCrossJoin();
    AETable* a = Relation(root, AE_NT_RX_TABLE, 0)->GetAsTable();
    AETable* b = Relation(root, AE_NT_RX_TABLE, 1)->GetAsTable();
    EXPECT_EQ(a, AEGetLeftOperandAsTable(lower));
    EXPECT_EQ(b, AEGetRightOperandAsTable(lower));
    EXPECT_EQ(a->GetTable().Get(), AEGetLeftTableOperand(lower).Get());
    EXPECT_EQ(b->GetTable().Get(), AEGetRightTableOperand(lower).Get());
    const std::string error = "error: InvalidArgument|AEOptimizer/AEOptimizerUtils\n";
    EXPECT_EQ(error, ErrorOf([&] { AEGetAsTable(lower); }));
    // The left operand of the top join is the lower join, not a table, so the helper throws rather
    // than returning null.
    EXPECT_EQ(error, ErrorOf([&] { AEGetLeftTableOperand(top); }));
}

TEST_F(OptimizerUtilsTest, ColumnsOfTheOldRelationMoveToTheNewOne)
{
    AENode* root = Tree("SELECT a.x, b.y FROM a, b WHERE a.z = b.z");
    AECrossJoin* crossJoin = Relation(root, AE_NT_RX_CROSSJOIN)->GetAsCrossJoin();
    AETable* old = crossJoin->GetLeftOperand()->GetAsTable();
    // The copy belongs to this pointer until it is put into the tree at the end; the columns refer
    // to it meanwhile.
    AutoPtr<AETable> copy = CloneNode(*old);
    AETable* replacement = copy.Get();
    AEUpdateColumns(old, replacement);
    // The old table must give up its record of the moved columns too, not just lose their pointers
    // to it.
    EXPECT_EQ(0u, old->GetReferencedColumnCount());
    std::vector<std::string> moved;
    for (AENode* node : NodesOfType(root, AE_NT_VX_COLUMN))
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        // The clone has the same name as its source, so the text alone reads a.x either way; only
        // comparing the pointers shows the move.
        moved.push_back(ValueText(column) + (replacement == column->GetNamedRelationalExpr() ? " moved" : ""));
    }
    EXPECT_EQ((std::vector<std::string>{"a.z moved", "b.z", "a.x moved", "b.y"}), moved);
    // The old operand is taken out and kept alive while its copy goes in. The tree is checked only
    // then, when the relation the columns refer to is part of it.
    AutoPtr<AERelationalExpr> former = crossJoin->TakeLeftOperand();
    crossJoin->SetLeftOperand(AutoPtr<AERelationalExpr>(copy.Detach()));
    Checked(root);
}

TEST_F(OptimizerUtilsTest, ProxiesForTheOldRelationBecomeColumnsOfTheNewOne)
{
    AENode* root = Tree("SELECT a.x, SUM(a.y) FROM a GROUP BY a.x HAVING SUM(a.y) > 1");
    AERelationalExpr* aggregate = Relation(root, AE_NT_RX_AGGREGATE);
    // The proxy columns for the aggregation's values outside it, in order.
    const auto proxyNumbers = [root, aggregate] {
        std::vector<uint16_t> numbers;
        for (AENode* node : NodesOfType(root, AE_NT_VX_PROXYCOLUMN))
        {
            AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
            // A proxy counts only if it refers to the aggregation and does not lie beneath it,
            // which is what a null result of FindSubtree says.
            if ((aggregate == proxy->GetRelationalExpr()) && (nullptr == AETreeSearcher::FindSubtree(aggregate, node)))
            {
                numbers.push_back(proxy->GetColumnNum());
            }
        }
        return numbers;
    };
    const std::vector<uint16_t> before = proxyNumbers();
    // a.x and SUM(a.y) of the select list, SUM(a.y) of HAVING; the one the
    // aggregation holds itself is its own and stays.
    ASSERT_EQ(3u, before.size());
    // The table needs one column for each value of the aggregation, in the same order: x for a.x
    // and total for SUM(a.y).
    AutoPtr<AETable> table(new AETable(DriverTable(L"grouped", {L"x", L"total"})));
    AEReplaceProxyColumns(aggregate, table.Get());
    EXPECT_TRUE(proxyNumbers().empty()) << TreeText(root);
    EXPECT_EQ(1u, NodesOfType(aggregate, AE_NT_VX_PROXYCOLUMN).size());
    std::vector<uint16_t> columnNumbers;
    for (AENode* node : NodesOfType(root, AE_NT_VX_COLUMN))
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        if (table.Get() == column->GetNamedRelationalExpr())
        {
            columnNumbers.push_back(column->GetColumnNum());
        }
    }
    // The same numbers in the same order show that each proxy became the column at its own
    // position.
    EXPECT_EQ(before, columnNumbers);
    // The aggregation's parent is the select made from HAVING. Its operand is exchanged for the
    // table, after which SUM(a.y) > 1 reads as grouped.total>1.
    AEUnaryRelationalExpr* having = GetAsUnaryRelationalExpr(aggregate->GetParent());
    AutoPtr<AERelationalExpr> former = having->TakeOperand();
    having->SetOperand(AutoPtr<AERelationalExpr>(table.Detach()));
    EXPECT_EQ("AEProject(select[grouped.total>1](grouped))", CheckedShape(root));
}

} // namespace
