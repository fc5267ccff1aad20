#pragma once

#include <atomic>

#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

// A process-wide instance of T created on first use, at most once, under the
// holder's lock. After creation the pointer is published, so later calls take
// no lock. TConcreteCreator is the deriving class, which overrides one of the
// DoCreateInstance hooks; the instance is freed through TDeleter::Free when
// the holder is destroyed (NonDeleter keeps it alive). TCreator is the type of
// the creator that GetInstance(creator) hands to the hook.
template <class T, class TConcreteCreator, class TDeleter = AutoPtr_DefaultDeallocator<T>,
          class TCreator = void>
class ThreadSafeLazy
{
public:
    ThreadSafeLazy() : m_instance(nullptr) {}

    virtual ~ThreadSafeLazy()
    {
        CriticalSectionLock lock(m_lock);
        TDeleter::Free(m_instance.exchange(nullptr));
    }

    ThreadSafeLazy(const ThreadSafeLazy&) = delete;
    ThreadSafeLazy& operator=(const ThreadSafeLazy&) = delete;

    // Creates the instance through DoCreateInstance() on first use. A failing
    // creation propagates and leaves the holder empty.
    T* GetInstance()
    {
        T* instance = m_instance.load();
        return instance ? instance : CreateOnce(nullptr, false);
    }

    // Creates the instance through DoCreateInstance(in_creator) on first use.
    T* GetInstance(const TCreator* in_creator)
    {
        T* instance = m_instance.load();
        return instance ? instance : CreateOnce(in_creator, true);
    }

    // The instance, which must exist, without taking the lock.
    T* GetInstanceUnlocked() const
    {
        T* instance = m_instance.load();
        if (nullptr == instance)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "!this->m_instance.IsNull()");
        }
        return instance;
    }

    bool HasInstance() const { return nullptr != m_instance.load(); }

    /// The instance, or null when there is none; never creates one. One read,
    /// so an instance taken meanwhile gives null rather than an abort.
    T* GetExistingInstance() const { return m_instance.load(); }

protected:
    // Empties the holder and hands the instance, which must exist, to the
    // caller; the next GetInstance creates a new one.
    T* TakeInstance()
    {
        CriticalSectionLock lock(m_lock);
        T* instance = m_instance.exchange(nullptr);
        if (nullptr == instance)
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "HasInstance()");
        }
        return instance;
    }

    virtual T* DoCreateInstance()
    {
        tavro_abort(__func__, __FILE__, __LINE__,
                    "Implement DoCreateInstance() in your ThreadSafeLazy subclass");
    }

    virtual T* DoCreateInstance(const TCreator* in_creator)
    {
        (void)in_creator;
        tavro_abort(__func__, __FILE__, __LINE__,
                    "Implement DoCreateInstance(const TConcreteCreator*) in your ThreadSafeLazy subclass");
    }

private:
    T* CreateOnce(const TCreator* in_creator, bool in_hasCreator)
    {
        CriticalSectionLock lock(m_lock);
        T* instance = m_instance.load();
        if (nullptr != instance)
        {
            return instance;
        }
        T* created = in_hasCreator ? DoCreateInstance(in_creator) : DoCreateInstance();
        // A creation that asked for the instance itself (the lock is
        // recursive) has published one already: that one may be in use, so it
        // stays and the later one is freed.
        T* expected = nullptr;
        if (!m_instance.compare_exchange_strong(expected, created))
        {
            TDeleter::Free(created);
            return expected;
        }
        return created;
    }

    CriticalSection m_lock;
    std::atomic<T*> m_instance;
};

} // namespace Support
} // namespace Tavro
