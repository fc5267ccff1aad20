// The row views over blocks (stored columns, the long-data marker, the
// stored or remembered hash value) and the long-data cache that holds the
// long values of joined rows.
#include "relational_testing.h"

#include "DSI/DSIHasherFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IndexRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

// WriteData takes a signed length, which leaves -1 free to mark a NULL, as the long-column test
// below writes it.
void WriteBytes(MemBlock& io_block, const void* in_bytes, size_t in_length)
{
    io_block.WriteData(static_cast<const unsigned char*>(in_bytes), static_cast<int32_t>(in_length));
}

// Three writes complete one row of a three-column block, so their order fixes the stored
// positions: key 0, text 1, hash 2. The input's DOUBLE column gets no slot, and the text goes in
// without a terminator.
void WriteRow(MemBlock& io_block, int32_t in_key, const std::string& in_text, uint64_t in_hash)
{
    WriteBytes(io_block, &in_key, sizeof in_key);
    WriteBytes(io_block, in_text.data(), in_text.size());
    WriteBytes(io_block, &in_hash, sizeof in_hash);
}

class RowViewTest : public RelationalOperatorTest
{
protected:
    // Takes an input column number, not a stored position. A null pointer means NULL; an empty
    // value has to come back as a non-null pointer with length 0.
    std::string TextOf(IRowView& io_view, uint16_t in_column)
    {
        uint32_t length = 0;
        const void* bytes = io_view.GetColumn(length, in_column);
        return bytes ? std::string(static_cast<const char*>(bytes), length) : std::string("NULL");
    }

    // Input columns: INTEGER (stored 0), DOUBLE (not stored), VARCHAR
    // (stored 1); the hash is stored column 2.
    AutoPtr<Tavro::DSI::IColumns> m_columns = ColumnsOf({SQL_INTEGER, SQL_DOUBLE, SQL_VARCHAR});
    // Indexed by input column: entry 2 holds 1, so TextOf(view, 2) reads the stored text. The
    // entry past the last input column places the hash.
    const std::vector<int16_t> m_dataNeeded = {0, -1, 1, 2};
};

TEST_F(RowViewTest, TheViewReadsTheStoredColumnsOfTheRowItStandsOn)
{
    MemBlock first(3, 64);
    MemBlock second(3, 64);
    WriteRow(first, 1, "one", 11);
    WriteRow(first, 2, "two", 22);
    WriteRow(second, 3, "three", 33);
    IndexRowView view(std::vector<MemBlock*>{&first, &second}, m_columns.Get(), m_dataNeeded, 3);
    // The block comes first, then the row within it: (1, 0) is the first row of the second block,
    // key 3, and (0, 1) below is the second row of the first block, "two".
    view.SetRowNum(1, 0);
    uint32_t length = 0;
    int32_t key = 0;
    std::memcpy(&key, view.GetColumn(length, 0), sizeof key);
    EXPECT_EQ(3, key);
    EXPECT_EQ(4u, length);
    EXPECT_EQ("three", TextOf(view, 2));
    view.SetRowNum(0, 1);
    EXPECT_EQ("two", TextOf(view, 2));
    // This overload gives the column's metadata, again by input column number, and the same object
    // that m_columns holds.
    EXPECT_EQ(m_columns->GetColumn(2), view.GetColumn(static_cast<uint16_t>(2)));

    // After the reset the view stands on one block only, so block number 0 now means second.
    view.Reset(&second);
    view.SetRowNum(0, 0);
    EXPECT_EQ("three", TextOf(view, 2));
}

TEST_F(RowViewTest, TheInfoColumnIsTheRememberedValueUnlessStale)
{
    MemBlock block(3, 64);
    WriteRow(block, 1, "one", 0x1122334455667788ULL);
    IndexRowView view(&block, m_columns.Get(), m_dataNeeded, 3);
    view.SetRowNum(0, 0);
    // A new view remembers 0 and is not stale, so the hash already stored in the row stays out of
    // sight until the flag is set.
    EXPECT_FALSE(view.GetIsInfoStale());
    EXPECT_EQ(0u, view.ReadInfoColumn());
    view.UpdateInfoColumn(uint64_t(42));
    EXPECT_EQ(42u, view.ReadInfoColumn());
    view.SetIsInfoStale(true);
    EXPECT_EQ(0x1122334455667788ULL, view.ReadInfoColumn());

    // Overwriting the stored value changes what a stale view reads, not
    // what it remembers.
    const uint64_t stored = 99;
    // The overload taking bytes writes into the row in the block, while the integer one above sets
    // only the remembered value. That is why 42 returns once the view is no longer stale.
    view.UpdateInfoColumn(reinterpret_cast<const unsigned char*>(&stored), Tavro::DSI::DSIHasherFactory::LENGTH_OF_HASH_VALUE);
    EXPECT_EQ(99u, view.ReadInfoColumn());
    view.SetIsInfoStale(false);
    EXPECT_EQ(42u, view.ReadInfoColumn());
}

