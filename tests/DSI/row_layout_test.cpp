// The row layout of temporary storage: cell widths, offsets and block
// geometry, the plain cell format, value holders filled from cells, and the
// errors of cells that do not fit.
#include "DSI/TemporaryTable/RowProperties.h"

#include "DSI/IColumns.h"
#include "Support/Exceptions/ErrorException.h"

#include "ExceptionTesting.h"
#include "row_block_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

using namespace RowBlockTesting;
using FerrowTest::RaisedKey;

namespace {

// Returns the parameters of the ErrorException that the call raises, in message order and as
// UTF-8. The result is empty when nothing is raised, so a comparison with expected parameters
// fails then too. Exceptions of other types pass through to the test.
std::vector<std::string> RaisedParameters(const std::function<void()>& in_call)
{
    std::vector<std::string> parameters;
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        for (const auto& parameter : e.GetMessageParams())
        {
            parameters.push_back(parameter.GetAsUTF8());
        }
    }
    return parameters;
}

class RowLayoutTest : public ::testing::Test
{
protected:
    // The layout is built from a bare pointer to the list, so the fixture keeps the list in
    // m_list. Another call in the same test replaces m_list and destroys the earlier list; tests
    // that build two layouts finish their checks on the first one before that.
    std::unique_ptr<RowBlockProperties> Layout(std::vector<AutoPtr<IColumn>> in_columns,
                                               bool in_compressed = false,
                                               uint64_t in_blockSize = 65536,
                                               uint32_t in_longDataWidth = 0)
    {
        m_list = m_columns.List(std::move(in_columns));
        return std::unique_ptr<RowBlockProperties>(
            new RowBlockProperties(m_list.get(), nullptr, in_longDataWidth, in_blockSize, in_compressed));
    }

    std::vector<AutoPtr<IColumn>> One(int16_t in_type, uint32_t in_length = 0)
    {
        std::vector<AutoPtr<IColumn>> columns;
        columns.push_back(m_columns.Make(in_type, in_length));
        return columns;
    }

    ColumnMaker m_columns;
    std::unique_ptr<DSIResultSetColumns> m_list;
};

} // namespace

TEST_F(RowLayoutTest, LargestValueWidthOfEveryKindOfColumn)
{
    // For text the width is the declared length times four: VARCHAR(10) gives 10 * 4 = 40. Binary
    // counts bytes, so BINARY(7) gives 7. The long types ignore their declared 5000 and take the
    // long-data width passed to the call, 256. The other types are declared with length 0, as
    // their width follows from the type.
    const struct
    {
        int16_t type;
        uint32_t length;
        uint32_t width;
    } cases[] = {
        // The narrow columns' UTF-8 and the wide ones' UTF-16 take up to
        // four bytes a character.
        {SQL_VARCHAR, 10, 40},
        {SQL_CHAR, 12, 48},
        {SQL_WVARCHAR, 10, 40},
        {SQL_BINARY, 7, 7},
        {SQL_LONGVARCHAR, 5000, 256},
        {SQL_WLONGVARCHAR, 5000, 256},
        {SQL_LONGVARBINARY, 5000, 256},
        {SQL_BIGINT, 0, 8},
        {SQL_DECIMAL, 0, 68},
        {SQL_NUMERIC, 0, 68},
        {SQL_GUID, 0, 20},
        {SQL_TYPE_TIME, 0, 12},
        {SQL_TYPE_DATE, 0, 6},
        {SQL_TYPE_TIMESTAMP, 0, 16},
        {SQL_INTEGER, 0, 4},
        {SQL_DOUBLE, 0, 8},
        {SQL_BIT, 0, 1},
        {SQL_INTERVAL_DAY, 0, 8},
        {SQL_INTERVAL_YEAR_TO_MONTH, 0, 12},
        {SQL_INTERVAL_SECOND, 0, 12},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 0, 16},
        {SQL_INTERVAL_HOUR_TO_SECOND, 0, 20},
        {SQL_INTERVAL_DAY_TO_SECOND, 0, 24},
    };
    for (const auto& c : cases)
    {
        AutoPtr<IColumn> column = m_columns.Make(c.type, c.length);
        EXPECT_EQ(RowProperties::GetMaxColumnWidth(column.Get(), 256), c.width) << c.type;
    }
}

