#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class ETJoinCondition;

// The base of the nested-loop joins. The output row is the left operand's
// columns followed by the right operand's; the right operand is rescanned
// from its start for every left row, so it is the one reset and read many
// times.
class ETJoin : public ETBinaryRelationalExpr
{
public:
    ~ETJoin() override;

    bool IsJoinExpr() const override { return true; }
    ETJoin* GetAsJoin() override { return this; }

    uint16_t GetColumnCount() override;
    // Column c of the output is the left operand's below its column count,
    // the right operand's c minus that count otherwise.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    // Unknown but for the cross join.
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    // A column beyond the row raises the invalid-argument error.
    bool GetDataNeeded(uint16_t in_column) override;
    bool IsOffsetSupported() override;
    // Only the left operand: caches inside the right subtree, which is
    // rescanned for every left row, stay enabled.
    void DisableCacheSelectivelyInSubtree() override;

    // The sum of the operands' sizes, 0 (not supported) when either is 0.
    uint32_t GetBookmarkSize() override;
    // The left operand's bookmark, then the right operand's. The size must
    // have been asked first (an internal assertion).
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

protected:
    // A null operand raises the invalid-argument error.
    ETJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right);

    // Both operands with the caller's cursor type and no row limit: a join
    // cannot bound how many operand rows it reads.
    void OpenOperands(const Context& in_context);
    void CloseOperands();
    bool AreOperandsOpen();
    // The right operand's bookmark part of a bookmark positioned on by
    // GotoBookmark.
    const unsigned char* RightPartOf(const unsigned char* in_bookmark) const;
    void AssertBookmarksSupported();
    // The outer joins' GotoBookmark: both parts, then the condition tells
    // whether the right row belongs to the left one.
    bool GotoBookmarkOfPair(const unsigned char* in_bookmark, ETJoinCondition& io_condition,
                            bool& out_isRightRowValid);

    // The next pair in left-major order that in_accepts takes: the right
    // operand is scanned from its start for each left row. False once the
    // left operand has no more rows. io_moveLeft is the node's flag: the next
    // move must first advance the left operand.
    template <class Accepts>
    bool MoveToNextPair(const ETMoveRequest& in_request, bool& io_moveLeft, Accepts in_accepts)
    {
        while (true)
        {
            if (io_moveLeft)
            {
                if (!m_leftOperand->Move(in_request))
                {
                    return false;
                }
                m_rightOperand->Reset();
                io_moveLeft = false;
            }
            while (m_rightOperand->Move(in_request))
            {
                if (in_accepts())
                {
                    return true;
                }
            }
            io_moveLeft = true;
        }
    }

    // Column c of the output goes to the left operand below this count, to
    // the right one as c minus it otherwise.
    const uint16_t m_leftColumnCount;

private:
    bool m_bookmarkSizesCached;
    uint32_t m_leftBookmarkSize;
    uint32_t m_rightBookmarkSize;
};

// The owned condition of a join: Evaluate's three values, of which only
// TRUE accepts a pair of rows.
class ETJoinCondition
{
public:
    // A null condition raises the invalid-argument error.
    explicit ETJoinCondition(Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETJoinCondition();

    void Open() { m_condition->Open(); }
    void Close() { m_condition->Close(); }
    void Reset() { m_condition->Reset(); }
    bool IsOpen() { return m_condition->IsOpen(); }
    bool IsTrue() { return ET_TRUE == m_condition->Evaluate(); }
    ETBooleanExpr* Get() const { return m_condition.Get(); }

private:
    Support::AutoPtr<ETBooleanExpr> m_condition;
};

// The value of a side extended with NULLs: the request's value is NULL.
bool RetrieveNull(ETDataRequest& io_request);

} // namespace SQLEngine
} // namespace Tavro
