#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class AEValueExpr;
class AEValueList;

// Composes value operands against the grouping of their query block: an
// aggregate becomes a proxy column of the block's aggregation, an expression
// equal to a grouping expression becomes that expression's proxy, an outer
// reference stays, and any other column of the block raises
// SE_ERR_NON_GROUPING_COL with its qualified name. An alias and a searched
// CASE are composed operand by operand (a WHEN condition through the boolean
// composing pass); so far other expressions are kept as they are, without
// composing their operands.
class AEValueExprComposer
{
public:
    // The composed form of the value; it may be another node.
    static Support::SharedPtr<AEValueExpr> Compose(AEValueExpr& in_value, Support::SharedPtr<AEQueryScope> in_queryScope);
    // Replaces every item in place; an empty list raises the invalid-argument
    // error.
    static void Compose(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope);
};

} // namespace SQLEngine
} // namespace Tavro
