#pragma once

#include "SQLEngine/SEFunctionNames.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryValueExpr;
class AENegate;
class ETMaterializer;
class ETValueExpr;

// Builds + - * / and unary minus, deciding to which type each operand is
// converted before the typed arithmetic node is chosen. Exact-numeric
// operands keep their own precision and scale, so that no digit is lost
// before the node computes and rounds into the result's type.
class ETArithmeticExprMaterializer
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETArithmeticExprMaterializer(ETMaterializer* in_materializer);

    // A null node raises the invalid-argument error.
    Support::SharedPtr<ETValueExpr> Materialize(AEBinaryValueExpr* in_node, SEArithmeticExprType in_operator);
    Support::SharedPtr<ETValueExpr> Materialize(AENegate* in_node);

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
