/*
 * Hands ET_TRUE to the base as the deciding value: one true operand settles an OR, whatever the
 * other one is.
 */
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

ETBoolean ETOr::Evaluate()
{
    return EvaluateDecidedBy(ET_TRUE);
}

} // namespace SQLEngine
} // namespace Tavro
