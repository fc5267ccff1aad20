// The pass-down of relational operators to a scripted driver over trees
// built from SQL text: per operator kind, what is offered, what replaces a
// taken operator, and what a declining or misanswering driver leaves.
#include "optimizer_testing.h"

#include "../ScriptedOperationHandlers.h"

#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "Support/AttributeData.h"

#include <sqlext.h>

#include <algorithm>
#include <list>
#include <memory>

using namespace OptimizerTesting;
using namespace ScriptedHandlers;
using Tavro::Support::AttributeData;

namespace {

using Calls = std::vector<std::string>;

// Each test scripts the driver's answers in m_factory, runs Passdown on a tree, and compares the
// outline, the columns or the recorded calls. A slot left unset means that the driver does not
// take that operator. Since a script answers every offer of its kind, loops create a new factory
// per round, which also empties the call record.
class PassdownOpsTest : public OptimizerTest
{
protected:
    // A writable source, so that DML statements build.
    PassdownOpsTest()
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                         AttributeData::MakeNewWStringAttributeData(tavro_wstring("N")));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_ACCESS_MODE,
                                         AttributeData::MakeNewUInt32AttributeData(SQL_MODE_READ_WRITE));
        Reengine();
    }

    // A driver table of these INTEGER columns.
    SharedPtr<ScriptedResultSet> DriverTable(const std::wstring& in_name, const std::vector<std::wstring>& in_columns)
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_tableData.push_back(
            {L"", L"", in_name, in_columns, {}, std::vector<FerrowTest::MemoryColumnType>(in_columns.size(), integer)});
        // Returned as the scripted type, so that a test can ask the result set later what the
        // engine marked on it.
        return SharedPtr<ScriptedResultSet>(new ScriptedResultSet(m_setup.m_connection, m_tableData.back()));
    }

    // An answer without column names of its own; a test that needs names fills in the second
    // member itself.
    static RelationalScript Answer(SharedPtr<ScriptedResultSet> in_table)
    {
        return RelationalScript{SharedPtr<DSIExtResultSet>(in_table.Get())};
    }

    // The tree after the pass, as its outline.
    std::string Passdown(AENode* io_tree)
    {
        // The statement is changed in place, and the consistency check in CheckedShape then
        // catches columns still bound to a relation that was replaced.
        AEPassdownOpOptimizer(m_factory.get()).Optimize(io_tree->GetAsStatement());
        return CheckedShape(io_tree);
    }

    size_t CallCount(const std::string& in_call) const
    {
        return static_cast<size_t>(std::count(m_factory->m_calls.begin(), m_factory->m_calls.end(), in_call));
    }

    static std::vector<std::string> ColumnNames(AENamedRelationalExpr* in_relation)
    {
        std::vector<std::string> names;
        for (uint16_t column = 0; column < in_relation->GetColumnCount(); ++column)
        {
            tavro_wstring name;
            in_relation->GetColumn(column)->GetName(name);
            names.push_back(Narrow(name));
        }
        return names;
    }

    // A list, so that adding a table does not move the data of those made before it.
    std::list<FerrowTest::MemoryTableData> m_tableData;
    // ConditionText is handed over so that the factory can put conditions into text in the same
    // form the tests expect.
    std::unique_ptr<ScriptedOperationHandlerFactory> m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
};

TEST_F(PassdownOpsTest, ADecliningDriverLeavesEveryTreeAsItWas)
{
    for (const std::string sql :
         {"SELECT a.x, COUNT(*) FROM a GROUP BY a.x", "SELECT DISTINCT a.x FROM a WHERE a.y = 1 ORDER BY a.x",
          "SELECT a.x FROM a UNION SELECT b.x FROM b", "SELECT q.x FROM (SELECT a.x FROM a) AS q",
          "SELECT a.x FROM a JOIN b ON a.x = b.x WHERE a.x IN (SELECT c.x FROM c)",
          "SELECT a.x FROM a EXCEPT SELECT b.x FROM b"})
    {
        AENode* tree = Tree(sql);
        // The full tree text is compared instead of the outline, which would miss changes in
        // select lists or sort keys.
        const std::string before = TreeText(tree);
        Passdown(tree);
        EXPECT_EQ(before, TreeText(tree)) << sql;
    }
}