// A declared length counts characters: the cell holds that many of the
// widest characters of the column's encoding.
TEST_F(RowLayoutTest, ACharacterCellHoldsItsDeclaredCharactersInItsEncoding)
{
    // The length stays at 12 throughout, so the width shows the bytes allowed for one character:
    // 12 * 1 = 12 in Latin-1, 12 * 4 = 48 in the Unicode encodings, and 12 * 8 = 96 in
    // ISO-2022-KR.
    const struct
    {
        int16_t type;
        EncodingType encoding;
        uint32_t width;
    } cases[] = {
        {SQL_CHAR, ENC_UTF_8, 48},      {SQL_VARCHAR, ENC_UTF_8, 48},     {SQL_VARCHAR, ENC_LATIN1, 12},
        {SQL_WCHAR, ENC_UTF_16LE, 48},  {SQL_WVARCHAR, ENC_UTF_32LE, 48}, {SQL_WVARCHAR, ENC_UTF_8, 48},
        {SQL_VARCHAR, ENC_ISO_2022_KR, 96},
    };
    for (const auto& c : cases)
    {
        AutoPtr<IColumn> column = m_columns.Make(c.type, 12);
        // The encoding is set on the finished column and replaces the factory's default. Thus a
        // wide type can be measured in UTF-8 or UTF-32, which shows that the encoding, not the SQL
        // type, decides the width.
        column->GetMetadata()->SetEncoding(c.encoding);
        EXPECT_EQ(RowProperties::GetMaxColumnWidth(column.Get(), 256), c.width) << c.type << " " << c.encoding;
    }
}

// A text or binary type whose values may exceed its declared length (a
// server's STRING described as VARCHAR(255)) is kept as long data: its cell
// holds the long-data width, not its declared characters at their widest;
// the same type bounded keeps its declared width.
TEST_F(RowLayoutTest, AnUnboundedLengthIsKeptAsLongData)
{
    // The two VARCHAR(255) rows differ only in the flag: bounded gives 255 * 4 = 1020, unbounded
    // gives 256. The flag has no effect on INTEGER, and LONGVARCHAR is long data even without it.
    const struct
    {
        int16_t type;
        uint32_t length;
        bool unbounded;
        bool longData;
        uint32_t width;
    } cases[] = {
        {SQL_VARCHAR, 255, true, true, 256},  {SQL_VARCHAR, 255, false, false, 1020},
        {SQL_WVARCHAR, 255, true, true, 256}, {SQL_VARBINARY, 255, true, true, 256},
        {SQL_INTEGER, 0, true, false, 4},     {SQL_LONGVARCHAR, 5000, false, true, 256},
    };
    for (const auto& c : cases)
    {
        AutoPtr<IColumn> column = m_columns.Make(c.type, c.length);
        column->GetMetadata()->SetIsLengthUnbounded(c.unbounded);
        EXPECT_EQ(RowProperties::IsLongData(*column->GetMetadata()), c.longData) << c.type << " " << c.unbounded;
        EXPECT_EQ(RowProperties::GetMaxColumnWidth(column.Get(), 256), c.width) << c.type << " " << c.unbounded;
    }
}

