#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// A condition over one owned condition, to which opening, closing and
// resetting pass.
class ETUnaryBooleanExpr : public ETPassOnUnaryExprT<ETBooleanExpr, ETBooleanExpr, Support::AutoPtr<ETBooleanExpr>>
{
protected:
    explicit ETUnaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_operand);
};

} // namespace SQLEngine
} // namespace Tavro