TEST_F(PassdownOpsTest, ATakenAggregationBecomesATableUnderTheProjection)
{
    AENode* tree = Tree("SELECT a.x, COUNT(*) FROM a GROUP BY a.x");
    // The table has two columns because the aggregation yields two values, the group a.x and the
    // count.
    m_factory->m_aggregation = Answer(DriverTable(L"agg", {L"gx", L"cnt"}));
    EXPECT_EQ("AEProject(agg)", Passdown(tree));
    // The projection reached the aggregation's values through proxies. Once a table stands there,
    // they have to be ordinary columns of that table.
    EXPECT_TRUE(NodesOfType(tree, AE_NT_VX_PROXYCOLUMN).empty());
    AENode* table = Relation(tree, AE_NT_RX_TABLE);
    for (AENode* column : NodesOfType(tree, AE_NT_VX_COLUMN))
    {
        EXPECT_EQ(table, column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
    }
    // The aggregation is offered before the projection above it: operators go to the driver from
    // the bottom up. With no project script, no handler comes back and the projection stays in the
    // engine.
    EXPECT_EQ((Calls{"create aggregation", "relational offer", "create project none"}), m_factory->m_calls);
}

TEST_F(PassdownOpsTest, AnAggregateTableTakesTheGroupingNamesOfARenamedOperand)
{
    AENode* tree = Tree("SELECT t.m, COUNT(*) FROM a AS t(m, n, o) GROUP BY t.m");
    m_factory->m_aggregation = Answer(DriverTable(L"agg", {L"gx", L"cnt"}));
    Passdown(tree);
    AENode* table = Relation(tree, AE_NT_RX_TABLE);
    // The grouping column takes the name m from the operand's column list, while the count, which
    // has no such name, keeps the driver's cnt.
    EXPECT_EQ((std::vector<std::string>{"m", "cnt"}), ColumnNames(table->GetAsRelationalExpr()->GetAsTable()));
}

TEST_F(PassdownOpsTest, ASortIsTakenOnlyWithAllKeysAndAStatusOtherThanOne)
{
    struct Row
    {
        uint16_t m_keys;
        int32_t m_status;
        bool m_isTaken;
    };
    // Two keys are asked for, so the rows stand for all keys taken, one key short, all keys with
    // status 1, and no key with a status other than 1. Only the first passes both tests.
    for (const Row& row : {Row{2, 0, true}, Row{1, 0, false}, Row{2, 1, false}, Row{0, -1, false}})
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = Tree("SELECT a.x, a.y FROM a ORDER BY a.x, a.y");
        // Taking the projection puts a driver table under the sort, so the outcome depends on the
        // sort script alone.
        m_factory->m_project = Answer(DriverTable(L"p", {L"x", L"y"}));
        m_factory->m_sort = SortScript{row.m_keys, row.m_status, DriverTable(L"sorted", {L"x", L"y"})};
        const std::string shape = Passdown(tree);
        EXPECT_EQ(row.m_isTaken ? "sorted" : "AESort(p)", shape) << row.m_keys << " " << row.m_status;
        if (row.m_isTaken)
        {
            // The table remembers the sort it replaces: the status 0 as its code and one
            // specification for each of the two keys.
            const SESortInfo& info = Relation(tree, AE_NT_RX_TABLE)->GetAsTable()->GetSortInfo();
            EXPECT_EQ(0, info.m_sortCode);
            EXPECT_EQ(2u, info.m_sortSpecs.size());
        }
    }
}

TEST_F(PassdownOpsTest, ASortedTableKeepsTheOperandNamesCutOrPaddedToItsColumns)
{
    // The operand's names are m and n. One driver column keeps only m; three take m and n, and the
    // third falls back on its own name s3.
    const std::vector<std::pair<std::vector<std::wstring>, std::vector<std::string>>> cases = {
        {{L"s1"}, {"m"}},
        {{L"s1", L"s2", L"s3"}, {"m", "n", "s3"}},
    };
    for (const auto& [columns, expected] : cases)
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = Tree("SELECT a.x, a.y FROM a ORDER BY a.x");
        // The projection's answer brings its own names, so the sort's operand is called m, n and
        // not x, y.
        m_factory->m_project = RelationalScript{SharedPtr<DSIExtResultSet>(DriverTable(L"p", {L"x", L"y"}).Get()),
                                               {tavro_wstring("m"), tavro_wstring("n")}};
        m_factory->m_sort = SortScript{1, 0, DriverTable(L"sorted", columns)};
        EXPECT_EQ("sorted", Passdown(tree));
        EXPECT_EQ(expected, ColumnNames(Relation(tree, AE_NT_RX_TABLE)->GetAsTable()));
    }
}

