// Row blocks, plain and compressed: appending within the block's capacity,
// cells written and read back, blocks serialized and read in again, the
// encoder passed from block to block, and damaged blocks refused.
#include "DSI/TemporaryTable/RowBlock.h"

#include "DSI/TemporaryTable/RowProperties.h"

#include "ExceptionTesting.h"
#include "row_block_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <optional>
#include <random>

using namespace RowBlockTesting;
using FerrowTest::RaisedKey;

namespace {

using Cell = std::optional<std::string>;

// The layout is built from the column list, and the blocks from the layout. The members are
// declared in that order so that the layout is destroyed before the list. Blocks are local to the
// tests, and inside a loop they are gone before MakeLayout replaces the layout they refer to.
class RowBlockTest : public ::testing::Test
{
protected:
    // Columns of every kind the compressor codes differently.
    void MakeLayout(bool in_compressed, uint64_t in_blockSize = 4096)
    {
        std::vector<AutoPtr<IColumn>> columns;
        columns.push_back(m_columns.Make(SQL_INTEGER));
        columns.push_back(m_columns.Make(SQL_VARCHAR, 40));
        columns.push_back(m_columns.Make(SQL_DOUBLE));
        columns.push_back(m_columns.Make(SQL_TINYINT));
        columns.push_back(m_columns.Make(SQL_BIGINT, 0, L"u", true));
        columns.push_back(m_columns.Make(SQL_TYPE_DATE));
        columns.push_back(m_columns.Make(SQL_REAL));
        columns.push_back(m_columns.Make(SQL_SMALLINT));
        columns.push_back(m_columns.Make(SQL_BIT));
        columns.push_back(m_columns.Make(SQL_WVARCHAR, 10));
        columns.push_back(m_columns.Make(SQL_LONGVARBINARY));
        m_list = m_columns.List(std::move(columns));
        m_layout.reset(new RowBlockProperties(m_list.get(), nullptr, 64, in_blockSize, in_compressed));
    }

    // A random value that fits column in_column.
    Cell RandomCell(uint16_t in_column)
    {
        // About one cell in six is null.
        if (m_random() % 6 == 0)
        {
            return std::nullopt;
        }
        const ColumnProperties& column = m_layout->GetColumnProperties(in_column);
        // In the plain layout the width includes bytes kept beside the value, 8 for
        // variable-length columns and 4 for the others, so a plain fixed cell of width 8 leaves 4
        // for data. The compressed layout has no such share to subtract.
        const uint32_t capacity = column.m_width - (m_layout->UsesCompression() ? 0 : column.m_isVarLength ? 8 : 4);
        if (!column.m_isVarLength)
        {
            // A fixed-length value must fill its whole width. About three bytes in four are zero,
            // which gives the compressor something to gain.
            std::string bytes(capacity, '\0');
            for (char& byte : bytes)
            {
                byte = static_cast<char>(m_random() % 4 == 0 ? m_random() : 0);
            }
            return bytes;
        }
        // Lengths run from 0 to the capacity inclusive, so empty values turn up as well as full
        // ones and must stay distinct from nulls.
        std::string text(m_random() % (capacity + 1), '\0');
        for (char& byte : text)
        {
            byte = static_cast<char>('a' + m_random() % 3);
        }
        return text;
    }

    // Returns the rows the block accepted, which can be fewer than asked for; a huge in_rows
    // therefore fills the block. The row count is tested before AppendRow, since the other order
    // would append one more row with nothing written to it.
    std::vector<std::vector<Cell>> Fill(RowBlock& io_block, size_t in_rows)
    {
        std::vector<std::vector<Cell>> rows;
        for (size_t row = 0; row < in_rows && io_block.AppendRow(); ++row)
        {
            rows.emplace_back();
            for (uint16_t column = 0; column < m_layout->GetColumnCount(); ++column)
            {
                rows.back().push_back(RandomCell(column));
                // The cell is written from its stored copy. A null pointer stands for null, while
                // an empty string passes a real pointer with length 0.
                const Cell& cell = rows.back().back();
                io_block.WriteData(column, cell ? cell->data() : nullptr,
                                   cell ? static_cast<uint32_t>(cell->size()) : 0);
            }
        }
        return rows;
    }

