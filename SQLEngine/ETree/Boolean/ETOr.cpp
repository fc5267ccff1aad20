#include "SQLEngine/ETree/Boolean/ETOr.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETOr::ETOr(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right)
    : ETBinaryBooleanExpr(std::move(in_left), std::move(in_right))
{
}

ET_DEFINE_NODE_OPERATIONS(ETOr, ET_NT_BX_OR, VisitOr)

// TRUE decides without the right side, so that its subqueries and functions
// do not run.
ETBoolean ETOr::Evaluate()
{
    const ETBoolean left = m_leftOperand->Evaluate();
    if (ET_TRUE == left)
    {
        return ET_TRUE;
    }
    const ETBoolean right = m_rightOperand->Evaluate();
    if (ET_UNKNOWN == left)
    {
        return (ET_TRUE == right) ? ET_TRUE : ET_UNKNOWN;
    }
    return right;
}

} // namespace SQLEngine
} // namespace Tavro
