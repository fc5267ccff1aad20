#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

namespace Tavro {
namespace SQLEngine {

void AEUnaryRelationalExpr::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    AERelationalExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        AETHROW_INVALID_AET();
    }
    operand->SetDataNeeded(in_column, in_isNeeded);
}

} // namespace SQLEngine
} // namespace Tavro
