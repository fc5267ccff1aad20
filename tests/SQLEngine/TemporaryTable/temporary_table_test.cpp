// The engine's temporary table over a relation: what its information holds
// for each kind of source, copying the source block by block, long values
// read back whole through the source's bookmarks or through the long-data
// cache table, and the cursor arithmetic of a table of known size.
#include "temporary_table_testing.h"

#include "ExceptionTesting.h"
#include "FakeRelation.h"

#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <limits>
#include <optional>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::FakeRelation;
using ETreeTesting::TestCell;
using RowBlockTesting::BytesData;
using Tavro::DSI::ITemporaryTable;
using Tavro::DSI::TemporaryTableInfo;
using Tavro::Support::AutoPtr;

// The value m_bookmarkColumnIndex must have when the information has no bookmark column. It is the
// largest uint16_t, so it cannot be mistaken for a real index, which is the number of columns.
const uint16_t NO_COLUMN = std::numeric_limits<uint16_t>::max();

// A relation that counts the bookmarks asked of it.
class BookmarkedRelation : public FakeRelation
{
public:
    using FakeRelation::FakeRelation;

    // Counts the call, then lets the base class fill in the bookmark, so the bookmarks stay usable
    // for finding rows again. The count runs for the life of the relation; a test that fills two
    // tables from one source has to compare differences.
    void GetBookmark(unsigned char* out_bookmark) override
    {
        ++m_bookmarksTaken;
        FakeRelation::GetBookmark(out_bookmark);
    }

    size_t m_bookmarksTaken = 0;
};

// Byte n is 'a' + (seed + 7n) % 26, so seed 1 gives "bip...". As 7 and 26 share no factor, the
// pattern repeats only every 26 bytes, and a piece fetched from a wrong offset shows unless it is
// off by a multiple of 26.
std::string LongText(size_t in_length, char in_seed)
{
    std::string text(in_length, ' ');
    for (size_t at = 0; at < in_length; ++at)
    {
        text[at] = static_cast<char>('a' + (in_seed + at * 7) % 26);
    }
    return text;
}

class ETTemporaryTableTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local tables are gone but the fixture's members still
    // live, so the booked memory has to be 0 while m_columns and m_context exist. A table kept as
    // a member would break this check.
    ~ETTemporaryTableTest() override
    {
        EXPECT_EQ(0u, Tavro::DSI::MemoryManager::GetInstance()->GetAllocatedMemorySize()) << "memory stays booked";
        EXPECT_TRUE(IsSwapDirectoryEmpty()) << "a swap file stays";
    }

    // Has to come before Table and ReadWhole, which both read m_columns. It replaces the former
    // list, which Table hands out as a raw pointer, so the tests call it again only once the
    // earlier table is out of scope.
    void UseColumns(const std::vector<int16_t>& in_types)
    {
        std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
        for (int16_t type : in_types)
        {
            // A type without an entry in m_lengths gets length 0. Counting first keeps operator[]
            // from adding an entry for it.
            columns.push_back(m_maker.Make(type, 0 == m_lengths.count(type) ? 0 : m_lengths[type]));
        }
        m_columns = m_maker.List(std::move(columns));
        m_types = in_types;
    }

    // The source goes as a raw pointer to both the information and the table, so the tests declare
    // it before the table and it is destroyed after it. A null source gives a table that is filled
    // with AppendRow and WriteData instead of CacheBlock.
    AutoPtr<ETTemporaryTable> Table(ETRelationalExpr* in_source, bool in_forceCache, unsigned long in_blockSize = 65536)
    {
        AutoPtr<TemporaryTableInfo> info(new ETTemporaryTableInfo(m_context, false, m_columns.get(), in_source,
                                                                  in_forceCache));
        AutoPtr<ETTemporaryTable> table(new ETTemporaryTable(
            m_context, std::move(info), in_source, in_blockSize, 3,
            AutoPtr<Tavro::DSI::ISwapAssistant>(new ETMSSwapAssistant(0)), false));
        // Column n is mapped to n, so the indexes the tests read with are those of m_columns.
        for (uint16_t column = 0; column < m_columns->GetColumnCount(); ++column)
        {
            table->SetMappedIndex(column, column);
        }
        return table;
    }

    // The whole value of the current row's column, read in pieces of
    // in_piece bytes; nullopt for NULL.
    std::optional<std::string> ReadWhole(ETTemporaryTable& io_table, uint16_t in_column, int64_t in_piece)
    {
        BytesData data(m_columns->GetColumn(in_column)->GetMetadata());
        std::string value;
        // The offset grows by the length that came back, not by in_piece, so a short piece leaves
        // no gap. An 80-byte value read 7 bytes at a time takes eleven full pieces and a last one
        // of 3.
        for (int64_t offset = 0;; offset += static_cast<int64_t>(data.GetLength()))
        {
            // One buffer serves all pieces, so the NULL mark is cleared before each call and what
            // IsNull tells afterwards belongs to this call.
            data.SetNull(false);
            const bool more = io_table.RetrieveData(in_column, &data, offset, in_piece);
            if (data.IsNull())
            {
                // Keeps NULL apart from an empty value, which adds no bytes and comes back as "".
                return std::nullopt;
            }
            value += data.Bytes();
            if (!more)
            {
                return value;
            }
        }
    }

    std::map<int16_t, uint32_t> m_lengths = {{SQL_VARCHAR, 20}};
    RowBlockTesting::ColumnMaker m_maker;
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    std::vector<int16_t> m_types;
    TestMemoryContext m_context;
};

