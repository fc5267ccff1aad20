// The room a statement keeps for its states: blocks that fit take its slots
// while they last, the heap takes the rest, and every block is distinct from
// every other one alive and given back where it came from, whatever thread
// takes or gives it.
#include "ODBC/StatementStateRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using Tavro::ODBC::StatementStateRoom;

bool IsInside(const StatementStateRoom& in_room, const void* in_block)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(&in_room);
    const auto* block = static_cast<const unsigned char*>(in_block);
    return (begin <= block) && (block < begin + sizeof(StatementStateRoom));
}

// Fills each block with its own byte and checks no other block overwrote it.
void CheckDistinct(const std::vector<void*>& in_blocks, size_t in_size)
{
    for (size_t i = 0; i < in_blocks.size(); ++i)
    {
        std::memset(in_blocks[i], static_cast<int>(i + 1), in_size);
    }
    for (size_t i = 0; i < in_blocks.size(); ++i)
    {
        const auto* bytes = static_cast<const unsigned char*>(in_blocks[i]);
        EXPECT_TRUE(std::all_of(bytes, bytes + in_size,
                                [&](unsigned char in_byte) { return static_cast<size_t>(in_byte) == i + 1; }))
            << "block " << i;
    }
}

TEST(StatementStateRoomTest, BlocksTakeTheSlotsWhileTheyLastAndTheHeapAfterThem)
{
    const struct
    {
        const char* m_name;
        size_t m_size;
        size_t m_count;
        size_t m_inRoom;
    } cases[] = {
        {"one small block", 16, 1, 1},
        {"as many as the slots", 64, 3, 3},
        {"more than the slots", 32, 5, 3},
        {"too large for a slot", 65, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        StatementStateRoom room;
        std::vector<void*> blocks;
        for (size_t i = 0; i < c.m_count; ++i)
        {
            blocks.push_back(room.Allocate(c.m_size));
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(blocks.back()) % alignof(std::max_align_t));
        }
        EXPECT_EQ(c.m_inRoom, static_cast<size_t>(std::count_if(blocks.begin(), blocks.end(), [&](void* in_block) {
                      return IsInside(room, in_block);
                  })));
        CheckDistinct(blocks, c.m_size);
        for (void* block : blocks)
        {
            StatementStateRoom::Free(block);
        }
    }
}

TEST(StatementStateRoomTest, AGivenBackSlotServesTheNextBlock)
{
    StatementStateRoom room;
    void* current = room.Allocate(24);
    void* next = room.Allocate(24);
    ASSERT_TRUE(IsInside(room, current));
    StatementStateRoom::Free(current);
    // The transition after: the slot just given back is taken again.
    void* after = room.Allocate(24);
    EXPECT_EQ(current, after);
    EXPECT_NE(next, after);
    StatementStateRoom::Free(next);
    StatementStateRoom::Free(after);
    // A heap block is given back to the heap, and null is nothing.
    void* heap = StatementStateRoom::AllocateOnHeap(24);
    EXPECT_FALSE(IsInside(room, heap));
    StatementStateRoom::Free(heap);
    StatementStateRoom::Free(nullptr);
}

TEST(StatementStateRoomTest, ThreadsTakingAndGivingBackNeverShareABlock)
{
    StatementStateRoom room;
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 2000;
    std::vector<std::thread> threads;
    std::vector<int> clashes(THREADS, 0);
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&room, &clashes, t] {
            for (int round = 0; round < ROUNDS; ++round)
            {
                auto* first = static_cast<unsigned char*>(room.Allocate(8));
                auto* second = static_cast<unsigned char*>(room.Allocate(8));
                std::memset(first, t * 2 + 1, 8);
                std::memset(second, t * 2 + 2, 8);
                std::this_thread::yield();
                if ((first[7] != t * 2 + 1) || (second[7] != t * 2 + 2))
                {
                    ++clashes[static_cast<size_t>(t)];
                }
                StatementStateRoom::Free(second);
                StatementStateRoom::Free(first);
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < THREADS; ++t)
    {
        EXPECT_EQ(0, clashes[static_cast<size_t>(t)]) << "thread " << t;
    }
}

} // namespace
