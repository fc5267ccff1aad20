// The swap manager: appending into blocks under the memory budget, swapping
// resident blocks out and reading them back, resetting, trimming and handing
// blocks between stores; with and without compression, under the memory
// configuration the environment names (see swap_testing.h).
#include "DSI/TemporaryTable/SwapManager.h"

#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"
#include "DSI/TemporaryTable/RowBlock.h"

#include "ExceptionTesting.h"
#include "swap_store_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace FerrowTest;
using Tavro::DSI::MemoryManager;
using Tavro::DSI::RowBlock;
using Tavro::DSI::SwapManager;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SwapEnvironment());

// Expectations that differ between memory configurations branch on the manager's own answer, so
// the same test bodies hold under strategies 1, 2 and 3.
bool Swaps()
{
    return MemoryManager::GetInstance()->CanSwap();
}

// The parameter chooses compression. TEST_P bodies pass it on through GetParam(); TEST_F bodies on
// this fixture have no parameter, must not call GetParam(), and pick the block kind themselves.
class SwapManagerTest : public ::testing::TestWithParam<bool>
{
protected:
    // Blocks of 3 plain rows (168 bytes); compressed blocks take what the
    // encoder fits in 200 bytes.
    std::unique_ptr<SwapManager> Make(size_t in_minBlocks, uint64_t in_cap = 4, bool in_compressed = false,
                                      size_t in_blockSize = 200)
    {
        // The raw pointer is kept so that tests can read the call counters after ownership has
        // passed to the manager. It is valid only while that manager lives, and a second Make()
        // points it at the newer manager's assistant. A cap of 0 means no cap.
        m_assistant = new CappedSwapAssistant(in_cap);
        return std::unique_ptr<SwapManager>(new SwapManager(m_context, in_blockSize, m_store.Columns(), nullptr, 0,
                                                            in_minBlocks,
                                                            AutoPtr<Tavro::DSI::ISwapAssistant>(m_assistant),
                                                            in_compressed));
    }

    // Managers are locals of the test bodies, so they are destroyed before the context and the
    // column list they were built on.
    TestMemoryContext m_context;
    SwapStore m_store;
    CappedSwapAssistant* m_assistant = nullptr; // owned by the manager
};

// The total is that of the whole process, not of one manager, so tests compare it with a value
// taken earlier or use it as a bound.
uint64_t Booked()
{
    return MemoryManager::GetInstance()->GetAllocatedMemorySize();
}

} // namespace

TEST_P(SwapManagerTest, ModelRowsReadBackInAnyOrder)
{
    // Four resident blocks at most (none under strategy 3, where the
    // budget's threshold limits them): 600 rows need far more.
    const uint64_t rows = 600;
    // Taken before the manager exists; the inner scope then destroys the manager before the total
    // is compared again.
    const uint64_t booked = Booked();
    {
        std::unique_ptr<SwapManager> manager = Make(2, MemoryManager::GetInstance()->ChooseBlockCount(4), GetParam());
        m_store.Append(*manager, 0, rows);
        EXPECT_EQ(rows, manager->GetRowCount());
        EXPECT_EQ(Swaps(), manager->HasSwapDevice());

        std::vector<uint64_t> order(rows);
        std::iota(order.begin(), order.end(), 0);
        // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        // One pointer goes through all the reads. MoveToRow takes it by reference and so sees the
        // block the previous row left there, as a cursor over the store would.
        RowBlock* block = nullptr;
        for (uint64_t row : order)
        {
            m_store.Expect(*manager, block, row);
        }
        // Appending resumes after reading, and the new rows read back too.
        m_store.Append(*manager, rows, 50);
        // The first row, the last one appended (649), the first one appended after the reads (600)
        // and one from the middle of the earlier rows.
        for (uint64_t row : {uint64_t(0), rows + 49, rows, uint64_t(301)})
        {
            m_store.Expect(*manager, block, row);
        }
    }
    EXPECT_EQ(booked, Booked());
}

