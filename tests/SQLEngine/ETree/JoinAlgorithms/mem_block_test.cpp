// The memory blocks joins hold their rows in: the image a block saves and
// loads, the room its limit leaves, values read in pieces, NULL and empty
// values, the counting block of inputs whose columns nobody reads, and the
// iterator over a sequence of blocks.
#include "engine_testing.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using FerrowTest::RaisesA;

// Checks the blocks that store rows as one run of cells, filled left to right and row by row
// through WriteData. WriteText and WriteInt put raw bytes into a block, and the fixture's Piece
// and Cells read them back as text, so that whole blocks can be compared. The tests cover the
// saved image, the memory limit, partial reads, NULL against empty values and updates in place. A
// counting block and the block iterator are tested at the end. Reads go through one shared value,
// whose NULL flag and length carry over from one use to the next.
void WriteText(MemBlock& io_block, const std::string& in_text)
{
    io_block.WriteData(reinterpret_cast<const unsigned char*>(in_text.data()), static_cast<int32_t>(in_text.size()));
}

// Stores the four bytes of the integer as they lie in memory, so reading the cell as text gives
// those bytes and not digits.
void WriteInt(MemBlock& io_block, int32_t in_value)
{
    io_block.WriteData(reinterpret_cast<const unsigned char*>(&in_value), sizeof in_value);
}

class MemBlockTest : public FerrowTest::EngineTest
{
protected:
    // The piece of the cell as text, "NULL" for NULL, and whether more
    // follows.
    std::pair<std::string, bool> Piece(MemBlock& io_block, uint16_t in_column, uint32_t in_row, int64_t in_offset,
                                       int64_t in_maxSize)
    {
        Tavro::Support::SqlData* value = m_text.GetSqlData();
        // The value is shared, and an earlier read or test step may have left it NULL. Clearing
        // the flag first means that a NULL seen below was set by this read.
        value->SetNull(false);
        const bool hasMore = io_block.RetrieveData(in_column, in_row, value, in_offset, in_maxSize);
        if (value->IsNull())
        {
            // A cell holding the four letters NULL would look the same, so test data must not
            // contain that text.
            return {"NULL", hasMore};
        }
        return {std::string(static_cast<const char*>(value->GetBuffer()), value->GetLength()), hasMore};
    }

    // Every cell of the block as text.
    std::vector<std::string> Cells(MemBlock& io_block)
    {
        std::vector<std::string> cells;
        for (uint32_t row = 0; row < io_block.GetNumRows(); ++row)
        {
            for (uint16_t column = 0; column < io_block.GetNumCols(); ++column)
            {
                // A maximum of -1 means no limit, so the whole value arrives at once and the flag
                // for more can be dropped.
                cells.push_back(Piece(io_block, column, row, 0, -1).first);
            }
        }
        return cells;
    }

    // Binary type, so that bytes come back unconverted, zero bytes included.
    ETDataRequest m_text{SQL_VARBINARY, false};
};

