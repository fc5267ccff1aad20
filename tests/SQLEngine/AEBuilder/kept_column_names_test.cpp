// SELECT blocks over tables the engine hands to every statement (an engine
// keeping its open tables): the table's column names indexed once and
// reused, and the steps that pass over a star's items as a run, answering as
// they did item by item.
#include "select_block_testing.h"

#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/DSIExtResultSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace SelectBlockTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// The fixture adds a table with a nameless column to the in-memory catalog and turns on table
// reuse, so statements built one after another meet the same table object. Each test builds SELECT
// blocks through Query and then reads the sort keys from m_scope, the table under the projection,
// or the error raised. Repeated rounds compare the statements that make a name index with those
// that find it already there. The last test compares two ways of typing one select list, item by
// item and by column runs.
class KeptColumnNamesTest : public SelectBlockBuildTest
{
protected:
    KeptColumnNamesTest()
    {
        // e has a column without a name.
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_catalog->m_tables.push_back({L"", L"", L"e", {L"a", L""}, {}, {integer, integer}});
        // The pointer comparisons below rest on this flag: they expect a later statement to get
        // the table object, and so the index, of an earlier one.
        m_catalog->m_isReusingOpenTables = true;
    }

    // The sort keys of the last statement built, as zero-based select-list positions with true for
    // ascending: ORDER BY 2 gives {1, true}. The specification is taken out of the scope, so call
    // this once after each Query.
    std::vector<std::pair<int, bool>> SortKeys()
    {
        std::vector<std::pair<int, bool>> keys;
        const AutoPtr<std::vector<SESortSpec>> specs = m_scope->TakeSortSpec();
        for (const SESortSpec& spec : *specs)
        {
            keys.emplace_back(spec.m_column, spec.m_isAscending);
        }
        return keys;
    }

    // The driver table under the block's projection.
    static DSIExtResultSet& TableOf(AERelationalExpr& in_query)
    {
        // Fits only a block over a single table. With two tables in FROM the operand is not a
        // table node and the casts below do not apply.
        EXPECT_EQ(AE_NT_RX_PROJECT, in_query.GetNodeType());
        AERelationalExpr* table = in_query.GetAsProject()->GetOperand();
        EXPECT_EQ(AE_NT_RX_TABLE, table->GetNodeType());
        return *table->GetAsTable()->GetTable();
    }

    std::pair<std::string, std::string> ErrorOf(const std::string& in_sql)
    {
        const auto raised = Raised([&] { Query(in_sql); });
        EXPECT_TRUE(raised.has_value()) << in_sql;
        // EXPECT_TRUE does not leave the function, so this return keeps the empty optional from
        // being dereferenced. The caller's comparison then fails against two empty strings.
        if (!raised.has_value())
        {
            return {};
        }
        return {raised->GetMessageKeyOrText().GetAsUTF8(), Parameters(*raised)};
    }
};

} // namespace

TEST_F(KeptColumnNamesTest, ATableKeptBetweenStatementsIndexesItsNamesOnce)
{
    // Items that look up no column are indexed as items: a wide table's
    // names would cost more.
    AutoPtr<AERelationalExpr> named = Query("SELECT 1 AS p, 2 AS q FROM u ORDER BY q");
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), SortKeys());
    // FindSelectColumnNames only looks: null means that no statement has made the index yet.
    EXPECT_EQ(nullptr, TableOf(*named).FindSelectColumnNames());

    AutoPtr<AERelationalExpr> first = Query("SELECT * FROM u ORDER BY x, A DESC");
    // The columns of u are a, k and x, so x is position 2, and A finds a at position 0 whatever
    // its case.
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{2, true}, {0, false}}), SortKeys());
    DSIExtResultSet& table = TableOf(*first);
    const AEColumnNameIndex* names = table.FindSelectColumnNames();
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(3, names->GetCount());
    EXPECT_TRUE(table.AreSelectColumnsKnownNamed());

    AutoPtr<AERelationalExpr> second = Query("SELECT * FROM u ORDER BY k");
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), SortKeys());
    // The first query is still alive here, so a newly opened table could not have the same
    // address. Equality proves that the table was reused.
    EXPECT_EQ(&table, &TableOf(*second));
    EXPECT_EQ(names, table.FindSelectColumnNames());
}

TEST_F(KeptColumnNamesTest, StarsOverKeptTablesResolveOrderByAsBefore)
{
    // Positions count the expanded items: over u, w the star gives u's columns 0 to 2 and w's 3
    // and 4, so g is 4 and w.a is 3. A column selected twice is not ambiguous and sorts by its
    // first place: in "*, u.*", k is 1, not 6.
    const struct
    {
        std::string m_sql;
        std::vector<std::pair<int, bool>> m_keys;
    } cases[] = {
        {"SELECT * FROM u, w ORDER BY g DESC, w.a, K", {{4, false}, {3, true}, {1, true}}},
        {"SELECT *, x FROM u ORDER BY x", {{2, true}}},
        {"SELECT x, * FROM u ORDER BY x", {{0, true}}},
        {"SELECT u.*, w.a FROM u, w ORDER BY g", {{4, true}}},
        {"SELECT *, u.* FROM u, w ORDER BY g, k DESC", {{4, true}, {1, false}}},
        // The correlation spec's names, not the table's kept ones.
        {"SELECT * FROM u AS y (p, q, r) ORDER BY q, y.r", {{1, true}, {2, true}}},
        {"SELECT * FROM u ORDER BY 2", {{1, true}}},
    };
    // Twice: the first statements make the indexes, the second reuse them.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& testCase : cases)
        {
            AutoPtr<AERelationalExpr> query = Query(testCase.m_sql);
            EXPECT_EQ(testCase.m_keys, SortKeys()) << testCase.m_sql << " round " << round;
        }
    }
}

