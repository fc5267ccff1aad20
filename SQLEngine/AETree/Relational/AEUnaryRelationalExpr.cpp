#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

namespace Tavro {
namespace SQLEngine {

void AEUnaryRelationalExpr::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    PresentOperand().SetDataNeeded(in_column, in_isNeeded);
}

AERelationalExpr& AEUnaryRelationalExpr::PresentOperand() const
{
    AERelationalExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        AETHROW_INVALID_AET();
    }
    return *operand;
}

} // namespace SQLEngine
} // namespace Tavro