TEST_F(MemBlockTest, TheImageHoldsTheCountsEntriesAndPackedData)
{
    MemBlock block(2, 64);
    WriteInt(block, 7);
    WriteText(block, "abc");
    block.WriteData(nullptr, -1);
    WriteText(block, "");
    ASSERT_EQ(2u, block.GetNumRows());
    // Two counts of 4 bytes, an entry of 8 bytes for each of the four cells, and 4 + 3 data bytes:
    // 8 + 32 + 7 = 47. NULL and the empty value cost an entry but no data.
    ASSERT_EQ(8u + 8 * 4 + 7, block.GetSize());

    std::vector<unsigned char> image(block.GetSize());
    EXPECT_EQ(image.size(), block.Save(image.data()));
    uint32_t count = 0;
    std::memcpy(&count, image.data(), 4);
    // The leading count is of cells, not rows: two rows of two columns give 4.
    EXPECT_EQ(4u, count);
    int32_t entries[8];
    std::memcpy(entries, image.data() + 4, sizeof entries);
    // {offset, length}: the INTEGER at 0, the text right after it without
    // alignment, NULL as length -1, the empty value as length 0.
    EXPECT_EQ(0, entries[0]);
    EXPECT_EQ(4, entries[1]);
    EXPECT_EQ(4, entries[2]);
    EXPECT_EQ(3, entries[3]);
    EXPECT_EQ(-1, entries[5]);
    EXPECT_EQ(0, entries[7]);
    // The data length follows the 4-byte count and the 32 bytes of entries, at byte 36. The data
    // itself starts at 40, and the text at 44, behind the INTEGER.
    std::memcpy(&count, image.data() + 4 + 32, 4);
    EXPECT_EQ(7u, count);
    int32_t stored = 0;
    std::memcpy(&stored, image.data() + 40, 4);
    EXPECT_EQ(7, stored);
    EXPECT_EQ("abc", std::string(reinterpret_cast<const char*>(image.data()) + 44, 3));
}

TEST_F(MemBlockTest, SavingAndLoadingGivesTheSameCellsAndTrailingBytesAreRefused)
{
    MemBlock block(3, 64);
    for (const char* text : {"one", "", "three", "four", "five", "six"})
    {
        WriteText(block, text);
    }
    block.WriteData(nullptr, -1);
    WriteText(block, "eight");
    WriteText(block, "nine");
    // One byte longer than the image, so the same buffer serves for a load of the exact length and
    // for one with a trailing byte.
    std::vector<unsigned char> image(block.GetSize() + 1, 0);
    block.Save(image.data());

    MemBlock loaded(3, 64);
    EXPECT_EQ(image.size() - 1, loaded.Load(image.data(), static_cast<uint32_t>(image.size() - 1)));
    EXPECT_EQ(Cells(block), Cells(loaded));
    EXPECT_EQ(std::vector<std::string>({"one", "", "three", "four", "five", "six", "NULL", "eight", "nine"}),
              Cells(loaded));

    // An image followed by more bytes, or cut short, is refused and leaves
    // the block as it was.
    MemBlock other(3, 64);
    WriteText(other, "x");
    WriteText(other, "y");
    WriteText(other, "z");
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>(
        [&] { other.Load(image.data(), static_cast<uint32_t>(image.size())); }));
    // Six bytes hold the cell count and only part of the first entry.
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { other.Load(image.data(), 6); }));
    EXPECT_EQ(std::vector<std::string>({"x", "y", "z"}), Cells(other));
}

// The second constructor argument, 24, is the room that must be free for one more row. The rule is
// the same whether the limit is held against the memory in use or against the size of the saved
// image.
TEST_F(MemBlockTest, ALimitOfUsagePlusTheLargestRowAdmitsOneMoreRowAndOneByteLessNone)
{
    for (const bool bySize : {false, true})
    {
        SCOPED_TRACE(bySize ? "by size" : "by memory use");
        MemBlock block(2, 24);
        EXPECT_EQ(24u + MemBlock::ROW_STORE_OVERHEAD, block.GetRequiredMemory());
        EXPECT_FALSE(block.CanAppendRow(bySize));
        // The write succeeds although CanAppendRow has just said no: WriteData does not check the
        // limit, so respecting it is up to the caller.
        WriteText(block, "first");
        WriteInt(block, 1);
        const uint64_t used = bySize ? block.GetSize() : block.GetMemUsage();
        // By size, the row takes 8 + 2 * 8 + 5 + 4 = 33 bytes. A limit of 33 + 23 = 56 therefore
        // refuses another row, and 57 admits it.
        block.IncreaseMemLimit(used + 24 - 1);
        EXPECT_FALSE(block.CanAppendRow(bySize));
        block.IncreaseMemLimit(1);
        EXPECT_TRUE(block.CanAppendRow(bySize));
        block.RecycleMemory();
        EXPECT_EQ(0u, block.GetMemLimit());
    }
}

