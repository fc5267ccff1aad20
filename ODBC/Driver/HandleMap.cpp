#include "ODBC/HandleMap.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace ODBC {
namespace Impl {

void ThrowTooManyHandles()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_HANDLE_LIMIT_EXCEEDED, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"TooManyHandles")));
}

} // namespace Impl

namespace {

/// One room for every wait on a call count: waits are rare (a disconnect
/// meeting another thread's statement call), so they share it.
Support::ConditionVariable& CallsEndedRoom()
{
    static Support::ConditionVariable room;
    return room;
}

} // namespace

bool CallCount::TryClose(uint64_t in_ownCalls)
{
    uint64_t seen = m_word.load();
    while ((0 == (seen & CLOSED)) && (in_ownCalls == (seen & CALLS)))
    {
        if (m_word.compare_exchange_weak(seen, seen | CLOSED))
        {
            return true;
        }
    }
    return false;
}

void CallCount::WaitUntilNoCalls()
{
    // The waiter holds the room from before it marks the word until its wait
    // gives the room up: the last call's wake-up cannot come between.
    Support::ConditionVariable& room = CallsEndedRoom();
    Support::CriticalSectionLock lock(room);
    while (0 != (m_word.fetch_or(WAITED) & CALLS))
    {
        room.Wait();
    }
}

void CallCount::NotifyCallsEnded()
{
    Support::ConditionVariable& room = CallsEndedRoom();
    Support::CriticalSectionLock lock(room);
    room.NotifyAll();
}
} // namespace ODBC
} // namespace Tavro
