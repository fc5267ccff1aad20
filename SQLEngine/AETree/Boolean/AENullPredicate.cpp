/*
 * Supplies the node operations of the NULL predicate and takes its metadata from the first entry
 * of the operand list, throwing when there is no list.
 */
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AENullPredicate, AE_NT_BX_NULL, VisitNullPredicate)

Support::SqlTypeMetadata* AENullPredicate::GetMetadata()
{
    AEValueList* operand = GetOperand();
    if (nullptr == operand)
    {
        AETHROW_INVALID_AET();
    }
    return operand->GetChild(0)->GetMetadata();
}

} // namespace SQLEngine
} // namespace Tavro
