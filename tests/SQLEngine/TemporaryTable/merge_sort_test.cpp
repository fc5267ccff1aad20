// The external merge sort over generated rows, compared with SQLite's ORDER
// BY on the same rows, at block counts from one to a hundred under the small
// memory budget: the order, the rows, the number of passes, residency and
// the memory booked, cancellation, and the empty and one-block managers.
#include "temporary_table_testing.h"

#include "ExceptionTesting.h"

#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETMergeSort.h"
#include "SQLEngine/ETRowComparator.h"
#include "DSI/SwapFile.h"
#include "Support/CallTimeOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using Tavro::DSI::SwapManager;
using Tavro::Support::AutoPtr;

const std::vector<int16_t> TYPES = {SQL_BIGINT, SQL_VARCHAR, SQL_INTEGER};
const uint64_t BLOCK_SIZE_HINT = 16384;
const unsigned long FAN_IN = 8;

struct SortKey
{
    uint16_t m_column;
    bool m_isAscending;
};

std::string OrderBy(const std::vector<SortKey>& in_keys, unsigned int in_nullCollation)
{
    const char* const names[] = {"big", "name", "payload"};
    std::string clause;
    for (const SortKey& key : in_keys)
    {
        clause += std::string(clause.empty() ? "" : ", ") + names[key.m_column] +
                  (key.m_isAscending ? " ASC" : " DESC") +
                  (IsNullFirst(in_nullCollation, key.m_isAscending) ? " NULLS FIRST" : " NULLS LAST");
    }
    return clause;
}

uint64_t ExpectedPasses(uint64_t in_blocks, uint64_t in_fanIn)
{
    uint64_t passes = 0;
    for (uint64_t runs = in_blocks; runs > 1; runs = (runs + in_fanIn - 1) / in_fanIn)
    {
        ++passes;
    }
    return passes;
}

class MergeSortTest : public ::testing::Test
{
protected:
    MergeSortTest() : m_columns(SortColumns(m_maker)), m_record(std::make_shared<ResidencyRecord>())
    {
        m_record->m_cap = Tavro::DSI::MemoryManager::GetInstance()->ChooseBlockCount(16);
        m_record->m_cancel = &m_cancel;
    }

    ~MergeSortTest() override
    {
        EXPECT_EQ(0u, Tavro::DSI::MemoryManager::GetInstance()->GetAllocatedMemorySize()) << "memory stays booked";
        EXPECT_TRUE(IsSwapDirectoryEmpty()) << "a swap file stays";
    }

    // The budget grants reserved blocks only: the minimum decides how many
    // blocks a merge step can read at once.
    AutoPtr<SwapManager> NewManager(size_t in_minBlocks, bool in_compress = false)
    {
        return AutoPtr<SwapManager>(
            new SwapManager(m_context, BLOCK_SIZE_HINT, m_columns.get(), nullptr, 256, in_minBlocks,
                            AutoPtr<Tavro::DSI::ISwapAssistant>(new WatchingSwapAssistant(m_record)), in_compress));
    }

    // A manager holding in_blocks full blocks of generated rows, loaded into
    // the oracle too.
    AutoPtr<SwapManager> Fill(uint64_t in_blocks, uint32_t in_seed, size_t in_minBlocks, bool in_compress = false)
    {
        AutoPtr<SwapManager> manager = NewManager(in_minBlocks, in_compress);
        // As many rows as in_blocks plain blocks hold.
        const Tavro::DSI::RowBlockProperties plain(m_columns.get(), nullptr, 256, BLOCK_SIZE_HINT, false);
        const uint64_t rows = in_blocks * plain.GetRowsPerBlock();
        m_rows = RandomRowGenerator(in_seed).Generate(SortColumnSpecs(), rows);
        AppendGeneratedRows(*manager, *m_rows);
        m_oracle.reset(new SqliteOracle());
        m_oracle->Load("t", SortColumnSpecs(), *m_rows);
        return manager;
    }

