// The replaced global allocation functions behind AllocationProbe. Linked
// only into the programs that count, since they replace operator new for the
// whole program.
#include "AllocationCounting.h"

#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

long FerrowTest::AllocationCount()
{
    return g_allocations.load();
}

void* operator new(std::size_t in_size)
{
    ++g_allocations;
    if (void* memory = std::malloc(in_size == 0 ? 1 : in_size))
    {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* in_memory) noexcept
{
    std::free(in_memory);
}

void operator delete(void* in_memory, std::size_t) noexcept
{
    std::free(in_memory);
}

// The nothrow forms (std::stable_sort's scratch buffer uses them) must come
// from the same heap as the deletes above.
void* operator new(std::size_t in_size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(in_size == 0 ? 1 : in_size);
}

void operator delete(void* in_memory, const std::nothrow_t&) noexcept
{
    std::free(in_memory);
}
