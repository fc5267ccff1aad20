#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// WHEN condition THEN result of a searched CASE: the CASE asks the condition,
// and a clause it chooses hands cells to its result.
class ETSearchedWhenClause : public ETValueExpr
{
public:
    // Takes the condition over at once; both operands are required.
    ETSearchedWhenClause(ETBooleanExpr* in_condition, Support::SharedPtr<ETValueExpr> in_result);
    ~ETSearchedWhenClause() override;

    ET_DECLARE_NODE_OPERATIONS();
    // 0: the condition, 1: the result.
    size_t GetChildCount() const override { return 2; }
    ETNode* GetChild(size_t in_index) override;

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool MarkCell() override;
    bool RetrieveData(ETDataRequest& io_request) override;

    // True only when the condition is TRUE.
    bool EvaluateCondition() { return ET_TRUE == m_condition->Evaluate(); }

private:
    Support::AutoPtr<ETBooleanExpr> m_condition;
    Support::SharedPtr<ETValueExpr> m_result;
};

} // namespace SQLEngine
} // namespace Tavro