// Only the information is built here: the relations have no rows and are never opened, so
// everything checked follows from the column types, the source's bookmark size and the force flag.
TEST_F(ETTemporaryTableTest, TheInformationKeepsLongDataAsTheSourceAllows)
{
    struct Case
    {
        const char* m_what;
        std::vector<int16_t> m_types;
        // nullopt means that no relation is passed at all; 0 means a relation that offers no
        // bookmarks. The two differ: a LONGVARCHAR column gets a cache table with the second but
        // not with the first.
        std::optional<uint32_t> m_sourceBookmarkSize;
        bool m_force;
        uint16_t m_bookmarkSize;
        bool m_hasCacheTable;
        // The bytes a row keeps of each column's value where the rest lies
        // elsewhere: long data its first 256, UTF-8 VARCHAR(20) one byte a
        // character and the cell's alignment, 24.
        std::vector<uint32_t> m_keptBytes;
    };
    // Forcing a cache table has an effect only where some column is split: the first case forces
    // one without such a column and expects neither a table nor a bookmark column.
    const std::vector<Case> cases = {
        {"no long data", {SQL_INTEGER, SQL_VARBINARY}, 8, true, 0, false, {0, 0}},
        {"the source's bookmarks", {SQL_INTEGER, SQL_LONGVARCHAR, SQL_LONGVARBINARY}, 16, false, 16, false, {0, 256, 256}},
        // A row's one long value: its cache key is the bookmark; of several,
        // the row number of the cache table's row of their keys.
        {"no bookmarks: a cache table", {SQL_LONGVARCHAR}, 0, false, 16, true, {256}},
        {"a cache table asked for", {SQL_INTEGER, SQL_LONGVARBINARY}, 8, true, 16, true, {0, 256}},
        {"a cache table for two long columns", {SQL_LONGVARCHAR, SQL_INTEGER, SQL_LONGVARBINARY}, 0, false, 8, true,
         {256, 0, 256}},
        {"no source", {SQL_LONGVARCHAR}, std::nullopt, false, 0, false, {256}},
        // Wide text is split where its longer values can be found again.
        {"wide text: the source's bookmarks", {SQL_INTEGER, SQL_VARCHAR}, 8, false, 8, false, {0, 24}},
        {"wide text: a cache table asked for", {SQL_VARCHAR}, 8, true, 16, true, {24}},
        {"wide text beside long data: a cache table", {SQL_VARCHAR, SQL_LONGVARCHAR}, 0, false, 8, true, {24, 256}},
        {"wide text without a source stays whole", {SQL_INTEGER, SQL_VARCHAR}, std::nullopt, false, 0, false, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        UseColumns(c.m_types);
        std::unique_ptr<FakeRelation> source;
        if (c.m_sourceBookmarkSize)
        {
            source.reset(new FakeRelation(c.m_types, {}));
            source->m_bookmarkSize = *c.m_sourceBookmarkSize;
        }
        ETTemporaryTableInfo info(m_context, false, m_columns.get(), source.get(), c.m_force);
        // Expected in the cases without a source too, so this flag cannot be used to tell whether
        // a relation was passed.
        EXPECT_TRUE(info.m_hasRelationSource);
        EXPECT_EQ(c.m_keptBytes, info.m_longDataColumns);
        // Depends on the source and the force flag alone, not on the columns: it is expected to be
        // true even for the case of INTEGER and VARBINARY.
        EXPECT_EQ((nullptr != source) || c.m_force, info.m_splitsWideText);
        EXPECT_EQ(c.m_bookmarkSize, info.m_bookmarkSize);
        // The bookmark column follows the real ones, so with three columns its index is 3.
        EXPECT_EQ(0 == c.m_bookmarkSize ? NO_COLUMN : c.m_types.size(), info.m_bookmarkColumnIndex);
        EXPECT_EQ(0 != c.m_bookmarkSize, !info.m_bookmarkColumn.IsNull());
        if (!info.m_bookmarkColumn.IsNull())
        {
            EXPECT_EQ(SQL_BINARY, info.m_bookmarkColumn->GetMetadata()->GetSqlType());
            EXPECT_EQ(c.m_bookmarkSize, info.m_bookmarkData->GetLength());
        }
        EXPECT_EQ(c.m_hasCacheTable, !info.m_longDataCacheTable.IsNull());
        // The size alone does not decide this: the second case has 16-byte bookmarks of the
        // source's own and no cache table, so its row holds no cache key.
        EXPECT_EQ(c.m_hasCacheTable && (16 == c.m_bookmarkSize), info.m_keepsCacheKeyInRow);
    }
}

// The bookmark size and the flag together choose the route. Only a size other than 0 without
// force, as in {8, false}, reads through the source's bookmarks; {0, false} and {8, true} both go
// through the cache table.
struct LongDataCase
{
    const char* m_what;
    uint32_t m_sourceBookmarkSize;
    bool m_force;
};

// Runs each of the three routes with one and with two long columns. Besides the values it checks
// how often the source was asked, since a wrong route could still give the right text.
TEST_F(ETTemporaryTableTest, LongValuesComeBackWholeThroughBookmarksOrTheCacheTable)
{
    // Longer than a row keeps, in several pieces of the cache's retrieve
    // size (65532 bytes), NULL, empty and short.
    const std::vector<std::optional<std::string>> texts = {LongText(300, 1), LongText(150000, 2), std::nullopt, "",
                                                           "short", LongText(256, 3)};
    const std::vector<LongDataCase> cases = {
        {"the source's bookmarks", 8, false}, {"no bookmarks", 0, false}, {"the cache table forced", 8, true}};
    // One long column (its cache key kept in the row) and two (the row
    // number of the cache table's row of their keys).
    for (const bool withBinary : {false, true})
    {
        for (const LongDataCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_what) + (withBinary ? ", two long columns" : ", one long column"));
            std::vector<int16_t> types = {SQL_INTEGER, SQL_LONGVARCHAR};
            if (withBinary)
            {
                types.push_back(SQL_LONGVARBINARY);
            }
            UseColumns(types);
            std::vector<FakeRelation::Row> rows;
            for (size_t row = 0; row < texts.size(); ++row)
            {
                const std::optional<std::string>& text = texts[row];
                rows.push_back({TestCell::Int32(static_cast<int32_t>(row)),
                                text ? TestCell::Text(*text) : TestCell::Null()});
                if (withBinary)
                {
                    // The extra byte makes the binary value differ from the text beside it, so an
                    // exchange of the two long columns shows. It also gives the row with empty
                    // text a binary value of one byte.
                    rows.back().push_back(text ? TestCell::Text(*text + "#") : TestCell::Null());
                }
            }
            BookmarkedRelation source(m_types, rows);
            source.m_bookmarkSize = c.m_sourceBookmarkSize;
            source.Open(ETRelationalExpr::Context());
            AutoPtr<ETTemporaryTable> table = Table(&source, c.m_force);
            // Taken after the table is built, so that only the retrieves of CacheBlock are
            // counted.
            const size_t retrievesBefore = source.m_retrieveCount;
            // The result tells whether more blocks follow, not whether rows were copied: it is
            // false here although this call brings in all six rows.
            EXPECT_FALSE(table->CacheBlock()) << "one block holds every row";
            ASSERT_EQ(texts.size(), table->Size());
            // Takes off one retrieve per cell, 2 * 6 = 12 with one long column, which leaves the
            // reads made to fill the cache table. Those are one for each of the three long values
            // and two more for the 150,000-byte one (65532 + 65532 + 18936), so 5, or 10 with two
            // long columns.
            const size_t cachedPieces = source.m_retrieveCount - retrievesBefore - types.size() * texts.size();
            if (0 == c.m_sourceBookmarkSize || c.m_force)
            {
                // Each long value that its cell cannot hold whole (300,
                // 150,000 and 256 bytes and one more) from offset 0 on, the
                // 150,000-byte one in three pieces; a shorter one stays in
                // its row alone.
                EXPECT_EQ((types.size() - 1) * (3u + 2u), cachedPieces);
                EXPECT_EQ(0u, source.m_bookmarksTaken);
            }
            else
            {
                // On this route caching reads nothing beyond the cells; the rest of a long value
                // is fetched when ReadWhole asks for it. The 256-byte text counts as long because
                // it fills its cell completely.
                EXPECT_EQ(0u, cachedPieces);
                EXPECT_EQ(3u, source.m_bookmarksTaken) << "one bookmark per row with a value longer than its cell";
            }
            for (size_t row = 0; row < texts.size(); ++row)
            {
                // Filling the table leaves the cursor before the first row, so the first move
                // lands on row 0.
                ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
                EXPECT_EQ(texts[row], ReadWhole(*table, 1, 1000)) << row;
                if (withBinary)
                {
                    const std::optional<std::string> binary =
                        texts[row] ? std::optional<std::string>(*texts[row] + "#") : std::nullopt;
                    // Asks for more than the cache's retrieve size of 65532 bytes, so the request
                    // is larger than one cached piece.
                    EXPECT_EQ(binary, ReadWhole(*table, 2, 70000)) << row;
                }
            }
            // Only after the last read, because the bookmark route goes back to the source for the
            // rest of each value.
            source.Close();
        }
    }
}

