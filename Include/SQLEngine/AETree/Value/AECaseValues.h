#pragma once

#include "SQLEngine/AETree/AEOperandNodeClass.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// The CASE expressions over their parts; the result type and the comparison
// types come with the value metadata rules.
using AESearchedCaseBase =
    AEOptionalLastExprT<AEValueExpr, Support::AutoPtr<AEValueList>, Support::SharedPtr<AEValueExpr>>;
using AESimpleCaseBase = AEOptionalLastExprT<AEValueExpr, Support::SharedPtr<AEValueExpr>,
                                             Support::AutoPtr<AEValueList>, Support::SharedPtr<AEValueExpr>>;

// CASE WHEN condition THEN value ... [ELSE value] END: child 0 the list of its
// WHEN clauses, child 1 the ELSE value when written.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESearchedCase, AESearchedCaseBase, GetAsSearchedCase)
// CASE operand WHEN value THEN value ... [ELSE value] END: child 0 the case
// operand, child 1 the list of its WHEN clauses, child 2 the ELSE value when
// written.
AE_DECLARE_VALUE_OPERAND_NODE_CLASS(AESimpleCase, AESimpleCaseBase, GetAsSimpleCase)

} // namespace SQLEngine
} // namespace Tavro
