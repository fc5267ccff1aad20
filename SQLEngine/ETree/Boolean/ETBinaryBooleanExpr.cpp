#include "SQLEngine/ETree/Boolean/ETBinaryBooleanExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETBinaryBooleanExpr::ETBinaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_left,
                                         Support::AutoPtr<ETBooleanExpr> in_right)
    : ETPassOnBinaryExprT(std::move(in_left), std::move(in_right))
{
}

ETBoolean ETBinaryBooleanExpr::EvaluateDecidedBy(ETBoolean in_decidingValue)
{
    const ETBoolean left = m_leftOperand->Evaluate();
    if (in_decidingValue == left)
    {
        return left;
    }
    const ETBoolean right = m_rightOperand->Evaluate();
    if (ET_UNKNOWN == left)
    {
        return (in_decidingValue == right) ? right : ET_UNKNOWN;
    }
    return right;
}

} // namespace SQLEngine
} // namespace Tavro
