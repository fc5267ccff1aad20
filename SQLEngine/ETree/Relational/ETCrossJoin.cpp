#include "SQLEngine/ETree/Relational/ETCrossJoin.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETCrossJoin, ET_NT_RX_CROSS_JOIN, VisitCrossJoin)

ETCrossJoin::ETCrossJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right)
    : ETJoin(std::move(in_left), std::move(in_right)), m_moveLeft(true)
{
}

ETCrossJoin::~ETCrossJoin() = default;

void ETCrossJoin::Open(const Context& in_context)
{
    OpenOperands(in_context);
}

void ETCrossJoin::Close()
{
    CloseOperands();
    m_moveLeft = true;
}

bool ETCrossJoin::IsOpen()
{
    return AreOperandsOpen();
}

void ETCrossJoin::Reset()
{
    m_leftOperand->Reset();
    m_moveLeft = true;
}

bool ETCrossJoin::DoMove(const ETMoveRequest& in_request)
{
    return MoveToNextPair(in_request, m_moveLeft, [] { return true; });
}

bool ETCrossJoin::GetRowCount(uint64_t& out_rowCount)
{
    uint64_t left = 0;
    uint64_t right = 0;
    if (!m_leftOperand->GetRowCount(left) || !m_rightOperand->GetRowCount(right))
    {
        return false;
    }
    if ((0 != left) && (right > UINT64_MAX / left))
    {
        return false;
    }
    out_rowCount = left * right;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