// Where the table keeps longer values elsewhere, bounded text whose encoding
// may take more bytes than code units a character keeps one code unit a
// character and the rest of its cell's 8-byte alignment (8 bytes of header),
// one byte at least beyond: twelve ASCII characters, or six UTF-16 ones, stay
// whole in the row. Encodings of one width, long data and other types keep
// their width, as does a cell the split would not make smaller.
TEST_F(RowLayoutTest, ASplitLayoutGivesWideTextOneCodeUnitACharacter)
{
    // The split width is header, code units and one spare byte, rounded up to 8, less the header.
    // VARCHAR(12) in UTF-8: 8 + 12 + 1 = 21, rounded to 24, leaves 16. WVARCHAR(12) in UTF-16 has
    // two-byte units: 8 + 24 + 1 = 33, rounded to 40, leaves 32. VARCHAR(1) would get 8, more than
    // its plain 4, so it is not split. A splitWidth of 0 means that the column keeps its plain
    // width.
    const struct
    {
        int16_t type;
        uint32_t length;
        EncodingType encoding;
        uint32_t splitWidth;
        uint32_t plainWidth;
    } cases[] = {
        {SQL_VARCHAR, 12, ENC_UTF_8, 16, 48},     {SQL_CHAR, 12, ENC_UTF_8, 16, 48},
        {SQL_VARCHAR, 20, ENC_UTF_8, 24, 80},     {SQL_VARCHAR, 300, ENC_UTF_8, 304, 1200},
        {SQL_WVARCHAR, 12, ENC_UTF_16LE, 32, 48}, {SQL_WVARCHAR, 12, ENC_UTF_32LE, 0, 48},
        {SQL_VARCHAR, 12, ENC_LATIN1, 0, 12},     {SQL_VARCHAR, 1, ENC_UTF_8, 0, 4},
        {SQL_VARBINARY, 12, ENC_UTF_8, 0, 12},    {SQL_LONGVARCHAR, 5000, ENC_UTF_8, 0, 256},
        {SQL_INTEGER, 0, ENC_UTF_8, 0, 4},
    };
    for (const auto& c : cases)
    {
        AutoPtr<IColumn> column = m_columns.Make(c.type, c.length);
        column->GetMetadata()->SetEncoding(c.encoding);
        const std::string what = std::to_string(c.type) + " " + std::to_string(c.length) + " " +
                                 std::to_string(static_cast<int>(c.encoding));
        EXPECT_EQ(c.splitWidth, RowProperties::GetSplitTextWidth(column.Get())) << what;
        // Long data keeps the 256 bytes passed in whether the layout splits or not. Other columns
        // keep bytes in the row under this rule only when they are split, so the same call with
        // false must give 0 for them.
        const uint32_t kept = SQL_LONGVARCHAR == c.type ? 256 : c.splitWidth;
        EXPECT_EQ(kept, RowProperties::GetKeptLongBytes(column.Get(), 256, true)) << what;
        EXPECT_EQ(SQL_LONGVARCHAR == c.type ? 256u : 0u, RowProperties::GetKeptLongBytes(column.Get(), 256, false))
            << what;

        // RowProperties takes a column list, so the same column is built a second time for it.
        // This checks that a whole layout arrives at the widths that the static functions gave
        // above.
        std::vector<AutoPtr<IColumn>> one;
        one.push_back(m_columns.Make(c.type, c.length));
        one.back()->GetMetadata()->SetEncoding(c.encoding);
        const std::unique_ptr<DSIResultSetColumns> columns = m_columns.List(std::move(one));
        const bool isVarLength = columns->GetColumn(0)->GetMetadata()->IsCharacterOrBinaryType();
        // The expected m_width includes the header, and the header differs between variable-length
        // and fixed-length cells. It is added without rounding: a plain VARCHAR(1) cell is 4 bytes
        // plus its header, and the alignment shows in the offsets and the row size instead.
        const uint32_t header = isVarLength ? RowProperties::VARIABLE_HEADER : RowProperties::FIXED_HEADER;
        // The two layouts differ only in the last argument, which turns the split on. The second
        // one must ignore the split width even for columns that have one.
        const RowProperties split(columns.get(), nullptr, 256, false, true);
        const RowProperties plain(columns.get(), nullptr, 256, false, false);
        EXPECT_EQ((0 != c.splitWidth ? c.splitWidth : c.plainWidth) + header, split.GetColumnProperties(0).m_width)
            << what;
        EXPECT_EQ(c.plainWidth + header, plain.GetColumnProperties(0).m_width) << what;
    }
}

// CHAR(12) and VARCHAR(12) in UTF-8 take any value of 12 characters: 'é'
// padded to 12 (13 bytes), twelve 'é' (24), twelve '😀' (48).
TEST_F(RowLayoutTest, TwelveCharactersOfAnyWidthFitTheirCell)
{
    const std::string accent = "\xC3\xA9";
    const std::string face = "\xF0\x9F\x98\x80";
    std::string twelveFaces;
    std::string twelveAccents;
    for (int i = 0; i < 12; ++i)
    {
        twelveFaces += face;
        twelveAccents += accent;
    }
    // The order matters because one row buffer is reused: shorter values follow longer ones (24
    // bytes, then 15), so a stale length or tail from the previous write would show up in the
    // comparison.
    const std::string values[] = {accent + std::string(11, ' '), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                  twelveAccents, face + std::string(11, ' '), twelveFaces};
    for (const int16_t type : {SQL_CHAR, SQL_VARCHAR})
    {
        // CHAR runs through the same checks as VARCHAR because its values are stored as given:
        // what comes back has the written length and is not padded to the declared one.
        auto layout = Layout(One(type, 12));
        std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
        for (const std::string& value : values)
        {
            EXPECT_EQ(RaisedKey([&] {
                          layout->WriteData(0, value.data(), static_cast<uint32_t>(value.size()), row.data());
                      }),
                      "")
                << type << " " << value;
            uint32_t length = 0;
            const unsigned char* stored = layout->RetrieveData(0, row.data(), length);
            // Stops the test here on NULL, since the next line would build a string from a null
            // pointer.
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), length), value);
        }
        // More bytes than twelve characters can take still do not fit.
        const std::string tooLong = twelveFaces + "x";
        EXPECT_EQ(RaisedKey([&] {
                      layout->WriteData(0, tooLong.data(), static_cast<uint32_t>(tooLong.size()), row.data());
                  }),
                  "TempTableCellOverflow");
    }
}