TEST_F(KeptColumnNamesTest, KeptNamesRaiseTheErrorsTheColumnsWould)
{
    // Here a names two different columns, u.a and w.a, so it is ambiguous. The column lob is found
    // but cannot be sorted by, and k is hidden by the correlation's column list.
    const struct
    {
        std::string m_sql;
        std::string m_key;
        std::string m_parameters;
    } cases[] = {
        {"SELECT * FROM u, w ORDER BY a", "NonUniqueColRef", "a"},
        {"SELECT * FROM t ORDER BY lob", "InvalidOrderByColumn", "t.lob"},
        {"SELECT * FROM u AS y (p, q, r) ORDER BY k", "ColumnNotFound", "k"},
    };
    // The second round shows that a failed statement leaves the kept names fit to raise the same
    // error again.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& testCase : cases)
        {
            EXPECT_EQ(std::make_pair(testCase.m_key, testCase.m_parameters), ErrorOf(testCase.m_sql))
                << testCase.m_sql << " round " << round;
        }
    }
}

TEST_F(KeptColumnNamesTest, AColumnWithoutANameIsFoundInTheKeptNames)
{
    // The message counts columns from one, so "2|e" is the column that FindEmptyName reports as 1
    // below.
    const std::pair<std::string, std::string> unnamed{"NoColumnNameSpecified", "2|e"};
    EXPECT_EQ(unnamed, ErrorOf("SELECT * FROM e"));
    // e cannot be registered, so no lookup makes its index: made here, it is
    // what the check reads from then on.
    SharedPtr<DSIExtResultSet> table =
        m_engine->OpenTable(tavro_wstring(), tavro_wstring(), tavro_wstring(L"e"), TABLE_OPEN_READ_ONLY);
    uint16_t column = 0;
    EXPECT_TRUE(table->GetSelectColumnNames().FindEmptyName(column));
    EXPECT_EQ(1, column);
    // Having an index is not enough: the table counts as known to be named only if no column lacks
    // a name.
    EXPECT_FALSE(table->AreSelectColumnsKnownNamed());
    EXPECT_EQ(unnamed, ErrorOf("SELECT * FROM e"));
    // The check covers the table's columns, not just the selected ones: a has a name, yet the
    // statement is refused.
    EXPECT_EQ(unnamed, ErrorOf("SELECT a FROM e ORDER BY a"));
}

TEST_F(KeptColumnNamesTest, StarsOverKeptTablesNeedNoNaming)
{
    StatementFacts namedOnly;
    namedOnly.m_unnamedAllowed = false;
    for (int round = 0; round < 2; ++round)
    {
        AutoPtr<AERelationalExpr> query = Query("SELECT *, 1, * FROM w ORDER BY g");
        EXPECT_EQ(Lines({"AEProject", "    AETable: w", "    AEValueList", "        AEColumn: \"w\".\"a\"",
                         "        AEColumn: \"w\".\"g\"", "        AERename: EXPR_1",
                         "            AELiteral: 1; Unsigned Integer Literal", "        AEColumn: \"w\".\"a\"",
                         "        AEColumn: \"w\".\"g\""}),
                  Outline(query.Get()));
        const auto raised = Raised([&] { Query("SELECT *, 1 FROM w", namedOnly); });
        ASSERT_TRUE(raised.has_value());
        // The star stands for w's two columns, so the literal is item 3, counted from one. Passing
        // over the star as a run must still advance that count.
        EXPECT_EQ("NoColumnNameSpecifiedRelationNameUnknown", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ("3", Parameters(*raised));
    }
}

TEST_F(KeptColumnNamesTest, ASelectListPassedOverByRunsAnswersAsItemByItem)
{
    const auto keyAndName = [](const std::function<void()>& in_call) {
        const auto raised = Raised(in_call);
        return raised.has_value() ? std::make_pair(raised->GetMessageKeyOrText().GetAsUTF8(), Parameters(*raised))
                                  : std::make_pair(std::string("none"), std::string());
    };
    for (const char* sql : {"SELECT * FROM u, w", "SELECT w.*, x, u.* FROM u, w"})
    {
        AutoPtr<AERelationalExpr> query = Query(sql);
        AEValueList& items = *query->GetAsProject()->GetProjectionList();
        // Without recorded runs the comparison below would not exercise the passing over of
        // columns.
        ASSERT_FALSE(m_scope->GetColumnRuns().empty()) << sql;
        AEColumn* byItems = nullptr;
        AEColumn* byRuns = nullptr;
        EXPECT_EQ(-1, AESemantics::DetermineExprType(&items, m_scope.Get(), byItems)) << sql;
        EXPECT_EQ(-1, AESemantics::DetermineSelectListType(items, m_scope.Get(), m_scope->GetColumnRuns(), byRuns))
            << sql;
        // Both ways must report the same column node, not merely an equal one.
        EXPECT_EQ(byItems, byRuns) << sql;
        // An aggregate behind the columns: the error names the last of them.
        items.AddNode(SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
        const auto expected = keyAndName([&] { AESemantics::DetermineExprType(&items, m_scope.Get(), byItems); });
        EXPECT_EQ("NonGroupingColInSelList", expected.first) << sql;
        // The aggregate was appended after the query was built, so it lies behind the recorded
        // runs. The walk must still visit it after skipping them, and must still know the last
        // column skipped to name it in the error.
        EXPECT_EQ(expected, keyAndName([&] {
                      AESemantics::DetermineSelectListType(items, m_scope.Get(), m_scope->GetColumnRuns(), byRuns);
                  }))
            << sql;
    }
}
