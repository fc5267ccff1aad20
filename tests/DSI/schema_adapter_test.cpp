// The OLE DB schema-rowset adapters over small catalog results: replaced
// columns and converted values per catalog function, and the provider-types
// rowset with its best matches and restrictions.
#include "DSI/ProviderTypesResultAdapter.h"
#include "DSI/SchemaResultAdapter.h"
#include "DSI/SchemaResultAdapters.h"

#include "DSI/IColumn.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "ExceptionTesting.h"
#include "row_block_testing.h"
#include "swap_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace FerrowTest;
using namespace RowBlockTesting;
using Tavro::DSI::AdaptSchemaResult;
using Tavro::DSI::IResult;
using Tavro::Support::Variant;

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SwapEnvironment());

using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

// Pairs each byte with a zero byte, which gives little-endian two-byte characters for ASCII text
// only. "NO" becomes four bytes, so sizes and offsets counted against such cells are in bytes,
// twice the number of characters.
std::string Wide(const std::string& in_text)
{
    std::string bytes;
    for (char c : in_text)
    {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// The int16_t parameter fixes the width: a literal such as Small(3) yields the bytes of a two-byte
// value, where BytesOf(3) would deduce int.
Cell Small(int16_t in_value)
{
    return BytesOf(in_value);
}

// A catalog result over rows held in memory; every column is text unless
// its position is given another type. Records what the adapters ask of it.
class RowsResult : public IResult
{
public:
    // in_types is keyed by zero-based position, and a position it leaves out becomes SQL_WVARCHAR
    // of length 128. The rows are not checked against the columns here; a row that is too short
    // shows up as an exception from at() when the missing cell is read.
    RowsResult(uint16_t in_columnCount, const std::map<uint16_t, int16_t>& in_types, std::vector<Row> in_rows)
        : m_rows(std::move(in_rows))
    {
        std::vector<AutoPtr<IColumn>> columns;
        for (uint16_t column = 0; column < in_columnCount; ++column)
        {
            auto type = in_types.find(column);
            columns.push_back(in_types.end() == type ? m_maker.Make(SQL_WVARCHAR, 128)
                                                     : m_maker.Make(type->second));
        }
        m_columns = m_maker.List(std::move(columns));
        m_needed.assign(in_columnCount, false);
    }

    uint64_t BulkFetch(uint64_t, const std::vector<Tavro::DSI::IBulkProcessor*>&) override { return 0; }
    void CloseCursor() override { ++m_closes; }
    // at() throws for a position outside the column count, so an adapter that passes on a wrong
    // position fails the test instead of touching a neighbouring flag.
    void SetDataNeeded(uint16_t in_column, bool in_needed) override { m_needed.at(in_column) = in_needed; }
    bool GetDataNeeded(uint16_t in_column) override { return m_needed.at(in_column); }
    // Delivers the bytes from in_offset on, at most in_maxSize of them, with -1 meaning the rest,
    // and returns whether bytes remain after the piece. For a 6-byte cell, offset 2 and size 2
    // give bytes 2 and 3 and return true, since 4 is less than 6; offset 4 and size 2 return
    // false.
    bool RetrieveData(uint16_t in_column, SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override
    {
        const Cell& cell = m_rows.at(m_current).at(in_column);
        if (!cell)
        {
            io_data->SetNull(true);
            return false;
        }
        const std::string piece = cell->substr(static_cast<size_t>(in_offset),
                                               -1 == in_maxSize ? std::string::npos : static_cast<size_t>(in_maxSize));
        // The holder may still be marked null from an earlier cell, so the flag is cleared
        // explicitly. The buffer pointer is fetched only after SetLength, so the copy never uses
        // one taken before the length changed.
        io_data->SetNull(false);
        io_data->SetLength(static_cast<uint32_t>(piece.size()));
        // An empty cell ends here as a non-null value of length 0, which keeps it distinct from
        // the NULL handled above.
        if (!piece.empty())
        {
            std::memcpy(io_data->GetBuffer(), piece.data(), piece.size());
        }
        return in_offset + piece.size() < cell->size();
    }
    void MarkCell(uint16_t) override {}
    Tavro::DSI::DSIResultType GetResultType() override { return Tavro::DSI::RESULT_SET; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return m_columns.get(); }
    bool IsBulkFetchSupported(std::set<uint32_t>&) override { return false; }
    // Only counted, with no effect on the position, so a test can tell whether an adapter passed
    // the call on.
    void SetCursorType(Tavro::DSI::DSICursorType) override { ++m_cursorTypes; }
    void SetFetchRowsetSize(uint64_t) override {}
    // Ignores direction and distance: the first call lands on row 0 and each later one goes a
    // single row forward. With two rows the calls return true, true, false; with no rows the first
    // call already returns false.
    bool Move(Tavro::DSI::DSIDirection, int64_t) override
    {
        m_current = m_started ? m_current + 1 : 0;
        m_started = true;
        return m_current < m_rows.size();
    }

    std::vector<bool> m_needed;
    int m_closes = 0;
    int m_cursorTypes = 0;

private:
    // Declared before m_columns and therefore destroyed after the columns it made.
    ColumnMaker m_maker;
    std::unique_ptr<DSIResultSetColumns> m_columns;
    std::vector<Row> m_rows;
    size_t m_current = 0;
    // Separates "before the first row" from "on row 0", since m_current is 0 in both states.
    bool m_started = false;
};

// Runs an adapter over a RowsResult and reads it back as a consumer would. A test passes rows to
// Adapt, then reads cells with Get or a whole column with Column, and looks through m_source at
// what reached the wrapped result.
class SchemaAdapterTest : public ::testing::Test
{
protected:
    // The adapter the catalog function gets, over the rows.
    AutoPtr<IResult> Adapt(Tavro::DSI::DSIMetadataTableID in_id, uint16_t in_columnCount,
                           const std::map<uint16_t, int16_t>& in_types, std::vector<Row> in_rows,
                           const std::vector<Variant>& in_arguments = {})
    {
        // The AutoPtr built on the next line takes the object over, so m_source is a plain
        // observer. It is valid only while the returned result lives, and a second Adapt call in
        // the same test points it at the new source.
        m_source = new RowsResult(in_columnCount, in_types, std::move(in_rows));
        return AdaptSchemaResult(in_id, in_arguments, AutoPtr<IResult>(m_source));
    }

    // The cell of the current row as the consumer reads it, into a holder of
    // the adapter's column type.
    Cell Get(IResult& io_result, uint16_t in_column, int64_t in_offset = 0, int64_t in_maxSize = -1)
    {
        // The holder is made from the adapter's metadata, not the source's. A column that changes
        // from text to SQL_BIT is therefore read into a bit holder, and a mismatch between
        // announced type and delivered bytes becomes visible.
        AutoPtr<SqlData> data = Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()
                                    ->CreateNewSqlData(io_result.GetSelectColumns()->GetColumn(in_column)->GetMetadata());
        io_result.RetrieveData(in_column, data.Get(), in_offset, in_maxSize);
        if (data->IsNull())
        {
            // An empty optional stands for NULL, so expectations can tell it from an empty string.
            return Cell();
        }
        return std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength());
    }

    // Reads through to the end of the result, so the cursor stands past the last row afterwards. A
    // second read of the same adapter needs the cursor restarted first.
    std::vector<Cell> Column(IResult& io_result, uint16_t in_column)
    {
        std::vector<Cell> cells;
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
        {
            cells.push_back(Get(io_result, in_column));
        }
        return cells;
    }

    RowsResult* m_source = nullptr; // owned by the adapter
};

// Fills the cells a test does not name with the text "x", even where the column has a numeric
// type, so tests should read only columns they set. Positions in in_cells must be below in_count
// because operator[] does not check them.
Row RowWith(uint16_t in_count, std::map<uint16_t, Cell> in_cells)
{
    Row row(in_count, Cell(Wide("x")));
    for (auto& cell : in_cells)
    {
        row[cell.first] = cell.second;
    }
    return row;
}

// Built with a count and a character because a literal "\0" would give an empty string, not one
// zero byte.
const Cell TRUE_BYTE = std::string(1, '\1');
const Cell FALSE_BYTE = std::string(1, '\0');

} // namespace

TEST_F(SchemaAdapterTest, IsGrantableBecomesABoolean)
{
    // In both functions the converted column is the last one: position 6 of 7 and position 9 of
    // 10.
    const struct
    {
        Tavro::DSI::DSIMetadataTableID m_id;
        uint16_t m_columns;
        uint16_t m_position;
    } functions[] = {{Tavro::DSI::DSI_TABLE_PRIVILEGES_METADATA, 7, 6},
                     {Tavro::DSI::DSI_COLUMN_PRIVILEGES_METADATA, 10, 9}};
    for (const auto& function : functions)
    {
        std::vector<Row> rows;
        // Only the exact upper-case "YES" counts as true, so "yes" gives false just as "NO" does.
        // NULL is passed on as NULL, although the replaced column reports itself as not nullable.
        for (Cell value : {Cell(Wide("YES")), Cell(Wide("yes")), Cell(Wide("NO")), Cell()})
        {
            rows.push_back(RowWith(function.m_columns, {{function.m_position, value}}));
        }
        AutoPtr<IResult> adapter = Adapt(function.m_id, function.m_columns, {}, std::move(rows));
        IColumn* column = adapter->GetSelectColumns()->GetColumn(function.m_position);
        tavro_wstring name;
        column->GetName(name);
        EXPECT_EQ("IS_GRANTABLE", name.GetAsUTF8());
        EXPECT_EQ(SQL_BIT, column->GetMetadata()->GetSqlType());
        EXPECT_FALSE(column->IsNullable());
        EXPECT_EQ(std::vector<Cell>({TRUE_BYTE, FALSE_BYTE, FALSE_BYTE, Cell()}),
                  Column(*adapter, function.m_position));
        // Other columns are the wrapped result's.
        EXPECT_EQ(m_source->GetSelectColumns()->GetColumn(0), adapter->GetSelectColumns()->GetColumn(0));
    }
}

TEST_F(SchemaAdapterTest, ColumnsGetOleDbTypeCodesAndUnsignedLengths)
{
    const std::map<uint16_t, int16_t> types = {{6, SQL_INTEGER}, {11, SQL_SMALLINT}, {14, SQL_INTEGER},
                                               {15, SQL_SMALLINT}, {28, SQL_SMALLINT}};
    std::vector<Row> rows;
    // The rows differ only in column 28, so any difference in the type code delivered at 11 comes
    // from that value: 1 makes the integer unsigned, while 0 and NULL leave it signed.
    for (Cell attribute : {Small(1), Small(0), Cell()})
    {
        rows.push_back(RowWith(29, {{6, BytesOf<int32_t>(3)}, {10, Wide("YES")}, {11, Small(SQL_INTEGER)},
                                    {14, BytesOf<int32_t>(40)}, {15, Cell()}, {28, attribute}}));
    }
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_COLUMNS_METADATA, 29, types, std::move(rows));
    Tavro::DSI::IColumns* columns = adapter->GetSelectColumns();
    EXPECT_EQ(29, columns->GetColumnCount());
    for (uint16_t position : {6, 11, 14, 15})
    {
        EXPECT_TRUE(columns->GetColumn(position)->GetMetadata()->IsUnsigned()) << position;
    }
    // Becoming unsigned does not change the SQL type: position 15 stays a SQL_SMALLINT.
    EXPECT_EQ(SQL_SMALLINT, columns->GetColumn(15)->GetMetadata()->GetSqlType());

    // The code at 11 is computed with the help of column 28, so asking for 11 must also mark 28 as
    // needed in the source. Withdrawing the request for 11 leaves 28 marked, which costs nothing
    // in correctness, while dropping it could take away a column the consumer wants for itself.
    adapter->SetDataNeeded(11, true);
    EXPECT_TRUE(m_source->m_needed[28]);
    adapter->SetDataNeeded(11, false);
    EXPECT_TRUE(m_source->m_needed[28]);

    // 19 is an unsigned 4-byte integer, 3 a signed one.
    EXPECT_EQ(std::vector<Cell>({BytesOf<uint16_t>(19), BytesOf<uint16_t>(3), BytesOf<uint16_t>(3)}),
              Column(*adapter, 11));
    // The close has to reach the wrapped result exactly once.
    adapter->CloseCursor();
    EXPECT_EQ(1, m_source->m_closes);
}

