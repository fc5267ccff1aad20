// The execution trees the engine's materializer builds for statements from
// SQL text: which frame a subquery gets and whether it has a memory scope of
// its own, the rows of an INSERT's VALUES, the set operations the engine
// leaves to the data source, and the cached scan of result caching.
#include "statement_testing.h"

#include "ScriptedOperationHandlers.h"
#include "SqliteOracle.h"
#include "SQLEngine/AEAetBuilder.h"
#include "DSI/IQueryExecutor.h"
#include "SQLEngine/AETree/AESort.h"
#include "DSI/IColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownSort.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"
#include "Support/AttributeData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;

namespace {

using Tavro::Support::AttributeData;
using Tavro::Support::tavro_wstring;

class TreeShapesTest : public StatementMaterializingTest
{
protected:
    // A driver's table of two INTEGER columns, as a pass-down handler
    // answers it.
    SharedPtr<DSIExtResultSet> DriverTable(const wchar_t* in_name)
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_driverTables.push_back({L"", L"", in_name, {L"x", L"y"}, {}, {integer, integer}});
        return SharedPtr<DSIExtResultSet>(
            new ScriptedHandlers::ScriptedResultSet(m_setup.m_connection, m_driverTables.back()));
    }

    std::deque<FerrowTest::MemoryTableData> m_driverTables;
};

} // namespace

TEST_F(TreeShapesTest, AnUncorrelatedInSubqueryIsCachedWholeAndACorrelatedOneGetsAFrameWithItsOwnScope)
{
    for (const uint16_t compress : {0, 1})
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_SHOULD_COMPRESS,
                                         AttributeData::MakeNewUInt16AttributeData(compress));
        AutoPtr<AEStatement> uncorrelated = Statement("SELECT a FROM t WHERE b IN (SELECT f FROM u)");
        SharedPtr<ETStatement> tree = Materialized(*uncorrelated);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_CACHE>(tree.Get()).size()) << compress;
        EXPECT_TRUE(NodesOf<ET_NT_RX_SUBQUERY>(tree.Get()).empty()) << compress;
    }

    AutoPtr<AEStatement> correlated = Statement("SELECT a FROM t WHERE b IN (SELECT f FROM u WHERE u.a = t.c)");
    SharedPtr<ETStatement> tree = Materialized(*correlated);
    EXPECT_TRUE(NodesOf<ET_NT_RX_CACHE>(tree.Get()).empty());
    const std::vector<ETNode*> frames = NodesOf<ET_NT_RX_SUBQUERY>(tree.Get());
    ASSERT_EQ(1u, frames.size());
    ETSubQuery* frame = static_cast<ETSubQuery*>(frames[0]);
    EXPECT_TRUE(frame->IsCorrelated());
    EXPECT_NE(nullptr, frame->GetScopeManager());
    // The scope was closed again: only the root is left, none open.
    EXPECT_EQ(0u, m_materializer->GetMaterializerContext()->GetOpenScopeCount());
    EXPECT_EQ(1u, m_materializer->GetMaterializerContext()->GetRootScope()->GetSubScopes().size());
}

TEST_F(TreeShapesTest, ADerivedTableGetsAFrameWithoutAScopeRecordedOnItsNode)
{
    AutoPtr<AEStatement> query = Statement("SELECT x FROM (SELECT a AS x FROM t WHERE b > 1) AS s WHERE x < 5");
    SharedPtr<ETStatement> tree = Materialized(*query);
    const std::vector<ETNode*> frames = NodesOf<ET_NT_RX_SUBQUERY>(tree.Get());
    ASSERT_EQ(1u, frames.size());
    EXPECT_FALSE(static_cast<ETSubQuery*>(frames[0])->IsCorrelated());
    EXPECT_EQ(nullptr, static_cast<ETSubQuery*>(frames[0])->GetScopeManager());
    for (AETreeWalker walker(query.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SUBQUERY == node->GetNodeType())
        {
            EXPECT_EQ(frames[0], static_cast<AERelationalExpr*>(node)->GetMaterializedExpr());
        }
    }
    // Both selections stay: the table took neither condition.
    EXPECT_EQ(2u, NodesOf<ET_NT_RX_SELECT>(tree.Get()).size());
}

