#pragma once

#include "SQLEngine/ETree/Relational/ETJoin.h"

namespace Tavro {
namespace SQLEngine {

// The pairs of a left and a right row for which the condition is TRUE,
// left-major.
class ETInnerJoin : public ETJoin
{
public:
    // A null operand or condition raises the invalid-argument error.
    ETInnerJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETInnerJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The condition, then the operands.
    void Open(const Context& in_context) override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    bool DoMove(const ETMoveRequest& in_request) override;

private:
    ETJoinCondition m_joinCondition;
    bool m_moveLeft;
};

} // namespace SQLEngine
} // namespace Tavro