TEST_F(MemBlockTest, SurplusGoesBackAndResetReleasesWhatClearKeeps)
{
    MemBlock block(1, 100);
    block.IncreaseMemLimit(10000);
    for (int i = 0; i < 50; ++i)
    {
        WriteText(block, "value");
    }
    const uint64_t used = block.GetMemUsage();
    // The exact usage depends on how the storage grows, so it is only bounded: above the 650 bytes
    // of entries and text, and below the limit, so that there is a surplus to return.
    ASSERT_LT(50u * (8 + 5), used);
    ASSERT_GT(10000u, used);
    // The surplus is returned to the caller and taken off the limit, which then equals the usage.
    EXPECT_EQ(10000 - used, block.ReduceMemoryUsage());
    EXPECT_EQ(used, block.GetMemLimit());

    // A block using more than its limit gives nothing back.
    block.RecycleMemory();
    // One byte under the usage: the subtraction must not wrap around to a huge unsigned surplus.
    block.IncreaseMemLimit(used - 1);
    EXPECT_EQ(0u, block.ReduceMemoryUsage());
    EXPECT_EQ(used - 1, block.GetMemLimit());
    block.RecycleMemory();
    block.IncreaseMemLimit(used);

    // Clear drops the rows but keeps their storage for the next filling, so the usage stays the
    // same; only Reset brings it back to the fixed overhead.
    block.Clear();
    EXPECT_EQ(0u, block.GetNumRows());
    EXPECT_EQ(used, block.GetMemUsage());
    // Reserving takes room for the rows' entries and the limit's data bytes.
    block.Reserve(1000);
    EXPECT_LE(1000u * 8 + block.GetMemLimit() + MemBlock::ROW_STORE_OVERHEAD, block.GetMemUsage());
    block.Reset();
    EXPECT_EQ(0u, block.GetNumRows());
    EXPECT_EQ(MemBlock::ROW_STORE_OVERHEAD, block.GetMemUsage());
}

TEST_F(MemBlockTest, ValuesAreReadInPiecesThroughOffsetAndMaximumSize)
{
    MemBlock block(1, 64);
    WriteText(block, "hello world");
    struct Case
    {
        int64_t m_offset;
        int64_t m_maxSize;
        const char* m_piece;
        bool m_hasMore;
    };
    // More follows only if offset plus piece ends before byte 11. {0, 5} leaves six bytes, while
    // {5, 6} ends exactly at 11 and reports none. An offset equal to the length gives an empty
    // piece, not NULL and not an error.
    const std::vector<Case> cases = {
        {0, -1, "hello world", false}, {0, 5, "hello", true},   {5, 6, " world", false},
        {5, 100, " world", false},     {6, -1, "world", false}, {11, 5, "", false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.m_offset) + "/" + std::to_string(testCase.m_maxSize));
        EXPECT_EQ(std::make_pair(std::string(testCase.m_piece), testCase.m_hasMore),
                  Piece(block, 0, 0, testCase.m_offset, testCase.m_maxSize));
    }
}

// NULL and empty both take no value bytes, so the row size is 0 and only the stored length tells
// them apart. An offset of 7 into a NULL is no error.
TEST_F(MemBlockTest, NullReadsAsNullAtAnyOffsetAndEmptyAsEmpty)
{
    MemBlock block(2, 64);
    Tavro::Support::SqlData* value = m_text.GetSqlData();
    value->SetNull(true);
    block.WriteData(value);
    value->SetNull(false);
    value->SetLength(0);
    block.WriteData(value);
    EXPECT_EQ(std::make_pair(std::string("NULL"), false), Piece(block, 0, 0, 0, -1));
    EXPECT_EQ(std::make_pair(std::string("NULL"), false), Piece(block, 0, 0, 7, 3));
    EXPECT_EQ(std::make_pair(std::string(""), false), Piece(block, 1, 0, 0, -1));
    EXPECT_EQ(0u, block.GetRowSize(0));
}

