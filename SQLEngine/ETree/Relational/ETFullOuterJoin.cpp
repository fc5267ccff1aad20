#include "SQLEngine/ETree/Relational/ETFullOuterJoin.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <algorithm>
#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETFullOuterJoin, ET_NT_RX_FULL_OUTER_JOIN, VisitFullOuterJoin)

ETFullOuterJoin::ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                 Support::AutoPtr<ETRelationalExpr> in_right,
                                 Support::AutoPtr<ETBooleanExpr> in_condition)
    : ETJoin(std::move(in_left), std::move(in_right)),
      m_joinCondition(std::move(in_condition)),
      m_rightRowIndex(-1),
      m_isRightRowValid(false),
      m_moveLeft(true),
      m_isLeftExhausted(false)
{
}

ETFullOuterJoin::~ETFullOuterJoin() = default;

void ETFullOuterJoin::Open(const Context& in_context)
{
    m_joinCondition.Open();
    OpenOperands(in_context);
    uint64_t rightRows = 0;
    if (!m_rightOperand->GetRowCount(rightRows))
    {
        rightRows = UNKNOWN_COUNT_RESERVATION;
    }
    const size_t reserved = static_cast<size_t>(std::min(rightRows, LARGEST_FIRST_RESERVATION));
    m_rightMatched.reserve(reserved);
    if (m_rightMatched.size() < reserved)
    {
        m_rightMatched.resize(reserved, 0);
    }
}

void ETFullOuterJoin::ClearState()
{
    m_moveLeft = true;
    m_isRightRowValid = false;
    m_isLeftExhausted = false;
    m_rightRowIndex = -1;
    std::fill(m_rightMatched.begin(), m_rightMatched.end(), 0);
}

void ETFullOuterJoin::Close()
{
    CloseOperands();
    m_joinCondition.Close();
    ClearState();
}

bool ETFullOuterJoin::IsOpen()
{
    return AreOperandsOpen() && m_joinCondition.IsOpen();
}

void ETFullOuterJoin::Reset()
{
    m_leftOperand->Reset();
    m_joinCondition.Reset();
    ClearState();
}

void ETFullOuterJoin::CoverCurrentRightRow()
{
    const size_t needed = static_cast<size_t>(m_rightRowIndex + 1);
    if (m_rightMatched.size() < needed)
    {
        m_rightMatched.resize(needed, 0);
    }
}

bool ETFullOuterJoin::DoMove(const ETMoveRequest& in_request)
{
    while (!m_isLeftExhausted)
    {
        if (m_moveLeft)
        {
            m_rightOperand->Reset();
            m_rightRowIndex = -1;
            if (!m_leftOperand->Move(in_request))
            {
                m_isLeftExhausted = true;
                m_isRightRowValid = true;
                break;
            }
            m_moveLeft = false;
            m_isRightRowValid = false;
        }
        while (m_rightOperand->Move(in_request))
        {
            ++m_rightRowIndex;
            if (m_joinCondition.IsTrue())
            {
                m_isRightRowValid = true;
                CoverCurrentRightRow();
                m_rightMatched[static_cast<size_t>(m_rightRowIndex)] = 1;
                return true;
            }
        }
        m_moveLeft = true;
        CoverCurrentRightRow();
        if (!m_isRightRowValid)
        {
            return true;
        }
    }
    return MoveToUnmatchedRightRow(in_request);
}

bool ETFullOuterJoin::MoveToUnmatchedRightRow(const ETMoveRequest& in_request)
{
    while (m_rightOperand->Move(in_request))
    {
        ++m_rightRowIndex;
        const size_t position = static_cast<size_t>(m_rightRowIndex);
        if ((position >= m_rightMatched.size()) || (1 != m_rightMatched[position]))
        {
            return true;
        }
    }
    return false;
}

bool ETFullOuterJoin::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (in_column < m_leftColumnCount)
    {
        return m_isLeftExhausted ? RetrieveNull(io_request) : m_leftOperand->RetrieveData(in_column, io_request);
    }
    return m_isRightRowValid
               ? m_rightOperand->RetrieveData(static_cast<uint16_t>(in_column - m_leftColumnCount), io_request)
               : RetrieveNull(io_request);
}

bool ETFullOuterJoin::MarkCell(uint16_t in_column)
{
    if (in_column < m_leftColumnCount)
    {
        return !m_isLeftExhausted && m_leftOperand->MarkCell(in_column);
    }
    return m_isRightRowValid && m_rightOperand->MarkCell(static_cast<uint16_t>(in_column - m_leftColumnCount));
}

bool ETFullOuterJoin::GotoBookmark(const unsigned char* in_bookmark)
{
    return GotoBookmarkOfPair(in_bookmark, m_joinCondition, m_isRightRowValid);
}

} // namespace SQLEngine
} // namespace Tavro
