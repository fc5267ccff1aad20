/*
 * Hands the operand of a unary value expression on to the pass-on base class.
 */
#include "SQLEngine/ETree/ETUnaryValueExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETUnaryValueExpr::ETUnaryValueExpr(Support::SharedPtr<ETValueExpr> in_operand)
    : ETPassOnUnaryExprT(std::move(in_operand))
{
}

} // namespace SQLEngine
} // namespace Tavro