    void UseKeys(const std::vector<SortKey>& in_keys, unsigned int in_nullCollation)
    {
        std::vector<ETColumnKeyInfo> infos;
        for (const SortKey& key : in_keys)
        {
            Tavro::DSI::IColumn* column = m_columns->GetColumn(key.m_column);
            infos.push_back(
                ETColumnKeyInfo{key.m_column, column->GetMetadata(), column->GetCollation(), key.m_isAscending});
        }
        m_keySet.reset(new ETKeySet(infos, nullptr, in_nullCollation));
        m_comparator.SetKeySet(*m_keySet);
    }

    // "" when the manager's rows are SQLite's rows, their keys in SQLite's order.
    std::string CompareWithOracle(SwapManager& io_manager, const std::vector<SortKey>& in_keys,
                                  unsigned int in_nullCollation)
    {
        const OracleRows sorted = ReadManagerRows(io_manager, TYPES);
        const OracleRows expected =
            m_oracle->Query("SELECT big, name, payload FROM t ORDER BY " + OrderBy(in_keys, in_nullCollation));
        // Rows of equal keys come in any order: the key columns are
        // projected to the front for the ordered comparison.
        auto keysFirst = [&](const OracleRows& in_rows) {
            OracleRows projected;
            for (const OracleRow& row : in_rows)
            {
                OracleRow key;
                for (const SortKey& sortKey : in_keys)
                {
                    key.push_back(row[sortKey.m_column]);
                }
                projected.push_back(key);
            }
            return KeysOf(projected, in_keys.size());
        };
        std::string difference = DescribeDifference(keysFirst(sorted), keysFirst(expected), true);
        if (difference.empty())
        {
            difference = DescribeDifference(sorted, expected, false);
        }
        return difference;
    }

public:
    // A manager of plain blocks over other columns, with the fixture's
    // budget and assistant and a minimum of 3 blocks.
    AutoPtr<SwapManager> NewManagerOver(Tavro::DSI::IColumns& io_columns, size_t in_blockSize)
    {
        return AutoPtr<SwapManager>(
            new SwapManager(m_context, in_blockSize, &io_columns, nullptr, 256, 3,
                            AutoPtr<Tavro::DSI::ISwapAssistant>(new WatchingSwapAssistant(m_record)), false));
    }
    const std::atomic<bool>& Cancel() const { return m_cancel; }

protected:
    RowBlockTesting::ColumnMaker m_maker;
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    TestMemoryContext m_context;
    std::shared_ptr<ResidencyRecord> m_record;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<MemoryTypedRows> m_rows;
    std::unique_ptr<SqliteOracle> m_oracle;
    std::unique_ptr<ETKeySet> m_keySet;
    ETRowComparator m_comparator;
};

struct SortCase
{
    uint64_t m_blocks;
    // 3 as in the sorted tables: a fan-in of 3 at the least, more where
    // the budget grants more blocks; FAN_IN + 1: the fan-in is FAN_IN.
    size_t m_minBlocks;
    std::vector<SortKey> m_keys;
    unsigned int m_nullCollation;
};

