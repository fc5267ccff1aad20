#pragma once

#include "SQLEngine/ETree/Relational/ETJoin.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The left outer join's rows, then every right row that matched no left row,
// its left columns NULL, in the right operand's order. A right row is known
// by its position in the right operand's scan, so the right operand must
// give its rows in the same order at every scan.
class ETFullOuterJoin : public ETJoin
{
public:
    // The most right rows whose flags Open reserves before they come: a
    // right operand's row count is the driver's word, and its flags grow as
    // right rows come anyway.
    static constexpr uint64_t LARGEST_FIRST_RESERVATION = 1 << 20;
    // The flags reserved when the right operand's count is unknown.
    static constexpr uint64_t UNKNOWN_COUNT_RESERVATION = 1000;

    // A null operand or condition raises the invalid-argument error.
    ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                    Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETFullOuterJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The condition, then the operands; then the right rows' flags are
    // sized, all clear.
    void Open(const Context& in_context) override;
    void Close() override;
    bool IsOpen() override;
    // The flags of the execution before are cleared.
    void Reset() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    // Both parts, then the condition tells whether the right row belongs to
    // the left one.
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    // The flags held for the right rows (one per position).
    size_t GetRightFlagCount() const { return m_rightMatched.size(); }
    size_t GetRightFlagCapacity() const { return m_rightMatched.capacity(); }

private:
    void ClearState();
    // Grows the flags, clear, so that the current right row's has a place.
    void CoverCurrentRightRow();
    // The next right row no left row matched; false at the right's end.
    bool MoveToUnmatchedRightRow(const ETMoveRequest& in_request);

    ETJoinCondition m_joinCondition;
    // The current right row's position in this scan, from 0; -1 before it.
    int64_t m_rightRowIndex;
    // 1 for each right position that matched a left row in this execution.
    std::vector<unsigned char> m_rightMatched;
    bool m_isRightRowValid;
    bool m_moveLeft;
    // The left operand is finished: the unmatched right rows come out.
    bool m_isLeftExhausted;
};

} // namespace SQLEngine
} // namespace Tavro
