#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// A value node over two shared operands, the left passed on first.
class ETBinaryValueExpr
    : public ETPassOnBinaryExprT<ETValueExpr, ETValueExpr, ETValueExpr, Support::SharedPtr, Support::SharedPtr>
{
protected:
    ETBinaryValueExpr(Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right);
};

} // namespace SQLEngine
} // namespace Tavro