TEST_F(TreeShapesTest, TheRowsOfAnInsertAreOneTableConstructorInTheOrderWritten)
{
    AutoPtr<AEStatement> insert = Statement("INSERT INTO u (a, f) VALUES (1, 10), (2, 20)");
    AEInsertionTable* rows = nullptr;
    for (AETreeWalker walker(insert.Get()); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_INSERTIONTABLE == node->GetNodeType())
        {
            rows = static_cast<AERelationalExpr*>(node)->GetAsInsertionTable();
        }
    }
    ASSERT_NE(nullptr, rows);
    ETTavroMaterializer materializer(m_context.get());
    m_context->SetCurrentlyMaterializingStatement(insert.Get());
    AutoPtr<ETRelationalExpr> values = materializer.MaterializeInsertionTable(rows, nullptr);
    m_context->SetCurrentlyMaterializingStatement(nullptr);
    ASSERT_EQ(ET_NT_RX_TABLE_CONSTRUCTOR, values->GetNodeType());
    values->Open(ETRelationalExpr::Context());
    EXPECT_EQ((FerrowTest::OracleRows{{"1", "10"}, {"2", "20"}}),
              FerrowTest::ReadAllRows(*values, {SQL_INTEGER, SQL_INTEGER}));
    values->Close();
}

TEST_F(TreeShapesTest, SetOperationsTheDataSourceDidNotTakeAreRefused)
{
    // A refusal a user can read: the operation named, no place in the code.
    for (const std::string operation : {"EXCEPT", "INTERSECT"})
    {
        AutoPtr<AEStatement> query = Statement("SELECT a FROM t " + operation + " SELECT a FROM u");
        EXPECT_EQ("SetOperationNotSupported|" + operation, RaisedWithParameters([&] { Materialized(*query); }));
    }
}

TEST_F(TreeShapesTest, ResultCachingScansACacheableTableThroughACache)
{
    for (const char* caching : {"N", "Y"})
    {
        SetEngineSwitch(DSIEXT_ENGINE_RESULT_CACHING, caching);
        AutoPtr<AEStatement> query = Statement("SELECT a FROM t");
        for (AETreeWalker walker(query.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_TABLE == node->GetNodeType())
            {
                static_cast<AERelationalExpr*>(node)->SetCanUseCache(true);
            }
        }
        SharedPtr<ETStatement> tree = Materialized(*query);
        const bool isOn = std::string("Y") == caching;
        EXPECT_EQ(isOn ? 1u : 0u, NodesOf<ET_NT_RX_CACHED_TABLE>(tree.Get()).size()) << caching;
        EXPECT_EQ(isOn ? 0u : 1u, NodesOf<ET_NT_RX_TABLE>(tree.Get()).size()) << caching;
    }
}

TEST_F(TreeShapesTest, AQueryWithoutFromReadsTheDummyTable)
{
    AutoPtr<AEStatement> query = Statement("SELECT 1 + 2");
    SharedPtr<ETStatement> tree = Materialized(*query);
    ASSERT_EQ(1u, NodesOf<ET_NT_RX_DUMMY_TABLE>(tree.Get()).size());
    EXPECT_EQ(ET_NT_RX_PROJECT, static_cast<ETQuery&>(*tree).GetRelationalExpr()->GetNodeType());
}

TEST_F(TreeShapesTest, DeduplicatingASortOrderKeepsTheFirstKeyOfEachColumn)
{
    std::vector<SESortSpec> order = {{2, true}, {0, false}, {2, false}, {1, true}, {0, true}};
    DeduplicateSortSpecs(order);
    EXPECT_EQ((std::vector<SESortSpec>{{2, true}, {0, false}, {1, true}}), order);
}

