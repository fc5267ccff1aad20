#include "ODBC/StatementLock.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

StatementLock::StatementLock(std::atomic<uint64_t>& io_word)
    : m_word(io_word), m_owner(NO_OWNER), m_depth(0), m_entryCount(0)
{
}

bool StatementLock::TryTake()
{
    uint64_t seen = m_word.load();
    while (0 == (seen & HELD))
    {
        if (m_word.compare_exchange_weak(seen, seen | HELD))
        {
            OnTakenInWord();
            ++m_entryCount;
            return true;
        }
    }
    return false;
}

void StatementLock::Enter()
{
    if (IsHeldByCurrentThread())
    {
        ++m_depth;
        return;
    }
    while (!TryTake())
    {
        WaitWhileHeld();
    }
}

bool StatementLock::TryEnter()
{
    if (IsHeldByCurrentThread())
    {
        ++m_depth;
        return true;
    }
    return TryTake();
}

void StatementLock::Leave()
{
    TAVRO_ASSERT(IsHeldByCurrentThread() && (m_depth > 0));
    if (0 != --m_depth)
    {
        return;
    }
    m_owner.store(NO_OWNER, std::memory_order_relaxed);
    if (0 == (m_word.fetch_and(~HELD) & WAITERS))
    {
        return;
    }
    // A counted waiter holds the wait room from before it looked at HELD
    // until its wait gives the room up: the wake-up cannot come between.
    Support::CriticalSectionLock room(m_waitRoom);
    m_waitRoom.NotifyAll();
}

void StatementLock::WaitWhileHeld()
{
    Support::CriticalSectionLock room(m_waitRoom);
    m_word.fetch_add(ONE_WAITER);
    while (0 != (m_word.load() & HELD))
    {
        m_waitRoom.Wait();
    }
    m_word.fetch_sub(ONE_WAITER);
}

} // namespace ODBC
} // namespace Tavro
