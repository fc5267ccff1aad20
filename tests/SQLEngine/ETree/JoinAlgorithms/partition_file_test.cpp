// The hash join's spill file: pages read once and rewound, the partition
// being removed freed as it is read and its pages reused in the order they
// were freed, whole partitions read into blocks, blocks longer than a page
// over the pages after them, and a file that stays about
// the size of its data while a partition is consumed into sub-partitions.
#include "engine_testing.h"
#include "join_testing.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashBuckets.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PowerOfTwo.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SharedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// Blocks of one text column.
class PartitionFileTest : public JoinTesting::SwapCheckingTest
{
protected:
    PartitionFileTest() : m_file(new PartitionFile()) {}

    AutoPtr<MemBlock> Block(const std::vector<std::string>& in_texts)
    {
        AutoPtr<MemBlock> block(new MemBlock(1, 64));
        block->IncreaseMemLimit(m_file->GetBlockSize(false));
        for (const std::string& text : in_texts)
        {
            block->WriteData(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
        }
        return block;
    }

    // Empty blocks to load a partition into, and their pointers in order.
    std::vector<MemBlock*> EmptyBlocks(size_t in_count, std::vector<AutoPtr<MemBlock>>& out_blocks)
    {
        std::vector<MemBlock*> pointers;
        for (size_t i = 0; i < in_count; ++i)
        {
            out_blocks.push_back(Block({}));
            pointers.push_back(out_blocks.back().Get());
        }
        return pointers;
    }

    static std::vector<std::string> Texts(MemBlock& in_block)
    {
        std::vector<std::string> texts;
        for (uint32_t row = 0; row < in_block.GetNumRows(); ++row)
        {
            int32_t length = 0;
            const unsigned char* bytes = in_block.GetCell(0, row, length);
            texts.push_back(bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "NULL");
        }
        return texts;
    }

    void Write(uint64_t in_serialNum, const std::vector<std::string>& in_texts)
    {
        AutoPtr<MemBlock> block = Block(in_texts);
        m_file->WriteBlock(in_serialNum, block.Get());
    }

    // The texts of the next page and whether more follow.
    std::pair<std::vector<std::string>, bool> Read(uint64_t in_serialNum)
    {
        AutoPtr<MemBlock> block = Block({});
        const bool more = m_file->LoadPartition(in_serialNum, block.Get());
        return {Texts(*block), more};
    }

    static std::string KeyOf(const std::function<void()>& in_call)
    {
        const auto raised = FerrowTest::Raised(in_call);
        return raised ? raised->GetMessageKeyOrText().GetAsUTF8() : "nothing";
    }

    SharedPtr<PartitionFile> m_file;
};

TEST_F(PartitionFileTest, SerialNumbersStartAtZeroAndGrowByOne)
{
    EXPECT_EQ(0u, m_file->GetNextPartitionSerialNum());
    EXPECT_EQ(1u, m_file->GetNextPartitionSerialNum());
    EXPECT_EQ(2u, m_file->GetNextPartitionSerialNum());
}

TEST_F(PartitionFileTest, BlockSizesRawAndUsableAndDoubled)
{
    EXPECT_EQ(8192u, m_file->GetBlockSize(true));
    EXPECT_EQ(8192u - 12u, m_file->GetBlockSize(false));
    m_file->DoubleBlockSize();
    EXPECT_EQ(16384u, m_file->GetBlockSize(true));
    // A page of the doubled size carries an image larger than the old page.
    AutoPtr<MemBlock> block(new MemBlock(1, 16000));
    block->IncreaseMemLimit(m_file->GetBlockSize(false));
    const std::string big(12000, 'x');
    block->WriteData(reinterpret_cast<const unsigned char*>(big.data()), static_cast<int32_t>(big.size()));
    m_file->WriteBlock(0, block.Get());
    AutoPtr<MemBlock> back(new MemBlock(1, 16000));
    EXPECT_FALSE(m_file->LoadPartition(0, back.Get()));
    EXPECT_EQ(std::vector<std::string>{big}, Texts(*back));
}

TEST_F(PartitionFileTest, OnePageIsReadAgainAfterItsLastPage)
{
    Write(0, {"a", "", "b"});
    const auto first = Read(0);
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), first.first);
    EXPECT_FALSE(first.second);
    EXPECT_EQ(first, Read(0));
}

TEST_F(PartitionFileTest, PagesComeInOrderAndResetRewinds)
{
    Write(3, {"p1"});
    Write(3, {"p2"});
    Write(3, {"p3"});
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"p1"}, true), Read(3));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"p2"}, true), Read(3));
    m_file->Reset(3);
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"p1"}, true), Read(3));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"p2"}, true), Read(3));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"p3"}, false), Read(3));
}

