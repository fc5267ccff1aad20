/*
 * Joins by nested loops: for each left row the right operand is reset and scanned, and a left row
 * without a match is returned once with NULLs on the right. Two flags carry the scan from one
 * DoMove call to the next: m_moveLeft asks for a new left row, and m_isRightRowValid tells whether
 * the current one has matched. The column methods read the second flag to choose between the right
 * row and NULL.
 */
#include "SQLEngine/ETree/Relational/ETLeftOuterJoin.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETLeftOuterJoin, ET_NT_RX_LEFT_OUTER_JOIN, VisitLeftOuterJoin)

ETLeftOuterJoin::ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                 Support::AutoPtr<ETRelationalExpr> in_right,
                                 Support::AutoPtr<ETBooleanExpr> in_condition)
    : ETJoin(std::move(in_left), std::move(in_right)),
      m_joinCondition(std::move(in_condition)),
      m_moveLeft(true),
      m_isRightRowValid(false)
{
}

ETLeftOuterJoin::~ETLeftOuterJoin() = default;

void ETLeftOuterJoin::Open(const Context& in_context)
{
    m_joinCondition.Open();
    OpenOperands(in_context);
}

void ETLeftOuterJoin::Close()
{
    CloseOperands();
    m_joinCondition.Close();
    m_moveLeft = true;
    m_isRightRowValid = false;
}

bool ETLeftOuterJoin::IsOpen()
{
    return AreOperandsOpen() && m_joinCondition.IsOpen();
}

// The right operand is not reset here, because m_moveLeft makes DoMove reset it after the next
// left row is read.
void ETLeftOuterJoin::Reset()
{
    m_leftOperand->Reset();
    m_joinCondition.Reset();
    m_moveLeft = true;
    m_isRightRowValid = false;
}

// With left rows 1 and 2, right rows 2 and 2 and an equality condition, the calls give (1, NULL),
// (2, 2), (2, 2) and then false.
bool ETLeftOuterJoin::DoMove(const ETMoveRequest& in_request)
{
    while (true)
    {
        if (m_moveLeft)
        {
            if (!m_leftOperand->Move(in_request))
            {
                return false;
            }
            m_rightOperand->Reset();
            m_moveLeft = false;
            m_isRightRowValid = false;
        }
        while (m_rightOperand->Move(in_request))
        {
            if (m_joinCondition.IsTrue())
            {
                // Stays set for the rest of this left row's scan, so that a
                // left row with a match is never NULL-extended as well.
                m_isRightRowValid = true;
                return true;
            }
        }
        // The right side is used up, so the next pass or call starts a new left row. If none
        // matched, the current left row is returned now, while the left operand still stands on
        // it.
        m_moveLeft = true;
        if (!m_isRightRowValid)
        {
            return true;
        }
    }
}

bool ETLeftOuterJoin::RetrieveFromRight(uint16_t in_rightColumn, ETDataRequest& io_request)
{
    return m_isRightRowValid ? m_rightOperand->RetrieveData(in_rightColumn, io_request) : RetrieveNull(io_request);
}

bool ETLeftOuterJoin::MarkInRight(uint16_t in_rightColumn)
{
    return m_isRightRowValid && m_rightOperand->MarkCell(in_rightColumn);
}

// Right columns follow the left ones: with 3 left columns, column 4 is right column 1.
bool ETLeftOuterJoin::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return (in_column < m_leftColumnCount)
               ? m_leftOperand->RetrieveData(in_column, io_request)
               : RetrieveFromRight(static_cast<uint16_t>(in_column - m_leftColumnCount), io_request);
}

bool ETLeftOuterJoin::MarkCell(uint16_t in_column)
{
    return (in_column < m_leftColumnCount) ? m_leftOperand->MarkCell(in_column)
                                           : MarkInRight(static_cast<uint16_t>(in_column - m_leftColumnCount));
}

bool ETLeftOuterJoin::GotoBookmark(const unsigned char* in_bookmark)
{
    // m_isRightRowValid goes along because RetrieveFromRight and MarkInRight depend on it for the
    // row jumped to.
    return GotoBookmarkOfPair(in_bookmark, m_joinCondition, m_isRightRowValid);
}

} // namespace SQLEngine
} // namespace Tavro
