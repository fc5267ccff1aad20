#pragma once

#include "SQLEngine/ETree/Relational/ETJoin.h"

namespace Tavro {
namespace SQLEngine {

// The inner join's pairs, and each left row without any pair once, its
// right columns NULL. Rows come out left-major.
class ETLeftOuterJoin : public ETJoin
{
public:
    // A null operand or condition raises the invalid-argument error.
    ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                    Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETLeftOuterJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The condition, then the operands.
    void Open(const Context& in_context) override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    // Both parts, then the condition tells whether the right row belongs to
    // the left one.
    bool GotoBookmark(const unsigned char* in_bookmark) override;

protected:
    // The stored right operand's column, NULL while the row carries none.
    bool RetrieveFromRight(uint16_t in_rightColumn, ETDataRequest& io_request);
    bool MarkInRight(uint16_t in_rightColumn);

private:
    ETJoinCondition m_joinCondition;
    bool m_moveLeft;
    // The current output row carries a right row; otherwise its right
    // columns are NULL.
    bool m_isRightRowValid;
};

} // namespace SQLEngine
} // namespace Tavro