// Seven is no multiple of the 2 or 4 bytes of these characters, so the pieces do not line up with
// them; the comparison is made on the joined bytes.
TEST_F(ETTemporaryTableTest, WideTextLongerThanItsCellComesBackWhole)
{
    // VARCHAR(20) in UTF-8 keeps 24 bytes in the row where the rest can be
    // found again: twenty four-byte characters (80 bytes), exactly 24 bytes,
    // 23 bytes, NULL and empty; read back in pieces of 7 bytes.
    std::string faces;
    std::string accents;
    for (int i = 0; i < 20; ++i)
    {
        faces += "\U0001f600";
    }
    for (int i = 0; i < 12; ++i)
    {
        accents += "\u00e9";
    }
    // The twelve accents of 2 bytes fill the 24-byte cell exactly. Cutting them to 22 bytes and
    // adding "x" gives 23, the longest value that still counts as whole in its row.
    const std::vector<std::optional<std::string>> texts = {faces, accents, accents.substr(0, 22) + "x", std::nullopt,
                                                           "", std::string(20, 'z')};
    const std::vector<LongDataCase> cases = {
        {"the source's bookmarks", 8, false}, {"no bookmarks", 0, false}, {"the cache table forced", 8, true}};
    UseColumns({SQL_INTEGER, SQL_VARCHAR});
    std::vector<FakeRelation::Row> rows;
    for (size_t row = 0; row < texts.size(); ++row)
    {
        rows.push_back({TestCell::Int32(static_cast<int32_t>(row)),
                        texts[row] ? TestCell::Text(*texts[row]) : TestCell::Null()});
    }
    for (const LongDataCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        BookmarkedRelation source(m_types, rows);
        source.m_bookmarkSize = c.m_sourceBookmarkSize;
        source.Open(ETRelationalExpr::Context());
        AutoPtr<ETTemporaryTable> table = Table(&source, c.m_force);
        EXPECT_FALSE(table->CacheBlock());
        // The 80-byte and the 24-byte value each need a bookmark; those of 23 and 20 bytes do not,
        // as they leave room in the cell.
        const bool throughBookmarks = 0 != c.m_sourceBookmarkSize && !c.m_force;
        EXPECT_EQ(throughBookmarks ? 2u : 0u, source.m_bookmarksTaken) << "the two values of 24 bytes or more";
        for (size_t row = 0; row < texts.size(); ++row)
        {
            ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
            EXPECT_EQ(texts[row], ReadWhole(*table, 1, 7)) << row;
        }
        source.Close();
    }

    // Without a source the row holds every value whole.
    AutoPtr<ETTemporaryTable> table = Table(nullptr, false);
    BytesData value(m_columns->GetColumn(1)->GetMetadata());
    value.Set(faces);
    // The row has to exist before WriteData can fill its cell. Column 0 is left unwritten and is
    // not read.
    table->AppendRow();
    table->WriteData(1, &value, 0);
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_FIRST, 0));
    EXPECT_EQ(faces, ReadWhole(*table, 1, 7));
}