TEST_F(RowLayoutTest, PlainCellsAreAlignedWithTheirHeaders)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    columns.push_back(m_columns.Make(SQL_LONGVARBINARY));
    columns.push_back(m_columns.Make(SQL_WVARCHAR, 10));
    auto layout = Layout(std::move(columns));
    EXPECT_FALSE(layout->UsesCompression());
    // INTEGER takes a 4-byte header and 4 bytes of value, so the next cell starts at 8.
    // VARCHAR(10) takes 8 + 40 = 48 and ends at 56. The long column has no long-data width here,
    // so its cell is the 8-byte header alone. The last cell ends at 64 + 48 = 112, the row size.
    const uint64_t offsets[] = {0, 8, 56, 64};
    const uint32_t widths[] = {8, 48, 8, 48};
    const bool variable[] = {false, true, true, true};
    for (uint16_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(layout->GetColumnProperties(i).m_offset, offsets[i]) << i;
        EXPECT_EQ(layout->GetColumnProperties(i).m_width, widths[i]) << i;
        EXPECT_EQ(layout->GetColumnProperties(i).m_isVarLength, variable[i]) << i;
    }
    EXPECT_EQ(layout->GetMaxRowSize(), 112u);
}

TEST_F(RowLayoutTest, CompressedWidthsAreTheUnalignedValueWidths)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    columns.push_back(m_columns.Make(SQL_BIT));
    auto layout = Layout(std::move(columns), true, 1000);
    // Compressed cells have no fixed place in the row, so their offsets stay 0 and must not be
    // used to find a value.
    for (uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(layout->GetColumnProperties(i).m_offset, 0u);
    }
    EXPECT_EQ(layout->GetColumnProperties(1).m_width, 40u);
    // The widths carry no headers or padding: 4 + 40 + 1 = 45. No row count is worked out for a
    // compressed block, hence the 0 below, and the block size is the requested 1000 and not a
    // multiple of the row size.
    EXPECT_EQ(layout->GetMaxRowSize(), 45u);
    EXPECT_EQ(layout->GetRowsPerBlock(), 0u);
    EXPECT_EQ(layout->GetMaxBlockSize(), 1000u);
}

TEST_F(RowLayoutTest, BlockGeometry)
{
    // Rows of 40 bytes: 1,638 fit in 65,536 bytes.
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 5));
    auto layout = Layout(std::move(columns), false, 65536);
    // The cells take 8 and 8 + 5 * 4 = 28 bytes, 36 together, and the row is rounded up to 40 so
    // that the next row starts aligned. The block size counts whole rows: 1638 * 40 = 65520, which
    // leaves 16 of the requested bytes unused.
    EXPECT_EQ(layout->GetMaxRowSize(), 40u);
    EXPECT_EQ(layout->GetRowsPerBlock(), 1638u);
    EXPECT_EQ(layout->GetMaxBlockSize(), 65520u);
    // The memory of a block is more than its row bytes, so a memory budget has to use this figure
    // and not GetMaxBlockSize.
    EXPECT_GT(layout->GetBlockMemory(), 65520u);
    // A block smaller than a row still holds one.
    auto small = Layout(One(SQL_VARCHAR, 100), false, 10);
    EXPECT_EQ(small->GetRowsPerBlock(), 1u);
    EXPECT_EQ(small->GetMaxBlockSize(), small->GetMaxRowSize());
}

