#pragma once

#include "SQLEngine/ETree/Value/ETValuePairT.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// WHEN value THEN result of a simple CASE. The CASE compares its operand
// with the value through a condition of its own; a clause it chooses hands
// cells to its result. Children: 0 the WHEN value, 1 the result.
class ETSimpleWhenClause : public ETWhenClauseT<Support::SharedPtr<ETValueExpr>>
{
public:
    // Both operands are required.
    ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue, Support::SharedPtr<ETValueExpr> in_result);
    ~ETSimpleWhenClause() override;

    ET_DECLARE_NODE_OPERATIONS();

    const Support::SharedPtr<ETValueExpr>& GetWhenOperand() const { return m_first; }
};

} // namespace SQLEngine
} // namespace Tavro
