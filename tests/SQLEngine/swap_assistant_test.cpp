// The engine's swap assistant: its cap, the blocks it may give up and the
// order in which it gives them up.
#include "table_testing.h"

#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETMSSwapAssistant.h"

namespace FerrowTest {
namespace {

using Tavro::DSI::RowBlock;
using Tavro::DSI::RowBlockProperties;
using Tavro::SQLEngine::ETMSSwapAssistant;
using Tavro::Support::AutoPtr;

// Keeps the created blocks alive for the whole test, because the assistants are handed plain
// pointers. A block's index in m_blocks is the order of the Block calls, and some tests reach
// blocks again by that index.
class SwapAssistantTest : public ::testing::Test
{
protected:
    SwapAssistantTest()
    {
        std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
        columns.push_back(m_maker.Make(SQL_INTEGER));
        m_columns = m_maker.List(std::move(columns));
        m_layout.reset(new RowBlockProperties(m_columns.get(), nullptr, 0, 65536, false));
    }

    // A block of the rows from in_start on.
    RowBlock& Block(uint64_t in_start, uint32_t in_rows)
    {
        m_blocks.emplace_back(new RowBlock(*m_layout));
        // The returned reference survives later calls: when the vector grows, only the unique_ptrs
        // move, not the blocks they hold.
        RowBlock& block = *m_blocks.back();
        block.PrepareWrite();
        block.Update(in_start, in_rows);
        return block;
    }

