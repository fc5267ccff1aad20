/*
 * Raises the errors for a null operand and a wrong slot state, reporting the source path that the
 * caller passes in.
 */
#include "SQLEngine/AETree/AEOperandHolders.h"

namespace Tavro {
namespace SQLEngine {
namespace AEOperandHolders {

void RaiseNullOperand(const char* in_sourcePath)
{
    SETHROW_INVALID_ARG_IN(in_sourcePath);
}

void RaiseSlotState(const char* in_operation, const char* in_sourcePath)
{
    SETHROW_INVALID_OPR_IN(in_operation, in_sourcePath);
}

} // namespace AEOperandHolders
} // namespace SQLEngine
} // namespace Tavro