TEST_F(PassdownOpsTest, ATopNSortWithADeclinedTopBecomesATopOverTheSortedTable)
{
    // A sort with a row limit holds two operations. When only the sort is taken, the limit must
    // survive as an AETop over the sorted table, or the query would return too many rows; when
    // both are taken, the driver's table replaces the whole.
    for (const bool isTopTaken : {false, true})
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = Tree("SELECT TOP 2 a.x FROM a ORDER BY a.x");
        m_factory->m_project = Answer(DriverTable(L"p", {L"x"}));
        m_factory->m_sort = SortScript{1, 0, DriverTable(L"sorted", {L"x"})};
        if (isTopTaken)
        {
            m_factory->m_top = Answer(DriverTable(L"top", {L"x"}));
        }
        EXPECT_EQ(isTopTaken ? "top" : "AETop(sorted)", Passdown(tree));
    }
}

TEST_F(PassdownOpsTest, SetOperationsOfTwoDriverTablesAreOffered)
{
    struct Row
    {
        const char* m_operator;
        // A pointer to member names the factory's script slot, so one loop can serve all three set
        // operations.
        std::optional<RelationalScript> ScriptedOperationHandlerFactory::*m_slot;
        const char* m_created;
    };
    const Row rows[] = {{"UNION", &ScriptedOperationHandlerFactory::m_union, "create union"},
                        {"EXCEPT", &ScriptedOperationHandlerFactory::m_except, "create except"},
                        {"INTERSECT", &ScriptedOperationHandlerFactory::m_intersect, "create intersect"}};
    for (const Row& row : rows)
    {
        for (const bool isTaken : {false, true})
        {
            m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
            AENode* tree = Tree(std::string("SELECT a.x FROM a ") + row.m_operator + " SELECT b.x FROM b");
            // One script answers the projections of both sides, which puts two driver tables under
            // the set operation; hence "(p, p)" when it is declined.
            m_factory->m_project = Answer(DriverTable(L"p", {L"x"}));
            (*m_factory).*row.m_slot = isTaken ? Answer(DriverTable(L"set", {L"x"})) : RelationalScript{};
            const std::string shape = Passdown(tree);
            // An empty script still lets the handler be created and then gives no table, so the
            // offer is counted whether or not it is taken.
            EXPECT_EQ(1u, CallCount(row.m_created)) << row.m_operator;
            EXPECT_NE(std::string::npos, shape.find(isTaken ? "set" : "(p, p)")) << row.m_operator << ": " << shape;
        }
    }
}

