/*
 * Hands a node's single boolean operand, with its ownership, to the pass-on base class.
 */
#include "SQLEngine/ETree/Boolean/ETUnaryBooleanExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETUnaryBooleanExpr::ETUnaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_operand)
    : ETPassOnUnaryExprT(std::move(in_operand))
{
}

} // namespace SQLEngine
} // namespace Tavro
