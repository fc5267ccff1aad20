// The VALUES rows of INSERT built from parsed statements into insertion
// tables over the target's columns: rows counted against the target, and
// markers typed from the target column at their position.
#include "statement_kind_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/Relational/AEInsertionTableBuilder.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtResultSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementKindTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class InsertionTableBuilderTest : public StatementKindTest
{
protected:
    SharedPtr<Tavro::SQLEngine::DSIExtResultSet> Target()
    {
        return m_engine->OpenTable(tavro_wstring(L""), tavro_wstring(L""), tavro_wstring(L"v"),
                                   Tavro::SQLEngine::TABLE_OPEN_READ_WRITE);
    }

    // Copies of the target table's columns, as the DML builder hands them.
    AutoPtr<Tavro::DSI::IColumns> TargetColumns()
    {
        SharedPtr<Tavro::SQLEngine::DSIExtResultSet> table = Target();
        Tavro::DSI::IColumns& source = *table->GetSelectColumns();
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
        for (uint16_t index = 0; index < source.GetColumnCount(); ++index)
        {
            Tavro::DSI::IColumn* column = source.GetColumn(index);
            columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIColumn(column->GetMetadata()->Clone(), column->GetColumnMetadata()->Clone())));
        }
        return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
    }

    // The rows of the statement's VALUES list, in a fresh scope as the DML
    // builder makes it.
    AutoPtr<AEInsertionTable> Rows(const std::string& in_sql)
    {
        PSParseNode* rows = Parse(in_sql, PS_NT_TABLE_VALUE_LIST);
        return AEInsertionTableBuilder(AEQueryScope::CreateQueryScope(*m_engine), TargetColumns()).Build(rows);
    }
};

} // namespace

TEST_F(InsertionTableBuilderTest, RowsOfTheTargetsLengthBecomeTheTablesChildren)
{
    AutoPtr<AEInsertionTable> rows = Rows("INSERT INTO v VALUES (1, 2.5, 'x'), (?, ?, ?)");
    EXPECT_EQ(3u, rows->GetColumnCount());
    EXPECT_EQ(
        Lines({"AEInsertionTable", "    AEValueList", "        AELiteral: 1; Unsigned Integer Literal",
               "        AELiteral: 2.5; Decimal Numeric Literal", "        AELiteral: x; Character String Literal",
               "    AEValueList", "        AEParameter", "        AEParameter", "        AEParameter"}),
        Outline(rows.Get()));
    EXPECT_EQ(3u, m_engine->GetContext()->GetParameters().size());
}

TEST_F(InsertionTableBuilderTest, TheFirstRowOfAnotherLengthIsRefusedWithBothCounts)
{
    const struct
    {
        std::string m_values;
        std::string m_counts;
    } cases[] = {{"(1, 2)", "3|2"}, {"(1, 2, 3), (4, 5), (6)", "3|2"}, {"(1, 2, 3, 4)", "3|4"}};
    for (const auto& c : cases)
    {
        const std::string& values = c.m_values;
        const auto raised = Raised([&] { Rows("INSERT INTO v VALUES " + values); });
        ASSERT_TRUE(raised.has_value()) << values;
        EXPECT_EQ("InvalidNumberInsertValues", raised->GetMessageKeyOrText().GetAsUTF8()) << values;
        EXPECT_EQ(Tavro::Support::DIAG_INSERT_VALUE_LIST_MISMATCH, raised->GetStateKey()) << values;
        EXPECT_EQ(c.m_counts, Parameters(*raised)) << values;
    }
}

TEST_F(InsertionTableBuilderTest, MarkersInTheRowsAreTypedFromTheTargetColumnsByPosition)
{
    AutoPtr<AEInsertionTable> rows = Rows("INSERT INTO v VALUES (1, ?, 'x'), (?, 2, ?)");
    std::vector<AEParameter*> markers = m_engine->GetContext()->GetParameters();
    AutoPtr<AEInsert> insert(new AEInsert(AutoPtr<AETable>(new AETable(Target())),
                                          AutoPtr<AEValueList>(new AEValueList()),
                                          AutoPtr<AERelationalExpr>(rows.Detach()), m_engine->GetContext()));
    ASSERT_EQ(3u, markers.size());
    std::vector<int16_t> types;
    for (AEParameter* marker : markers)
    {
        types.push_back(marker->GetMetadata()->GetSqlType());
    }
    EXPECT_EQ((std::vector<int16_t>{SQL_DOUBLE, SQL_INTEGER, SQL_WVARCHAR}), types);
}