// One sort serves a DISTINCT and the ORDER BY above it: the order asked for
// goes first, the other columns follow ascending.
TEST_F(TreeShapesTest, ADistinctAdoptsTheOrderAboveItAndIsTheOnlySort)
{
    struct Case
    {
        const char* m_sql;
        std::vector<uint16_t> m_distinctColumns;
    };
    for (const Case& c : {Case{"SELECT DISTINCT a, b, c FROM t ORDER BY c DESC", {2, 0, 1}},
                          Case{"SELECT DISTINCT a, b, c FROM t", {0, 1, 2}}})
    {
        AutoPtr<AEStatement> query = Statement(c.m_sql);
        SharedPtr<ETStatement> tree = Materialized(*query);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_SORT>(tree.Get()).size()) << c.m_sql;
        const std::vector<ETNode*> distincts = NodesOf<ET_NT_RX_DISTINCT_MOVE>(tree.Get());
        ASSERT_EQ(1u, distincts.size()) << c.m_sql;
        EXPECT_EQ(c.m_distinctColumns, static_cast<ETDistinctMove*>(distincts[0])->GetDistinctColumnNumbers())
            << c.m_sql;
        EXPECT_FALSE(static_cast<ETDistinctMove*>(distincts[0])->IsGuaranteedNoLOB()) << c.m_sql;
        // Only a grouping counts repeated rows.
        EXPECT_FALSE(static_cast<ETDistinctMove*>(distincts[0])->HasRepeatColumn()) << c.m_sql;
        EXPECT_TRUE(NodesOf<ET_NT_RX_REPEATED_ROW_FOLD>(tree.Get()).empty()) << c.m_sql;
    }
}

TEST_F(TreeShapesTest, AUnionWithoutAllIsADistinctOverASortOverTheUnionAll)
{
    AutoPtr<AEStatement> query = Statement("SELECT a, b FROM t UNION SELECT a, f FROM u");
    SharedPtr<ETStatement> tree = Materialized(*query);
    std::vector<ETNodeType> relations;
    for (ETNode* node : Nodes(tree.Get()))
    {
        const ETNodeType type = node->GetNodeType();
        if ((ET_NT_RX_DISTINCT_MOVE == type) || (ET_NT_RX_SORT == type) || (ET_NT_RX_UNION_ALL == type))
        {
            relations.push_back(type);
        }
    }
    EXPECT_EQ((std::vector<ETNodeType>{ET_NT_RX_DISTINCT_MOVE, ET_NT_RX_SORT, ET_NT_RX_UNION_ALL}), relations);
}

TEST_F(TreeShapesTest, TopBoundsAndTheOrderBelowATop)
{
    struct Case
    {
        const char* m_sql;
        size_t m_sorts;
    };
    for (const Case& c :
         {Case{"SELECT TOP 3 a FROM t", 0}, Case{"SELECT TOP 3 a FROM t ORDER BY b", 1},
          Case{"SELECT TOP 10 PERCENT a FROM t ORDER BY b", 1}, Case{"SELECT a FROM t ORDER BY b LIMIT 2, 5", 1}})
    {
        AutoPtr<AEStatement> query = Statement(c.m_sql);
        SharedPtr<ETStatement> tree = Materialized(*query);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_TOP>(tree.Get()).size()) << c.m_sql;
        EXPECT_EQ(c.m_sorts, NodesOf<ET_NT_RX_SORT>(tree.Get()).size()) << c.m_sql;
    }
}

