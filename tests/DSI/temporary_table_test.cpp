// Temporary tables: rows written and read back through the result interface
// under the memory configuration the environment names (see swap_testing.h),
// the cursor's moves, long values kept apart beyond their first bytes, and
// the long-data cache with its table.
#include "DSI/TemporaryTable/TemporaryTable.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "Support/AttributeData.h"

#include "ExceptionTesting.h"
#include "temporary_table_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>

using namespace FerrowTest;
using namespace RowBlockTesting;
using Tavro::DSI::DSIDirection;
using Tavro::DSI::LongDataCache;
using Tavro::DSI::LongDataCacheTable;
using Tavro::DSI::MemoryManager;
using Tavro::DSI::TemporaryTable;
using Tavro::DSI::TemporaryTableInfo;

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SwapEnvironment());

using Cell = std::optional<std::string>;
const uint64_t NO_ROW = std::numeric_limits<uint64_t>::max();

// Rows of a number, a short text and a long text.
class TableTest : public ::testing::Test
{
protected:
    TableTest()
    {
        std::vector<AutoPtr<IColumn>> columns;
        columns.push_back(m_maker.Make(SQL_INTEGER));
        columns.push_back(m_maker.Make(SQL_VARCHAR, 30));
        columns.push_back(m_maker.Make(SQL_LONGVARCHAR, 0, L"notes"));
        m_columns = m_maker.List(std::move(columns));
        m_binary = m_maker.Factory().CreateNewSqlTypeMetadata(SQL_VARBINARY);
        m_attached = m_maker.Factory().CreateNewSqlTypeMetadata(SQL_VARBINARY, false, TDW_BUFFER_ATTACHED);
    }

    std::unique_ptr<ModelTable> Make(bool in_compressed, size_t in_blockSize = 1024)
    {
        return MakeModelTable(m_context, m_columns.get(), in_compressed, in_blockSize,
                              MemoryManager::GetInstance()->ChooseBlockCount(4));
    }

    void Write(TemporaryTable& io_table, uint16_t in_column, const Cell& in_cell)
    {
        BytesData data(m_binary.Get());
        if (in_cell)
        {
            data.Set(*in_cell);
        }
        else
        {
            data.SetNull(true);
        }
        io_table.WriteData(in_column, &data, 0);
    }

    void AppendRow(TemporaryTable& io_table, const std::vector<Cell>& in_row)
    {
        io_table.AppendRow();
        for (uint16_t column = 0; column < in_row.size(); ++column)
        {
            Write(io_table, column, in_row[column]);
        }
    }

    // A piece of the current row's cell, and whether more remains.
    std::pair<Cell, bool> Piece(TemporaryTable& io_table, uint16_t in_column, int64_t in_offset, int64_t in_maxSize,
                                bool in_attached = false)
    {
        BytesData data(in_attached ? m_attached.Get() : m_binary.Get());
        const bool more = io_table.RetrieveData(in_column, &data, in_offset, in_maxSize);
        return {data.IsNull() ? Cell() : Cell(data.Bytes()), more};
    }

    // The whole cell, read in pieces of in_pieceSize bytes.
    Cell ReadInPieces(TemporaryTable& io_table, uint16_t in_column, int64_t in_pieceSize, bool in_attached)
    {
        std::string whole;
        int64_t offset = 0;
        for (;;)
        {
            auto [piece, more] = Piece(io_table, in_column, offset, in_pieceSize, in_attached);
            if (!piece)
            {
                return Cell();
            }
            whole += *piece;
            offset += static_cast<int64_t>(piece->size());
            if (!more)
            {
                return whole;
            }
        }
    }

    TestMemoryContext m_context;
    ColumnMaker m_maker;
    std::unique_ptr<DSIResultSetColumns> m_columns;
    AutoPtr<SqlTypeMetadata> m_binary;
    AutoPtr<SqlTypeMetadata> m_attached;
};

std::string Text(size_t in_length, uint32_t in_seed)
{
    std::string text(in_length, ' ');
    for (size_t i = 0; i < in_length; ++i)
    {
        text[i] = static_cast<char>('a' + (in_seed + i * 7) % 26);
    }
    return text;
}

