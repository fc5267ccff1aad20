#include "SQLEngine/ETree/Relational/ETInnerJoin.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETInnerJoin, ET_NT_RX_INNER_JOIN, VisitInnerJoin)

ETInnerJoin::ETInnerJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                         Support::AutoPtr<ETBooleanExpr> in_condition)
    : ETJoin(std::move(in_left), std::move(in_right)), m_joinCondition(std::move(in_condition)), m_moveLeft(true)
{
}

ETInnerJoin::~ETInnerJoin() = default;

void ETInnerJoin::Open(const Context& in_context)
{
    m_joinCondition.Open();
    OpenOperands(in_context);
}

void ETInnerJoin::Close()
{
    CloseOperands();
    m_joinCondition.Close();
    m_moveLeft = true;
}

bool ETInnerJoin::IsOpen()
{
    return AreOperandsOpen() && m_joinCondition.IsOpen();
}

void ETInnerJoin::Reset()
{
    m_leftOperand->Reset();
    m_joinCondition.Reset();
    m_moveLeft = true;
}

bool ETInnerJoin::DoMove(const ETMoveRequest& in_request)
{
    return MoveToNextPair(in_request, m_moveLeft, [this] { return m_joinCondition.IsTrue(); });
}

} // namespace SQLEngine
} // namespace Tavro
