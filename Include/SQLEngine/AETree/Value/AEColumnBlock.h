#pragma once

#include <cstddef>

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
    void* Allocate(size_t in_size);

    // A node's memory on its own, with the header saying so.
    static void* AllocateAlone(size_t in_size);
    // Gives back memory of either kind.
    static void Free(void* in_node) noexcept;

private:
    struct Storage;

    Storage* m_storage;
    size_t m_slotSize;
    size_t m_capacity;
    size_t m_used;
};

} // namespace SQLEngine
} // namespace Tavro