std::vector<Cell> ModelRow(uint64_t in_row)
{
    std::mt19937 random(static_cast<uint32_t>(in_row) * 7919u + 3u);
    std::vector<Cell> row;
    row.push_back(BytesOf(static_cast<int32_t>(in_row)));
    row.push_back(random() % 7 == 0 ? Cell() : Cell(Text(random() % 31, random())));
    // Long values around the cached prefix, some of it exactly.
    const uint32_t kind = random() % 8;
    if (0 == kind)
    {
        row.push_back(Cell());
    }
    else if (1 == kind)
    {
        row.push_back(Text(TemporaryTable::GetMaxCachedLOBSize(), random()));
    }
    else
    {
        row.push_back(Text(random() % 700, random()));
    }
    return row;
}

class TableModelTest : public TableTest, public ::testing::WithParamInterface<bool>
{
};

} // namespace

TEST_P(TableModelTest, ModelRowsReadBackInRandomOrder)
{
    const uint64_t rows = 800;
    const uint64_t booked = MemoryManager::GetInstance()->GetAllocatedMemorySize();
    {
        std::unique_ptr<ModelTable> table = Make(GetParam());
        for (uint64_t row = 0; row < rows; ++row)
        {
            const std::string key = RaisedKey([&] { AppendRow(*table, ModelRow(row)); });
            ASSERT_EQ("", key) << row;
        }
        EXPECT_EQ(rows, table->Size());
        EXPECT_EQ(MemoryManager::GetInstance()->CanSwap(), table->Swapped());

        std::vector<uint64_t> order(rows);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        for (size_t i = 0; i < order.size(); ++i)
        {
            const uint64_t row = order[i];
            ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_ABSOLUTE, static_cast<int64_t>(row)));
            const std::vector<Cell> expected = ModelRow(row);
            ASSERT_EQ(expected[0], Piece(*table, 0, 0, -1).first) << row;
            ASSERT_EQ(expected[1], Piece(*table, 1, 0, -1).first) << row;
            // Whole, and in pieces that cross the cached prefix, into owned
            // and attached holders.
            ASSERT_EQ(expected[2], Piece(*table, 2, 0, -1, 0 == i % 2).first) << row;
            ASSERT_EQ(expected[2], ReadInPieces(*table, 2, 100, 1 == i % 2)) << row;
        }
        // Forward to the end once more.
        ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_FIRST, 0));
        uint64_t seen = 1;
        while (table->Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            ASSERT_EQ(ModelRow(seen)[0], Piece(*table, 0, 0, -1).first);
            ++seen;
        }
        EXPECT_EQ(rows, seen);
    }
    EXPECT_EQ(booked, MemoryManager::GetInstance()->GetAllocatedMemorySize());
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, TableModelTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info)
                         { return in_info.param ? "Compressed" : "Plain"; });

// The cursor --------------------------------------------------------------------------------------------

namespace {

struct MoveStep
{
    DSIDirection m_direction;
    int64_t m_offset;
    bool m_result;
    uint64_t m_row;
};

struct MoveCase
{
    const char* m_name;
    uint64_t m_rows;
    std::vector<MoveStep> m_steps;
};

const DSIDirection FIRST = Tavro::DSI::DSI_DIR_FIRST;
const DSIDirection LAST = Tavro::DSI::DSI_DIR_LAST;
const DSIDirection NEXT = Tavro::DSI::DSI_DIR_NEXT;
const DSIDirection PRIOR = Tavro::DSI::DSI_DIR_PRIOR;
const DSIDirection ABSOLUTE = Tavro::DSI::DSI_DIR_ABSOLUTE;
const DSIDirection RELATIVE = Tavro::DSI::DSI_DIR_RELATIVE;

} // namespace