TEST_F(PartitionFileTest, ThePartitionBeingRemovedGoesAsItIsRead)
{
    Write(0, {"x"});
    m_file->SetPartitionToRemove(0);
    EXPECT_FALSE(Read(0).second);
    EXPECT_FALSE(m_file->HasPartition(0));
    EXPECT_EQ("InvalidArgument", KeyOf([&] { Read(0); }));
    EXPECT_EQ("InvalidArgument", KeyOf([&] { m_file->Reset(0); }));
}

TEST_F(PartitionFileTest, WrongReadsAreRefused)
{
    EXPECT_EQ("InvalidArgument", KeyOf([&] { Read(7); }));
    Write(0, {"x"});
    EXPECT_EQ("InvalidArgument", KeyOf([&] { m_file->LoadPartition(0, nullptr); }));
    std::vector<MemBlock*> none;
    MemBlockIterator::Position first = none.cbegin();
    EXPECT_EQ("InvalidArgument", KeyOf([&] { m_file->LoadPartition(9, first, none.cend()); }));
}

TEST_F(PartitionFileTest, FreedPagesAreTakenInTheOrderTheyWereFreed)
{
    // Partition 0 has pages at 0, 1, 2 (the last one unwritten); partition
    // 1 follows at 3 and 4.
    Write(0, {"a"});
    Write(0, {"b"});
    Write(1, {"c"});
    const uint64_t page = m_file->GetBlockSize(true);
    EXPECT_EQ(5 * page, m_file->GetFileSize());
    m_file->SetPartitionToRemove(0);
    Read(0);
    Read(0);
    // Pages 0, 1 and 2 are free in that order: partition 2 takes them
    // without the file growing, then grows it.
    Write(2, {"d"});
    Write(2, {"e"});
    EXPECT_EQ(5 * page, m_file->GetFileSize());
    Write(2, {"f"});
    EXPECT_EQ(6 * page, m_file->GetFileSize());
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"d"}, true), Read(2));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"e"}, true), Read(2));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"f"}, false), Read(2));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"c"}, false), Read(1));
}

TEST_F(PartitionFileTest, AWholePartitionIsReadIntoBlocks)
{
    Write(0, {"a", "b"});
    Write(0, {"c"});
    Write(0, {});
    std::vector<AutoPtr<MemBlock>> blocks;
    const std::vector<MemBlock*> pointers = EmptyBlocks(4, blocks);
    MemBlockIterator::Position first = pointers.cbegin();
    MemBlockIterator read = m_file->LoadPartition(0, first, pointers.cend());
    EXPECT_EQ(pointers.cbegin() + 3, first);
    std::vector<std::vector<std::string>> pages;
    while (read.HasNext())
    {
        pages.push_back(Texts(*read.Next()));
    }
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}, {}}), pages);
    // The page read next is unchanged.
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"a", "b"}, true), Read(0));

    // Two blocks for three pages are too few.
    first = pointers.cbegin();
    EXPECT_EQ("InvalidArgument", KeyOf([&] { m_file->LoadPartition(0, first, pointers.cbegin() + 2); }));
}

TEST_F(PartitionFileTest, BlockImagesAreEqualAfterARoundTrip)
{
    AutoPtr<MemBlock> block(new MemBlock(2, 64));
    block->IncreaseMemLimit(m_file->GetBlockSize(false));
    const int64_t value = -42;
    block->WriteData(reinterpret_cast<const unsigned char*>(&value), 8);
    block->WriteData(nullptr, MemBlock::NULL_LENGTH);
    block->WriteData(reinterpret_cast<const unsigned char*>("zz"), 2);
    block->WriteData(reinterpret_cast<const unsigned char*>(""), 0);
    std::vector<unsigned char> image(block->GetSize());
    block->Save(image.data());
    m_file->WriteBlock(0, block.Get());

    AutoPtr<MemBlock> back(new MemBlock(2, 64));
    m_file->LoadPartition(0, back.Get());
    std::vector<unsigned char> imageBack(back->GetSize());
    back->Save(imageBack.data());
    EXPECT_EQ(image, imageBack);
}