    // The row number is absolute, counted from the start row given to Update and not from the
    // start of the block.
    Cell Read(RowBlock& io_block, uint64_t in_row, uint16_t in_column)
    {
        AutoPtr<SqlTypeMetadata> type = m_columns.Factory().CreateNewSqlTypeMetadata(SQL_VARBINARY);
        BytesData holder(type.Get());
        // Offset 0 with a limit of -1 fetches the whole value, so cells can be compared in full.
        io_block.RetrieveData(in_row, in_column, &holder, 0, -1);
        return holder.IsNull() ? Cell() : Cell(holder.Bytes());
    }

    void ExpectRows(RowBlock& io_block, uint64_t in_start, const std::vector<std::vector<Cell>>& in_rows)
    {
        for (size_t row = 0; row < in_rows.size(); ++row)
        {
            for (uint16_t column = 0; column < in_rows[row].size(); ++column)
            {
                // A failed ASSERT leaves only this helper, which is enough to stop a flood of
                // further mismatches from the same block.
                ASSERT_EQ(Read(io_block, in_start + row, column), in_rows[row][column])
                    << "row " << row << " column " << column;
            }
        }
    }

    // The block's bytes as the swap device would keep them.
    std::vector<unsigned char> SwapOut(RowBlock& io_block)
    {
        // Serialize has to come first, so that the buffer and its length describe the finished
        // block.
        io_block.Serialize();
        int64_t length = -1;
        unsigned char* bytes = io_block.GetBuffer(length);
        return std::vector<unsigned char>(bytes, bytes + length);
    }

    // The order is fixed: get a buffer big enough, copy the bytes in, then let Update announce the
    // start row and the row count. The function returns void because ASSERT_GE requires it.
    void SwapIn(RowBlock& io_block, const std::vector<unsigned char>& in_bytes, uint64_t in_start, uint32_t in_rows)
    {
        int64_t length = static_cast<int64_t>(in_bytes.size());
        unsigned char* buffer = io_block.GetBuffer(length);
        // GetBuffer replaces the length asked for with the length available; checking it before
        // the copy prevents writing past the buffer.
        ASSERT_GE(length, static_cast<int64_t>(in_bytes.size()));
        std::copy(in_bytes.begin(), in_bytes.end(), buffer);
        io_block.Update(in_start, in_rows);
    }

    ColumnMaker m_columns;
    std::unique_ptr<DSIResultSetColumns> m_list;
    std::unique_ptr<RowBlockProperties> m_layout;
    // A fixed seed, and a new fixture for each test, make the random cells the same from run to
    // run.
    std::mt19937 m_random{17};
};

} // namespace

TEST_F(RowBlockTest, PlainBlockTakesItsRowsAndNoMore)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_INTEGER));
    m_list = m_columns.List(std::move(columns));
    // An integer takes 8 bytes per row here, 4 for the value and 4 beside it, so 24 bytes hold
    // exactly 3 rows.
    m_layout.reset(new RowBlockProperties(m_list.get(), nullptr, 0, 24, false));
    RowBlock block(*m_layout);
    block.PrepareWrite();
    for (int32_t row = 0; row < 3; ++row)
    {
        ASSERT_TRUE(block.AppendRow());
        block.WriteData(0, &row, 4);
    }
    EXPECT_FALSE(block.AppendRow());
    block.PrepareRead();
    EXPECT_EQ(Read(block, 2, 0), BytesOf<int32_t>(2));
    // Still refused once the block has been prepared for reading.
    EXPECT_FALSE(block.AppendRow());
    // Rows are 0 to 2 and the only column is 0, so both reads go one too far. Each kind of mistake
    // has its own message key.
    EXPECT_EQ(RaisedKey([&] { Read(block, 3, 0); }), "InvalidArgument");
    EXPECT_EQ(RaisedKey([&] { Read(block, 0, 1); }), "SwapInvalidColumnNum");
}

