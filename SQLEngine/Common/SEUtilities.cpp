/*
 * Holds small checks that throw when a statement is canceled or out of time, or when a bookmark is
 * missing.
 */
#include "SQLEngine/SEUtilities.h"

#include "SQLEngine/SESqlEngineException.h"

#include "Support/CallTimeOut.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

void ThrowIfTimedOut()
{
    if (Support::CallTimeOut::HasPassed())
    {
        TAVROTHROW(SESqlEngineException(Support::DIAG_TIMEOUT_EXPIRED, Support::tavro_wstring(L"EngineQueryTimeOut"),
                                        {Support::tavro_wstring(std::to_string(Support::CallTimeOut::Seconds()))}));
    }
}

} // namespace

void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled)
{
    // The relaxed load orders no other memory, so seeing the flag set says nothing about other
    // data written by the canceling thread.
    CheckAndThrowIfCanceled(in_isCanceled.load(std::memory_order_relaxed));
}

void CheckAndThrowIfCanceled(bool in_isCanceled)
{
    if (in_isCanceled)
    {
        TAVROTHROW(SESqlEngineException(Support::DIAG_OPER_CANCELED, Support::tavro_wstring(L"OperationCanceled")));
    }
    // Comes second, so a statement both canceled and timed out reports the cancellation.
    ThrowIfTimedOut();
}

// Hands the bookmark back unchanged, so the check can stand inside an expression.
const unsigned char* RequireBookmark(const unsigned char* in_bookmark, const char* in_operation)
{
    if (nullptr == in_bookmark)
    {
        SETHROW_INVALID_OPR(in_operation);
    }
    return in_bookmark;
}

} // namespace SQLEngine
} // namespace Tavro
