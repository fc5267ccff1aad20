/*
 * Manages the memory of AEColumn nodes, either many in one storage or one alone. A header before
 * each node names its storage, or null for a lone node, and Free reads it to decide what to
 * release. Storage goes when its last share is dropped.
 */
#include "SQLEngine/AETree/Value/AEColumnBlock.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "Support/Tavro.h"

#include <cstddef>
#include <new>

namespace Tavro {
namespace SQLEngine {

namespace {

// With an alignment of 16, a size of 40 becomes 48 and 48 stays 48.
constexpr size_t RoundUp(size_t in_size)
{
    return (in_size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

} // namespace

AEColumnBlock::AEColumnBlock(size_t in_nodeCount)
    : m_storage(nullptr), m_slotSize(sizeof(NodeHeader) + RoundUp(sizeof(AEColumn))), m_capacity(in_nodeCount), m_used(0)
{
    if (0 == m_capacity)
    {
        return;
    }
    m_storage = static_cast<Storage*>(::operator new(sizeof(Storage) + (m_capacity * m_slotSize)));
    // The first share is the block's own, so freeing nodes cannot release the storage while the
    // block exists.
    m_storage->m_shares = 1;
}

AEColumnBlock::~AEColumnBlock()
{
    if ((nullptr != m_storage) && (0 == --m_storage->m_shares))
    {
        ::operator delete(m_storage);
    }
}

void* AEColumnBlock::AllocateAlone(size_t in_size)
{
    NodeHeader* header = new (::operator new(sizeof(NodeHeader) + in_size)) NodeHeader{nullptr};
    // Free steps back by the same one header.
    return header + 1;
}

void AEColumnBlock::Free(void* in_node) noexcept
{
    if (nullptr == in_node)
    {
        return;
    }
    NodeHeader* header = static_cast<NodeHeader*>(in_node) - 1;
    Storage* storage = header->m_storage;
    if (nullptr == storage)
    {
        ::operator delete(header);
        return;
    }
    TAVRO_ASSERT(0 != storage->m_shares);
    if (0 == --storage->m_shares)
    {
        ::operator delete(storage);
    }
}

} // namespace SQLEngine
} // namespace Tavro