TEST_F(SchemaAdapterTest, ReferentialActionsGetTheirNames)
{
    std::vector<Row> rows;
    // These are ODBC's rule numbers 0 to 4 plus NULL. Number 1, SQL_RESTRICT, has no name in the
    // adapter's output and comes out as NULL, the same as a missing rule.
    for (Cell rule : {Small(0), Small(1), Small(2), Small(3), Small(4), Cell()})
    {
        rows.push_back(RowWith(18, {{12, BytesOf<int32_t>(1)}, {13, rule}, {14, rule}}));
    }
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, 18,
                                     {{12, SQL_INTEGER}, {13, SQL_SMALLINT}, {14, SQL_SMALLINT}}, std::move(rows));
    EXPECT_EQ(std::vector<Cell>({Wide("CASCADE"), Cell(), Wide("SET NULL"), Wide("NO ACTION"), Wide("SET DEFAULT"),
                                 Cell()}),
              Column(*adapter, 13));
}

TEST_F(SchemaAdapterTest, ActionNamesHonourOffsetAndSize)
{
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_FOREIGN_KEYS_METADATA, 18, {{14, SQL_SMALLINT}},
                                     {RowWith(18, {{14, Small(3)}})});
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    // Offset and size apply to the converted name, not to the two-byte number in the source. "NO
    // ACTION" takes 18 bytes: 4 bytes from offset 0 are "NO", and offset 6 skips "NO" and the
    // space, leaving "ACTION".
    EXPECT_EQ(Cell(Wide("NO")), Get(*adapter, 14, 0, 4));
    EXPECT_EQ(Cell(Wide("ACTION")), Get(*adapter, 14, 6, -1));
}

