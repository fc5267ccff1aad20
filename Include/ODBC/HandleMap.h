// Maps handle values back to the objects behind them. Every ODBC call starts
// with one lookup, from any number of application threads at once, so a
// lookup takes no lock: it reads the current slot array and one slot, both
// published atomically. Additions and removals are serialised by the map's
// reader-writer lock, taken for writing.
//
// Each handle value has a record that lives as long as the map, holding the
// object and the count of the calls in progress on it. A call enters the
// record before it touches the object and leaves it when it returns; an
// object is destroyed only after its record was closed, which succeeds only
// while no other call is inside. So a call never runs on a destroyed object,
// and a call that finds the record closed answers as for an unknown handle.
#pragma once

#include "ODBC/HandleGenerator.h"
#include "Support/ConditionVariable.h"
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

/// The calls in progress on one handle value, and whether the record is
/// closed (no object, or one being destroyed): one word, so that entering
/// and closing exclude each other without a lock.
class CallCount
{
public:
    CallCount() : m_word(CLOSED) {}

    CallCount(const CallCount&) = delete;
    CallCount& operator=(const CallCount&) = delete;

    /// Counts a call in, unless the record is closed: one atomic addition,
    /// taken back when the record turns out closed. A close never meets such
    /// a passing count (it closes only an open record), and a wait for the
    /// calls to end is woken when it is taken back.
    __attribute__((always_inline)) bool TryEnter()
    {
        if (__builtin_expect(0 == (m_word.fetch_add(1) & CLOSED), 1))
        {
            return true;
        }
        Leave();
        return false;
    }

    /// Counts the call out; wakes a thread waiting for the last one.
    void Leave()
    {
        const uint64_t before = m_word.fetch_sub(1);
        if ((0 != (before & WAITED)) && (1 == (before & CALLS)))
        {
            NotifyCallsEnded();
        }
    }

    /// Closes the record when exactly in_ownCalls calls are inside (the
    /// caller's own); false, with nothing changed, otherwise.
    bool TryClose(uint64_t in_ownCalls);

    /// Opens a record that TryClose closed but whose object stays.
    void Reopen() { m_word.fetch_and(~CLOSED); }

    /// Blocks until no call is inside, closed or not.
    void WaitUntilNoCalls();

    bool HasCallsInside() const { return 0 != (m_word.load() & CALLS); }

    /// An object was stored under the record (opens it) or removed (closes it).
    void OnAssociated() { m_word.fetch_and(~(CLOSED | WAITED)); }
    void OnRemoved() { m_word.fetch_or(CLOSED); }

private:
    static constexpr uint64_t CALLS = (uint64_t(1) << 48) - 1;
    static constexpr uint64_t WAITED = uint64_t(1) << 62;
    static constexpr uint64_t CLOSED = uint64_t(1) << 63;

    static void NotifyCallsEnded();

    std::atomic<uint64_t> m_word;
};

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
        AwaitTheLastRelease(in_handle);
        WriteLock lock(m_lock);
        Record* record = RecordFor(handleAsIndex);
        TAVRO_ASSERT(!record->m_object.load(std::memory_order_relaxed));
        record->m_object.store(&in_object, std::memory_order_release);
        record->m_calls.OnAssociated();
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
        const Record* record = RecordOf(in_handle);
        return (nullptr == record) ? nullptr : record->m_object.load(std::memory_order_acquire);
    }

public:
    /// Enters a call on the object under the handle: null, nothing counted,
    /// for a handle of no object or one whose record is closed. Always
    /// inline: every call of an export makes one, and its count comes back
    /// in a register rather than through memory.
    __attribute__((always_inline)) TObject* EnterCall(void* in_handle, CallCount*& out_count)
    {
        out_count = nullptr;
        Record* record = RecordOf(in_handle);
        if ((nullptr == record) || !record->m_calls.TryEnter())
        {
            return nullptr;
        }
        TObject* object = record->m_object.load(std::memory_order_acquire);
        if (nullptr == object)
        {
            record->m_calls.Leave();
            return nullptr;
        }
        out_count = &record->m_calls;
        return object;
    }

    /// The call count of the handle's record; null for a handle never used.
    CallCount* CallsOf(void* in_handle)
    {
        Record* record = RecordOf(in_handle);
        return (nullptr == record) ? nullptr : &record->m_calls;
    }

    /// Empties every slot that still holds an object, giving no handle back:
    /// the maps outlive the driver, and a driver that went with objects still
    /// registered (a start-up that failed part-way, a test's) leaves none
    /// that a later lookup could reach.
    void ForgetEveryObject()
    {
        WriteLock lock(m_lock);
        for (const std::unique_ptr<Record>& record : m_records)
        {
            if (nullptr != record->m_object.load(std::memory_order_relaxed))
            {
                record->m_calls.OnRemoved();
                record->m_object.store(nullptr, std::memory_order_release);
            }
        }
    }

protected:

    /// Empties the handle's slot, then gives the handle back: the generator's
    /// lock is never taken while the map's is held.
    void Remove(void* in_handle)
    {
        EmptySlot(HandleToIndex(in_handle));
        m_generator.RemoveHandle(in_handle);
    }

private:
    struct Record
    {
        std::atomic<TObject*> m_object{nullptr};
        CallCount m_calls;
    };

    struct Slots
    {
        explicit Slots(size_t in_length) : m_length(in_length), m_entries(new std::atomic<Record*>[in_length])
        {
            for (size_t i = 0; i < in_length; ++i)
            {
                m_entries[i].store(nullptr, std::memory_order_relaxed);
            }
        }

        const size_t m_length;
        std::unique_ptr<std::atomic<Record*>[]> m_entries;
    };

    /// A release gives the handle back from inside its own call, which is
    /// still counted in the record until it returns: the handle's next object
    /// is stored only once that call left, so that no call of the old object
    /// is counted as one of the new (a release of the new object would find
    /// it inside and be refused).
    void AwaitTheLastRelease(void* in_handle)
    {
        Record* record = RecordOf(in_handle);
        if ((nullptr != record) && record->m_calls.HasCallsInside())
        {
            record->m_calls.WaitUntilNoCalls();
        }
    }

    __attribute__((always_inline)) Record* RecordOf(void* in_handle) const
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

    /// The record of the index, made when it has none (write lock held).
    /// Records are never freed before the map: a call may hold one.
    Record* RecordFor(size_t in_index)
    {
        Slots* slots = SlotsFor(in_index);
        Record* record = slots->m_entries[in_index].load(std::memory_order_relaxed);
        if (nullptr == record)
        {
            m_records.reserve(m_records.size() + 1);
            m_records.push_back(std::make_unique<Record>());
            record = m_records.back().get();
            slots->m_entries[in_index].store(record, std::memory_order_release);
        }
        return record;
    }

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
            Record* record = slots->m_entries[in_index].load(std::memory_order_relaxed);
            if (nullptr != record)
            {
                record->m_calls.OnRemoved();
                record->m_object.store(nullptr, std::memory_order_release);
            }
        }
    }

    std::atomic<Slots*> m_slots;
    // Every array the map has had, the current one last.
    std::vector<std::unique_ptr<Slots>> m_allSlots;
    std::vector<std::unique_ptr<Record>> m_records;
    Support::RWLock m_lock;
    Support::HandleGenerator<void*>& m_generator;
};

} // namespace ODBC
} // namespace Tavro
