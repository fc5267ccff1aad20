#include "SQLEngine/ETree/Value/ETValueSubQuery.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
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

void ETValueSubQuery::KeepValuesByKeys(ETKeyedSelect* in_select, const DSIExtExecutorContext& in_context)
{
    TAVRO_ASSERT(m_isCorrelated && in_select && in_select->ReadsOuterRowOnlyInKeys());
    m_keyedSelect = in_select;
    m_context = &in_context;
    m_keptValues.clear();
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
    m_operand->Close();
    m_scopeManager->Allocate();
    if (!OpenOnFirstRow())
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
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

bool ETValueSubQuery::RetrieveValueOfKeys(ETDataRequest& io_request)
{
    if (m_keptExecution != m_context->GetExecutionNumber())
    {
        // Another run may read other rows.
        m_keptValues.clear();
        m_keptExecution = m_context->GetExecutionNumber();
    }
    m_keysText.clear();
    m_keyedSelect->AppendOuterKeys(m_keysText);
    Support::SqlData* value = m_value.GetSqlData();
    const auto kept = m_keptValues.find(m_keysText);
    if (m_keptValues.end() == kept)
    {
        ComputeValue();
        KeptValue computed{value->IsNull(), std::string()};
        if (!computed.m_isNull)
        {
            computed.m_bytes.assign(static_cast<const char*>(value->GetBuffer()), value->GetLength());
        }
        m_keptValues.emplace(m_keysText, std::move(computed));
        return RetrieveStoredValue(io_request);
    }
    value->SetNull(kept->second.m_isNull);
    if (!kept->second.m_isNull)
    {
        const std::string& bytes = kept->second.m_bytes;
        value->SetLength(Support::tavro_number_cast_throw<uint32_t>(bytes.size(), __func__, __FILE__, __LINE__));
        Support::tavro_memcpy(value->GetBuffer(), value->GetLength(), bytes.data(), static_cast<int64_t>(bytes.size()));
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