TEST_P(SwapManagerTest, FirstAppendAllocatesTheMinimum)
{
    std::unique_ptr<SwapManager> manager = Make(3, 0, GetParam());
    // Construction takes no blocks; the first append does.
    EXPECT_EQ(0u, manager->GetOwnedBlockCount());
    RowBlock* block = manager->AppendRow();
    m_store.Write(*block, m_store.RowFor(0));
    EXPECT_EQ(0u, block->GetStartRowNum());
    // One of the minimum serves the first row; the encoder's cache block is
    // not counted.
    EXPECT_EQ(3u, manager->GetOwnedBlockCount());
    // With the minimum already held, the call succeeds and adds nothing.
    EXPECT_TRUE(manager->AllocateToMinimumNumberOfOwnedBlocks());
    EXPECT_EQ(3u, manager->GetOwnedBlockCount());
}

TEST_F(SwapManagerTest, SevenRowsOfThreePerBlockTakeThreeBlocks)
{
    // With swapping, a cap of 2 forces the third block to come from a swap-out. Without it the
    // same cap would make the append fail, so the cap is lifted.
    std::unique_ptr<SwapManager> manager = Make(2, Swaps() ? 2 : 0);
    // The counts below rest on this layout: 7 rows fill blocks as 3 + 3 + 1. A change to the
    // columns or the block size must keep it or change the counts.
    ASSERT_EQ(3u, manager->GetBlockProperties().GetRowsPerBlock());
    m_store.Append(*manager, 0, 7);
    EXPECT_EQ(3u, manager->GetBlockCount());
    EXPECT_EQ(7u, manager->GetRowCount());
    // The assistant allows two resident blocks: the third came by swapping.
    EXPECT_EQ(Swaps(), manager->HasSwapDevice());
    // m_releases counts only the calls that handed a block over, so 1 means that exactly one
    // resident block was given up.
    EXPECT_EQ(Swaps() ? 1u : 0u, m_assistant->m_releases);
}

TEST_P(SwapManagerTest, MoveToRowChecksTheRowAndKeepsAHoldingBlock)
{
    std::unique_ptr<SwapManager> manager = Make(2, 0, GetParam());
    m_store.Append(*manager, 0, 5);
    RowBlock* block = nullptr;
    // Five rows are numbered 0 to 4, so 5 is the first invalid number.
    EXPECT_EQ("SwapInvalidRowNum", RaisedKey([&] { manager->MoveToRow(block, 5, true); }));
    EXPECT_TRUE(manager->MoveToRow(block, 4, true));
    const uint64_t lookups = m_assistant->m_lookups;
    // The start row is in the block already held (row 3 if plain, 0 if compressed). The result is
    // false because the block did not change, and the unchanged lookup count shows that the
    // assistant was not asked.
    EXPECT_FALSE(manager->MoveToRow(block, block->GetStartRowNum(), true));
    EXPECT_EQ(lookups, m_assistant->m_lookups);
    RowBlock* before = block;
    if (GetParam())
    {
        // A compressed block took all five rows.
        EXPECT_FALSE(manager->MoveToRow(block, 0, true));
    }
    else
    {
        // Plain blocks hold rows 0 to 2 and 3 to 4, so going from row 4 to row 0 must change the
        // block.
        EXPECT_TRUE(manager->MoveToRow(block, 0, true));
        EXPECT_NE(before, block);
    }
    EXPECT_EQ(m_store.RowFor(0), m_store.Read(*block, 0));
}

TEST_P(SwapManagerTest, FinishedWritingRefusesRowsUntilReset)
{
    std::unique_ptr<SwapManager> manager = Make(2, 0, GetParam());
    m_store.Append(*manager, 0, 4);
    manager->MarkFinishedWriting(true);
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { manager->AppendRow(); }));
    manager->Reset();
    EXPECT_EQ(0u, manager->GetRowCount());
    // Numbering restarts at 0, and the released cache is made again.
    m_store.Append(*manager, 0, 8);
    RowBlock* block = nullptr;
    for (uint64_t row = 0; row < 8; ++row)
    {
        m_store.Expect(*manager, block, row);
    }
}

