#include "SQLEngine/ETree/Relational/ETRightOuterJoin.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETRightOuterJoin.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETRightOuterJoin, ET_NT_RX_RIGHT_OUTER_JOIN, VisitRightOuterJoin)

ETRightOuterJoin::ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                   Support::AutoPtr<ETRelationalExpr> in_right,
                                   Support::AutoPtr<ETBooleanExpr> in_condition)
    : ETLeftOuterJoin(std::move(in_right), std::move(in_left), std::move(in_condition)),
      m_outerColumnCount(static_cast<uint16_t>(GetColumnCount() - m_leftColumnCount))
{
}

ETRightOuterJoin::~ETRightOuterJoin() = default;

DSI::IColumn* ETRightOuterJoin::GetColumn(uint16_t in_column)
{
    return (in_column < m_outerColumnCount)
               ? m_rightOperand->GetColumn(in_column)
               : m_leftOperand->GetColumn(static_cast<uint16_t>(in_column - m_outerColumnCount));
}

bool ETRightOuterJoin::GetDataNeeded(uint16_t in_column)
{
    if (in_column < m_outerColumnCount)
    {
        return m_rightOperand->GetDataNeeded(in_column);
    }
    if (in_column < GetColumnCount())
    {
        return m_leftOperand->GetDataNeeded(static_cast<uint16_t>(in_column - m_outerColumnCount));
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

bool ETRightOuterJoin::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return (in_column < m_outerColumnCount)
               ? RetrieveFromRight(in_column, io_request)
               : m_leftOperand->RetrieveData(static_cast<uint16_t>(in_column - m_outerColumnCount), io_request);
}

bool ETRightOuterJoin::MarkCell(uint16_t in_column)
{
    return (in_column < m_outerColumnCount)
               ? MarkInRight(in_column)
               : m_leftOperand->MarkCell(static_cast<uint16_t>(in_column - m_outerColumnCount));
}

} // namespace SQLEngine
} // namespace Tavro
