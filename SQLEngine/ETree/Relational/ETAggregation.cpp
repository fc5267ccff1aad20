#include "SQLEngine/ETree/Relational/ETAggregation.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETAggregation.cpp";

} // namespace

ETDuplicatedRowListener::ETDuplicatedRowListener(ETValueList* in_aggrProjList) : m_aggrProjList(in_aggrProjList)
{
    TAVRO_ASSERT(in_aggrProjList);
}

void ETDuplicatedRowListener::OnNewRow()
{
    m_aggrProjList->UpdateItems();
}

ET_DEFINE_NODE_OPERATIONS(ETAggregation, ET_NT_RX_AGGREGATION, VisitAggregation)

ETAggregation::ETAggregation(Support::AutoPtr<ETRelationalExpr> in_input,
                             Support::AutoPtr<ETValueList> in_aggregationList, AEValueList* in_aeAggrList,
                             const std::atomic<bool>& in_isCanceled, bool in_isGrouped)
    : ETBinaryLeftRelationalExpr(std::move(in_input), std::move(in_aggregationList)),
      m_aeAggrList(in_aeAggrList),
      m_rowListener(m_rightOperand.Get()),
      m_isGrouped(in_isGrouped),
      m_isCanceled(in_isCanceled),
      m_isDone(false)
{
    if (nullptr == m_aeAggrList)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETAggregation::~ETAggregation() = default;

void ETAggregation::Close()
{
    m_leftOperand->Close();
    m_rightOperand->Close();
}

bool ETAggregation::IsOpen()
{
    return m_leftOperand->IsOpen();
}

void ETAggregation::Reset()
{
    m_rightOperand->Reset();
    m_leftOperand->Reset();
    m_isDone = false;
}

void ETAggregation::Open(const Context&)
{
    m_isDone = false;
    // An aggregation reads all of its input whatever limit its reader has.
    m_leftOperand->Open(Context());
    m_rightOperand->Open();
}

DSI::IColumn* ETAggregation::GetColumn(uint16_t in_column)
{
    if (in_column >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_aeAggrList->GetChild(in_column);
}

uint16_t ETAggregation::GetColumnCount()
{
    const size_t count = m_rightOperand->GetChildCount();
    TAVRO_ASSERT(count < UINT16_MAX);
    return static_cast<uint16_t>(count);
}

bool ETAggregation::IsOffsetSupported()
{
    return m_leftOperand->IsOffsetSupported();
}

bool ETAggregation::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_rightOperand->RetrieveData(in_column, io_request);
}

bool ETAggregation::MarkCell(uint16_t in_column)
{
    return m_rightOperand->MarkCell(in_column);
}

bool ETAggregation::DoMove(const ETMoveRequest& in_request)
{
    CheckAndThrowIfCanceled(m_isCanceled);
    m_rightOperand->Reset();
    if (m_isGrouped)
    {
        // The distinct operator reports each row of the next group to the
        // listener during this one move.
        return m_leftOperand->Move(in_request);
    }
    if (m_isDone)
    {
        return false;
    }
    for (;;)
    {
        CheckAndThrowIfCanceled(m_isCanceled);
        if (!m_leftOperand->Move(in_request))
        {
            break;
        }
        m_rightOperand->UpdateItems();
    }
    m_isDone = true;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