TEST_F(RowLayoutTest, WritesAndReadsPlainCells)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    auto layout = Layout(std::move(columns));
    std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
    const std::string number = BytesOf<int32_t>(-7);
    layout->WriteData(0, number.data(), 4, row.data());
    layout->WriteData(1, "hello", 5, row.data());
    uint32_t length = 0;
    const unsigned char* value = layout->RetrieveData(0, row.data(), length);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), length), number);
    value = layout->RetrieveData(1, row.data(), length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), length), "hello");
    // The first byte of a cell is its indicator, 1 for a value and 0 for NULL. The cells start at
    // 0 and 8, so these two bytes belong to the two columns.
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[8], 1);
    // A null data pointer writes NULL. Reading it back gives a null pointer and also resets the
    // length, which still held 5 from the read before.
    layout->WriteData(1, nullptr, 0, row.data());
    EXPECT_EQ(layout->RetrieveData(1, row.data(), length), nullptr);
    EXPECT_EQ(length, 0u);
    // Index 2 is the first one past the two columns; writing and reading check it alike, before
    // they touch the row.
    EXPECT_EQ(RaisedKey([&] { layout->WriteData(2, "x", 1, row.data()); }), "SwapInvalidColumnNum");
    EXPECT_EQ(RaisedKey([&] { layout->RetrieveData(2, row.data(), length); }), "SwapInvalidColumnNum");
}

TEST_F(RowLayoutTest, OverflowNamesTheColumnAndLeavesTheCellUntouched)
{
    std::vector<AutoPtr<IColumn>> columns;
    AutoPtr<IColumn> column = m_columns.Make(SQL_VARCHAR, 10, L"na\"me");
    // Catalog and table are set but the schema is not, so the name in the message has an empty
    // place between two dots. The quotation mark inside the column name must come out doubled.
    column->GetColumnMetadata()->m_catalogName = L"cat";
    column->GetColumnMetadata()->m_tableName = L"tab";
    columns.push_back(std::move(column));
    auto layout = Layout(std::move(columns));
    std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
    // Ten characters of UTF-8 take up to 40 bytes.
    const std::string longest(40, 'x');
    const std::string tooLong(41, 'x');
    layout->WriteData(0, longest.data(), 40, row.data());
    // The snapshot is taken while the cell holds a full 40-byte value, so a refused write that had
    // already changed the indicator, the length or a byte of the value would be seen.
    const std::vector<unsigned char> before = row;
    EXPECT_EQ(RaisedKey([&] { layout->WriteData(0, tooLong.data(), 41, row.data()); }), "TempTableCellOverflow");
    // The parameters are the qualified column name, the bytes the cell can take and the bytes of
    // the refused value, in that order.
    EXPECT_EQ(RaisedParameters([&] { layout->WriteData(0, tooLong.data(), 41, row.data()); }),
              (std::vector<std::string>{"\"cat\"..\"tab\".\"na\"\"me\"", "40", "41"}));
    EXPECT_EQ(row, before);
    // A NULL cell stays NULL.
    layout->WriteData(0, nullptr, 0, row.data());
    EXPECT_EQ(RaisedKey([&] { layout->WriteData(0, tooLong.data(), 41, row.data()); }), "TempTableCellOverflow");
    uint32_t length = 0;
    EXPECT_EQ(layout->RetrieveData(0, row.data(), length), nullptr);
}

