// Maps handle values back to the objects behind them. Every ODBC call starts
// with one lookup, from any number of application threads at once, so a
// lookup takes no lock: it reads the current slot array and one slot, both
// published atomically. Additions and removals are serialised by the map's
// reader-writer lock, taken for writing.
#pragma once

#include "ODBC/HandleGenerator.h"
#include "Support/RWLock.h"
#include "Support/Tavro.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tavro {
namespace ODBC {

namespace Impl {

/// Raises HY014 "TooManyHandles".
[[noreturn]] void ThrowTooManyHandles();

} // namespace Impl

/// The common part of the five handle maps, over the type of object they map
/// to. The maps never own their objects. The slot array only grows: when it
/// must, to the larger of twice its length and the new index plus one. A
/// grown array replaces the old one for new lookups; the old one is kept
/// until the map goes, because a lookup may still be reading it.
template <class TObject>
class HandleMap
{
public:
    explicit HandleMap(Support::HandleGenerator<void*>& in_generator)
        : m_slots(nullptr), m_generator(in_generator)
    {
    }

    virtual ~HandleMap() = default;

    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    /// The number of slots (handles 1 to that number fit without growing).
    size_t GetCapacity() const
    {
        const Slots* slots = m_slots.load(std::memory_order_acquire);
        return (nullptr == slots) ? 0 : slots->m_length;
    }

protected:
    /// A value from the generator; HY014 "TooManyHandles" when none is left.
    void* GenerateHandle()
    {
        void* handle = m_generator.GenerateHandle();
        if (nullptr == handle)
        {
            Impl::ThrowTooManyHandles();
        }
        return handle;
    }

    static size_t HandleToIndex(void* in_handle)
    {
        const uintptr_t handleAsIndex = reinterpret_cast<uintptr_t>(in_handle);
        TAVRO_ASSERT(handleAsIndex);
        return static_cast<size_t>(handleAsIndex - 1);
    }

    /// Stores the object under the handle, whose slot must be empty.
    void AssociateHandle(void* in_handle, TObject& in_object)
    {
        const size_t handleAsIndex = HandleToIndex(in_handle);
        WriteLock lock(m_lock);
        Slots* slots = SlotsFor(handleAsIndex);
        TAVRO_ASSERT(!slots->m_entries[handleAsIndex].load(std::memory_order_relaxed));
        slots->m_entries[handleAsIndex].store(&in_object, std::memory_order_release);
    }

    /// Draws a handle and stores the object under it; on failure nothing is
    /// left behind and the handle goes back to the generator.
    void* AddInOneStep(TObject& in_object)
    {
        void* handle = GenerateHandle();
        try
        {
            AssociateHandle(handle, in_object);
        }
        catch (...)
        {
            EmptySlot(HandleToIndex(handle));
            m_generator.RemoveHandle(handle);
            throw;
        }
        return handle;
    }

    /// The object under the handle; null for the null handle, an empty slot
    /// or one beyond the array.
    TObject* Map(void* in_handle) const
    {
        if (nullptr == in_handle)
        {
            return nullptr;
        }
        const size_t handleAsIndex = HandleToIndex(in_handle);
        const Slots* slots = m_slots.load(std::memory_order_acquire);
        if ((nullptr == slots) || (handleAsIndex >= slots->m_length))
        {
            return nullptr;
        }
        return slots->m_entries[handleAsIndex].load(std::memory_order_acquire);
    }

    /// Empties the handle's slot, then gives the handle back: the generator's
    /// lock is never taken while the map's is held.
    void Remove(void* in_handle)
    {
        EmptySlot(HandleToIndex(in_handle));
        m_generator.RemoveHandle(in_handle);
    }

private:
    struct Slots
    {
        explicit Slots(size_t in_length) : m_length(in_length), m_entries(new std::atomic<TObject*>[in_length])
        {
            for (size_t i = 0; i < in_length; ++i)
            {
                m_entries[i].store(nullptr, std::memory_order_relaxed);
            }
        }

        const size_t m_length;
        std::unique_ptr<std::atomic<TObject*>[]> m_entries;
    };

    class WriteLock
    {
    public:
        explicit WriteLock(const Support::RWLock& in_lock) : m_lock(in_lock) { m_lock.AcquireWrite(); }
        ~WriteLock() { m_lock.ReleaseWrite(); }
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

    private:
        const Support::RWLock& m_lock;
    };

    /// The slot array with room for the index, grown when needed (write lock
    /// held).
    Slots* SlotsFor(size_t in_index)
    {
        Slots* current = m_slots.load(std::memory_order_relaxed);
        const size_t length = (nullptr == current) ? 0 : current->m_length;
        if (in_index < length)
        {
            return current;
        }
        std::unique_ptr<Slots> grown(new Slots(std::max(2 * length, in_index + 1)));
        for (size_t i = 0; i < length; ++i)
        {
            grown->m_entries[i].store(current->m_entries[i].load(std::memory_order_relaxed),
                                      std::memory_order_relaxed);
        }
        m_allSlots.reserve(m_allSlots.size() + 1);
        Slots* published = grown.get();
        m_allSlots.push_back(std::move(grown));
        m_slots.store(published, std::memory_order_release);
        return published;
    }

    void EmptySlot(size_t in_index)
    {
        WriteLock lock(m_lock);
        Slots* slots = m_slots.load(std::memory_order_relaxed);
        if ((nullptr != slots) && (in_index < slots->m_length))
        {
            slots->m_entries[in_index].store(nullptr, std::memory_order_release);
        }
    }

    std::atomic<Slots*> m_slots;
    // Every array the map has had, the current one last.
    std::vector<std::unique_ptr<Slots>> m_allSlots;
    Support::RWLock m_lock;
    Support::HandleGenerator<void*>& m_generator;
};

} // namespace ODBC
} // namespace Tavro