// The grouped input is the projection of the grouping column and the
// aggregate's argument sorted on the grouping column; materialized again, as
// a prepared statement is at every execution, the tree stays as it was.
TEST_F(TreeShapesTest, AGroupedAggregateReadsItsSortedProjectionRewrittenOnce)
{
    AutoPtr<AEStatement> query = Statement("SELECT a, SUM(b * 2), COUNT(*) FROM t GROUP BY a");
    size_t nodeCount = 0;
    for (int execution = 0; execution < 3; ++execution)
    {
        SharedPtr<ETStatement> tree = Materialized(*query);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_AGGREGATION>(tree.Get()).size()) << execution;
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_SORT>(tree.Get()).size()) << execution;
        const std::vector<ETNode*> distincts = NodesOf<ET_NT_RX_DISTINCT_MOVE>(tree.Get());
        ASSERT_EQ(1u, distincts.size()) << execution;
        EXPECT_EQ(std::vector<uint16_t>{0}, static_cast<ETDistinctMove*>(distincts[0])->GetDistinctColumnNumbers());
        EXPECT_TRUE(static_cast<ETDistinctMove*>(distincts[0])->IsGuaranteedNoLOB());
        // The sort folds rows repeated in both columns, and the distinct
        // move reads their counts after them.
        const std::vector<ETNode*> etSorts = NodesOf<ET_NT_RX_SORT>(tree.Get());
        ASSERT_EQ(1u, etSorts.size()) << execution;
        ETSort* etSort = static_cast<ETSort*>(etSorts[0]);
        EXPECT_TRUE(etSort->IsFoldingRepeatedRows()) << execution;
        EXPECT_EQ(ET_NT_RX_REPEATED_ROW_FOLD, etSort->GetOperand()->GetNodeType()) << execution;
        EXPECT_EQ(2u, etSort->GetRepeatColumn()) << execution;
        EXPECT_EQ(3u, etSort->GetColumnCount()) << execution;
        EXPECT_TRUE(static_cast<ETDistinctMove*>(distincts[0])->HasRepeatColumn()) << execution;
        const size_t count = Nodes(tree.Get()).size();
        EXPECT_TRUE((0 == execution) || (nodeCount == count)) << execution;
        nodeCount = count;
        size_t sorts = 0;
        for (AETreeWalker walker(query.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_SORT != node->GetNodeType())
            {
                continue;
            }
            ++sorts;
            AESort* sort = static_cast<AERelationalExpr*>(node)->GetAsSort();
            EXPECT_EQ(std::vector<SESortSpec>{SESortSpec(0, true)}, sort->GetSortSpecs());
            ASSERT_EQ(AE_NT_RX_PROJECT, sort->GetOperand()->GetNodeType());
            // [a, b * 2]: COUNT(*) reads no column.
            EXPECT_EQ(2u, sort->GetOperand()->GetColumnCount());
        }
        EXPECT_EQ(1u, sorts) << execution;
    }
}

TEST_F(TreeShapesTest, AnUngroupedAggregateReadsItsOperandDirectly)
{
    AutoPtr<AEStatement> query = Statement("SELECT COUNT(*), MAX(a) FROM t");
    SharedPtr<ETStatement> tree = Materialized(*query);
    EXPECT_EQ(1u, NodesOf<ET_NT_RX_AGGREGATION>(tree.Get()).size());
    EXPECT_TRUE(NodesOf<ET_NT_RX_SORT>(tree.Get()).empty());
    EXPECT_TRUE(NodesOf<ET_NT_RX_DISTINCT_MOVE>(tree.Get()).empty());
}

TEST_F(TreeShapesTest, ALongGroupingColumnClearsTheGuarantee)
{
    m_catalog->m_tables.push_back({L"", L"", L"lob", {L"k", L"v"}, {}, {{SQL_WLONGVARCHAR, 100000}, {SQL_INTEGER}}});
    AutoPtr<AEStatement> query = Statement("SELECT k, SUM(v) FROM lob GROUP BY k");
    SharedPtr<ETStatement> tree = Materialized(*query);
    const std::vector<ETNode*> distincts = NodesOf<ET_NT_RX_DISTINCT_MOVE>(tree.Get());
    ASSERT_EQ(1u, distincts.size());
    EXPECT_FALSE(static_cast<ETDistinctMove*>(distincts[0])->IsGuaranteedNoLOB());
}