TEST_F(RowLayoutTest, LongDataWithoutWidthHoldsOnlyNullAndEmpty)
{
    auto layout = Layout(One(SQL_LONGVARBINARY), false, 4096, 0);
    // A long-data width of 0 leaves just the header. An empty value needs no more than that, while
    // a single byte already overflows.
    EXPECT_EQ(layout->GetColumnProperties(0).m_width, 8u);
    std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
    layout->WriteData(0, "", 0, row.data());
    // Starts at a value that no read would give, so the 0 below shows that RetrieveData set it.
    // The non-null pointer is what tells an empty value from NULL.
    uint32_t length = 99;
    EXPECT_NE(layout->RetrieveData(0, row.data(), length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(RaisedKey([&] { layout->WriteData(0, "x", 1, row.data()); }), "TempTableCellOverflow");
}

TEST_F(RowLayoutTest, QualifiedNames)
{
    auto layout = Layout(One(SQL_INTEGER));
    // Missing parts in front of the first known one are left out together with their dots.
    EXPECT_EQ(layout->GetQualifiedColumnName(0).GetAsUTF8(), "\"c\"");
    std::vector<AutoPtr<IColumn>> columns;
    AutoPtr<IColumn> column = m_columns.Make(SQL_INTEGER, 0, L"n");
    column->GetColumnMetadata()->m_schemaName = L"s\"";
    columns.push_back(std::move(column));
    auto withSchema = Layout(std::move(columns));
    // A missing part after a known one keeps its place: the table is empty, so two dots stand
    // between schema and column. The schema's own quotation mark is doubled inside its quotes,
    // which gives three in a row at its end.
    EXPECT_EQ(withSchema->GetQualifiedColumnName(0).GetAsUTF8(), "\"s\"\"\"..\"n\"");
}

TEST_F(RowLayoutTest, ValueHoldersFromCells)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    columns.push_back(m_columns.Make(SQL_INTEGER));
    auto layout = Layout(std::move(columns));
    AutoPtr<SqlTypeMetadata> text = m_columns.Factory().CreateNewSqlTypeMetadata(SQL_VARCHAR);
    BytesData holder(text.Get());
    const unsigned char value[] = {'a', 'b', 'c', 'd'};
    // The last two arguments are the offset into the value and the maximum number of bytes, where
    // -1 means no limit. The result tells whether data is left after the copied part: from offset
    // 1 with maximum 2 the holder gets "bc", and the remaining "d" makes it true.
    EXPECT_FALSE(layout->WriteSqlData(0, value, 4, &holder, 0, -1));
    EXPECT_EQ(holder.Bytes(), "abcd");
    EXPECT_TRUE(layout->WriteSqlData(0, value, 4, &holder, 1, 2));
    EXPECT_EQ(holder.Bytes(), "bc");
    // At the end: nothing, not cut short; maximum 0 with data left: cut short.
    EXPECT_FALSE(layout->WriteSqlData(0, value, 4, &holder, 4, -1));
    EXPECT_EQ(holder.Bytes(), "");
    EXPECT_TRUE(layout->WriteSqlData(0, value, 4, &holder, 2, 0));
    EXPECT_EQ(holder.Bytes(), "");
    // The offset may equal the length, as above, but not exceed it: 4 is the end of the value, 5
    // is an error. A negative offset is refused too; -1 has its special meaning for the maximum
    // alone.
    EXPECT_EQ(RaisedKey([&] { layout->WriteSqlData(0, value, 4, &holder, 5, -1); }), "InvalidArgument");
    EXPECT_EQ(RaisedKey([&] { layout->WriteSqlData(0, value, 4, &holder, -1, -1); }), "InvalidArgument");
    // A fixed-length cell ignores offset and maximum.
    EXPECT_FALSE(layout->WriteSqlData(1, value, 4, &holder, 3, 1));
    EXPECT_EQ(holder.Bytes(), "abcd");
    // NULL marks the holder; a value clears the mark again.
    EXPECT_FALSE(layout->WriteSqlData(1, nullptr, 0, &holder, 0, -1));
    EXPECT_TRUE(holder.IsNull());
    // Reuses the holder just marked NULL, as a reader does from row to row; a mark left standing
    // would turn this value into NULL.
    layout->WriteSqlData(1, value, 4, &holder, 0, -1);
    EXPECT_FALSE(holder.IsNull());
}

TEST_F(RowLayoutTest, AttachedHoldersPointIntoTheRow)
{
    auto layout = Layout(One(SQL_VARCHAR, 10));
    AutoPtr<SqlTypeMetadata> text =
        m_columns.Factory().CreateNewSqlTypeMetadata(SQL_VARCHAR, false, TDW_BUFFER_ATTACHED);
    BytesData holder(text.Get());
    std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
    layout->WriteData(0, "stored", 6, row.data());
    uint32_t length = 0;
    const unsigned char* value = layout->RetrieveData(0, row.data(), length);
    EXPECT_FALSE(layout->WriteSqlData(0, value, length, &holder, 2, -1));
    // The offset moves the pointer, and the length shrinks with it from 6 to 4. The holder now
    // reads from the row buffer, so it is usable only as long as that buffer lives and stays
    // unchanged.
    EXPECT_EQ(holder.Attached(), value + 2);
    EXPECT_EQ(holder.Bytes(), "ored");
}

TEST_F(RowLayoutTest, ValidateChecksIndicatorsAndLengths)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    auto layout = Layout(std::move(columns));
    std::vector<unsigned char> row(layout->GetMaxRowSize(), 0);
    // A row of zeros is valid: its indicators read as NULL.
    EXPECT_EQ(RaisedKey([&] { layout->Validate(row.data()); }), "");
    layout->WriteData(1, std::string(40, 'x').data(), 40, row.data());
    EXPECT_EQ(RaisedKey([&] { layout->Validate(row.data()); }), "");
    std::vector<unsigned char> badIndicator = row;
    // An indicator may be 0 or 1, so 2 is the smallest bad one.
    badIndicator[0] = 2;
    EXPECT_EQ(RaisedKey([&] { layout->Validate(badIndicator.data()); }), "InvalidTemporaryTableData");
    std::vector<unsigned char> badLength = row;
    // The VARCHAR cell starts at 8 and its length lies 4 bytes into it. The low byte held 40, the
    // most this cell can take, so 41 is one too many.
    badLength[8 + 4] = 41;
    EXPECT_EQ(RaisedKey([&] { layout->Validate(badLength.data()); }), "InvalidTemporaryTableData");
}