TEST_F(MemBlockTest, RowSizesCountValueBytesAndUpdatesOverwriteInPlace)
{
    MemBlock block(3, 64);
    block.WriteData(nullptr, -1);
    block.WriteData(nullptr, -1);
    block.WriteData(nullptr, -1);
    WriteText(block, "ab");
    block.WriteData(nullptr, -1);
    WriteInt(block, 5);
    EXPECT_EQ(0u, block.GetRowSize(0));
    // Row 1 counts 2 bytes of text, none for the NULL and 4 for the INTEGER.
    EXPECT_EQ(6u, block.GetRowSize(1));
    const int32_t replaced = 9;
    // The column comes before the row, as in RetrieveData: column 2 of row 1. The new value has
    // the same four bytes of length as the old one, so the neighbouring cells stay where they are.
    block.UpdateColumn(reinterpret_cast<const unsigned char*>(&replaced), 4, 2, 1);
    Tavro::Support::SqlData* value = m_text.GetSqlData();
    block.RetrieveData(2, 1, value, 0, -1);
    int32_t read = 0;
    std::memcpy(&read, value->GetBuffer(), 4);
    EXPECT_EQ(9, read);
    // The explicit length of 4 is needed because the string constructor would otherwise stop at
    // the first zero byte. Having 9 as the first byte assumes a little-endian platform.
    EXPECT_EQ(std::vector<std::string>({"NULL", "NULL", "NULL", "ab", "NULL", std::string("\x09\0\0\0", 4)}),
              Cells(block));
}

// The block counts values and derives the rows from them: six values at three per row make 2. A
// seventh leaves a row unfinished, and asking for the number of rows then raises an exception
// instead of rounding. Clear drops the unfinished row as well. The block reports no columns and
// refuses reads, since it keeps no values.
TEST_F(MemBlockTest, ADummyBlockCountsRowsOfWholeValuesOnly)
{
    DummyMemBlock block(3);
    EXPECT_TRUE(block.CanAppendRow());
    EXPECT_EQ(0u, block.GetRequiredMemory());
    EXPECT_EQ(0u, block.GetMemUsage());
    EXPECT_EQ(0u, block.GetNumCols());
    Tavro::Support::SqlData* value = m_text.GetSqlData();
    for (int i = 0; i < 6; ++i)
    {
        block.WriteData(value);
    }
    EXPECT_EQ(2u, block.GetNumRows());
    block.WriteData(value);
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { block.GetNumRows(); }));
    EXPECT_TRUE(RaisesA<SEInvalidOperationException>([&] { block.RetrieveData(0, 0, value, 0, -1); }));
    block.Clear();
    EXPECT_EQ(0u, block.GetNumRows());

    // An input without columns: a value per row.
    DummyMemBlock noColumns(0);
    noColumns.WriteData(value);
    noColumns.WriteData(value);
    EXPECT_EQ(2u, noColumns.GetNumRows());
}

TEST_F(MemBlockTest, TheIteratorGivesEachBlockOnceAndRefusesAReversedRange)
{
    MemBlock first(1, 8);
    MemBlock second(1, 8);
    const std::vector<MemBlock*> blocks = {&first, &second};
    // Equal ends form a valid empty range; only an end that lies before its beginning is refused,
    // already by the constructor.
    MemBlockIterator empty(blocks.begin(), blocks.begin());
    EXPECT_FALSE(empty.HasNext());
    MemBlockIterator all(blocks.begin(), blocks.end());
    std::vector<MemBlock*> seen;
    while (all.HasNext())
    {
        seen.push_back(all.Next());
    }
    // Compares pointers, so the iterator must hand out the very blocks of the sequence, in their
    // order.
    EXPECT_EQ(blocks, seen);
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { MemBlockIterator(blocks.end(), blocks.begin()); }));
}

} // namespace