// A block size of 4096 instead of the default 65536 spreads the 1000 rows over several blocks.
TEST_F(ETTemporaryTableTest, CacheBlockCopiesOneBlockAtATime)
{
    UseColumns({SQL_INTEGER, SQL_VARCHAR});
    std::vector<FakeRelation::Row> rows;
    for (int32_t row = 0; row < 1000; ++row)
    {
        rows.push_back({TestCell::Int32(row), TestCell::Text("v" + std::to_string(row))});
    }
    FakeRelation source(m_types, rows);
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETTemporaryTable> table = Table(&source, false, 4096);
    std::vector<uint64_t> sizes;
    // Sizes are noted only for calls that announce more. The last call returns false but can still
    // add rows, so the full count is checked after the loop.
    while (table->CacheBlock())
    {
        sizes.push_back(table->Size());
    }
    // Has to stop the test on failure, as the next line reads sizes[1].
    ASSERT_LT(2u, sizes.size());
    // Both blocks take the same number of rows although the texts differ in length.
    EXPECT_EQ(sizes[1], 2 * sizes[0]) << "a block per call";
    EXPECT_EQ(rows.size(), table->Size());

    // Absolute positions count from 0, so this is the third row, "v2". The cursor is set before
    // the extra CacheBlock call to show that a call on an exhausted source does not move it.
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_ABSOLUTE, 2));
    EXPECT_FALSE(table->CacheBlock()) << "the source is exhausted";
    EXPECT_EQ(2u, table->GetCurrentRow());
    BytesData value(m_columns->GetColumn(1)->GetMetadata());
    table->RetrieveData(1, &value, 0, -1);
    EXPECT_EQ("v2", value.Bytes());
    source.Close();
}