TEST_F(RowBlockTest, BlocksOfEveryModeReadBackWhatWasWritten)
{
    for (bool compressed : {false, true})
    {
        MakeLayout(compressed, 8192);
        RowBlock block(*m_layout);
        block.PrepareWrite();
        const auto rows = Fill(block, 1000);
        ASSERT_FALSE(rows.empty());
        const std::vector<unsigned char> bytes = SwapOut(block);
        // Read in through a fresh block, as after a swap.
        RowBlock readBack(*m_layout);
        // The rows were written from 0 and are read back from 500: numbering comes from Update and
        // is not stored in the bytes.
        SwapIn(readBack, bytes, 500, static_cast<uint32_t>(rows.size()));
        readBack.PrepareRead();
        EXPECT_TRUE(readBack.IsReadable());
        ExpectRows(readBack, 500, rows);
        if (compressed)
        {
            // The encoded block must be smaller than the same rows at full width.
            EXPECT_LT(bytes.size(), m_layout->GetMaxRowSize() * rows.size());
        }
    }
}

TEST_F(RowBlockTest, CompressedBlockRowsWithUnwrittenColumnsAndEmptyValues)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    columns.push_back(m_columns.Make(SQL_VARCHAR, 10));
    columns.push_back(m_columns.Make(SQL_INTEGER));
    m_list = m_columns.List(std::move(columns));
    m_layout.reset(new RowBlockProperties(m_list.get(), nullptr, 0, 4096, true));
    RowBlock block(*m_layout);
    EXPECT_FALSE(block.IsWritable());
    block.PrepareWrite();
    EXPECT_TRUE(block.IsWritable());
    ASSERT_TRUE(block.AppendRow());
    // Only column 1 of this row is written. The columns left out must read back as null, with no
    // trace of another row.
    block.WriteData(1, "only", 4);
    ASSERT_TRUE(block.AppendRow());
    // The second row puts an empty value beside an explicit null.
    block.WriteData(0, "", 0);
    block.WriteData(1, nullptr, 0);
    block.Serialize();
    // A new block from the same layout is not readable; only the block that holds rows can become
    // so.
    EXPECT_FALSE(RowBlock(*m_layout).IsReadable());
    block.PrepareRead();
    EXPECT_EQ(Read(block, 0, 0), Cell());
    EXPECT_EQ(Read(block, 0, 1), Cell("only"));
    EXPECT_EQ(Read(block, 0, 2), Cell());
    EXPECT_EQ(Read(block, 1, 0), Cell(""));
    EXPECT_EQ(Read(block, 1, 1), Cell());
    uint32_t length = 9;
    // GetCellBuffer takes the column before the row, the reverse of RetrieveData: this is column 0
    // of row 1, the empty value. It gives a real pointer and sets the length from 9 to 0, whereas
    // the null in column 1 gives a null pointer.
    EXPECT_NE(block.GetCellBuffer(length, 0, 1), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(block.GetCellBuffer(length, 1, 1), nullptr);
}

TEST_F(RowBlockTest, CopiedRowsKeepNullsAndEmptyValuesApart)
{
    for (bool compressed : {false, true})
    {
        MakeLayout(compressed);
        RowBlock source(*m_layout);
        source.PrepareWrite();
        const auto rows = Fill(source, 20);
        source.Serialize();
        // Renumbers the rows in place so that they start at 100, which makes a mix-up of absolute
        // and relative row numbers in WriteRow visible.
        source.Update(100, static_cast<uint32_t>(rows.size()));
        source.PrepareRead();
        RowBlock target(*m_layout);
        target.PrepareWrite();
        // Counts down with an unsigned index: the comparison sees the value before the decrement,
        // so with 20 rows the body runs for 19 down to 0 and then stops.
        for (size_t row = rows.size(); row-- > 0;)
        {
            ASSERT_TRUE(target.AppendRow());
            target.WriteRow(source, 100 + row);
        }
        target.Serialize();
        target.PrepareRead();
        // Rows were copied last to first, so row 0 of the target must equal the last row of the
        // source.
        std::vector<std::vector<Cell>> reversed(rows.rbegin(), rows.rend());
        ExpectRows(target, 0, reversed);
    }
}