TEST_F(PassdownOpsTest, AFromSubqueryOfADriverTableDisappearsWithItsAlias)
{
    AENode* tree = Tree("SELECT q.x FROM (SELECT a.x FROM a) AS q WHERE q.x = 1");
    m_factory->m_project = Answer(DriverTable(L"p", {L"x"}));
    // Only the inner projection is taken: the outer one's offer is the
    // second.
    m_factory->m_filter = BooleanScript{};
    Passdown(tree);
    AETable* table = Relation(tree, AE_NT_RX_TABLE)->GetAsTable();
    EXPECT_TRUE(NodesOfType(tree, AE_NT_RX_SUBQUERY).empty());
    // The alias moves to the table as its correlation name, so q.x still resolves once the
    // subquery node is gone.
    EXPECT_EQ("q", Narrow(table->GetCorName()));
    for (AENode* column : NodesOfType(tree, AE_NT_VX_COLUMN))
    {
        EXPECT_EQ(table, column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
    }
}

TEST_F(PassdownOpsTest, AnUncorrelatedInSubqueryBecomesAOneColumnTableWithItsColumnNeeded)
{
    AENode* tree = Tree("SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b)");
    SharedPtr<ScriptedResultSet> inner = DriverTable(L"inner", {L"x"});
    m_factory->m_project = Answer(inner);
    Passdown(tree);
    AENode* in = Nth(tree, AE_NT_BX_IN);
    // The assertions stop the test here, because the lines after them follow the pointer and treat
    // the operand as a table.
    ASSERT_NE(nullptr, in);
    ASSERT_EQ(AE_NT_RX_TABLE, in->GetChild(1)->GetNodeType());
    EXPECT_EQ(inner.Get(), in->GetChild(1)->GetAsRelationalExpr()->GetAsTable()->GetTable().Get());
    // No column node refers to this table, yet IN reads its values, so the pass itself has to mark
    // the column as needed.
    EXPECT_TRUE(inner->GetDataNeeded(0));
    EXPECT_TRUE(NodesOfType(tree, AE_NT_RX_SUBQUERY).empty());
}

TEST_F(PassdownOpsTest, ACorrelatedSubqueryIsNeverOffered)
{
    AENode* tree = Tree("SELECT a.x FROM a WHERE EXISTS (SELECT b.x FROM b WHERE b.x = a.x)");
    // A projection script is ready, so the subquery stays because it is correlated through a.x and
    // not for want of an answer.
    m_factory->m_project = Answer(DriverTable(L"p", {L"x"}));
    m_factory->m_filter = BooleanScript{};
    Passdown(tree);
    EXPECT_EQ(1u, NodesOfType(tree, AE_NT_RX_SUBQUERY).size());
    // Only the filter of the outer query was asked for; the subquery's
    // tables were never handed to the driver.
    EXPECT_EQ(1u, m_factory->m_filterTables.size());
}

TEST_F(PassdownOpsTest, ASubqueryAnswerOfTwoColumnsIsADecline)
{
    AENode* tree = Tree("SELECT a.x FROM a WHERE a.x IN (SELECT b.x FROM b)");
    // IN compares one value, so a table of two columns cannot stand in for the subquery. The
    // answer is dropped and the engine's projection remains beneath the subquery node.
    m_factory->m_project = Answer(DriverTable(L"wide", {L"x", L"y"}));
    Passdown(tree);
    ASSERT_EQ(1u, NodesOfType(tree, AE_NT_RX_SUBQUERY).size());
    EXPECT_EQ(AE_NT_RX_PROJECT, Nth(tree, AE_NT_RX_SUBQUERY)->GetChild(0)->GetNodeType());
}

TEST_F(PassdownOpsTest, ADeleteWhoseConditionIsTakenReadsTheDriversRows)
{
    for (const bool isTaken : {true, false})
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = Tree("DELETE FROM a WHERE a.x = 1");
        // The driver's table has the name and columns of a, since it takes that table's place as
        // the target of the statement.
        SharedPtr<ScriptedResultSet> filtered = DriverTable(L"a", {L"x", L"y", L"z"});
        // The set holds the positions of the offered conditions that the driver takes. The only
        // condition here is number 0; an empty set with a null table declines.
        m_factory->m_filter = BooleanScript{isTaken ? std::set<size_t>{0} : std::set<size_t>{}, 0,
                                           SharedPtr<DSIExtResultSet>(isTaken ? filtered.Get() : nullptr)};
        AEPassdownOpOptimizer(m_factory.get()).Optimize(tree->GetAsStatement());
        EXPECT_EQ("", TreeConsistency::TreeFaults(tree));
        AESearchedDelete* statement = tree->GetAsStatement()->GetAsSearchedDelete();
        // A condition the driver has taken must be replaced by TRUE, otherwise the engine would
        // test it a second time.
        EXPECT_EQ(isTaken ? "TRUE" : "a.x=1", ConditionText(statement->GetRightOperand()));
        // Both directions matter: without a taken condition the statement must not end up with the
        // driver's table.
        EXPECT_EQ(isTaken, filtered.Get() == statement->GetLeftOperand()->GetTable().Get());
    }
}

