#include "SQLEngine/SEUtilities.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled)
{
    CheckAndThrowIfCanceled(in_isCanceled.load(std::memory_order_relaxed));
}

void CheckAndThrowIfCanceled(bool in_isCanceled)
{
    if (in_isCanceled)
    {
        TAVROTHROW(SESqlEngineException(Support::DIAG_OPER_CANCELED, Support::tavro_wstring(L"OperationCanceled")));
    }
}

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
