#include "SQLEngine/ETree/Relational/ETSelect.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The request that continues the search after a row that did not qualify:
// a positioning request would land on that same row again.
ETMoveRequest ContinuationOf(const ETMoveRequest& in_request)
{
    switch (in_request.m_direction)
    {
        case DSI::DSI_DIR_FIRST:
        case DSI::DSI_DIR_ABSOLUTE:
            return ETMoveRequest(DSI::DSI_DIR_NEXT, 1);
        case DSI::DSI_DIR_LAST:
            return ETMoveRequest(DSI::DSI_DIR_PRIOR, 1);
        default:
            return in_request;
    }
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETSelect, ET_NT_RX_SELECT, VisitSelect)

ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition)
    : ETBinaryLeftRelationalExpr(std::move(in_input), std::move(in_condition))
{
}

ETSelect::~ETSelect() = default;

void ETSelect::Open(const Context& in_context)
{
    m_rightOperand->Open();
    m_leftOperand->Open(Context(in_context.m_cursorType, 0, false));
}

void ETSelect::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

void ETSelect::Reset()
{
    m_leftOperand->Reset();
    m_rightOperand->Reset();
}

bool ETSelect::IsOpen()
{
    return m_leftOperand->IsOpen() && m_rightOperand->IsOpen();
}

bool ETSelect::DoMove(const ETMoveRequest& in_request)
{
    if (!m_leftOperand->Move(in_request))
    {
        return false;
    }
    const ETMoveRequest continuation = ContinuationOf(in_request);
    while (ET_TRUE != m_rightOperand->Evaluate())
    {
        if (!m_leftOperand->Move(continuation))
        {
            return false;
        }
    }
    return true;
}

bool ETSelect::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_leftOperand->RetrieveData(in_column, io_request);
}

bool ETSelect::MarkCell(uint16_t in_column)
{
    return m_leftOperand->MarkCell(in_column);
}

uint16_t ETSelect::GetColumnCount()
{
    return m_leftOperand->GetColumnCount();
}

DSI::IColumn* ETSelect::GetColumn(uint16_t in_column)
{
    return m_leftOperand->GetColumn(in_column);
}

bool ETSelect::GetRowCount(uint64_t&)
{
    return false;
}

bool ETSelect::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported();
}

} // namespace SQLEngine
} // namespace Tavro