TEST_F(RowBlockTest, TheEncoderPassesToTheNextBlock)
{
    MakeLayout(true, 2048);
    RowBlock first(*m_layout);
    first.PrepareWrite();
    const uint32_t capacity = first.GetWritableRows();
    // Whole-number division: a part of a row left over at the end of the block is not counted.
    EXPECT_EQ(capacity, 2048 / m_layout->GetMaxRowSize());
    Fill(first, 5);
    first.Serialize();
    // Not full: the next block takes the same capacity.
    RowBlock second(*m_layout);
    // The first block is serialized before it hands its encoder over. Afterwards it can no longer
    // be written, and the second is writable even before PrepareWrite.
    second.TransferSlick(first);
    EXPECT_FALSE(first.IsWritable());
    EXPECT_TRUE(second.IsWritable());
    EXPECT_EQ(second.GetWritableRows(), capacity);
    second.PrepareWrite();
    // Far more rows than fit are requested, so the block ends up exactly full, which is what the
    // third block's capacity depends on.
    const auto rows = Fill(second, 100000);
    EXPECT_EQ(rows.size(), capacity);
    EXPECT_FALSE(second.AppendRow());
    second.Serialize();
    // Full: the capacity follows the memory the encoder needed.
    RowBlock third(*m_layout);
    third.TransferSlick(second);
    // The new capacity is not fixed in advance, but it must allow at least one row or a table
    // could not go on growing.
    EXPECT_GE(third.GetWritableRows(), 1u);
    third.PrepareWrite();
    const auto more = Fill(third, 100000);
    EXPECT_EQ(more.size(), third.GetWritableRows());
    third.Serialize();
    third.PrepareRead();
    ExpectRows(third, 0, more);
    // The first block still reads back after its encoder moved on.
    first.PrepareRead();
    EXPECT_EQ(first.GetNumRows(), 5u);
}

TEST_F(RowBlockTest, CompressedBlockOfZeroWidthColumnsStillTakesRows)
{
    // Long data granted no width: the row size is 0.
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_columns.Make(SQL_LONGVARCHAR));
    columns.push_back(m_columns.Make(SQL_LONGVARBINARY));
    m_list = m_columns.List(std::move(columns));
    m_layout.reset(new RowBlockProperties(m_list.get(), nullptr, 0, 300, true));
    EXPECT_EQ(m_layout->GetMaxRowSize(), 0u);
    RowBlock block(*m_layout);
    block.PrepareWrite();
    // A row size of 0 cannot be used to divide the block size, so the limit must come from
    // elsewhere: 300 rows for a block of 300 bytes.
    EXPECT_EQ(block.GetWritableRows(), 300u);
    ASSERT_TRUE(block.AppendRow());
    // The 23 bytes are kept in full although the column has width 0.
    block.WriteData(0, "long text of any length", 23);
    block.Serialize();
    block.PrepareRead();
    EXPECT_EQ(Read(block, 0, 0), Cell("long text of any length"));
}

