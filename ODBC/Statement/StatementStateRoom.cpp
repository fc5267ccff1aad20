#include "ODBC/StatementStateRoom.h"

#include <new>

namespace Tavro {
namespace ODBC {

StatementStateRoom::StatementStateRoom()
{
    for (std::atomic<bool>& taken : m_taken)
    {
        taken.store(false, std::memory_order_relaxed);
    }
}

void* StatementStateRoom::Allocate(std::size_t in_size)
{
    if (in_size <= SLOT_BYTES)
    {
        for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot)
        {
            if (!m_taken[slot].exchange(true, std::memory_order_acquire))
            {
                m_slots[slot].m_header = Header{this, slot};
                return m_slots[slot].m_bytes;
            }
        }
    }
    return AllocateOnHeap(in_size);
}

void* StatementStateRoom::AllocateOnHeap(std::size_t in_size)
{
    void* block = ::operator new(sizeof(Header) + in_size);
    ::new (block) Header{nullptr, 0};
    return static_cast<unsigned char*>(block) + sizeof(Header);
}

void StatementStateRoom::Free(void* in_block) noexcept
{
    if (nullptr == in_block)
    {
        return;
    }
    Header* header = reinterpret_cast<Header*>(static_cast<unsigned char*>(in_block) - sizeof(Header));
    if (nullptr == header->m_room)
    {
        ::operator delete(header);
        return;
    }
    header->m_room->m_taken[header->m_slot].store(false, std::memory_order_release);
}

} // namespace ODBC
} // namespace Tavro
