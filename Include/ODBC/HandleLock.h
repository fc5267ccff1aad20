// The lock of a handle that may share its lock with another: a descriptor
// takes its statement's lock when the statement made it, its own otherwise.
// Recursive, as the pthread lock it replaces: the thread that holds it may
// enter again and leaves as often as it entered.
#pragma once

#include "Support/CriticalSection.h"

namespace Tavro {
namespace ODBC {

class HandleLock
{
public:
    virtual ~HandleLock() = default;

    virtual void Enter() = 0;
    virtual void Leave() = 0;

    /// Enters only when that needs no wait (the lock is free or held by this
    /// thread); false, with nothing changed, otherwise.
    virtual bool TryEnter() = 0;

protected:
    HandleLock() = default;
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;
};

/// A handle's own lock, a plain recursive mutex.
class MutexHandleLock final : public HandleLock
{
public:
    MutexHandleLock() = default;

    void Enter() override { m_mutex.Enter(); }
    void Leave() override { m_mutex.Leave(); }
    bool TryEnter() override { return m_mutex.TryEnter(); }

private:
    Support::CriticalSection m_mutex;
};

/// Holds a handle lock for the extent of a block.
class HandleLockHolder
{
public:
    explicit HandleLockHolder(HandleLock& io_lock) : m_lock(io_lock) { m_lock.Enter(); }
    ~HandleLockHolder() { m_lock.Leave(); }

    HandleLockHolder(const HandleLockHolder&) = delete;
    HandleLockHolder& operator=(const HandleLockHolder&) = delete;

private:
    HandleLock& m_lock;
};

/// Holds a handle lock only when one is given (null is not taken).
class OptionalHandleLockHolder
{
public:
    explicit OptionalHandleLockHolder(HandleLock* io_lock) : m_lock(io_lock)
    {
        if (nullptr != m_lock)
        {
            m_lock->Enter();
        }
    }

    ~OptionalHandleLockHolder()
    {
        if (nullptr != m_lock)
        {
            m_lock->Leave();
        }
    }

    OptionalHandleLockHolder(const OptionalHandleLockHolder&) = delete;
    OptionalHandleLockHolder& operator=(const OptionalHandleLockHolder&) = delete;

private:
    HandleLock* m_lock;
};

} // namespace ODBC
} // namespace Tavro