// The order a sort settles on and what it tells its parent: a parent order
// that begins with the sort's own is adopted, the parent is told its order
// is delivered when the sort's order begins with it, and left untold else.
TEST_F(TreeShapesTest, ASortAdoptsALongerParentOrderAndTellsTheParentWhatItDelivers)
{
    struct Case
    {
        const char* m_orderBy;
        std::vector<SESortSpec> m_parentOrder;
        // Empty when the parent is not told.
        std::vector<SESortSpec> m_told;
    };
    const std::vector<Case> cases = {
        {"a", {{0, true}, {1, false}}, {{0, true}, {1, false}}},
        {"a, b DESC", {{0, true}}, {{0, true}, {1, false}}},
        {"a, b DESC", {{0, true}, {1, false}}, {{0, true}, {1, false}}},
        {"b", {{0, true}}, {}},
        {"a DESC", {{0, true}, {1, true}}, {}},
        {"a, c", {{0, true}, {1, true}}, {}},
    };
    for (const Case& c : cases)
    {
        const std::string sql = std::string("SELECT a, b, c FROM t ORDER BY ") + c.m_orderBy;
        AutoPtr<AEStatement> query = Statement(sql);
        const std::vector<AENode*> sorts = NodesOfType(query.Get(), AE_NT_SORT);
        ASSERT_EQ(1u, sorts.size()) << sql;
        ETPushDownSort parentSort(c.m_parentOrder, false, false);
        ETPushDownContainer parent(nullptr);
        parent.SetSort(&parentSort);
        ETTavroMaterializer materializer(m_context.get());
        AutoPtr<ETRelationalExpr> sorted =
            materializer.MaterializeSort(static_cast<AERelationalExpr*>(sorts[0])->GetAsSort(), &parent);
        EXPECT_EQ(ET_NT_RX_SORT, sorted->GetNodeType()) << sql;
        if (c.m_told.empty())
        {
            EXPECT_EQ(nullptr, parentSort.GetPushedDownSort()) << sql;
        }
        else
        {
            ASSERT_NE(nullptr, parentSort.GetPushedDownSort()) << sql;
            EXPECT_EQ(c.m_told, *parentSort.GetPushedDownSort()) << sql;
            EXPECT_TRUE(parentSort.WasFullyPushedDown()) << sql;
        }
    }
}

// UNION ALL delivers each column in the union's type: the INTEGER operand is
// converted to DOUBLE whichever side it is on, and reads the projection
// below the conversion.
TEST_F(TreeShapesTest, AUnionAllConvertsTheOperandOfTheNarrowerType)
{
    m_catalog->m_tables.push_back({L"", L"", L"r", {L"z"}, {}, {{SQL_DOUBLE}}});
    struct Case
    {
        const char* m_sql;
        size_t m_integerSide;
    };
    for (const Case& c :
         {Case{"SELECT a FROM u UNION ALL SELECT z FROM r", 0}, Case{"SELECT z FROM r UNION ALL SELECT a FROM u", 1}})
    {
        AutoPtr<AEStatement> query = Statement(c.m_sql);
        const std::vector<AENode*> aeUnions = NodesOfType(query.Get(), AE_NT_RX_UNION);
        ASSERT_EQ(1u, aeUnions.size()) << c.m_sql;
        EXPECT_EQ(SQL_DOUBLE, static_cast<AERelationalExpr*>(aeUnions[0])->GetColumn(0)->GetMetadata()->GetSqlType());
        SharedPtr<ETStatement> tree = Materialized(*query);
        const std::vector<ETNode*> unions = NodesOf<ET_NT_RX_UNION_ALL>(tree.Get());
        ASSERT_EQ(1u, unions.size()) << c.m_sql;
        ASSERT_EQ(2u, unions[0]->GetChildCount()) << c.m_sql;
        ETNode* integerSide = unions[0]->GetChild(c.m_integerSide);
        ASSERT_EQ(ET_NT_RX_CONVERT, integerSide->GetNodeType()) << c.m_sql;
        EXPECT_EQ(ET_NT_RX_PROJECT, integerSide->GetChild(0)->GetNodeType()) << c.m_sql;
    }
}