TEST_F(PassdownOpsTest, AnUnknownRelationalKindIsAnInvalidOperation)
{
    AENode* tree = Tree("SELECT 1");
    AERelationalExprHandler handler(m_factory.get());
    // The handler is called directly on the dummy table, a kind it has no visit for, so the
    // default visit throws. The same tree is then used again through the optimizer, which passes
    // the projection down without visiting what lies beneath.
    EXPECT_EQ("error: InvalidOperation|AERelationalExprHandler::DefaultVisit|AEOptimizer/AERelationalExprHandler\n",
              ErrorOf([&] { handler.Passdown(Relation(tree, AE_NT_RX_DUMMYTABLE)); }));
    // A FROM-less projection goes to the handler without a table.
    m_factory->m_tablelessProject = Answer(DriverTable(L"one", {L"c"}));
    EXPECT_EQ("one", Passdown(tree));
}

} // namespace

namespace {

TEST_F(PassdownOpsTest, AFromLessQueryStaysInTheEngineUnlessItsProjectionIsTaken)
{
    // Neither statement has a table, so a driver could take it only through the projection, whose
    // script is left unset.
    for (const std::string sql : {"SELECT DISTINCT 1", "SELECT COUNT(*)"})
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = nullptr;
        ASSERT_EQ("", ErrorOf([&] { tree = Tree(sql); })) << sql;
        const std::string before = TreeText(tree);
        // Filter, distinct and aggregation are all scripted to accept. An unchanged tree therefore
        // shows that these answers are not used for a query without FROM.
        m_factory->m_filter = BooleanScript{{0}, 0, DriverTable(L"f", {L"c"})};
        m_factory->m_distinct = Answer(DriverTable(L"d", {L"c"}));
        m_factory->m_aggregation = Answer(DriverTable(L"g", {L"c"}));
        EXPECT_EQ("", ErrorOf([&] { Passdown(tree); })) << sql;
        EXPECT_EQ(before, TreeText(tree)) << sql;
    }
}

TEST_F(PassdownOpsTest, AnInsertSourceAndAnUpdateConditionArePassedDown)
{
    AENode* insert = Tree("INSERT INTO a SELECT b.x, b.y, b.z FROM b");
    m_factory->m_project = Answer(DriverTable(L"source", {L"x", L"y", L"z"}));
    Passdown(insert);
    // The source query is the last child of the INSERT, after which it is just the driver's table.
    EXPECT_EQ("source", Shape(insert->GetChild(insert->GetChildCount() - 1)));

    AENode* values = Tree("INSERT INTO a VALUES (1, (SELECT MAX(b.x) FROM b), 3)");
    m_factory->m_aggregation = Answer(DriverTable(L"agg", {L"m"}));
    // The slot is overwritten, so the subquery's projection now yields max. It is offered once the
    // aggregation beneath it has become the table agg.
    m_factory->m_project = Answer(DriverTable(L"max", {L"m"}));
    Passdown(values);
    // The value node that holds the scalar subquery stays among the VALUES; only the query inside
    // it is exchanged for a table.
    ASSERT_EQ(1u, NodesOfType(values, AE_NT_VX_SUBQUERY).size());
    EXPECT_EQ("max", Shape(NodesOfType(values, AE_NT_VX_SUBQUERY)[0]->GetChild(0)));

    AENode* update = Tree("UPDATE a SET y = 2 WHERE a.x = 1 AND a.z = 3");
    SharedPtr<ScriptedResultSet> filtered = DriverTable(L"a", {L"x", L"y", L"z"});
    // Taking offer 2 removes a.z = 3, so a.x = 1 is left for the engine to test on the driver's
    // rows.
    m_factory->m_filter = BooleanScript{{2}, std::numeric_limits<size_t>::max(), SharedPtr<DSIExtResultSet>(filtered.Get())};
    Passdown(update);
    // Child 2 of the UPDATE is its condition and child 0 its target table.
    EXPECT_EQ("a.x=1", ConditionText(update->GetChild(2)));
    EXPECT_EQ(filtered.Get(), update->GetChild(0)->GetAsRelationalExpr()->GetAsTable()->GetTable().Get());
}

} // namespace