TEST_F(SchemaAdapterTest, ProcedureTypesCountFromOne)
{
    std::vector<Row> rows;
    // The source numbers 0, 1 and 2 are each delivered one higher, as 1, 2 and 3.
    for (int16_t type : {0, 1, 2})
    {
        rows.push_back(RowWith(8, {{3, Small(type)}}));
    }
    AutoPtr<IResult> adapter =
        Adapt(Tavro::DSI::DSI_PROCEDURES_METADATA, 8, {{3, SQL_SMALLINT}}, std::move(rows));
    // The same column list object comes back, so only the value is converted and the metadata is
    // left as it was.
    EXPECT_EQ(m_source->GetSelectColumns(), adapter->GetSelectColumns());
    EXPECT_EQ(std::vector<Cell>({Small(1), Small(2), Small(3)}), Column(*adapter, 3));
}

TEST_F(SchemaAdapterTest, ProcedureColumnsKeepTheirNullableFlag)
{
    const std::map<uint16_t, int16_t> types = {{7, SQL_INTEGER}, {8, SQL_BIT}, {9, SQL_SMALLINT}, {16, SQL_SMALLINT}};
    std::vector<Row> rows;
    // Both rows hold SQL_BIGINT and differ in columns 8 and 16. Column 16 plays the part that
    // column 28 has for the columns function: 1 turns the code into 21, the unsigned 8-byte
    // integer, and 0 gives 20. The flag in column 8 passes through unchanged.
    rows.push_back(RowWith(17, {{8, std::string(1, '\1')}, {9, Small(SQL_BIGINT)}, {16, Small(1)}}));
    rows.push_back(RowWith(17, {{8, std::string(1, '\0')}, {9, Small(SQL_BIGINT)}, {16, Small(0)}}));
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_PROCEDURE_COLUMNS_METADATA, 17, types, std::move(rows));
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(TRUE_BYTE, Get(*adapter, 8));
    EXPECT_EQ(Cell(BytesOf<uint16_t>(21)), Get(*adapter, 9));
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(FALSE_BYTE, Get(*adapter, 8));
    EXPECT_EQ(Cell(BytesOf<uint16_t>(20)), Get(*adapter, 9));
}