// A grouping whose columns are short offers its sorted projection to the
// driver; a driver that takes the projection and the sort answers a table
// read in place of both, under the distinct operator, and no sort of the
// engine's is built. Materialized again, the offer is not repeated.
TEST_F(TreeShapesTest, ADriverTakesTheSortedProjectionOfAGrouping)
{
    ScriptedHandlers::ScriptedOperationHandlerFactory factory([](AENode*) { return std::string(); });
    factory.m_project = ScriptedHandlers::RelationalScript{DriverTable(L"projected")};
    const SharedPtr<DSIExtResultSet> sorted = DriverTable(L"sorted");
    factory.m_sort = ScriptedHandlers::SortScript{1, 0, sorted};
    m_context->SetOperationHandlerFactory(&factory);

    AutoPtr<AEStatement> query = Statement("SELECT a, SUM(b) FROM t GROUP BY a");
    for (int execution = 0; execution < 2; ++execution)
    {
        SharedPtr<ETStatement> tree = Materialized(*query);
        EXPECT_TRUE(NodesOf<ET_NT_RX_SORT>(tree.Get()).empty()) << execution;
        const std::vector<ETNode*> distincts = NodesOf<ET_NT_RX_DISTINCT_MOVE>(tree.Get());
        ASSERT_EQ(1u, distincts.size()) << execution;
        EXPECT_TRUE(static_cast<ETDistinctMove*>(distincts[0])->IsGuaranteedNoLOB()) << execution;
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_AGGREGATION>(tree.Get()).size()) << execution;
        const std::vector<AENode*> aeTables = NodesOfType(query.Get(), AE_NT_RX_TABLE);
        ASSERT_EQ(1u, aeTables.size()) << execution;
        EXPECT_EQ(sorted.Get(), static_cast<AERelationalExpr*>(aeTables[0])->GetAsTable()->GetTable().Get())
            << execution;
        EXPECT_TRUE(NodesOfType(query.Get(), AE_NT_SORT).empty()) << execution;
        EXPECT_EQ((std::vector<std::string>{"create project", "project offer", "create sort", "sort offer"}),
                  factory.m_calls)
            << execution;
    }
    m_context->SetOperationHandlerFactory(nullptr);
}

// A long grouping column or a driver that declines the sort leaves the
// engine's own sort over the projection.
TEST_F(TreeShapesTest, AGroupingKeepsItsOwnSortWhenTheDriverCannotDeliverIt)
{
    m_catalog->m_tables.push_back({L"", L"", L"lob", {L"k", L"v"}, {}, {{SQL_WLONGVARCHAR, 100000}, {SQL_INTEGER}}});
    struct Case
    {
        const char* m_sql;
        uint16_t m_keysTaken;
        std::vector<std::string> m_calls;
    };
    for (const Case& c : {Case{"SELECT k, SUM(v) FROM lob GROUP BY k", 1, {}},
                          Case{"SELECT a, SUM(b) FROM t GROUP BY a",
                               0,
                               {"create project", "project offer", "create sort", "sort offer"}}})
    {
        ScriptedHandlers::ScriptedOperationHandlerFactory factory([](AENode*) { return std::string(); });
        factory.m_project = ScriptedHandlers::RelationalScript{DriverTable(L"projected")};
        factory.m_sort = ScriptedHandlers::SortScript{c.m_keysTaken, 0, DriverTable(L"sorted")};
        m_context->SetOperationHandlerFactory(&factory);
        AutoPtr<AEStatement> query = Statement(c.m_sql);
        SharedPtr<ETStatement> tree = Materialized(*query);
        EXPECT_EQ(1u, NodesOf<ET_NT_RX_SORT>(tree.Get()).size()) << c.m_sql;
        EXPECT_EQ(1u, NodesOfType(query.Get(), AE_NT_SORT).size()) << c.m_sql;
        EXPECT_EQ(c.m_calls, factory.m_calls) << c.m_sql;
        m_context->SetOperationHandlerFactory(nullptr);
    }
}

