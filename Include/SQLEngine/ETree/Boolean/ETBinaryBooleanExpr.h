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

    // AND and OR alike: the left side first; when it gives the deciding value
    // (FALSE for AND, TRUE for OR) that is the result and the right side is
    // not evaluated, so its subqueries and functions do not run. Otherwise the
    // right side decides, except that after an UNKNOWN left only the deciding
    // value leaves UNKNOWN behind.
    ETBoolean EvaluateDecidedBy(ETBoolean in_decidingValue);
};

} // namespace SQLEngine
} // namespace Tavro
