#include "driver/SQLizer/SQLizerNodeIndex.h"

namespace Tavro {
namespace SQLizer {

namespace {

// Room for the nodes of a short statement in under 1 KiB: a larger block
// makes the allocator sort all its small free blocks first, which costs
// more than the whole index of such a statement.
const size_t FIRST_SLOT_COUNT = 32;

// Fibonacci hashing of the address: the top bits of the product are the
// ones every bit of the address has reached, so consecutive nodes spread
// over the whole table.
size_t Hash(const SQLEngine::AENode* in_node, unsigned in_shift)
{
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in_node));
    return static_cast<size_t>((address * 11400714819323198485ULL) >> in_shift);
}

// 64 less the number of bits of a slot number of a table of that many slots.
unsigned ShiftFor(size_t in_slotCount)
{
    unsigned bits = 0;
    while ((size_t{1} << bits) < in_slotCount)
    {
        ++bits;
    }
    return 64 - bits;
}

} // namespace

size_t SQLizerNodeIndex::Find(const SQLEngine::AENode* in_node) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = Hash(in_node, m_shift);
    while ((nullptr != m_slots[at].m_node) && (in_node != m_slots[at].m_node))
    {
        at = (at + 1) & mask;
    }
    return at;
}

void SQLizerNodeIndex::Grow()
{
    std::vector<Slot> old(m_slots.empty() ? FIRST_SLOT_COUNT : 2 * m_slots.size(), Slot{nullptr, UNNUMBERED, nullptr});
    old.swap(m_slots);
    m_shift = ShiftFor(m_slots.size());
    for (const Slot& slot : old)
    {
        if (nullptr != slot.m_node)
        {
            m_slots[Find(slot.m_node)] = slot;
        }
    }
}

void SQLizerNodeIndex::Record(const SQLEngine::AENode* in_node, uint32_t in_preOrder, SQLizerQueryScope* in_scope)
{
    if (nullptr == in_node)
    {
        return;
    }
    // At most three quarters full: probes stay short, and the table of a
    // large tree small enough to stay in the cache.
    if (4 * (m_count + 1) > 3 * m_slots.size())
    {
        Grow();
    }
    Slot& slot = m_slots[Find(in_node)];
    m_count += (nullptr == slot.m_node) ? 1 : 0;
    slot = Slot{in_node, in_preOrder, in_scope};
}

void SQLizerNodeIndex::SetScope(const SQLEngine::AENode* in_node, SQLizerQueryScope* in_scope)
{
    if ((nullptr == in_node) || m_slots.empty())
    {
        return;
    }
    Slot& slot = m_slots[Find(in_node)];
    if (nullptr != slot.m_node)
    {
        slot.m_scope = in_scope;
    }
}

void SQLizerNodeIndex::ForgetScopes()
{
    for (Slot& slot : m_slots)
    {
        slot.m_scope = nullptr;
    }
}

uint32_t SQLizerNodeIndex::GetPreOrder(const SQLEngine::AENode* in_node) const
{
    if ((nullptr == in_node) || m_slots.empty())
    {
        return UNNUMBERED;
    }
    const Slot& slot = m_slots[Find(in_node)];
    return (nullptr == slot.m_node) ? UNNUMBERED : slot.m_preOrder;
}

SQLizerQueryScope* SQLizerNodeIndex::GetScope(const SQLEngine::AENode* in_node) const
{
    if ((nullptr == in_node) || m_slots.empty())
    {
        return nullptr;
    }
    const Slot& slot = m_slots[Find(in_node)];
    return (nullptr == slot.m_node) ? nullptr : slot.m_scope;
}

} // namespace SQLizer
} // namespace Tavro