TEST_F(SchemaAdapterTest, OtherFunctionsKeepTheirResultAndBulkFetchIsRefused)
{
    AutoPtr<IResult> same = Adapt(Tavro::DSI::DSI_TABLE_METADATA, 5, {}, {});
    // For a function with nothing to convert, the caller gets the very object it handed in, with
    // no wrapper around it.
    EXPECT_EQ(m_source, same.Get());
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_PRIMARY_KEYS_METADATA, 8, {{6, SQL_INTEGER}}, {});
    std::set<uint32_t> needed;
    EXPECT_FALSE(adapter->IsBulkFetchSupported(needed));
    // RowsResult::BulkFetch returns 0 without complaint, so the error can only come from the
    // adapter.
    RaisedError raised = RaisedErrorOf([&] { adapter->BulkFetch(1, {}); });
    EXPECT_EQ("InvalidOperation", raised.m_key);
    // Stops the test here if there are no parameters, because the next line indexes the first one.
    ASSERT_FALSE(raised.m_parameters.empty());
    EXPECT_EQ("FuncNotSupported", raised.m_parameters[0]);
    EXPECT_TRUE(adapter->GetSelectColumns()->GetColumn(6)->GetMetadata()->IsUnsigned());
}

// Provider types ----------------------------------------------------------------------------------------

