// Catalog results over metadata sources: filtering, columns, cursor rules.
#include "DSI/FilteredMetadataResult.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIEmptyMetadataSource.h"
#include "DSI/DSIMetadataFilterFactory.h"
#include "DSI/DSIOutputMetadataColumnFactory.h"
#include "DSI/DSITableTypeOnlyMetadataSource.h"
#include "DSI/IColumns.h"
#include "DSI/IMetadataFilterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"
#include "metadata_source_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::DSI;
using FerrowTest::RaisedKey;
using FerrowTest::RowsSource;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlData;
using Tavro::Support::tavro_wstring;

namespace {

// A custom column of a source, told apart by its custom tag.
class CustomColumnSource : public RowsSource
{
public:
    // The single row has a table name and nothing else, and no restrictions apply to it.
    CustomColumnSource(Tavro::Support::SqlTypeMetadataFactory& in_types)
        : RowsSource(DSIMetadataRestrictions(), {{{DSI_TABLE_NAME_COLUMN_TAG, L"t"}}}), m_types(in_types)
    {
    }

    void GetCustomColumns(std::vector<DSICustomMetadataColumn*>& io_columns) override
    {
        // Detach releases the type from its AutoPtr so that the new column can own it. The caller
        // receives the column as a raw pointer and has to take it over.
        io_columns.push_back(new DSICustomMetadataColumn(m_types.CreateNewSqlTypeMetadata(SQL_WVARCHAR).Detach(),
                                                         new DSIColumnMetadata(), 42));
    }

    bool GetCustomMetadata(uint16_t in_customTag, SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override
    {
        // The tag is recorded so that a test can see which custom column the result asked for.
        m_customTagAsked = in_customTag;
        return DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(L"custom"), io_data, in_offset, in_maxSize);
    }

    // Tags are unsigned 16-bit values, so -1 can only mean that no custom column has been read.
    int m_customTagAsked = -1;

private:
    // Held by reference, so the connection that owns the factory has to outlive this source.
    Tavro::Support::SqlTypeMetadataFactory& m_types;
};

class FilteredResultTest : public ::testing::Test
{
protected:
    FilteredResultTest()
    {
        // The type is made before the cell, which is created from it; the fixture keeps ownership
        // of both.
        m_textType = m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR);
        m_text = m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(m_textType.Get());
    }

    std::vector<DSIOutputMetadataColumn*> Columns(DSIMetadataTableID in_tableId)
    {
        std::vector<DSIOutputMetadataColumn*> columns;
        // The list is filled with raw pointers. They belong to the caller until a result takes
        // them over.
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(&m_setup.m_statement, in_tableId, false,
                                                                            true, columns, nullptr);
        return columns;
    }

    // A result over the source with the columns of SQLTables and filters.
    AutoPtr<FilteredMetadataResult> Result(DSIMetadataSource* in_source, std::vector<DSIMetadataFilter*> in_filters,
                                           bool in_isFiltering = true)
    {
        // Both vectors are the function's own, since the constructor takes over their contents and
        // leaves them empty. That is checked here, as a pointer left behind would have two owners.
        std::vector<DSIOutputMetadataColumn*> columns = Columns(DSI_TABLE_METADATA);
        AutoPtr<FilteredMetadataResult> result(
            new FilteredMetadataResult(in_source, columns, in_filters, nullptr, in_isFiltering));
        EXPECT_TRUE(columns.empty());
        EXPECT_TRUE(in_filters.empty());
        return result;
    }

    // A filter that passes tables and views, not system tables.
    DSIMetadataFilter* TablesAndViews()
    {
        // Detach hands the filter to the caller as a raw pointer, ready to be passed on to a
        // result.
        return m_setup.m_connection.GetMetadataFilterFactory()
            ->CreateValueListFilter(L"TABLE,VIEW", L"", L"\"", DSI_TABLE_METADATA, DSI_TABLE_TYPE_COLUMN_TAG, true)
            .Detach();
    }

    std::string TextOf(IResult& io_result, uint16_t in_column)
    {
        io_result.RetrieveData(in_column, m_text.Get(), 0, -1);
        // A null cell is reported by a marker text, so that tests can tell it from an empty
        // string.
        if (m_text->IsNull())
        {
            return "<NULL>";
        }
        // The buffer is decoded by the encoding of the type, and the text is copied out because
        // the next call reuses the same cell.
        return tavro_wstring(static_cast<const unsigned char*>(m_text->GetBuffer()),
                             static_cast<int32_t>(m_text->GetLength()), m_textType->GetEncoding())
            .GetAsUTF8();
    }

    std::vector<std::string> TableTypes(IResult& io_result)
    {
        std::vector<std::string> types;
        while (io_result.Move(DSI_DIR_NEXT, 0))
        {
            // Columns count from 0: the table name is column 2 and the table type column 3.
            // Reading to the end leaves the cursor behind the last row.
            types.push_back(TextOf(io_result, 3));
        }
        return types;
    }