// Here the table comes from the retriever's own factory rather than from Table, and two tables in
// turn are filled from one open source.
TEST_F(ETTemporaryTableTest, TheRetrieversUnsortedTableUsesTheSourcesBookmarksOnlyWhenAllowed)
{
    UseColumns({SQL_INTEGER, SQL_LONGVARCHAR});
    const std::string text = LongText(5000, 4);
    BookmarkedRelation source(m_types, {{TestCell::Int32(1), TestCell::Text(text)}});
    source.Open(ETRelationalExpr::Context());
    for (const bool allowBookmarks : {true, false})
    {
        SCOPED_TRACE(allowBookmarks ? "bookmarks allowed" : "a cache table");
        AutoPtr<ETTemporaryTable> table =
            ETRelationalRetriever::CreateTable(m_context, m_columns.get(), &source, false, 8192, 16, 3, allowBookmarks);
        for (uint16_t column = 0; column < m_columns->GetColumnCount(); ++column)
        {
            table->SetMappedIndex(column, column);
        }
        // The first table has already read the source's only row; without this the second one
        // would find nothing to cache.
        source.Reset();
        // The counter keeps its value from the first pass, so the check below uses the difference.
        const size_t bookmarksBefore = source.m_bookmarksTaken;
        EXPECT_FALSE(table->CacheBlock());
        EXPECT_EQ(allowBookmarks ? 1u : 0u, source.m_bookmarksTaken - bookmarksBefore);
        ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
        EXPECT_EQ(text, ReadWhole(*table, 1, 700));
    }
    source.Close();
}

