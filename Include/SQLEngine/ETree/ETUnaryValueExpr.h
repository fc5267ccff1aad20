#pragma once

#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A value node over one shared operand; opening, closing and resetting pass
// to the operand.
class ETUnaryValueExpr : public ETPassOnUnaryExprT<ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>
{
protected:
    explicit ETUnaryValueExpr(Support::SharedPtr<ETValueExpr> in_operand);
};

} // namespace SQLEngine
} // namespace Tavro
