#pragma once

#include <cstddef>
#include <new>

namespace Tavro {
namespace SQLEngine {

// Storage for the column nodes of one run of columns (the expansion of a
// star), taken in one allocation instead of one per node: a star over a wide
// table otherwise spends as much in the allocator as in building its nodes.
// Each node carries a header naming its block (none for a node allocated on
// its own); the storage goes when the holder and every node made in it are
// gone, so a node may outlive the holder. Counted without atomics, as the
// nodes themselves are: a tree is used by one thread at a time.
class AEColumnBlock
{
public:
    // Room for this many column nodes.
    explicit AEColumnBlock(size_t in_nodeCount);
    ~AEColumnBlock();

    AEColumnBlock(const AEColumnBlock&) = delete;
    AEColumnBlock& operator=(const AEColumnBlock&) = delete;

    // A node's memory from the block; on its own once the block is full.
    // Inline: a star over a wide table takes a slot per column.
    void* Allocate(size_t in_size)
    {
        if ((nullptr == m_storage) || (m_used == m_capacity) || (sizeof(NodeHeader) + in_size > m_slotSize))
        {
            return AllocateAlone(in_size);
        }
        char* slot = reinterpret_cast<char*>(m_storage + 1) + (m_used * m_slotSize);
        ++m_used;
        ++m_storage->m_shares;
        NodeHeader* header = new (slot) NodeHeader{m_storage};
        return header + 1;
    }

    // A node's memory on its own, with the header saying so.
    static void* AllocateAlone(size_t in_size);
    // Gives back memory of either kind.
    static void Free(void* in_node) noexcept;

private:
    // The shares of the block: the holder's and one per node made in it; the
    // slots follow.
    struct alignas(alignof(std::max_align_t)) Storage
    {
        size_t m_shares;
    };
    // The header in front of each node: its block, null for a node on its
    // own. Padded so that the node keeps the allocator's alignment.
    struct alignas(alignof(std::max_align_t)) NodeHeader
    {
        Storage* m_storage;
    };

    Storage* m_storage;
    size_t m_slotSize;
    size_t m_capacity;
    size_t m_used;
};

} // namespace SQLEngine
} // namespace Tavro
