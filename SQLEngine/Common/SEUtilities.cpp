#include "SQLEngine/SEUtilities.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled)
{
    if (in_isCanceled.load(std::memory_order_relaxed))
    {
        TAVROTHROW(SESqlEngineException(Support::DIAG_OPER_CANCELED, Support::tavro_wstring(L"OperationCanceled")));
    }
}

} // namespace SQLEngine
} // namespace Tavro
