#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// WHEN value THEN result of a simple CASE. The CASE compares its operand
// with the value through a condition of its own; a clause it chooses hands
// cells to its result.
class ETSimpleWhenClause : public ETValueExpr
{
public:
    // Both operands are required.
    ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue, Support::SharedPtr<ETValueExpr> in_result);
    ~ETSimpleWhenClause() override;

    ET_DECLARE_NODE_OPERATIONS();
    // 0: the WHEN value, 1: the result.
    size_t GetChildCount() const override { return 2; }
    ETNode* GetChild(size_t in_index) override;

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool MarkCell() override;
    bool RetrieveData(ETDataRequest& io_request) override;

    const Support::SharedPtr<ETValueExpr>& GetWhenOperand() const { return m_whenValue; }

private:
    Support::SharedPtr<ETValueExpr> m_whenValue;
    Support::SharedPtr<ETValueExpr> m_result;
};

} // namespace SQLEngine
} // namespace Tavro
