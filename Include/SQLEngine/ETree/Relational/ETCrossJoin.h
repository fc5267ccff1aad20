#pragma once

#include "SQLEngine/ETree/Relational/ETJoin.h"

namespace Tavro {
namespace SQLEngine {

// Every pair of a left and a right row, left-major: for each left row every
// right row in the right operand's order.
class ETCrossJoin : public ETJoin
{
public:
    // A null operand raises the invalid-argument error.
    ETCrossJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right);
    ~ETCrossJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Open(const Context& in_context) override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    // The product of the operands' counts; unknown when either is or when it
    // leaves 64 bits.
    bool GetRowCount(uint64_t& out_rowCount) override;

private:
    bool m_moveLeft;
};

} // namespace SQLEngine
} // namespace Tavro