// MoveRow is static and works on numbers alone, so no table, source or memory context is needed.
TEST(MoveRowTest, MovesWithinATableOfKnownSize)
{
    using Tavro::DSI::DSIDirection;
    // Stands for a cursor on no row. LAST on an empty table gives the same value, which is what 0
    // - 1 yields in unsigned arithmetic.
    const uint64_t none = std::numeric_limits<uint64_t>::max();
    struct Case
    {
        DSIDirection m_direction;
        int64_t m_offset;
        uint64_t m_rowCount;
        uint64_t m_row;
        bool m_result;
        // The row is checked after failed moves too, as they may still change it. With 5 rows,
        // ABSOLUTE 9 fails and leaves 4, and RELATIVE -3 from row 1 fails and leaves 0.
        uint64_t m_rowAfter;
    };
    // The extreme offsets guard the arithmetic: adding INT64_MAX to a row near the top of uint64_t
    // would wrap round, and INT64_MIN cannot be negated in int64_t. The last case expects an
    // unlisted direction to fail and leave the row alone.
    const std::vector<Case> cases = {
        {Tavro::DSI::DSI_DIR_FIRST, 0, 5, none, true, 0},
        {Tavro::DSI::DSI_DIR_FIRST, 0, 0, none, false, 0},
        {Tavro::DSI::DSI_DIR_LAST, 0, 5, 1, true, 4},
        {Tavro::DSI::DSI_DIR_LAST, 0, 0, none, false, none},
        {Tavro::DSI::DSI_DIR_NEXT, 1, 5, none, false, none},
        {Tavro::DSI::DSI_DIR_NEXT, 1, 5, 3, true, 4},
        {Tavro::DSI::DSI_DIR_NEXT, 1, 5, 4, false, 4},
        {Tavro::DSI::DSI_DIR_PRIOR, 1, 5, 0, false, 0},
        {Tavro::DSI::DSI_DIR_PRIOR, 1, 5, 3, true, 2},
        {Tavro::DSI::DSI_DIR_ABSOLUTE, -1, 5, 3, false, 0},
        {Tavro::DSI::DSI_DIR_ABSOLUTE, 2, 5, 3, true, 2},
        {Tavro::DSI::DSI_DIR_ABSOLUTE, 9, 5, 3, false, 4},
        {Tavro::DSI::DSI_DIR_RELATIVE, 2, 5, 1, true, 3},
        {Tavro::DSI::DSI_DIR_RELATIVE, 4, 5, 1, false, 4},
        {Tavro::DSI::DSI_DIR_RELATIVE, INT64_MAX, 5, none - 2, false, none - 2},
        {Tavro::DSI::DSI_DIR_RELATIVE, -1, 5, 1, true, 0},
        {Tavro::DSI::DSI_DIR_RELATIVE, -3, 5, 1, false, 0},
        {Tavro::DSI::DSI_DIR_RELATIVE, INT64_MIN, 5, 1, false, 0},
        {static_cast<DSIDirection>(5), 1, 5, 2, false, 2},
    };
    for (size_t at = 0; at < cases.size(); ++at)
    {
        const Case& c = cases[at];
        // A copy, because MoveRow changes the row it is given and the cases are const.
        uint64_t row = c.m_row;
        EXPECT_EQ(c.m_result, ITemporaryTable::MoveRow(c.m_direction, c.m_offset, c.m_rowCount, row)) << at;
        EXPECT_EQ(c.m_rowAfter, row) << at;
    }
}

} // namespace
} // namespace FerrowTest