namespace {

TEST_F(PassdownOpsTest, ANativeQueryWithADynamicParameterIsNotOffered)
{
    auto native = std::make_shared<FerrowTest::MemoryNativeData>();
    native->m_columns = {L"n1"};
    m_catalog->m_native = native;
    // The engine is built again after the catalog has received its native data, so that the trees
    // below are built over it.
    Reengine();
    // Only the question mark in the passing list prevents the offer, as its value is not part of
    // the tree. A constant argument or none at all leaves the query complete.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"{native 'g(?)' passing (?) columns (a int)}", false},
        {"{native 'g(?)' passing (1 AS n) columns (a int)}", true},
        {"{native 'g' columns (a int)}", true},
    };
    for (const auto& [sql, isOffered] : cases)
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        // The script accepts in every round, so an empty call record in the first one means that
        // not even a handler was asked for.
        m_factory->m_native = Answer(DriverTable(L"native", {L"a"}));
        AENode* tree = nullptr;
        ASSERT_EQ("", ErrorOf([&] { tree = Tree(sql); })) << sql;
        const std::string shape = Passdown(tree);
        EXPECT_EQ(isOffered ? "native" : "AENativeRelationalExpr()", shape) << sql;
        EXPECT_EQ(isOffered ? (Calls{"create native", "native offer"}) : Calls{}, m_factory->m_calls) << sql;
    }
}

} // namespace

namespace {

TEST_F(PassdownOpsTest, ATakenPivotOrUnpivotBecomesATableTheColumnsAboveReadFrom)
{
    struct Row
    {
        const char* m_sql;
        std::optional<RelationalScript> ScriptedOperationHandlerFactory::*m_slot;
    };
    // Three driver columns suit both rows. The pivot yields z and one column for each of the
    // values 1 and 2; the unpivot yields z, the name column u and the value column m.
    const Row rows[] = {{"SELECT p.z FROM a PIVOT (SUM(x) FOR y IN (1, 2)) AS p", &ScriptedOperationHandlerFactory::m_pivot},
                        {"SELECT v.m FROM a UNPIVOT (m FOR u IN (x, y)) AS v", &ScriptedOperationHandlerFactory::m_unpivot}};
    for (const Row& row : rows)
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = nullptr;
        ASSERT_EQ("", ErrorOf([&] { tree = Tree(row.m_sql); })) << row.m_sql;
        (*m_factory).*row.m_slot = Answer(DriverTable(L"turned", {L"c1", L"c2", L"c3"}));
        // No projection script is set, so the engine's projection stays above the table, and its
        // columns are the ones to be redirected.
        EXPECT_EQ("AEProject(turned)", Passdown(tree)) << row.m_sql;
        AENode* table = Relation(tree, AE_NT_RX_TABLE);
        const std::vector<AENode*> columns = NodesOfType(tree, AE_NT_VX_COLUMN);
        // Without this check the loop below would pass on a tree that has no columns at all.
        ASSERT_FALSE(columns.empty()) << row.m_sql;
        for (AENode* column : columns)
        {
            EXPECT_EQ(table, column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()) << row.m_sql;
        }
    }
}

} // namespace

namespace {

TEST_F(PassdownOpsTest, APartlyTakenInSubqueryKeepsTheEnginesPartInsideIt)
{
    for (const bool isTopTaken : {false, true})
    {
        m_factory = std::make_unique<ScriptedOperationHandlerFactory>(ConditionText);
        AENode* tree = Tree("SELECT a.x FROM a WHERE a.x IN (SELECT TOP 1 b.x FROM b ORDER BY b.x)");
        m_factory->m_project = Answer(DriverTable(L"p", {L"x"}));
        // Projection and sort are taken in both rounds, so the rounds differ only in who applies
        // TOP 1.
        m_factory->m_sort = SortScript{1, 0, DriverTable(L"sorted", {L"x"})};
        if (isTopTaken)
        {
            m_factory->m_top = Answer(DriverTable(L"top", {L"x"}));
        }
        const std::string shape = Passdown(tree);
        // Once everything is taken, the subquery node disappears and IN reads the driver's table.
        // If the limit is left to the engine, the node has to stay, because it still encloses an
        // operator the engine must run.
        EXPECT_NE(std::string::npos,
                  shape.find(isTopTaken ? "a.x IN top" : "a.x IN AESubQuery(AETop(sorted))"))
            << shape;
    }
}

} // namespace
