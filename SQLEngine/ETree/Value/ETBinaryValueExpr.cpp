/*
 * Builds a value expression over two operands, moving both shared pointers on to the binary base
 * class.
 */
#include "SQLEngine/ETree/ETBinaryValueExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETBinaryValueExpr::ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right)
    : ETPassOnBinaryExprT(std::move(in_left), std::move(in_right))
{
}

} // namespace SQLEngine
} // namespace Tavro
