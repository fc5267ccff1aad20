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

ETBoolean ETAnd::Evaluate()
{
    return EvaluateDecidedBy(ET_FALSE);
}

} // namespace SQLEngine
} // namespace Tavro
