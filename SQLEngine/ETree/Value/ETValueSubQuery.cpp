/*
 * Yields the single value of a subquery used as an expression: NULL if it has no row, the first
 * column if it has one row, and an error if it has more. An uncorrelated subquery is read once in
 * Open() and served from m_value. A correlated one runs again on each RetrieveData(), unless
 * KeepValuesByKeys() was called; then it runs only for outer keys whose value is not yet kept.
 */
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/tavro_memcpy.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETValueSubQuery::ETValueSubQuery(Support::AutoPtr<ETRelationalExpr> in_subquery,
                                 Support::SqlTypeMetadata* in_resultType, bool in_isCorrelated,
                                 MemScopeManager* in_scopeManager)
    : ETUnaryExprT(std::move(in_subquery)),
      m_value(in_resultType, true),
      m_resultType(in_resultType),
      m_isCorrelated(in_isCorrelated),
      m_scopeManager(in_scopeManager)
{
    m_value.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    if (m_isCorrelated)
    {
        TAVRO_ASSERT(m_scopeManager);
        // Later retrievals close the operand and open it again, so it has to be prepared for that.
        m_operand->SetCanReopenAfterClose();
    }
}

ETValueSubQuery::~ETValueSubQuery() = default;

ET_DEFINE_NODE_OPERATIONS(ETValueSubQuery, ET_NT_VX_SUBQUERY, VisitValueSubQuery)

void ETValueSubQuery::Close()
{
    m_operand->Close();
}

bool ETValueSubQuery::IsOpen()
{
    // A correlated operand is opened during retrieval, so its own state says nothing about whether
    // this node is ready.
    return m_isCorrelated || m_operand->IsOpen();
}

void ETValueSubQuery::Reset()
{
    if (!m_isCorrelated)
    {
        m_operand->Reset();
    }
}

void ETValueSubQuery::Open()
{
    if (m_isCorrelated)
    {
        // The result depends on the outer row, so running the subquery is left to RetrieveData().
        m_scopeManager->Allocate();
        return;
    }
    ReadFirstRowValue();
}

void ETValueSubQuery::ReadFirstRowValue()
{
    Support::SqlData* value = m_value.GetSqlData();
    if (!OpenOnFirstRow())
    {
        value->SetNull(true);
        return;
    }
    value->SetNull(false);
    value->SetLength(0);
    m_value.SetOffset(0);
    m_value.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    m_operand->RetrieveData(0, m_value);
    // Checked after the value is taken, because the check moves the operand off the first row.
    CheckNoSecondRow();
}

bool ETValueSubQuery::OpenOnFirstRow()
{
    m_operand->Open(ETRelationalExpr::Context());
    return m_operand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1));
}

void ETValueSubQuery::CheckNoSecondRow()
{
    if (m_operand->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
    {
        SETHROW(SE_ERR_INVALID_VALUE_SUBQUERY);
    }
}

// Valid only if the subquery sees the outer row through its keys alone; otherwise two rows with
// equal keys could need different values. The context is held by address and must outlive the
// retrievals.
void ETValueSubQuery::KeepValuesByKeys(ETKeyedSelect* in_select, const DSIExtExecutorContext& in_context)
{
    TAVRO_ASSERT(m_isCorrelated && in_select && in_select->ReadsOuterRowOnlyInKeys());
    m_keyedSelect = in_select;
    m_context = &in_context;
    m_keptValues.Clear();
}

bool ETValueSubQuery::RetrieveData(ETDataRequest& io_request)
{
    if (!m_isCorrelated)
    {
        return RetrieveStoredValue(io_request);
    }
    if (nullptr != m_keyedSelect)
    {
        return RetrieveValueOfKeys(io_request);
    }
    // Ends the run made for an earlier outer row, so that the operand starts afresh for the
    // current one.
    m_operand->Close();
    m_scopeManager->Allocate();
    if (!OpenOnFirstRow())
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    // The value goes straight into the caller's request without passing through m_value.
    const bool hasMore = m_operand->RetrieveData(0, io_request);
    CheckNoSecondRow();
    return hasMore;
}

void ETValueSubQuery::ComputeValue()
{
    m_operand->Close();
    m_scopeManager->Allocate();
    ReadFirstRowValue();
}

// Runs the subquery only when the current outer keys have no kept value. For outer keys 7, 7 and 9
// within one execution it runs for the first 7 and for 9, while the second 7 is served from
// m_keptValues if its value was kept.
bool ETValueSubQuery::RetrieveValueOfKeys(ETDataRequest& io_request)
{
    if (m_keptExecution != m_context->GetExecutionNumber())
    {
        // Another run may read other rows.
        m_keptValues.Clear();
        m_keptExecution = m_context->GetExecutionNumber();
    }
    // AppendOuterKeys() adds to the text, so keys left from the previous row would spoil the
    // lookup.
    m_keysText.clear();
    m_keyedSelect->AppendOuterKeys(m_keysText);
    Support::SqlData* value = m_value.GetSqlData();
    ETValuesByKeys::Value kept{};
    if (!m_keptValues.Find(m_keysText, kept))
    {
        ComputeValue();
        m_keptValues.Insert(m_keysText, value->IsNull(), static_cast<const char*>(value->GetBuffer()),
                            value->IsNull() ? 0 : value->GetLength());
        return RetrieveStoredValue(io_request);
    }
    // A kept value is put back into m_value, so that a hit and a miss both end in
    // RetrieveStoredValue().
    value->SetNull(kept.m_isNull);
    if (!kept.m_isNull)
    {
        // The length is set before the copy, which passes GetLength() as the size of the
        // destination.
        value->SetLength(kept.m_length);
        Support::tavro_memcpy(value->GetBuffer(), value->GetLength(), kept.m_bytes, kept.m_length);
    }
    return RetrieveStoredValue(io_request);
}

bool ETValueSubQuery::RetrieveStoredValue(ETDataRequest& io_request)
{
    Support::SqlData* stored = m_value.GetSqlData();
    Support::SqlData* target = io_request.GetSqlData();
    if (stored->IsNull())
    {
        target->SetNull(true);
        return false;
    }
    // Character and binary targets go through SatisfyWith(), whose result tells whether more data
    // remains. Other types are copied whole, so the answer for them is false.
    if (target->GetMetadata()->IsCharacterOrBinaryType())
    {
        return io_request.SatisfyWith(stored->GetBuffer(), stored->GetLength());
    }
    target->SetNull(false);
    target->SetLength(stored->GetLength());
    Support::tavro_memcpy(target->GetBuffer(), target->GetLength(), stored->GetBuffer(), stored->GetLength());
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
