#include "SQLEngine/ETree/Boolean/ETBinaryBooleanExpr.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETBinaryBooleanExpr::ETBinaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_left,
                                         Support::AutoPtr<ETBooleanExpr> in_right)
    : ETPassOnBinaryExprT(std::move(in_left), std::move(in_right))
{
}

} // namespace SQLEngine
} // namespace Tavro