namespace {

// Types for the 21-column type-info result by zero-based position; positions not listed, such as
// the name at 0, are text. TypeRow fills its cells to match, so the two must change together.
const std::map<uint16_t, int16_t> TYPE_INFO_TYPES = {
    {1, SQL_SMALLINT},  {2, SQL_INTEGER},   {6, SQL_SMALLINT},  {7, SQL_SMALLINT}, {8, SQL_SMALLINT},
    {9, SQL_SMALLINT},  {10, SQL_SMALLINT}, {11, SQL_SMALLINT}, {13, SQL_SMALLINT}, {14, SQL_SMALLINT},
    {18, SQL_BIT},      {19, SQL_BIT},      {20, SQL_BIT}};

// Every row claims to be a best match unless told otherwise, which leaves the choice between
// rivals to the adapter. in_more is applied last and so wins over the defaults: {8, Small(7)}
// replaces the 3 set for column 8.
Row TypeRow(const std::string& in_name, int16_t in_type, Cell in_bestMatch = std::string(1, '\1'),
            std::map<uint16_t, Cell> in_more = {})
{
    Row row = RowWith(21, {{0, Wide(in_name)}, {1, Small(in_type)}, {2, BytesOf<int32_t>(10)}, {6, Small(1)},
                           {7, Small(0)}, {8, Small(3)}, {9, Cell()}, {10, Small(0)}, {11, Small(0)},
                           {13, Cell()}, {14, Cell()}, {18, std::string(1, '\0')}, {19, in_bestMatch},
                           {20, std::string(1, '\0')}});
    for (auto& cell : in_more)
    {
        row[cell.first] = cell.second;
    }
    return row;
}

} // namespace

TEST_F(SchemaAdapterTest, ProviderTypesChooseOneBestMatchPerTypeCode)
{
    // All five rows claim the best match. The three character types share code 129 and the two
    // integers share code 3, so one winner per code has to be picked: varchar is preferred to char
    // although it comes later, and int beats serial by coming first.
    std::vector<Row> rows = {TypeRow("char", SQL_CHAR), TypeRow("varchar", SQL_VARCHAR),
                             TypeRow("text", SQL_LONGVARCHAR), TypeRow("int", SQL_INTEGER),
                             TypeRow("serial", SQL_INTEGER)};
    AutoPtr<IResult> adapter = Adapt(Tavro::DSI::DSI_TYPE_INFO_METADATA, 21, TYPE_INFO_TYPES, std::move(rows),
                                     {Variant(), Variant()});
    // Loaded whole, and the wrapped cursor closed.
    EXPECT_EQ(1, m_source->m_closes);
    // Setting the cursor type reaches the source once, while the rows are being loaded; the later
    // call on the adapter is not part of this count.
    EXPECT_EQ(1, m_source->m_cursorTypes);
    // In code order, the best match first within a code: 3 (int), 129 (char family).
    EXPECT_EQ(std::vector<Cell>({Wide("int"), Wide("serial"), Wide("varchar"), Wide("char"), Wide("text")}),
              Column(*adapter, 0));
    // The previous check read to the end. Setting the cursor type puts the adapter back before its
    // first row, so the next read sees all five rows again.
    adapter->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<Cell>({TRUE_BYTE, FALSE_BYTE, TRUE_BYTE, FALSE_BYTE, FALSE_BYTE}), Column(*adapter, 19));
    uint64_t count = 0;
    // The count is known because the rows are already in memory, although the wrapped result
    // reports no row count.
    EXPECT_TRUE(adapter->GetRowCount(count));
    EXPECT_EQ(5u, count);
}