TEST_F(TableTest, CursorMovesAsTheMatrixSays)
{
    const std::vector<MoveCase> cases = {
        {"next from the start", 5, {{NEXT, 0, true, 0}, {NEXT, 0, true, 1}, {NEXT, 9, true, 2}}},
        {"past the end stays on the last row", 5, {{LAST, 0, true, 4}, {NEXT, 0, false, 4}, {PRIOR, 0, true, 3}}},
        {"absolute beyond the end", 5, {{ABSOLUTE, 7, false, 4}, {ABSOLUTE, 2, true, 2}}},
        {"relative as the first move", 5, {{RELATIVE, 3, true, 2}, {RELATIVE, -2, true, 0}, {RELATIVE, 0, true, 0}}},
        {"relative 0 as the first move", 5, {{RELATIVE, 0, false, 0}, {RELATIVE, 4, true, 4}, {RELATIVE, 1, false, 4}}},
        {"prior on row 0", 5, {{FIRST, 0, true, 0}, {PRIOR, 0, false, 0}, {RELATIVE, -3, false, 0}}},
        {"prior as the first move", 5, {{PRIOR, 0, false, 0}, {NEXT, 0, true, 1}}},
        {"empty: next twice", 0, {{NEXT, 0, false, 0}, {NEXT, 0, false, NO_ROW}, {RELATIVE, 1, false, NO_ROW}}},
        {"empty: every direction", 0,
         {{PRIOR, 0, false, 0}, {FIRST, 0, false, 0}, {LAST, 0, false, 0}, {RELATIVE, -1, false, 0},
          {ABSOLUTE, 0, false, NO_ROW}}},
    };
    for (const MoveCase& moveCase : cases)
    {
        SCOPED_TRACE(moveCase.m_name);
        std::unique_ptr<ModelTable> table = Make(false, 64);
        for (uint64_t row = 0; row < moveCase.m_rows; ++row)
        {
            AppendRow(*table, ModelRow(row));
        }
        for (const MoveStep& step : moveCase.m_steps)
        {
            ASSERT_EQ(step.m_result, table->Move(step.m_direction, step.m_offset)) << step.m_direction;
            ASSERT_EQ(step.m_row, table->GetCurrentRow()) << step.m_direction;
            if (step.m_result)
            {
                EXPECT_EQ(ModelRow(step.m_row)[0], Piece(*table, 0, 0, -1).first);
            }
        }
        if (0 == moveCase.m_rows)
        {
            EXPECT_EQ("CannotAccessDataWithCursor", RaisedKey([&] { Piece(*table, 0, 0, -1); }));
        }
    }
}

TEST_F(TableTest, UnsupportedDirectionsAndNegativeSteps)
{
    std::unique_ptr<ModelTable> table = Make(false);
    AppendRow(*table, ModelRow(0));
    const std::string key = "TempTableTraverseDirNotSupported";
    EXPECT_EQ(key, RaisedKey([&] { table->Move(static_cast<DSIDirection>(5), 0); }));
    EXPECT_EQ(key, RaisedKey([&] { table->Move(ABSOLUTE, -1); }));
    ASSERT_TRUE(table->Move(FIRST, 0));
    EXPECT_EQ(key, RaisedKey([&] { table->Move(static_cast<DSIDirection>(7), 0); }));
    EXPECT_EQ(key, RaisedKey([&] { table->Move(ABSOLUTE, -1); }));
    // The smallest step backwards is a step like any other.
    EXPECT_FALSE(table->Move(RELATIVE, std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(0u, table->GetCurrentRow());
}

TEST_F(TableTest, ResultInterfaceAndClosing)
{
    std::unique_ptr<ModelTable> table = Make(true);
    EXPECT_EQ(Tavro::DSI::RESULT_SET, table->GetResultType());
    EXPECT_TRUE(table->HasRowCount());
    EXPECT_EQ(m_columns.get(), table->GetSelectColumns());
    std::set<uint32_t> needed;
    EXPECT_FALSE(table->IsBulkFetchSupported(needed));
    EXPECT_EQ("FuncNotSupported", RaisedKey([&] { table->BulkFetch(1, {}); }));

    EXPECT_EQ("CannotAccessDataWithCursor", RaisedKey([&] { Write(*table, 0, Cell("x")); }));
    for (uint64_t row = 0; row < 20; ++row)
    {
        AppendRow(*table, ModelRow(row));
    }
    uint64_t count = 0;
    EXPECT_TRUE(table->GetRowCount(count));
    EXPECT_EQ(20u, count);
    EXPECT_EQ(20u, table->GetRowCount());
    // The row just appended reads back before any move.
    EXPECT_EQ(ModelRow(19)[1], Piece(*table, 1, 0, -1).first);

    table->CloseCursor();
    EXPECT_EQ(0u, table->Size());
    EXPECT_EQ("CannotAccessDataWithCursor", RaisedKey([&] { Piece(*table, 0, 0, -1); }));
    AppendRow(*table, ModelRow(7));
    EXPECT_EQ(0u, table->GetCurrentRow());
    ASSERT_TRUE(table->Move(NEXT, 0));
    EXPECT_EQ(ModelRow(7)[2], ReadInPieces(*table, 2, 64, false));
}

TEST_F(TableTest, WritingChecksTheColumnTheOffsetAndTheRow)
{
    std::unique_ptr<ModelTable> table = Make(false);
    AppendRow(*table, ModelRow(0));
    BytesData data(m_binary.Get());
    data.Set("abc");
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { table->WriteData(3, &data, 0); }));
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { table->WriteData(1, &data, 2); }));
    data.SetNull(true);
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { table->WriteData(2, &data, 1); }));
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { Piece(*table, 3, 0, -1); }));
    // A row already read is not written again.
    ASSERT_TRUE(table->Move(FIRST, 0));
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { Write(*table, 1, Cell("x")); }));
}

