#include "SQLEngine/ETree/Boolean/ETAnd.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETAnd::ETAnd(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right)
    : ETBinaryBooleanExpr(std::move(in_left), std::move(in_right))
{
}

ET_DEFINE_NODE_OPERATIONS(ETAnd, ET_NT_BX_AND, VisitAnd)

// FALSE decides without the right side, so that its subqueries and functions
// do not run.
ETBoolean ETAnd::Evaluate()
{
    const ETBoolean left = m_leftOperand->Evaluate();
    if (ET_FALSE == left)
    {
        return ET_FALSE;
    }
    const ETBoolean right = m_rightOperand->Evaluate();
    if (ET_UNKNOWN == left)
    {
        return (ET_FALSE == right) ? ET_FALSE : ET_UNKNOWN;
    }
    return right;
}

} // namespace SQLEngine
} // namespace Tavro
