/*
 * Raises the syntax or access error for a statement nested too deeply; the call never returns
 * normally.
 */
#include "SQLEngine/SEStackGuard.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void SERefuseTooDeep()
{
    throw SESqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                               Support::tavro_wstring(L"StatementNestedTooDeeply"));
}

} // namespace SQLEngine
} // namespace Tavro