TEST_F(TableTest, LongValuesBeyondTheCachedBytesComeFromTheSource)
{
    std::unique_ptr<ModelTable> table = Make(false);
    const std::string value = Text(300, 3);
    AppendRow(*table, {BytesOf<int32_t>(0), Cell("a"), value});
    AppendRow(*table, {BytesOf<int32_t>(1), Cell("b"), Cell()});
    AppendRow(*table, {BytesOf<int32_t>(2), Cell("c"), Text(100, 5)});
    // Copied in one piece, as the retrieve size is larger; the value its
    // cell holds whole stays in the row alone.
    EXPECT_EQ(std::vector<size_t>({300}), table->Cache().m_pieces);
    ASSERT_TRUE(table->Move(FIRST, 0));

    auto first = Piece(*table, 2, 0, 100);
    EXPECT_EQ(value.substr(0, 100), *first.first);
    EXPECT_TRUE(first.second);
    auto tail = Piece(*table, 2, 256, -1);
    EXPECT_EQ(value.substr(256), *tail.first);
    EXPECT_FALSE(tail.second);
    auto limited = Piece(*table, 2, 256, 10);
    EXPECT_EQ(value.substr(256, 10), *limited.first);
    EXPECT_TRUE(limited.second);
    // Past the end there is nothing, not a failure.
    for (int64_t offset : {300, 301, 5000})
    {
        auto past = Piece(*table, 2, offset, -1);
        EXPECT_EQ(Cell(""), past.first) << offset;
        EXPECT_FALSE(past.second);
    }

    ASSERT_TRUE(table->Move(NEXT, 0));
    EXPECT_EQ(Cell(), Piece(*table, 2, 0, -1).first);
    EXPECT_EQ(Cell(), Piece(*table, 2, 300, -1).first);

    ASSERT_TRUE(table->Move(NEXT, 0));
    EXPECT_EQ(Text(100, 5), *Piece(*table, 2, 0, -1).first);
    EXPECT_EQ(Cell(""), Piece(*table, 2, 100, -1).first);
    EXPECT_EQ(Cell(""), Piece(*table, 2, 150, 10).first);
}

// The long-data cache -------------------------------------------------------------------------------------

namespace {

// A cache over one value, delivered in pieces of the retrieve size.
class ValueCache : public LongDataCache
{
public:
    bool RetrieveSourceDataToCache(uint16_t, SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override
    {
        return ServePiece(m_value, io_data, in_offset, in_maxSize, m_pieces);
    }

    std::string m_value;
    std::vector<size_t> m_pieces;
};

std::pair<int64_t, int64_t> KeyOf(SqlData* in_key)
{
    int64_t parts[2];
    EXPECT_EQ(16u, in_key->GetLength());
    std::memcpy(parts, in_key->GetBuffer(), sizeof parts);
    return {parts[0], parts[1]};
}

class LongDataCacheTest : public TableTest
{
protected:
    // Caches the value; returns a copy of its key.
    std::string Cache(const std::string& in_value)
    {
        m_cache.m_value = in_value;
        BytesData scratch(m_binary.Get());
        SqlData* key = m_cache.WriteData(0, &scratch);
        return std::string(static_cast<const char*>(key->GetBuffer()), key->GetLength());
    }

    std::pair<Cell, bool> Read(const std::string& in_key, int64_t in_offset, int64_t in_maxSize,
                               bool in_attached = false)
    {
        BytesData key(m_binary.Get());
        key.Set(in_key);
        BytesData data(in_attached ? m_attached.Get() : m_binary.Get());
        const bool more = m_cache.RetrieveData(&key, &data, in_offset, in_maxSize);
        return {data.IsNull() ? Cell() : Cell(data.Bytes()), more};
    }