TEST_F(SchemaAdapterTest, ProviderTypesConvertFlagsAndCodes)
{
    // Given in the order a, b, c but delivered as c, a, b, since rows are sorted by code. Column 9
    // set to 1 makes a's integer unsigned, which moves its code from 3 to 19.
    std::vector<Row> rows = {
        TypeRow("a", SQL_INTEGER, std::string(1, '\1'), {{6, Small(2)}, {8, Small(3)}, {7, Small(1)}, {9, Small(1)}}),
        TypeRow("b", SQL_BIGINT, std::string(1, '\1'), {{6, Small(0)}, {8, Small(7)}}),
        TypeRow("c", SQL_SMALLINT, Cell(), {{8, Small(0)}})};
    AutoPtr<IResult> adapter =
        Adapt(Tavro::DSI::DSI_TYPE_INFO_METADATA, 21, TYPE_INFO_TYPES, std::move(rows), {Variant(), Variant()});
    // Codes: 2 (signed 2-byte), 19 (unsigned 4-byte), 20 (signed 8-byte).
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(Cell(Wide("c")), Get(*adapter, 0));
    // Column 8 is delivered one higher as a four-byte value: 0 becomes 1 here and 3 becomes 4 in
    // the next row. The 7 in row b is outside the known range and gives NULL.
    EXPECT_EQ(Cell(BytesOf<uint32_t>(1)), Get(*adapter, 8));
    // The source had NULL for this flag, yet the row is the best match because it is the only one
    // with its code.
    EXPECT_EQ(TRUE_BYTE, Get(*adapter, 19));
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(Cell(BytesOf<uint16_t>(19)), Get(*adapter, 1));
    // The source value 2 is ODBC's "nullability unknown", which a boolean can't express, so it
    // becomes NULL; the 0 in row b becomes false.
    EXPECT_EQ(Cell(), Get(*adapter, 6));
    EXPECT_EQ(Cell(BytesOf<uint32_t>(4)), Get(*adapter, 8));
    EXPECT_EQ(TRUE_BYTE, Get(*adapter, 7));
    EXPECT_EQ(TRUE_BYTE, Get(*adapter, 9));
    ASSERT_TRUE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(Cell(BytesOf<uint16_t>(20)), Get(*adapter, 1));
    EXPECT_EQ(FALSE_BYTE, Get(*adapter, 6));
    EXPECT_EQ(Cell(), Get(*adapter, 8));
    // A missing unsigned attribute stays NULL in its own column, even though the type code above
    // treats it as signed.
    EXPECT_EQ(Cell(), Get(*adapter, 9));
    EXPECT_FALSE(adapter->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    // Past the last row there is no current row, so a read raises an error instead of returning
    // stale data. The next check shows that a move other than to the next row is refused with the
    // same key.
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { Get(*adapter, 0); }));
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { adapter->Move(Tavro::DSI::DSI_DIR_FIRST, 0); }));
}

TEST_F(SchemaAdapterTest, ProviderTypesApplyTheRestrictions)
{
    // Adapt consumes the rows it is given, so each case needs a freshly built set.
    auto rows = [] {
        return std::vector<Row>{TypeRow("char", SQL_CHAR), TypeRow("varchar", SQL_VARCHAR),
                                TypeRow("text", SQL_LONGVARCHAR), TypeRow("int", SQL_INTEGER),
                                TypeRow("serial", SQL_INTEGER)};
    };
    // The arguments are the type code and then the best-match flag as text, "1" or "0". An empty
    // Variant or an absent argument leaves that restriction out. The names are expected in
    // delivery order.
    const struct
    {
        std::vector<Variant> m_arguments;
        std::vector<Cell> m_names;
    } cases[] = {
        {{Variant(uint16_t(129)), Variant(L"1")}, {Wide("varchar")}},
        {{Variant(uint16_t(129)), Variant(L"0")}, {Wide("char"), Wide("text")}},
        {{Variant(uint16_t(3))}, {Wide("int"), Wide("serial")}},
        // Only the best-match restriction: no best match is delivered, the
        // first row of the result included.
        {{Variant(), Variant(L"0")}, {Wide("serial"), Wide("char"), Wide("text")}},
        {{Variant(), Variant(L"1")}, {Wide("int"), Wide("varchar")}},
        // A call that brings no arguments restricts nothing.
        {{}, {Wide("int"), Wide("serial"), Wide("varchar"), Wide("char"), Wide("text")}},
    };
    for (const auto& c : cases)
    {
        AutoPtr<IResult> adapter =
            Adapt(Tavro::DSI::DSI_TYPE_INFO_METADATA, 21, TYPE_INFO_TYPES, rows(), c.m_arguments);
        uint64_t count = 0;
        ASSERT_TRUE(adapter->GetRowCount(count));
        // The row count is taken after the restrictions: the case for code 129 with "1" reports 1,
        // not 5.
        EXPECT_EQ(c.m_names.size(), count);
        EXPECT_EQ(c.m_names, Column(*adapter, 0));
    }
}