TEST_P(SwapManagerTest, ResetKeepsBlocksAndFreePoolTrimsToTheMinimum)
{
    const uint64_t booked = Booked();
    // Smaller blocks of 120 bytes spread the 40 rows over more of them, and no cap is set, so the
    // store grows past its minimum of 2 and FreePool has something to trim.
    std::unique_ptr<SwapManager> manager = Make(2, 0, GetParam(), 120);
    m_store.Append(*manager, 0, 40);
    const size_t owned = manager->GetOwnedBlockCount();
    ASSERT_GT(owned, 2u);
    const uint64_t charged = Booked();
    manager->Reset();
    // Reset drops the rows but keeps both the blocks and their charge, ready for the next fill.
    EXPECT_EQ(owned, manager->GetOwnedBlockCount());
    EXPECT_EQ(charged, Booked());
    manager->FreePool();
    EXPECT_EQ(2u, manager->GetOwnedBlockCount());
    const uint64_t perBlock = manager->GetBlockProperties().GetBlockMemory();
    // Plain, two blocks stay charged; compressed, three, because the encoder's cache block is
    // charged but left out of the owned count.
    EXPECT_EQ(booked + (2 + (GetParam() ? 1 : 0)) * perBlock, Booked());
    // Blocks in service are never freed.
    m_store.Append(*manager, 0, 40);
    const size_t inUse = manager->GetOwnedBlockCount();
    manager->FreePool();
    // How many blocks are spare at this point is left open, so the count is only held between the
    // minimum and what was owned before.
    EXPECT_LE(2u, manager->GetOwnedBlockCount());
    EXPECT_GE(inUse, manager->GetOwnedBlockCount());
}

TEST_P(SwapManagerTest, AppendingAndReadingAlternateWithResetsBetween)
{
    // Reading an older block while the last one is still being filled, then
    // appending again: the last block must hand its encoder on, or the next
    // block's image carries its rows.
    std::unique_ptr<SwapManager> manager = Make(2, 0, GetParam(), 120);
    for (int round = 0; round < 3; ++round)
    {
        m_store.Append(*manager, 0, 30);
        // A new pointer for each round, since the one from the last round names a block that Reset
        // has emptied.
        RowBlock* block = nullptr;
        // Reading row 0 turns to the oldest block while the last one is still open for appending.
        m_store.Expect(*manager, block, 0);
        m_store.Append(*manager, 30, 30);
        m_store.Expect(*manager, block, 2);
        m_store.Append(*manager, 60, 5);
        for (uint64_t row = 0; row < 65; ++row)
        {
            m_store.Expect(*manager, block, row);
        }
        // Reset while a block is still being filled.
        m_store.Append(*manager, 65, 3);
        manager->Reset();
    }
}

TEST_P(SwapManagerTest, ColumnsNotWrittenReadAsNullInReusedBlocks)
{
    std::unique_ptr<SwapManager> manager = Make(2, 0, GetParam());
    // Values go into all three columns first, so that a reused block has old contents that could
    // show through.
    m_store.Append(*manager, 0, 12);
    manager->Reset();
    for (int32_t row = 0; row < 12; ++row)
    {
        // Only column 0 is written; the other two cells must read as NULL and not as what the
        // earlier fill left there.
        manager->AppendRow()->WriteData(0, &row, sizeof row);
    }
    RowBlock* block = nullptr;
    for (uint64_t row = 0; row < 12; ++row)
    {
        manager->MoveToRow(block, row, true);
        const ModelRow expected = {RowBlockTesting::BytesOf(static_cast<int32_t>(row)), Cell(), Cell()};
        ASSERT_EQ(expected, m_store.Read(*block, row)) << row;
    }
}

TEST_F(SwapManagerTest, TransferStopsAtTheMinimum)
{
    std::unique_ptr<SwapManager> source = Make(2, 0);
    m_store.Append(*source, 0, 1);
    std::unique_ptr<SwapManager> destination = Make(1, 0);
    // One append brought the source to its minimum of 2 blocks, so giving one away would leave it
    // with too few.
    EXPECT_FALSE(source->TransferBlock(*destination));
    EXPECT_EQ(2u, source->GetOwnedBlockCount());
}

TEST_P(SwapManagerTest, TransferMovesBlocksAndTheirCharge)
{
    std::unique_ptr<SwapManager> source = Make(2, 0, GetParam(), 120);
    m_store.Append(*source, 0, 30);
    source->Reset();
    const size_t owned = source->GetOwnedBlockCount();
    // The transfer needs at least 7 blocks: 4 for the destination, 1 for a compressed
    // destination's encoder cache, and the 2 the source must keep.
    ASSERT_GT(owned, 6u);
    std::unique_ptr<SwapManager> destination = Make(1, 0, GetParam(), 120);
    const uint64_t booked = Booked();
    EXPECT_TRUE(source->TransferBlocksUntilDestinationReachesNumber(*destination, 4));
    EXPECT_EQ(4u, destination->GetOwnedBlockCount());
    // A compressed destination first takes a block for its encoder's cache.
    EXPECT_EQ(owned - 4 - (GetParam() ? 1 : 0), source->GetOwnedBlockCount());
    // Blocks take their charge along, so the total of the process does not move.
    EXPECT_EQ(booked, Booked());
    m_store.Append(*destination, 0, 8);
    RowBlock* block = nullptr;
    for (uint64_t row = 0; row < 8; ++row)
    {
        m_store.Expect(*destination, block, row);
    }
    source.reset();
    // The destination holds the moved charge; the source's went with it.
    EXPECT_LE(4 * destination->GetBlockProperties().GetBlockMemory(), Booked());
}