    ValueCache m_cache;
};

} // namespace

TEST_F(LongDataCacheTest, ValuesAreCopiedInPiecesAndKeyedByLengthAndPosition)
{
    ASSERT_EQ(65532, m_cache.GetRetrieveSize());
    const std::string first = Cache(Text(10, 1));
    const std::string value = Text(131164, 2);
    const std::string second = Cache(value);
    EXPECT_EQ(std::vector<size_t>({10, 65532, 65532, 100}), m_cache.m_pieces);
    BytesData key(m_binary.Get());
    key.Set(second);
    EXPECT_EQ(std::make_pair(int64_t(131164), int64_t(10)), KeyOf(&key));
    key.Set(Cache("xyz"));
    EXPECT_EQ(std::make_pair(int64_t(3), int64_t(10 + 131164)), KeyOf(&key));
    EXPECT_EQ(Cell(value), Read(second, 0, -1).first);
    EXPECT_EQ(Cell(Text(10, 1)), Read(first, 0, -1, true).first);
}

TEST_F(LongDataCacheTest, PiecesAtTheEdgesOfAValue)
{
    const std::string value = Text(300, 4);
    const std::string key = Cache(value);
    const std::string empty = Cache("");
    struct Case
    {
        std::string m_key;
        int64_t m_offset;
        int64_t m_maxSize;
        std::string m_bytes;
        bool m_more;
    };
    const std::vector<Case> cases = {
        {key, 256, -1, value.substr(256), false}, {key, 256, 10, value.substr(256, 10), true},
        {key, 299, 1, value.substr(299), false},  {key, 0, 300, value, false},
        {key, 300, -1, "", false},                {key, 1000, 5, "", false},
        {empty, 0, -1, "", false},                {empty, 0, 10, "", false},
    };
    for (const Case& c : cases)
    {
        for (bool attached : {false, true})
        {
            auto [bytes, more] = Read(c.m_key, c.m_offset, c.m_maxSize, attached);
            EXPECT_EQ(Cell(c.m_bytes), bytes) << c.m_offset << " " << c.m_maxSize;
            EXPECT_EQ(c.m_more, more) << c.m_offset << " " << c.m_maxSize;
        }
    }
    BytesData nullKey(m_binary.Get());
    nullKey.SetNull(true);
    BytesData data(m_binary.Get());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { m_cache.RetrieveData(&nullKey, &data, 0, -1); }));
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { m_cache.RetrieveData(nullptr, &data, 0, -1); }));
}

// The memory limit's room, taken whole until the holder goes.
class HeldMemory
{
public:
    HeldMemory()
    {
        MemoryManager& manager = *MemoryManager::GetInstance();
        for (Tavro::DSI::MemoryFileBlock* block = manager.AllocateMemoryFileBlock(BLOCK); nullptr != block;
             block = manager.AllocateMemoryFileBlock(BLOCK))
        {
            m_blocks.emplace_back(block);
        }
    }

private:
    static constexpr size_t BLOCK = 4096;
    struct Release
    {
        void operator()(Tavro::DSI::MemoryFileBlock* in_block) const
        {
            MemoryManager::GetInstance()->ReleaseBlock(in_block);
        }
    };
    std::vector<std::unique_ptr<Tavro::DSI::MemoryFileBlock, Release>> m_blocks;
};

// Swap files are nameless from the start: their bytes show them.
uint64_t SwapBytes()
{
    return Tavro::Support::SwapFile::GetUsedSwapDiskSize();
}