// A block holding a value longer than a page (a STRING key of a join is
// kept whole) goes on over the pages after it, between one-page blocks:
// read block by block and as a whole partition, and its pages freed and
// taken again when the partition is removed.
TEST_F(PartitionFileTest, ABlockLongerThanAPageTakesThePagesItNeeds)
{
    const uint64_t page = m_file->GetBlockSize(true);
    const std::string big(3 * page + 100, 'L');
    const std::string exact(m_file->GetBlockSize(false) - 16, 'E');
    Write(0, {"a"});
    Write(0, {big, "b"});
    Write(0, {exact});
    Write(0, {"c"});
    // 1 + 4 + 1 + 1 pages written and the last one allocated.
    EXPECT_EQ(8 * page, m_file->GetFileSize());
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"a"}, true), Read(0));
    EXPECT_EQ(std::make_pair((std::vector<std::string>{big, "b"}), true), Read(0));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{exact}, true), Read(0));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"c"}, false), Read(0));

    std::vector<AutoPtr<MemBlock>> blocks;
    const std::vector<MemBlock*> pointers = EmptyBlocks(4, blocks);
    MemBlockIterator::Position first = pointers.cbegin();
    m_file->LoadPartition(0, first, pointers.cend());
    EXPECT_EQ(pointers.cend(), first);
    EXPECT_EQ((std::vector<std::string>{big, "b"}), Texts(*blocks[1]));
    EXPECT_EQ(std::vector<std::string>{"c"}, Texts(*blocks[3]));

    m_file->SetPartitionToRemove(0);
    while (Read(0).second)
    {
    }
    EXPECT_FALSE(m_file->HasPartition(0));
    // All eight pages are free again: the long block once more takes four
    // of them without the file growing.
    Write(1, {big});
    Write(1, {"d"});
    EXPECT_EQ(8 * page, m_file->GetFileSize());
    EXPECT_EQ(std::make_pair(std::vector<std::string>{big}, true), Read(1));
    EXPECT_EQ(std::make_pair(std::vector<std::string>{"d"}, false), Read(1));
}

TEST_F(PartitionFileTest, ConsumingAPartitionIntoSubPartitionsKeepsTheFileSmall)
{
    const uint64_t pages = 40;
    for (uint64_t i = 0; i < pages; ++i)
    {
        Write(0, {std::string(4000, static_cast<char>('a' + i % 26))});
    }
    const uint64_t sizeBefore = m_file->GetFileSize();
    m_file->SetPartitionToRemove(0);
    // Every page read goes to one of four sub-partitions.
    for (uint64_t i = 0; i < pages; ++i)
    {
        const auto page = Read(0);
        Write(1 + i % 4, page.first);
    }
    // Each sub-partition's first write takes two pages, one more than the
    // page it replaces.
    EXPECT_LE(m_file->GetFileSize(), sizeBefore + 4 * m_file->GetBlockSize(true));
    for (uint64_t sub = 1; sub <= 4; ++sub)
    {
        uint64_t count = 0;
        bool more = true;
        while (more)
        {
            const auto page = Read(sub);
            EXPECT_EQ(std::string(4000, static_cast<char>('a' + (sub - 1 + 4 * count) % 26)), page.first.at(0));
            more = page.second;
            ++count;
        }
        EXPECT_EQ(pages / 4, count);
    }
}

} // namespace

namespace {

TEST(SmallestLargerPowerOfTwoTest, IsStrictlyGreaterAndAtLeastTwo)
{
    const std::vector<std::pair<uint32_t, uint64_t>> cases = {
        {0, 2}, {1, 2}, {2, 4}, {3, 4}, {4, 8}, {1000, 1024}, {1024, 2048}, {0x80000000u, 0x100000000ull},
        {0xFFFFFFFFu, 0x100000000ull}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, Tavro::SQLEngine::SmallestLargerPowerOfTwo(c.first)) << c.first;
    }
}

// The fan-out of a repartitioning by the blocks it has, beside the rounding
// it uses; fewer blocks than the join's minimum are refused as a memory
// error, not ended on.
TEST(SmallestLargerPowerOfTwoTest, TheFanOutGrowsWithTheRootOfTheBlocks)
{
    const std::vector<std::pair<uint64_t, uint64_t>> buckets = {{12, 4},   {20, 4},     {27, 8},    {50, 16},
                                                                {100, 16}, {256, 32},   {1000, 64}, {4096, 128},
                                                                {100000, 512}};
    for (const auto& c : buckets)
    {
        EXPECT_EQ(c.second, Tavro::SQLEngine::CalculateNumHashBuckets(c.first)) << c.first;
    }
    for (const uint64_t blocks : {uint64_t(0), uint64_t(11)})
    {
        try
        {
            Tavro::SQLEngine::CalculateNumHashBuckets(blocks);
            ADD_FAILURE() << blocks << " blocks accepted";
        }
        catch (const Tavro::SQLEngine::SESqlEngineException& e)
        {
            EXPECT_EQ(Tavro::Support::DIAG_MEM_ALLOC_ERR, e.GetStateKey()) << blocks;
            EXPECT_EQ("MemAllocErr", e.GetMessageKeyOrText().GetAsUTF8()) << blocks;
        }
    }
}

} // namespace