TEST_P(SwapManagerTest, TransferConstructorMakesAStoreOfTheSameLayout)
{
    std::unique_ptr<SwapManager> source = Make(2, 0, GetParam(), 120);
    m_store.Append(*source, 0, 30);
    source->MarkFinishedWriting(false);
    const uint64_t booked = Booked();
    {
        SwapManager copy(*source, 3);
        // The new store takes three blocks from the source but none of its rows, and numbers its
        // own from 0.
        EXPECT_EQ(3u, copy.GetOwnedBlockCount());
        EXPECT_EQ(0u, copy.GetRowCount());
        m_store.Append(copy, 0, 12);
        RowBlock* block = nullptr;
        m_store.Expect(copy, block, 11);
        // The source reads on.
        RowBlock* sourceBlock = nullptr;
        m_store.Expect(*source, sourceBlock, 29);
    }
    // One-sided on purpose: blocks the copy took go away with it, so the total may end lower than
    // before, but not higher.
    EXPECT_GE(booked, Booked());
}

TEST_F(SwapManagerTest, DeviceBufferRefusesEmptyAndHugeImages)
{
    // The using declaration makes the static buffer function callable from the test. No Probe is
    // ever created, so the overrides can stay empty.
    class Probe : public Tavro::DSI::SwapDevice
    {
    public:
        void FlushBlock(RowBlock&) override {}
        void ReadBlock(uint64_t, RowBlock&, uint64_t&, uint32_t&) override {}
        void Reset() override {}
        using SwapDevice::GetRowBlockBuffer;
    };
    std::unique_ptr<SwapManager> manager = Make(1, 0, true);
    RowBlock block(manager->GetBlockProperties());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { Probe::GetRowBlockBuffer(*manager, block, 0); }));
    // The size is 2,147,483,648, one more than a signed 32-bit integer holds. The cast must come
    // before the shift, or the shift itself would overflow an int.
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { Probe::GetRowBlockBuffer(*manager, block, int64_t(1) << 31); }));
    EXPECT_NE(nullptr, Probe::GetRowBlockBuffer(*manager, block, 10));
}

TEST_F(SwapManagerTest, RunningOutWithoutSwappingIsAMemoryError)
{
    if (Swaps())
    {
        GTEST_SKIP() << "only memory strategy 1 never swaps";
    }
    // The assistant allows two resident blocks and nothing may be swapped.
    std::unique_ptr<SwapManager> manager = Make(1, 2);
    // Six rows fill the two allowed blocks of three, so the next append needs a third block that
    // cannot be had.
    m_store.Append(*manager, 0, 6);
    EXPECT_EQ("DSIMemAllocErr", RaisedKey([&] { manager->AppendRow(); }));
    EXPECT_FALSE(manager->HasSwapDevice());
    // A failed append leaves the store usable.
    EXPECT_EQ("DSIMemAllocErr", RaisedKey([&] { manager->AppendRow(); }));
    RowBlock* block = nullptr;
    m_store.Expect(*manager, block, 5);
}