TEST_F(RowBlockTest, DamagedCompressedBytesAreRefusedAndCanBeReadAgain)
{
    MakeLayout(true);
    RowBlock block(*m_layout);
    block.PrepareWrite();
    const auto rows = Fill(block, 30);
    const std::vector<unsigned char> bytes = SwapOut(block);
    RowBlock other(*m_layout);
    // The encoder moves to another block before Reset, so this block is then filled from the saved
    // bytes alone.
    other.TransferSlick(block);
    block.Reset();
    const uint32_t count = static_cast<uint32_t>(rows.size());
    // The last 3 bytes are cut off while the row count stays right, so the damage can be noticed
    // only when PrepareRead decodes the block.
    SwapIn(block, std::vector<unsigned char>(bytes.begin(), bytes.end() - 3), 0, count);
    EXPECT_EQ(RaisedKey([&] { block.PrepareRead(); }), "InvalidTemporaryTableData");
    EXPECT_FALSE(block.IsReadable());
    // A row count other than the block's is refused too.
    SwapIn(block, bytes, 0, count + 1);
    EXPECT_EQ(RaisedKey([&] { block.PrepareRead(); }), "InvalidTemporaryTableData");
    // After two refusals the same block must accept intact bytes and read normally.
    SwapIn(block, bytes, 0, count);
    block.SetFlushed(true);
    block.PrepareRead();
    ExpectRows(block, 0, rows);
    int64_t length = -1;
    // Once a flushed block has been decoded it offers no encoded bytes: the -1 is replaced by 0.
    block.GetBuffer(length);
    EXPECT_EQ(length, 0);
}

TEST_F(RowBlockTest, DamagedPlainRowsAreRefused)
{
    MakeLayout(false);
    RowBlock block(*m_layout);
    block.PrepareWrite();
    Fill(block, 4);
    int64_t length = 0;
    unsigned char* bytes = block.GetBuffer(length);
    EXPECT_EQ(length, static_cast<int64_t>(m_layout->GetMaxBlockSize()));
    // RaisedKey gives an empty string when nothing is raised, so the undamaged rows pass.
    EXPECT_EQ(RaisedKey([&] { block.Update(0, 4); }), "");
    // Overwrites the first byte of column 3's cell in the second row: one row size to skip the
    // first row, plus the column's offset. Update must therefore look beyond the first row.
    bytes[m_layout->GetMaxRowSize() + m_layout->GetColumnProperties(3).m_offset] = 7;
    EXPECT_EQ(RaisedKey([&] { block.Update(0, 4); }), "InvalidTemporaryTableData");
    EXPECT_EQ(RaisedKey([&] { block.Update(0, m_layout->GetRowsPerBlock() + 1); }), "InvalidTemporaryTableData");
}

TEST_F(RowBlockTest, ReadingBetweenCellsDoesNotMoveTheRowBeingWritten)
{
    MakeLayout(false);
    RowBlock block(*m_layout);
    block.PrepareWrite();
    ASSERT_TRUE(block.AppendRow());
    block.WriteData(1, "first", 5);
    ASSERT_TRUE(block.AppendRow());
    block.WriteData(1, "second", 6);
    // Reads row 0 while row 1 is still being written. The next WriteData must still go to row 1,
    // and row 0 must keep its null in column 0.
    EXPECT_EQ(Read(block, 0, 1), Cell("first"));
    // The length is given because the text contains zero bytes; the four bytes are the integer 7
    // with its lowest byte first.
    block.WriteData(0, "\x07\0\0\0", 4);
    EXPECT_EQ(Read(block, 1, 0), BytesOf<int32_t>(7));
    EXPECT_EQ(Read(block, 0, 0), Cell());
}

TEST_F(RowBlockTest, ResetEmptiesTheBlock)
{
    MakeLayout(true);
    RowBlock block(*m_layout);
    // A new block has neither rows to read nor an encoder to finish, so both calls raise.
    EXPECT_EQ(RaisedKey([&] { block.PrepareRead(); }), "InvalidOperation");
    EXPECT_EQ(RaisedKey([&] { block.Serialize(); }), "InvalidOperation");
    block.PrepareWrite();
    Fill(block, 3);
    block.Serialize();
    RowBlock next(*m_layout);
    // The encoder is handed on and the block made readable first, so that Reset starts from a
    // block in use and must clear its rows and its readable state.
    next.TransferSlick(block);
    block.PrepareRead();
    block.Reset();
    EXPECT_EQ(block.GetNumRows(), 0u);
    EXPECT_FALSE(block.IsReadable());
    EXPECT_FALSE(block.IsWritable());
    EXPECT_FALSE(block.IsFlushed());
}