TEST_F(MergeSortTest, SortsLikeSqliteAtEveryBlockCount)
{
    const std::vector<SortCase> cases = {
        {1, 3, {{0, true}}, 0},
        {2, 3, {{1, false}, {0, true}}, 1},
        {3, 9, {{0, false}, {1, true}}, 2},
        {8, 9, {{1, true}}, 4},
        {9, 9, {{0, true}, {1, false}, {2, true}}, 0},
        {100, 9, {{1, true}, {0, false}}, 1},
        {100, 3, {{0, true}, {2, false}}, 2},
    };
    for (const SortCase& sortCase : cases)
    {
        SCOPED_TRACE("blocks " + std::to_string(sortCase.m_blocks));
        AutoPtr<SwapManager> manager =
            Fill(sortCase.m_blocks, 7 + static_cast<uint32_t>(sortCase.m_blocks), sortCase.m_minBlocks);
        ASSERT_EQ(sortCase.m_blocks, manager->GetBlockCount());
        SwapManager* const before = manager.Get();
        UseKeys(sortCase.m_keys, sortCase.m_nullCollation);
        ETMergeSort sort(FAN_IN, m_comparator);
        sort.Sort(manager, m_cancel);
        ASSERT_FALSE(manager.IsNull());
        EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
        if (FAN_IN < sortCase.m_minBlocks)
        {
            EXPECT_EQ(ExpectedPasses(sortCase.m_blocks, FAN_IN), sort.GetPassCount());
        }
        else
        {
            EXPECT_LE(ExpectedPasses(sortCase.m_blocks, FAN_IN), sort.GetPassCount());
            EXPECT_GE(ExpectedPasses(sortCase.m_blocks, sortCase.m_minBlocks), sort.GetPassCount());
        }
        if (1 == sortCase.m_blocks)
        {
            EXPECT_NE(before, manager.Get()) << "one block is sorted into a new manager";
        }
        EXPECT_EQ("", CompareWithOracle(*manager, sortCase.m_keys, sortCase.m_nullCollation));
        if (0 != m_record->m_cap)
        {
            EXPECT_LE(m_record->m_mostResident, m_record->m_cap);
        }
        EXPECT_LE(m_record->m_mostAllocated, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    }
}

// Integer keys of every width and signedness order by their value, NULLs
// where the collation puts them, over several blocks and passes: the merge
// compares such keys by their bits instead of through the key's comparator.
template <typename T>
std::vector<std::string> SortedIntegers(MergeSortTest& io_test, int16_t in_sqlType, bool in_isUnsigned,
                                        bool in_isAscending, unsigned int in_nullCollation)
{
    RowBlockTesting::ColumnMaker maker;
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
    columns->AddColumn(maker.Make(in_sqlType, 0, L"c", in_isUnsigned));
    // Small blocks: the rows span many, merged 3 at a time.
    AutoPtr<SwapManager> manager = io_test.NewManagerOver(*columns, 4096);
    std::vector<std::string> expected;
    std::vector<T> values;
    const uint64_t rows = 3000;
    uint64_t nulls = 0;
    for (uint64_t row = 0; row < rows; ++row)
    {
        Tavro::DSI::RowBlock* block = manager->AppendRow();
        if (0 == row % 7)
        {
            block->WriteData(0, nullptr, 0);
            ++nulls;
            continue;
        }
        // Spread over the whole range, the extremes and both signs among them.
        const T value = (1 == row)   ? std::numeric_limits<T>::min()
                        : (2 == row) ? std::numeric_limits<T>::max()
                                     : static_cast<T>(row * 0x9E3779B97F4A7C15ULL);
        block->WriteData(0, &value, sizeof value);
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    if (!in_isAscending)
    {
        std::reverse(values.begin(), values.end());
    }
    const std::vector<std::string> nullTexts(nulls, "NULL");
    const bool isNullFirst = IsNullFirst(in_nullCollation, in_isAscending);
    if (isNullFirst)
    {
        expected = nullTexts;
    }
    for (const T value : values)
    {
        expected.push_back(std::to_string(value));
    }
    if (!isNullFirst)
    {
        expected.insert(expected.end(), nullTexts.begin(), nullTexts.end());
    }

    Tavro::DSI::IColumn* column = columns->GetColumn(0);
    ETKeySet keys({ETColumnKeyInfo{0, column->GetMetadata(), column->GetCollation(), in_isAscending}}, nullptr,
                  in_nullCollation);
    ETRowComparator comparator(keys);
    ETMergeSort sort(3, comparator);
    sort.Sort(manager, io_test.Cancel());
    EXPECT_LE(2u, sort.GetPassCount());
    std::vector<std::string> sorted;
    Tavro::DSI::RowBlock* block = nullptr;
    for (uint64_t row = 0; row < manager->GetRowCount(); ++row)
    {
        manager->MoveToRow(block, row, true);
        uint32_t length = 0;
        const unsigned char* cell = block->GetCellBuffer(length, 0, row);
        T value = 0;
        if (nullptr != cell)
        {
            std::memcpy(&value, cell, sizeof value);
        }
        sorted.push_back(nullptr == cell ? "NULL" : std::to_string(value));
    }
    if (nullptr != block)
    {
        manager->MarkFinishRetrieving(block);
    }
    EXPECT_EQ(expected.size(), sorted.size());
    return sorted == expected ? std::vector<std::string>() : sorted;
}

TEST_F(MergeSortTest, IntegerKeysOfEveryWidthSortByValue)
{
    for (const bool ascending : {true, false})
    {
        for (const unsigned int collation : {0u, 1u, 2u, 4u})
        {
            SCOPED_TRACE(std::string(ascending ? "ASC" : "DESC") + ", null collation " + std::to_string(collation));
            EXPECT_EQ(0u, (SortedIntegers<signed char>(*this, SQL_TINYINT, false, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<unsigned char>(*this, SQL_TINYINT, true, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<short>(*this, SQL_SMALLINT, false, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<unsigned short>(*this, SQL_SMALLINT, true, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<int>(*this, SQL_INTEGER, false, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<unsigned int>(*this, SQL_INTEGER, true, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<long long>(*this, SQL_BIGINT, false, ascending, collation).size()));
            EXPECT_EQ(0u, (SortedIntegers<unsigned long long>(*this, SQL_BIGINT, true, ascending, collation).size()));
        }
    }
}

TEST_F(MergeSortTest, TenBlocksAtFanInEightTakeTwoPasses)
{
    AutoPtr<SwapManager> manager = Fill(10, 3, FAN_IN + 1);
    UseKeys({{2, true}}, 1);
    ETMergeSort sort(FAN_IN, m_comparator);
    sort.Sort(manager, m_cancel);
    EXPECT_EQ(2u, sort.GetPassCount());
    EXPECT_EQ("", CompareWithOracle(*manager, {{2, true}}, 1));
}

TEST_F(MergeSortTest, CompressedBlocksSortLikeSqlite)
{
    // A compressed block takes as many rows as its encoder fits: the count
    // of blocks follows from the data.
    AutoPtr<SwapManager> manager = Fill(12, 17, 3, true);
    ASSERT_LT(1u, manager->GetBlockCount());
    UseKeys({{1, false}, {2, true}}, 4);
    ETMergeSort sort(FAN_IN, m_comparator);
    sort.Sort(manager, m_cancel);
    EXPECT_LE(1u, sort.GetPassCount());
    EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
    EXPECT_EQ("", CompareWithOracle(*manager, {{1, false}, {2, true}}, 4));
}

TEST_F(MergeSortTest, AnEmptyManagerComesBackUnchanged)
{
    AutoPtr<SwapManager> manager = NewManager(3);
    SwapManager* const before = manager.Get();
    UseKeys({{0, true}}, 0);
    ETMergeSort sort(FAN_IN, m_comparator);
    sort.Sort(manager, m_cancel);
    EXPECT_EQ(before, manager.Get());
    EXPECT_EQ(0u, manager->GetRowCount());
    EXPECT_EQ(0u, sort.GetPassCount());
}

TEST_F(MergeSortTest, SeveralBlocksWithAMinimumBelowThreeEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            AutoPtr<SwapManager> manager = Fill(2, 5, 2);
            UseKeys({{0, true}}, 0);
            ETMergeSort sort(FAN_IN, m_comparator);
            sort.Sort(manager, m_cancel);
        },
        "Assertion Failed: 3 <= (m_srcSwapMgr->GetOwnedBlockCount\\(\\)|initialMinimum)");
}

TEST_F(MergeSortTest, ACancelInThePassGivesEveryRowBack)
{
    // The sorted tables' minimum: the chunks held every block the source
    // owns when the cancel came, and reading needs them back.
    AutoPtr<SwapManager> manager = Fill(20, 11, 3);
    UseKeys({{1, true}, {2, false}}, 2);
    // Well inside the first pass: its chunks' blocks are looked up once
    // each, and the merge reads on.
    m_record->m_lookupsBeforeCancel = 12;
    {
        ETMergeSort sort(FAN_IN, m_comparator);
        EXPECT_EQ("OperationCanceled", RaisedKey([&] { sort.Sort(manager, m_cancel); }));
    }
    EXPECT_TRUE(m_cancel.load());
    ASSERT_FALSE(manager.IsNull());
    EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
    const OracleRows held = ReadManagerRows(*manager, TYPES);
    EXPECT_EQ("", DescribeDifference(held, m_oracle->Query("SELECT big, name, payload FROM t")));
}

// A single block is sorted in one go: a cancel or a passed time-out ends it
// as it ends the passes, and the source keeps every row.
TEST_F(MergeSortTest, AOneBlockSortEndsAtTheCancelAndAtTheTimeOut)
{
    struct Stop
    {
        const char* name;
        const char* key;
    };
    for (const Stop stop : {Stop{"cancel", "OperationCanceled"}, Stop{"time-out", "EngineQueryTimeOut"}})
    {
        SCOPED_TRACE(stop.name);
        AutoPtr<SwapManager> manager = Fill(1, 17, 3);
        ASSERT_EQ(1u, manager->GetBlockCount());
        UseKeys({{1, true}, {2, false}}, 2);
        m_cancel = ("cancel" == std::string(stop.name));
        {
            Tavro::Support::CallTimeOut::Scope bound(m_cancel ? 0 : 1);
            if (!m_cancel)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            }
            ETMergeSort sort(FAN_IN, m_comparator);
            EXPECT_EQ(stop.key, RaisedKey([&] { sort.Sort(manager, m_cancel); }));
        }
        m_cancel = false;
        ASSERT_FALSE(manager.IsNull());
        EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
        const OracleRows held = ReadManagerRows(*manager, TYPES);
        EXPECT_EQ("", DescribeDifference(held, m_oracle->Query("SELECT big, name, payload FROM t")));
    }
}

// Short values in a text column declared wide (VARCHAR(255) in UTF-8: cells
// of 1,020 bytes, a dozen rows a block) sorted past the small budget: the
// order is right, and each time the rows go through the swap files (spilled
// as they are appended, then once a pass) they take bytes near what the
// values hold, not the width their cells reserve.
TEST_F(MergeSortTest, ShortValuesInWideCellsSpillNearTheirOwnBytes)
{
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
    columns->AddColumn(m_maker.Make(SQL_VARCHAR, 255, L"s"));
    columns->AddColumn(m_maker.Make(SQL_INTEGER, 0, L"n"));
    AutoPtr<SwapManager> manager = NewManagerOver(*columns, BLOCK_SIZE_HINT);
    const uint64_t rows = 3000;
    std::vector<std::string> expected;
    const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
    for (uint64_t row = 0; row < rows; ++row)
    {
        // Distinct lower-case values in no order: one order under any collation.
        std::string value(20, 'a');
        uint64_t key = (row * 2654435761u) % 1000003;
        for (size_t at = 0; at < 6; ++at, key /= 26)
        {
            value[at] = static_cast<char>('a' + key % 26);
        }
        value.replace(6, 14, std::to_string(1000000000000 + row).substr(0, 14));
        Tavro::DSI::RowBlock* block = manager->AppendRow();
        const int32_t number = static_cast<int32_t>(row);
        block->WriteData(0, value.data(), static_cast<uint32_t>(value.size()));
        block->WriteData(1, &number, sizeof number);
        expected.push_back(value);
    }
    std::sort(expected.begin(), expected.end());
    const uint64_t rawBytes = rows * (20 + sizeof(int32_t));
    Tavro::DSI::IColumn* key = columns->GetColumn(0);
    m_keySet.reset(new ETKeySet({ETColumnKeyInfo{0, key->GetMetadata(), key->GetCollation(), true}}, nullptr, 0));
    m_comparator.SetKeySet(*m_keySet);
    ETMergeSort sort(FAN_IN, m_comparator);
    sort.Sort(manager, m_cancel);
    std::vector<std::string> sorted;
    for (const OracleRow& row : ReadManagerRows(*manager, {SQL_VARCHAR, SQL_INTEGER}))
    {
        sorted.push_back(row[0]);
    }
    EXPECT_EQ(expected, sorted);
    const uint64_t written = Tavro::Support::SwapFile::GetBytesWritten() - writtenBefore;
    if (Tavro::DSI::MemoryManager::GetInstance()->CanSwap())
    {
        EXPECT_LT(0u, written) << "the rows never left memory";
        EXPECT_LT(0u, sort.GetPassCount());
    }
    if (!SwapEnvironment::Encrypts())
    {
        // An encrypted file rewrites whole cipher blocks around each small
        // image it is given between reads: its bytes say nothing of the rows.
        EXPECT_GT(3 * rawBytes * (sort.GetPassCount() + 1), written) << "the swap files took the cells' width";
    }
}

// Rows that fit the budget's low-memory threshold once but not twice, merged
// over several passes, never reach a swap file: each pass reuses the blocks
// it has read for the rows it writes. Rows past the threshold still spill,
// and a cancel within a pass that reused blocks leaves every row in the
// manager. Only a budget of megabytes shows it (the run with a larger limit).
TEST_F(MergeSortTest, RowsThatFitTheBudgetStayInMemoryThroughEveryPass)
{
    Tavro::DSI::MemoryManager& memory = *Tavro::DSI::MemoryManager::GetInstance();
    if (memory.GetLowMemoryThreshold() < 8 * 1024 * 1024 || !memory.CanSwap())
    {
        GTEST_SKIP() << "the budget holds too few blocks to tell";
    }
    const Tavro::DSI::RowBlockProperties plain(m_columns.get(), nullptr, 256, BLOCK_SIZE_HINT, false);
    struct BudgetCase
    {
        const char* m_name;
        double m_shareOfThreshold;
        bool m_isCanceled;
        bool m_spills;
        // 0: a fan-in above the block count, as the sorted tables ask for
        // as many runs a step as the budget has blocks.
        unsigned long m_fanIn;
    };
    const BudgetCase cases[] = {
        {"fits once", 0.6, false, false, FAN_IN},
        {"fits once, every run asked for in one step", 0.6, false, false, 0},
        {"fits once, canceled in the second pass", 0.6, true, false, FAN_IN},
        {"past the threshold", 1.5, false, true, FAN_IN},
    };
    for (const BudgetCase& budgetCase : cases)
    {
        SCOPED_TRACE(budgetCase.m_name);
        m_record->m_cap = 0;
        const uint64_t blocks = static_cast<uint64_t>(budgetCase.m_shareOfThreshold * memory.GetLowMemoryThreshold()) /
                                plain.GetBlockMemory();
        const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
        AutoPtr<SwapManager> manager = Fill(blocks, 29, 3);
        UseKeys({{1, true}, {2, false}}, 2);
        // The first pass looks each block up once; a third of the second
        // pass's look-ups more is well inside it.
        m_record->m_lookupsBeforeCancel = budgetCase.m_isCanceled ? blocks + blocks / FAN_IN / 3 : 0;
        ETMergeSort sort(0 == budgetCase.m_fanIn ? static_cast<unsigned long>(2 * blocks) : budgetCase.m_fanIn,
                         m_comparator);
        if (budgetCase.m_isCanceled)
        {
            EXPECT_EQ("OperationCanceled", RaisedKey([&] { sort.Sort(manager, m_cancel); }));
            m_cancel = false;
            ASSERT_FALSE(manager.IsNull());
            EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
            EXPECT_EQ("", DescribeDifference(ReadManagerRows(*manager, TYPES),
                                             m_oracle->Query("SELECT big, name, payload FROM t")));
        }
        else
        {
            sort.Sort(manager, m_cancel);
            EXPECT_LE(2u, sort.GetPassCount());
            EXPECT_EQ(m_rows->m_rowCount, manager->GetRowCount());
            EXPECT_EQ("", CompareWithOracle(*manager, {{1, true}, {2, false}}, 2));
        }
        const uint64_t written = Tavro::Support::SwapFile::GetBytesWritten() - writtenBefore;
        if (budgetCase.m_spills)
        {
            EXPECT_LT(0u, written) << "rows past the threshold stayed in memory";
        }
        else
        {
            EXPECT_EQ(0u, written) << "rows that fit the budget went to a swap file";
        }
        m_record->m_lookupsBeforeCancel = 0;
    }
}

// Text keys under the binary collation compare by their first bytes before
// their whole values: values alike in those bytes, values that end within
// them or continue past them, trailing blanks and tabs (ignored: such values
// tie and the second key orders them), embedded zero bytes, bytes above
// 0x7f and NULLs sort as the collation orders them, ascending and
// descending, over several blocks and passes.
TEST_F(MergeSortTest, BinaryTextKeysSortAsTheCollationOrders)
{
    const std::vector<std::string> heads = {"", "abcdefg", "abcdefgh", "abcdefghij"};
    const std::vector<std::string> middles = {"", "a", "b", " a", "\t", std::string("\0", 1), "\xc3\xa9", "\x7f"};
    const std::vector<std::string> tails = {"", " ", "  \t"};
    std::vector<std::string> pool;
    for (const std::string& head : heads)
    {
        for (const std::string& middle : middles)
        {
            for (const std::string& tail : tails)
            {
                pool.push_back(head + middle + tail);
            }
        }
    }
    auto trimmed = [](std::string in_value) {
        while (!in_value.empty() && ((' ' == in_value.back()) || ('\t' == in_value.back())))
        {
            in_value.pop_back();
        }
        return in_value;
    };
    const uint64_t rows = 3000;
    for (const bool ascending : {true, false})
    {
        for (const unsigned int collation : {0u, 1u})
        {
            SCOPED_TRACE(std::string(ascending ? "ASC" : "DESC") + ", null collation " + std::to_string(collation));
            std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
            columns->AddColumn(m_maker.Make(SQL_VARCHAR, 32, L"s"));
            columns->AddColumn(m_maker.Make(SQL_INTEGER, 0, L"n"));
            AutoPtr<SwapManager> manager = NewManagerOver(*columns, 4096);
            // (is NULL, trimmed value, row) in the expected order.
            std::vector<std::tuple<bool, std::string, int32_t>> expected;
            for (uint64_t row = 0; row < rows; ++row)
            {
                Tavro::DSI::RowBlock* block = manager->AppendRow();
                const int32_t number = static_cast<int32_t>(row);
                if (0 == row % 11)
                {
                    block->WriteData(0, nullptr, 0);
                    expected.emplace_back(true, std::string(), number);
                }
                else
                {
                    const std::string& value = pool[(row * 7919) % pool.size()];
                    block->WriteData(0, value.data(), static_cast<uint32_t>(value.size()));
                    expected.emplace_back(false, trimmed(value), number);
                }
                block->WriteData(1, &number, sizeof number);
            }
            const bool isNullFirst = IsNullFirst(collation, ascending);
            std::sort(expected.begin(), expected.end(), [&](const auto& in_left, const auto& in_right) {
                if (std::get<0>(in_left) != std::get<0>(in_right))
                {
                    return std::get<0>(in_left) == isNullFirst;
                }
                if (std::get<1>(in_left) != std::get<1>(in_right))
                {
                    return ascending == (std::get<1>(in_left) < std::get<1>(in_right));
                }
                return std::get<2>(in_left) < std::get<2>(in_right);
            });

            Tavro::DSI::IColumn* text = columns->GetColumn(0);
            Tavro::DSI::IColumn* number = columns->GetColumn(1);
            ETKeySet keys({ETColumnKeyInfo{0, text->GetMetadata(), text->GetCollation(), ascending},
                           ETColumnKeyInfo{1, number->GetMetadata(), number->GetCollation(), true}},
                          nullptr, collation);
            ETRowComparator comparator(keys);
            ASSERT_TRUE(comparator.BindPlainLayout(manager->GetBlockProperties()));
            EXPECT_TRUE(comparator.HasPlainRowPrefix()) << "the text key has no prefix";
            ETMergeSort sort(3, comparator);
            sort.Sort(manager, Cancel());
            EXPECT_LE(2u, sort.GetPassCount());

            std::vector<std::tuple<bool, std::string, int32_t>> sorted;
            Tavro::DSI::RowBlock* block = nullptr;
            for (uint64_t row = 0; row < manager->GetRowCount(); ++row)
            {
                manager->MoveToRow(block, row, true);
                uint32_t length = 0;
                const unsigned char* cell = block->GetCellBuffer(length, 0, row);
                const std::string value =
                    (nullptr == cell) ? std::string() : std::string(reinterpret_cast<const char*>(cell), length);
                uint32_t numberLength = 0;
                int32_t rowNumber = 0;
                std::memcpy(&rowNumber, block->GetCellBuffer(numberLength, 1, row), sizeof rowNumber);
                if ((nullptr != cell) && (pool[(static_cast<uint64_t>(rowNumber) * 7919) % pool.size()] != value))
                {
                    ADD_FAILURE() << "row " << rowNumber << " lost its value";
                }
                sorted.emplace_back(nullptr == cell, trimmed(value), rowNumber);
            }
            if (nullptr != block)
            {
                manager->MarkFinishRetrieving(block);
            }
            EXPECT_TRUE(expected == sorted);
        }
    }
}

} // namespace
} // namespace FerrowTest