TEST_F(RowLayoutTest, ValidateRowsFindsADamagedCellInAnyRowOfTheRun)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    auto layout = Layout(std::move(columns));
    const uint32_t rows = 5;
    const uint64_t rowSize = layout->GetMaxRowSize();
    // The zeros leave the INTEGER cell of every row NULL, so the run mixes NULL cells with full
    // ones.
    std::vector<unsigned char> block(rows * rowSize, 0);
    for (uint32_t row = 0; row < rows; ++row)
    {
        // The longest value the cell takes is still valid.
        layout->WriteData(1, std::string(40, 'x').data(), 40, block.data() + row * rowSize);
    }
    EXPECT_EQ(RaisedKey([&] { layout->ValidateRows(block.data(), rows); }), "");
    const size_t lengthByte = layout->GetColumnProperties(1).m_offset + RowProperties::LENGTH_OFFSET;
    const struct
    {
        uint32_t row;
        size_t byte;
        unsigned char value;
    } damages[] = {
        {0, 0, 2},
        {rows - 1, 0, 7},
        {2, layout->GetColumnProperties(1).m_offset, 2},
        {3, lengthByte, 41},
        {rows - 1, lengthByte, 255},
    };
    for (const auto& damage : damages)
    {
        // A fresh copy for each case, so that an earlier damage cannot be the one that is found.
        std::vector<unsigned char> damaged = block;
        damaged[damage.row * rowSize + damage.byte] = damage.value;
        EXPECT_EQ(RaisedKey([&] { layout->ValidateRows(damaged.data(), rows); }), "InvalidTemporaryTableData")
            << damage.row << " " << damage.byte;
        // A run that stops before the damaged row is whole.
        EXPECT_EQ(RaisedKey([&] { layout->ValidateRows(damaged.data(), damage.row); }), "") << damage.row;
    }
}

TEST_F(RowLayoutTest, ExtraColumnAndCopies)
{
    m_list = m_columns.List(One(SQL_INTEGER));
    AutoPtr<IColumn> extra = m_columns.Make(SQL_BIGINT, 0, L"extra");
    RowBlockProperties layout(m_list.get(), extra.Get(), 0, 4096, false);
    EXPECT_TRUE(layout.HasExtraColumn());
    // The extra column comes after those of the list, so its index equals the list's column count,
    // here 1, and it counts as an ordinary cell in the row: 8 bytes for INTEGER and 16 for BIGINT
    // with header and padding make 24.
    EXPECT_EQ(layout.GetExtraColumnIndex(), 1);
    EXPECT_EQ(layout.GetColumnCount(), 2);
    EXPECT_EQ(layout.GetMaxRowSize(), 24u);
    RowBlockProperties copy(layout);
    EXPECT_EQ(copy.GetColumnCount(), 2);
    EXPECT_EQ(copy.GetExtraColumnIndex(), 1);
    EXPECT_EQ(copy.GetRowsPerBlock(), layout.GetRowsPerBlock());
    // Deep copies: the columns are the layout's own.
    EXPECT_NE(copy.GetColumns()->GetColumn(1), layout.GetColumns()->GetColumn(1));
    EXPECT_NE(layout.GetColumns()->GetColumn(1), extra.Get());
    EXPECT_EQ(copy.GetQualifiedColumnName(1).GetAsUTF8(), "\"extra\"");
}
