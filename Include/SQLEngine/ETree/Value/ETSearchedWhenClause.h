#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Value/ETValuePairT.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// WHEN condition THEN result of a searched CASE: the CASE asks the condition,
// and a clause it chooses hands cells to its result. Children: 0 the
// condition, 1 the result.
class ETSearchedWhenClause : public ETWhenClauseT<Support::AutoPtr<ETBooleanExpr>>
{
public:
    // Takes the condition over at once; both operands are required.
    ETSearchedWhenClause(ETBooleanExpr* in_condition, Support::SharedPtr<ETValueExpr> in_result);
    ~ETSearchedWhenClause() override;

    ET_DECLARE_NODE_OPERATIONS();

    // True only when the condition is TRUE.
    bool EvaluateCondition() { return ET_TRUE == m_first->Evaluate(); }
};

} // namespace SQLEngine
} // namespace Tavro