    // Members are destroyed in reverse order, so the blocks go before the layout they were built
    // from, and the layout before the columns it was given by pointer.
    ColumnMaker m_maker;
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<RowBlockProperties> m_layout;
    std::vector<std::unique_ptr<RowBlock>> m_blocks;
};

TEST_F(SwapAssistantTest, CapsResidentBlocks)
{
    // A cap of 1 is refused by the constructor, while 0 is accepted and means no cap.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([] { ETMSSwapAssistant one(1); }));

    // Without a cap only the memory manager decides.
    ETMSSwapAssistant uncapped(0);
    // Five blocks starting at rows 0, 1024, 2048, 3072 and 4096; they become m_blocks[0] to
    // m_blocks[4].
    for (uint64_t start = 0; start < 5 * 1024; start += 1024)
    {
        uncapped.AddBlock(&Block(start, 1024));
    }
    EXPECT_TRUE(uncapped.CanAllocNewBlock(*m_layout));
    // The fourth argument is 2^34, or 16 GiB, instead of 65536. With no cap in force, the refusal
    // can only come from the memory side.
    RowBlockProperties huge(m_columns.get(), nullptr, 0, uint64_t{1} << 34, false);
    EXPECT_FALSE(uncapped.CanAllocNewBlock(huge));

    ETMSSwapAssistant capped(2);
    capped.AddBlock(&Block(0, 1024));
    EXPECT_TRUE(capped.CanAllocNewBlock(*m_layout));
    capped.AddBlock(&Block(1024, 1024));
    EXPECT_FALSE(capped.CanAllocNewBlock(*m_layout)) << "memory is available, the cap is reached";
    EXPECT_EQ(2u, capped.GetResidentBlockCount());

    AutoPtr<Tavro::DSI::ISwapAssistant> clone = capped.Clone();
    EXPECT_EQ(0u, clone->GetResidentBlockCount());
    // Indexes 5 and 6 are the two blocks made for the capped assistant, after the five of the
    // loop. The clone starts empty, so their rows 0 to 2047 collide with nothing in it.
    clone->AddBlock(m_blocks[5].get());
    clone->AddBlock(m_blocks[6].get());
    EXPECT_FALSE(clone->CanAllocNewBlock(*m_layout)) << "the clone keeps the cap";
}

TEST_F(SwapAssistantTest, ReleasesTheMostRecentlyFinishedBlockFirst)
{
    ETMSSwapAssistant assistant(0);
    RowBlock& a = Block(0, 1024);
    RowBlock& b = Block(1024, 1024);
    RowBlock& c = Block(2048, 10);
    assistant.AddBlock(&a);
    assistant.AddBlock(&b);
    assistant.AddBlock(&c);
    // Block b holds rows 1024 to 2047, so the first attempt repeats its start row and the second
    // begins inside it.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { assistant.AddBlock(&Block(1024, 5)); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { assistant.AddBlock(&Block(1500, 5)); }));

    // An added block counts as in use until one of the two finish calls names it. Block c is never
    // finished, which is why the third release below returns null and c stays listed.
    assistant.OnFinishAppending(&a);
    assistant.OnFinishRetrieving(&b);
    EXPECT_EQ(&b, assistant.ReleaseBlock()) << "finished last";
    // No block is the most recent one now: the scan finds A.
    EXPECT_EQ(&a, assistant.ReleaseBlock());
    EXPECT_EQ(nullptr, assistant.ReleaseBlock());
    EXPECT_EQ("{2048 -> Not-Swappable}", assistant.GetResidentBlocksText());
    // Block c starts at 2048 and has 10 rows, so 2057 is its last row and 2058 the first one past
    // it.
    EXPECT_EQ(&c, assistant.GetResidentBlock(2057));
    EXPECT_EQ(nullptr, assistant.GetResidentBlock(2058));
    EXPECT_EQ(nullptr, assistant.GetResidentBlock(0)) << "released";
}

TEST_F(SwapAssistantTest, ABlockLookedUpIsInUseAgain)
{
    ETMSSwapAssistant assistant(4);
    RowBlock& a = Block(0, 1024);
    RowBlock& b = Block(1024, 1024);
    assistant.AddBlock(&a);
    assistant.AddBlock(&b);
    assistant.OnFinishRetrieving(&a);
    assistant.OnFinishRetrieving(&b);
    // Row 1500 lies in b (1024 to 2047). The lookup alone turns b back to Not-Swappable, so the
    // release below takes a, although b was finished last.
    EXPECT_EQ(&b, assistant.GetResidentBlock(1500));
    EXPECT_EQ("{0 -> Swappable, 1024 -> Not-Swappable}", assistant.GetResidentBlocksText());
    EXPECT_EQ(&a, assistant.ReleaseBlock());
    EXPECT_EQ(1u, assistant.GetResidentBlockCount());
}

TEST_F(SwapAssistantTest, NothingToReleaseWhileEveryBlockIsInUse)
{
    ETMSSwapAssistant assistant(0);
    assistant.AddBlock(&Block(0, 1024));
    assistant.AddBlock(&Block(1024, 1024));
    EXPECT_EQ(nullptr, assistant.ReleaseBlock());
    EXPECT_EQ("{0 -> Not-Swappable, 1024 -> Not-Swappable}", assistant.GetResidentBlocksText());
    // A block finished twice stays finished once; an unknown block is ignored.
    assistant.OnFinishAppending(m_blocks[0].get());
    // This block was never added to the assistant. It must not become the candidate for release,
    // so the next call still returns the first block.
    assistant.OnFinishAppending(&Block(4096, 3));
    EXPECT_EQ(m_blocks[0].get(), assistant.ReleaseBlock());

    // The block at row 1024 is still in use here; Reset drops it all the same.
    assistant.Reset();
    EXPECT_EQ(0u, assistant.GetResidentBlockCount());
    EXPECT_EQ("{}", assistant.GetResidentBlocksText());
    EXPECT_EQ(nullptr, assistant.ReleaseBlock());
}

TEST_F(SwapAssistantTest, IteratesInRowOrder)
{
    ETMSSwapAssistant assistant(0);
    // The later rows are created and added first, so the order seen below can only come from the
    // start rows.
    RowBlock& late = Block(2048, 4);
    RowBlock& early = Block(0, 4);
    assistant.AddBlock(&late);
    assistant.AddBlock(&early);
    AutoPtr<Tavro::DSI::IResidentBlockIterator> blocks = assistant.GetResidentBlocks();
    ASSERT_TRUE(blocks->HasMore());
    EXPECT_EQ(&early, blocks->Next());
    EXPECT_EQ(&late, blocks->Next());
    EXPECT_FALSE(blocks->HasMore());
    // Going past the end raises instead of returning null, so callers have to ask HasMore first.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { blocks->Next(); }));
}

TEST_F(SwapAssistantTest, ARowAlreadyResidentIsRefused)
{
    ETMSSwapAssistant assistant(0);
    assistant.AddBlock(&Block(0, 1024));
    // The same start row, and a start row inside the resident block.
    for (RowBlock* block : {&Block(0, 10), &Block(500, 10)})
    {
        const std::string error = RaisedErrorText([&] { assistant.AddBlock(block); });
        EXPECT_NE(std::string::npos, error.find(INVALID_OPERATION)) << error;
        EXPECT_NE(std::string::npos, error.find("AddBlock")) << error;
    }
    // The resident block ends at row 1023, so a block starting at 1024 touches it without
    // overlapping. The count of 2 also shows that neither refused block was kept.
    assistant.AddBlock(&Block(1024, 10));
    EXPECT_EQ(2u, assistant.GetResidentBlockCount());
}

} // namespace
} // namespace FerrowTest
