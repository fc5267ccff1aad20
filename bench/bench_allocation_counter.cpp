// A global operator new that counts, for benchmarks that report how many
// heap allocations a value costs. Kept in its own file so that the counting
// allocator is never inlined into the code it measures.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

long AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t in_size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(in_size ? in_size : 1))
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
