#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// A condition over two owned conditions, the left passed on first.
class ETBinaryBooleanExpr
    : public ETPassOnBinaryExprT<ETBooleanExpr, ETBooleanExpr, ETBooleanExpr, Support::AutoPtr, Support::AutoPtr>
{
protected:
    ETBinaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right);
};

} // namespace SQLEngine
} // namespace Tavro
