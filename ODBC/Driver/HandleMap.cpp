#include "ODBC/HandleMap.h"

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
} // namespace ODBC
} // namespace Tavro