TEST_P(SwapManagerTest, RowsOfAFailedSwapOutStayReadable)
{
    if (!Swaps() || SwapEnvironment::Encrypts())
    {
        GTEST_SKIP() << "needs swap files written through to the quota";
    }
    std::unique_ptr<SwapManager> manager = Make(1, 2, GetParam());
    // The limit belongs to the process, so it is saved here and put back before the rows are read,
    // which may swap again, and before other tests run.
    const uint64_t limit = Tavro::Support::SwapFile::GetSwapFileLimit();
    // A quota smaller than one image: the first swap-out fails.
    Tavro::Support::SwapFile::SetSwapFileLimit(16);
    uint64_t appended = 0;
    std::string key;
    // The bound ends the loop if no append ever fails; the key is then still empty and the check
    // after the loop reports it.
    while (key.empty() && appended < 200)
    {
        // Plain, six rows fill the two allowed blocks, so the seventh is the first to need a
        // swap-out. A failed row is not counted, and only rows that were stored are read back.
        key = RaisedKey([&] { m_store.Write(*manager->AppendRow(), m_store.RowFor(appended)); });
        if (key.empty())
        {
            ++appended;
        }
    }
    Tavro::Support::SwapFile::SetSwapFileLimit(limit);
    EXPECT_EQ("SwapFileErr", key);
    RowBlock* block = nullptr;
    for (uint64_t row = 0; row < appended; ++row)
    {
        m_store.Expect(*manager, block, row);
    }
}

// Runs every TEST_P of the fixture twice, including the one defined after this line, since the
// tests are expanded only when the program starts.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, SwapManagerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info)
                         { return in_info.param ? "Compressed" : "Plain"; });

// Short values in a text column declared wide (VARCHAR(255) in UTF-8: cells
// of 1,020 bytes) spilled to the swap files: every row reads back, and the
// files take bytes near what the values hold, not the width their cells
// reserve.
TEST_P(SwapManagerTest, ShortValuesInWideCellsCostTheSwapFilesTheirOwnBytes)
{
    if (!Swaps())
    {
        GTEST_SKIP() << "memory strategy 1 never swaps";
    }
    RowBlockTesting::ColumnMaker maker;
    std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
    columns.push_back(maker.Make(SQL_VARCHAR, 255));
    columns.push_back(maker.Make(SQL_INTEGER));
    const std::unique_ptr<Tavro::DSI::DSIResultSetColumns> list = maker.List(std::move(columns));
    m_assistant = new CappedSwapAssistant(MemoryManager::GetInstance()->ChooseBlockCount(4));
    // The block must be far larger than the fixture's 200 bytes, as one row's cells alone take
    // 1,020 + 4 bytes. The 5,000 rows would need over 5 MB at full width, more than the default
    // budget of 1 MiB.
    SwapManager manager(m_context, 65536, list.get(), nullptr, 0, 2, AutoPtr<Tavro::DSI::ISwapAssistant>(m_assistant),
                        GetParam());
    const auto valueOf = [](uint64_t in_row) {
        std::string value(20, 'a');
        for (size_t at = 0; at < value.size(); ++at)
        {
            // Row 1 begins with h, i, l (offsets 7, 8, 11). The pattern repeats every 26 rows, so
            // it is the integer column that tells such rows apart.
            value[at] = static_cast<char>('a' + (in_row * 7 + at * at) % 26);
        }
        return value;
    };
    const uint64_t rows = 5000;
    const uint64_t rawBytes = rows * (20 + sizeof(int32_t));
    // The counter runs on for the whole process, so only the difference belongs to this test.
    const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
    for (uint64_t row = 0; row < rows; ++row)
    {
        RowBlock* block = manager.AppendRow();
        const std::string value = valueOf(row);
        const int32_t number = static_cast<int32_t>(row);
        block->WriteData(0, value.data(), static_cast<uint32_t>(value.size()));
        block->WriteData(1, &number, sizeof number);
    }
    std::vector<uint64_t> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    RowBlock* block = nullptr;
    for (const uint64_t row : order)
    {
        manager.MoveToRow(block, row, true);
        ASSERT_NE(nullptr, block);
        uint32_t length = 0;
        const unsigned char* text = block->GetCellBuffer(length, 0, row);
        ASSERT_EQ(valueOf(row), std::string(reinterpret_cast<const char*>(text), length)) << "row " << row;
        const unsigned char* number = block->GetCellBuffer(length, 1, row);
        ASSERT_EQ(RowBlockTesting::BytesOf(static_cast<int32_t>(row)),
                  std::string(reinterpret_cast<const char*>(number), length))
            << "row " << row;
    }
    const uint64_t written = Tavro::Support::SwapFile::GetBytesWritten() - writtenBefore;
    // Without this lower bound the next check would also pass if nothing had been swapped.
    EXPECT_LT(0u, written) << "the rows never left memory";
    // The values take 5,000 × 24 = 120,000 bytes, so the limit is 360,000, while writing the cells
    // at full width once would take over 5,000,000.
    EXPECT_GT(3 * rawBytes, written) << "the swap files took the cells' width";
}