TEST_F(LongDataCacheTest, ValuesStayInMemoryWithinTheLimitAndGoToTheSwapFileBeyondIt)
{
    if (1 == SwapEnvironment::Strategy())
    {
        GTEST_SKIP() << "memory only: nothing goes beyond the limit";
    }
    MemoryManager& manager = *MemoryManager::GetInstance();
    const uint64_t bookedBefore = manager.GetAllocatedMemorySize();
    const uint64_t swapBefore = SwapBytes();
    const std::string small = Text(100, 1);
    const std::string spanning = Text(150000, 2);
    const std::string late = Text(300, 3);
    {
        ValueCache cache;
        const auto cacheValue = [&cache, this](const std::string& in_value) {
            cache.m_value = in_value;
            BytesData scratch(m_binary.Get());
            SqlData* key = cache.WriteData(0, &scratch);
            return std::string(static_cast<const char*>(key->GetBuffer()), key->GetLength());
        };
        const std::string smallKey = cacheValue(small);
        EXPECT_LT(bookedBefore, manager.GetAllocatedMemorySize());
        EXPECT_EQ(swapBefore, SwapBytes());
        std::string spanningKey;
        {
            // With no room left, the rest of the value goes to the file.
            HeldMemory held;
            spanningKey = cacheValue(spanning);
        }
        EXPECT_LT(swapBefore, SwapBytes());
        const uint64_t bookedAfterSpill = manager.GetAllocatedMemorySize();
        // Room given back later changes nothing: the file's bytes stay where
        // their keys say.
        const std::string lateKey = cacheValue(late);
        EXPECT_EQ(bookedAfterSpill, manager.GetAllocatedMemorySize());

        struct Case
        {
            const std::string* m_key;
            const std::string* m_value;
            int64_t m_offset;
            int64_t m_maxSize;
        };
        const std::vector<Case> cases = {
            {&smallKey, &small, 0, -1},           {&spanningKey, &spanning, 0, -1},
            {&lateKey, &late, 0, -1},             {&spanningKey, &spanning, 65000, 1000},
            {&spanningKey, &spanning, 149990, 5}, {&smallKey, &small, 90, 20},
        };
        for (const Case& c : cases)
        {
            for (bool attached : {false, true})
            {
                BytesData key(m_binary.Get());
                key.Set(*c.m_key);
                BytesData data(attached ? m_attached.Get() : m_binary.Get());
                const bool more = cache.RetrieveData(&key, &data, c.m_offset, c.m_maxSize);
                const std::string expected = c.m_value->substr(
                    static_cast<size_t>(c.m_offset), -1 == c.m_maxSize ? std::string::npos : size_t(c.m_maxSize));
                EXPECT_EQ(expected, data.Bytes()) << c.m_value->size() << " at " << c.m_offset;
                EXPECT_EQ(c.m_offset + static_cast<int64_t>(expected.size()) < static_cast<int64_t>(c.m_value->size()),
                          more);
            }
        }
    }
    EXPECT_EQ(bookedBefore, manager.GetAllocatedMemorySize());
    EXPECT_EQ(swapBefore, SwapBytes());
}

TEST_F(LongDataCacheTest, RetrieveSizeFallsBackToOneMebibyte)
{
    for (int32_t size : {0, -5})
    {
        SwapEnvironment::Driver().SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, size);
        ValueCache cache;
        EXPECT_EQ(1048576, cache.GetRetrieveSize());
    }
    SwapEnvironment::Driver().SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 65532);
}

TEST_F(TableTest, CacheTableKeepsLongColumnsAndBookmarksItsRows)
{
    std::vector<AutoPtr<IColumn>> columns;
    columns.push_back(m_maker.Make(SQL_INTEGER));
    columns.push_back(m_maker.Make(SQL_LONGVARCHAR, 0, L"text"));
    columns.push_back(m_maker.Make(SQL_INTEGER));
    columns.push_back(m_maker.Make(SQL_LONGVARBINARY, 0, L"bytes"));
    std::unique_ptr<DSIResultSetColumns> described = m_maker.List(std::move(columns));
    AutoPtr<Tavro::DSI::LongDataCacheInfo> info = LongDataCacheTable::Prepare(described.get());
    ASSERT_EQ(2, info->m_columns->GetColumnCount());
    EXPECT_EQ((std::map<uint16_t, uint16_t>{{1, 0}, {3, 1}}), info->m_columnMap);
    tavro_wstring name;
    info->m_columns->GetColumn(1)->GetName(name);
    EXPECT_EQ("bytes", name.GetAsUTF8());

    AutoPtr<TemporaryTableInfo> tableInfo(new TemporaryTableInfo(info->m_columns.Get()));
    ModelCacheTable cache(m_context, std::move(info), std::move(tableInfo), 512,
                          AutoPtr<Tavro::DSI::ISwapAssistant>(new CappedSwapAssistant(0)), false);
    EXPECT_EQ(8u, cache.GetBookmarkSize());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { cache.GetMappedColumn(2); }));
    BytesData scratch(m_binary.Get());
    for (int row = 0; row < 8; ++row)
    {
        cache.AppendRow();
        cache.m_value = Text(10 + row, row);
        cache.WriteAllData(1, 1, &scratch);
        cache.m_value = Text(400 + row, row + 1);
        cache.WriteAllData(3, 3, &scratch);
    }
    ASSERT_TRUE(cache.Move(ABSOLUTE, 5));
    unsigned char bookmark[8];
    cache.GetBookmark(bookmark);
    EXPECT_EQ(BytesOf<uint64_t>(5), std::string(reinterpret_cast<char*>(bookmark), 8));
    ASSERT_TRUE(cache.Move(FIRST, 0));
    cache.GotoBookmark(bookmark);
    EXPECT_EQ(5u, cache.GetCurrentRow());
    EXPECT_EQ(Cell(Text(405, 6)), Piece(cache, 3, 0, -1).first);
    EXPECT_EQ(Cell(Text(15, 5)), Piece(cache, 1, 0, -1).first);
}