TEST_F(TreeShapesTest, InOverSteadyRowsAndExistsOnOneEqualityReadTheirSubqueryThroughASet)
{
    struct Shape
    {
        const char* m_sql;
        size_t m_sets;
        size_t m_exists;
    };
    const Shape shapes[] = {
        {"SELECT a FROM t WHERE b IN (SELECT f FROM u)", 1, 0},
        {"SELECT a FROM t WHERE NOT (b IN (SELECT f FROM u WHERE f > 2))", 1, 0},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.f = t.c AND u.a > 0)", 1, 0},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE t.b + 1 = u.a)", 1, 0},
        // Correlated beyond one equality, or IN over rows that follow the
        // outer row: row by row.
        {"SELECT a FROM t WHERE b IN (SELECT f FROM u WHERE u.a = t.c)", 0, 0},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.f = t.c AND u.a = t.b)", 0, 1},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.f > t.c)", 0, 1},
    };
    for (const Shape& shape : shapes)
    {
        AutoPtr<AEStatement> statement = Statement(shape.m_sql);
        SharedPtr<ETStatement> tree = Materialized(*statement);
        size_t sets = 0;
        for (ETNode* node : NodesOf<ET_NT_BX_INSQ>(tree.Get()))
        {
            sets += static_cast<Tavro::SQLEngine::ETInSQPredicate*>(node)->HasValueSet() ? 1 : 0;
        }
        EXPECT_EQ(shape.m_sets, sets) << shape.m_sql;
        EXPECT_EQ(shape.m_exists, NodesOf<ET_NT_BX_EXISTS>(tree.Get()).size()) << shape.m_sql;
    }
}

// Where the subquery's rows are a keyed select's under projections alone,
// an outer row failing the select's condition of the outer row alone has no
// rows: EXISTS then answers without reading the subquery again. An
// aggregate gives its row even of no rows, and a select without such a
// condition has nothing to decide by.
TEST_F(TreeShapesTest, ExistsOverAKeyedSelectIsDecidedByTheOuterRowsOwnConditionOnlyWhenNoRowsMeanNone)
{
    struct Shape
    {
        const char* m_sql;
        bool m_isDecided;
    };
    const Shape shapes[] = {
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.f = t.c AND t.a > 0)", true},
        {"SELECT a FROM t WHERE NOT EXISTS (SELECT u.a, u.f FROM u WHERE u.f = t.c AND u.a < t.b AND t.a > 0)", true},
        {"SELECT a FROM t WHERE EXISTS (SELECT * FROM (SELECT 1 AS one FROM u WHERE t.a > 0 AND u.f = t.c) s)", true},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.f = t.c AND u.a = t.b)", false},
        {"SELECT a FROM t WHERE EXISTS (SELECT COUNT(*) FROM u WHERE u.f = t.c AND t.a > 0)", false},
        {"SELECT a FROM t WHERE EXISTS (SELECT DISTINCT u.a FROM u WHERE u.f = t.c AND t.a > 0)", false},
    };
    for (const Shape& shape : shapes)
    {
        AutoPtr<AEStatement> statement = Statement(shape.m_sql);
        SharedPtr<ETStatement> tree = Materialized(*statement);
        const std::vector<ETNode*> exists = NodesOf<ET_NT_BX_EXISTS>(tree.Get());
        ASSERT_EQ(1u, exists.size()) << shape.m_sql;
        EXPECT_EQ(shape.m_isDecided,
                  static_cast<Tavro::SQLEngine::ETExistsPredicate*>(exists[0])->IsDecidedByOuterCondition())
            << shape.m_sql;
    }
}