TEST_F(RowViewTest, ALongColumnIsReadAsItsMarkerAndANullAsNull)
{
    AutoPtr<Tavro::DSI::IColumns> columns = ColumnsOf({SQL_LONGVARCHAR, SQL_INTEGER});
    const std::vector<int16_t> dataNeeded = {0, 1, 2};
    MemBlock block(3, 64);
    // Sixteen different bytes, so that a shifted or shortened read shows.
    const unsigned char marker[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    WriteBytes(block, marker, sizeof marker);
    block.WriteData(nullptr, -1);
    const uint64_t hash = 5;
    WriteBytes(block, &hash, sizeof hash);
    IndexRowView view(&block, columns.Get(), dataNeeded, 3);
    view.SetRowNum(0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(marker), 16), TextOf(view, 0));
    EXPECT_EQ("NULL", TextOf(view, 1));
}

TEST_F(RowViewTest, LongValuesGoThroughTheCacheAndComeBackInPieces)
{
    // Longer than the driver's retrieve size (65532 here): copied in three
    // pieces.
    std::string text(150000, 'a');
    // The pattern repeats every 26 bytes, which does not divide 65532: the second piece starts
    // with 'm' (65532 % 26 = 12), so a piece repeated or out of place changes the text.
    for (size_t i = 0; i < text.size(); ++i)
    {
        text[i] = static_cast<char>('a' + i % 26);
    }
    FakeRelation source({SQL_LONGVARCHAR, SQL_LONGVARCHAR}, {{TestCell::Text(text), TestCell::Text("")}});
    source.Open(ETRelationalExpr::Context());
    ASSERT_TRUE(source.Move(Next()));
    JoinLongDataCache cache;
    ETDataRequest holder(SQL_LONGVARCHAR, false);
    // Without a source relation the cache has nowhere to fetch the value from and refuses the
    // write.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { cache.WriteData(0, holder.GetSqlData()); }));

    cache.SetSourceRelationalExpr(&source);
    ETDataRequest firstMarker(SQL_VARBINARY, false);
    Tavro::Support::SqlData* marker = cache.WriteData(0, holder.GetSqlData());
    ASSERT_EQ(16u, marker->GetLength());
    firstMarker.GetSqlData()->SetLength(16);
    // The marker is copied out before the next WriteData, so the test does not depend on the first
    // returned holder keeping its content.
    std::memcpy(firstMarker.GetSqlData()->GetBuffer(), marker->GetBuffer(), 16);
    ETDataRequest secondMarker(SQL_VARBINARY, false);
    marker = cache.WriteData(1, holder.GetSqlData());
    secondMarker.GetSqlData()->SetLength(16);
    std::memcpy(secondMarker.GetSqlData()->GetBuffer(), marker->GetBuffer(), 16);

    ETDataRequest piece(SQL_LONGVARCHAR, false);
    piece.SetMaxSize(100000);
    std::string read;
    bool hasMore = true;
    // The offset advances by what was delivered, not by the maximum size. With 150000 bytes and at
    // most 100000 per call, at least two rounds are needed.
    while (hasMore)
    {
        hasMore = cache.RetrieveData(firstMarker.GetSqlData(), piece);
        read.append(static_cast<const char*>(piece.GetSqlData()->GetBuffer()), piece.GetSqlData()->GetLength());
        piece.SetOffset(piece.GetOffset() + piece.GetSqlData()->GetLength());
    }
    EXPECT_EQ(text.size(), read.size());
    EXPECT_TRUE(text == read);
    // The loop left the offset at the end of the first value, so it is rewound before the request
    // is reused. An empty value ends at once with length 0 and must not turn into NULL.
    piece.SetOffset(0);
    EXPECT_FALSE(cache.RetrieveData(secondMarker.GetSqlData(), piece));
    EXPECT_EQ(0u, piece.GetSqlData()->GetLength());
    EXPECT_FALSE(piece.GetSqlData()->IsNull());
    source.Close();
}

} // namespace