    // Declared first so that it is destroyed last, after the cell and the type that were made by
    // its factories.
    FerrowTest::CatalogSetup m_setup;
    AutoPtr<Tavro::Support::SqlTypeMetadata> m_textType;
    AutoPtr<SqlData> m_text;
};

TEST_F(FilteredResultTest, EmptySourceGivesTheColumnsAndNoRows)
{
    // The five columns of SQLTables have to be there without any row, since an application may
    // describe a result before it fetches.
    AutoPtr<FilteredMetadataResult> result = Result(new DSIEmptyMetadataSource(DSIMetadataRestrictions()), {});
    EXPECT_EQ(5, result->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ(RESULT_SET, result->GetResultType());
}

TEST_F(FilteredResultTest, TableTypesInOrderAndAgainAfterClosing)
{
    AutoPtr<FilteredMetadataResult> result = Result(new DSITableTypeOnlyMetadataSource(DSIMetadataRestrictions()), {});
    EXPECT_EQ((std::vector<std::string>{"TABLE", "SYSTEM TABLE", "VIEW"}), TableTypes(*result));
    // Moving again after the end keeps returning false; closing the cursor is what takes the
    // result back to the first row.
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
    result->CloseCursor();
    ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ("TABLE", TextOf(*result, 3));
}

TEST_F(FilteredResultTest, TableTypeSourceRefusesOtherDirectionsAndColumns)
{
    // The source is used directly here. Braces are needed, since with parentheses the line would
    // declare a function.
    DSITableTypeOnlyMetadataSource source{DSIMetadataRestrictions()};
    EXPECT_EQ("ResultSetTraverseDirNotSupported", RaisedKey([&] { source.Move(DSI_DIR_FIRST, 0); }));
    // The cursor is put on a row first, so that the refusal below can only concern the column.
    ASSERT_TRUE(source.Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ("InvalidColumnNum", RaisedKey([&] { source.GetMetadata(DSI_TABLE_NAME_COLUMN_TAG, m_text.Get(), 0, -1); }));
}

TEST_F(FilteredResultTest, FilteringDropsRowsAndTheRowCount)
{
    AutoPtr<FilteredMetadataResult> filtered =
        Result(new DSITableTypeOnlyMetadataSource(DSIMetadataRestrictions()), {TablesAndViews()});
    EXPECT_EQ((std::vector<std::string>{"TABLE", "VIEW"}), TableTypes(*filtered));
    uint64_t count = 7;
    // How many rows pass the filters is not known before they are read, so a filtering result
    // gives no count.
    EXPECT_FALSE(filtered->GetRowCount(count));
    EXPECT_FALSE(filtered->HasRowCount());

    // With filtering switched off the result still takes over the filter but does not apply it, so
    // SYSTEM TABLE comes back.
    AutoPtr<FilteredMetadataResult> unfiltered =
        Result(new DSITableTypeOnlyMetadataSource(DSIMetadataRestrictions()), {TablesAndViews()}, false);
    EXPECT_EQ((std::vector<std::string>{"TABLE", "SYSTEM TABLE", "VIEW"}), TableTypes(*unfiltered));
    // The source does not know its count.
    EXPECT_FALSE(unfiltered->GetRowCount(count));
}

// Filters ask only for their own column, and stop at the first refusal.
TEST_F(FilteredResultTest, SourcePullsOnlyWhatFiltersNeed)
{
    // The result will own the source. This raw pointer is kept only to read the counters and is
    // valid as long as the result lives.
    RowsSource* source = new RowsSource(
        DSIMetadataRestrictions(), {{{DSI_TABLE_NAME_COLUMN_TAG, L"a"}, {DSI_TABLE_TYPE_COLUMN_TAG, L"VIEW"}},
                                    {{DSI_TABLE_NAME_COLUMN_TAG, L"b"}, {DSI_TABLE_TYPE_COLUMN_TAG, L"TABLE"}},
                                    {{DSI_TABLE_NAME_COLUMN_TAG, L"c"}, {DSI_TABLE_TYPE_COLUMN_TAG, L"TABLE"}}});
    IMetadataFilterFactory& factory = *m_setup.m_connection.GetMetadataFilterFactory();
    // The order of the filters matters for the cell count below: the type is tested first, and the
    // name only for rows whose type has passed.
    AutoPtr<FilteredMetadataResult> result =
        Result(source, {factory.CreateValueListFilter(L"TABLE", L"", L"", DSI_TABLE_METADATA,
                                                      DSI_TABLE_TYPE_COLUMN_TAG, true).Detach(),
                        factory.CreatePatternValueFilter(L"c", L"", L"", DSI_TABLE_METADATA, DSI_TABLE_NAME_COLUMN_TAG,
                                                         true).Detach()});
    // One call skips a, refused by its type, and b, refused by its name, and stops at c, which
    // makes three moves of the source.
    ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
    // This read is the last of the six cells counted below: 1 + 2 + 2 + 1.
    EXPECT_EQ("c", TextOf(*result, 2));
    EXPECT_EQ(3, source->m_moves);
    // Row a: its type; rows b and c: type and name; then the name asked for.
    EXPECT_EQ(6, source->m_cellsRead);
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
}

TEST_F(FilteredResultTest, SourceThatTakesTheFiltersGivesItsRowCount)
{
    // The rows have no cells at all, because only their number matters here.
    RowsSource* source = new RowsSource(DSIMetadataRestrictions(), {{}, {}});
    // A source that says it applies the filters itself returns only matching rows, so its count of
    // 2 can be passed on although a filter was given.
    source->m_takesFilters = true;
    AutoPtr<FilteredMetadataResult> result = Result(source, {TablesAndViews()});
    uint64_t count = 0;
    EXPECT_TRUE(result->GetRowCount(count));
    EXPECT_EQ(2u, count);
    EXPECT_TRUE(result->HasRowCount());
}

TEST_F(FilteredResultTest, DerivedAndCustomColumns)
{
    std::vector<DSIOutputMetadataColumn*> columns = Columns(DSI_TABLE_METADATA);
    // The column names the table name tag but is derived as null, so it must read as null although
    // the row has the name "t".
    columns.push_back(new DSIOutputMetadataColumn(
        m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR).Detach(),
        new DSIColumnMetadata(), DSI_TABLE_NAME_COLUMN_TAG, DSI_NULL_DERIVED_COLUMN));
    CustomColumnSource* source = new CustomColumnSource(*m_setup.m_connection.GetSqlTypeMetadataFactory());
    std::vector<DSIMetadataFilter*> filters;
    // Built by hand, as the Result helper has no way to add a column to the standard five.
    FilteredMetadataResult result(source, columns, filters, nullptr, true);
    // The five standard columns come first, then the derived one at index 5, then the custom one
    // of the source at index 6.
    EXPECT_EQ(7, result.GetSelectColumns()->GetColumnCount());
    ASSERT_TRUE(result.Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ("t", TextOf(result, 2));
    EXPECT_EQ("<NULL>", TextOf(result, 5));
    EXPECT_EQ("custom", TextOf(result, 6));
    EXPECT_EQ(42, source->m_customTagAsked);
    // Index 7 is one past the last column.
    EXPECT_EQ("InvalidColumnNum", RaisedKey([&] { TextOf(result, 7); }));
    EXPECT_EQ("InvalidDerivedColumnID",
              RaisedKey([&] { result.GetDerivedMetadata(DSI_NOT_DERIVED_COLUMN, m_text.Get(), 0, -1); }));
}

TEST_F(FilteredResultTest, CursorRulesAndDataNeededFlags)
{
    AutoPtr<FilteredMetadataResult> result = Result(new DSIEmptyMetadataSource(DSIMetadataRestrictions()), {});
    result->SetCursorType(DSI_FORWARD_ONLY);
    // Caught by hand because the message parameter is checked as well as the key.
    try
    {
        result->SetCursorType(static_cast<DSICursorType>(2));
        FAIL() << "no error";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("CursorTypeNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("2", e.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_EQ("FuncNotSupported", RaisedKey([&] { result->BulkFetch(1, {}); }));
    EXPECT_EQ("CellmarkingNotSupported", RaisedKey([&] { result->MarkCell(0); }));
    std::set<uint32_t> needed;
    EXPECT_FALSE(result->IsBulkFetchSupported(needed));

    // A flag is off until it is set and is kept by column number alone: 9 works although the
    // result has only columns 0 to 4, and its neighbour 8 is not affected.
    EXPECT_FALSE(result->GetDataNeeded(9));
    result->SetDataNeeded(9, true);
    EXPECT_TRUE(result->GetDataNeeded(9));
    EXPECT_FALSE(result->GetDataNeeded(8));
    result->SetDataNeeded(9, false);
    EXPECT_FALSE(result->GetDataNeeded(9));
}

TEST_F(FilteredResultTest, WithoutSourceNothingIsTakenOver)
{
    std::vector<DSIOutputMetadataColumn*> columns = Columns(DSI_TABLE_METADATA);
    // The constructor has to fail before it takes anything over. Both vectors then still hold
    // their pointers, and the caller remains the owner and deletes them.
    std::vector<DSIMetadataFilter*> filters{TablesAndViews()};
    EXPECT_EQ("MetadataSourceNotFound",
              RaisedKey([&] { FilteredMetadataResult result(nullptr, columns, filters, nullptr, true); }));
    EXPECT_EQ(5u, columns.size());
    ASSERT_EQ(1u, filters.size());
    for (DSIOutputMetadataColumn* column : columns)
    {
        delete column;
    }
    delete filters[0];
}

} // namespace
