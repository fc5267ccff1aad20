// Room for the states of one statement. A statement makes a state at every
// transition and drops the one before, so only a few are alive at once: they
// take the slots kept here, and the heap takes any beyond them. A block
// remembers where it came from, so one free serves both kinds.
#pragma once

#include <atomic>
#include <cstddef>

namespace Tavro {
namespace ODBC {

class StatementStateRoom
{
public:
    StatementStateRoom();

    StatementStateRoom(const StatementStateRoom&) = delete;
    StatementStateRoom& operator=(const StatementStateRoom&) = delete;

    /// A block of in_size bytes: a free slot when it fits in one, else the
    /// heap. Any thread may take and give back a slot.
    void* Allocate(std::size_t in_size);

    /// A heap block that Free takes back.
    static void* AllocateOnHeap(std::size_t in_size);

    /// Gives back a block of Allocate or AllocateOnHeap.
    static void Free(void* in_block) noexcept;

private:
    // Ahead of each block: its room, null for the heap, and its slot.
    struct alignas(std::max_align_t) Header
    {
        StatementStateRoom* m_room;
        std::size_t m_slot;
    };

    // A transition holds the current state and the next one; a third slot
    // serves a state made while another thread cancels.
    static constexpr std::size_t SLOT_COUNT = 3;
    static constexpr std::size_t SLOT_BYTES = 64;

    struct Slot
    {
        Header m_header;
        alignas(std::max_align_t) unsigned char m_bytes[SLOT_BYTES];
    };

    // A slot's block follows its header as a heap block does.
    static_assert(offsetof(Slot, m_bytes) == sizeof(Header), "a slot's header must sit right before its block");

    Slot m_slots[SLOT_COUNT];
    std::atomic<bool> m_taken[SLOT_COUNT];
};

} // namespace ODBC
} // namespace Tavro
