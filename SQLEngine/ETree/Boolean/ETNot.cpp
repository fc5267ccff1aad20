/*
 * Evaluates its operand on each call and returns the negated truth value; no result is kept
 * between calls.
 */
#include "SQLEngine/ETree/Boolean/ETNot.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETNot::ETNot(Support::AutoPtr<ETBooleanExpr> in_operand) : ETUnaryBooleanExpr(std::move(in_operand)) {}

ET_DEFINE_NODE_OPERATIONS(ETNot, ET_NT_BX_NOT, VisitNot)

ETBoolean ETNot::Evaluate()
{
    return !m_operand->Evaluate();
}

} // namespace SQLEngine
} // namespace Tavro
