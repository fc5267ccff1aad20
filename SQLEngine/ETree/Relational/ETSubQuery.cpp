#include "SQLEngine/ETree/Relational/ETSubQuery.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETSubQuery, ET_NT_RX_SUBQUERY, VisitSubQuery)

ETSubQuery::ETSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand, bool in_isCorrelated, bool in_isOuterJoinExpr,
                       bool in_isInFromClause, MemScopeManager* in_scopeManager)
    : ETUnaryRelationalExpr(std::move(in_operand)),
      m_isCorrelated(in_isCorrelated),
      m_isOuterJoinExpr(in_isOuterJoinExpr),
      m_isInFromClause(in_isInFromClause),
      m_hasRow(false),
      m_scopeManager(in_scopeManager)
{
    if (m_isCorrelated)
    {
        TAVRO_ASSERT(m_scopeManager);
        m_operand->SetCanReopenAfterClose();
    }
}

ETSubQuery::~ETSubQuery() = default;

void ETSubQuery::AllocateScope()
{
    if (nullptr != m_scopeManager)
    {
        m_scopeManager->Allocate();
    }
}

void ETSubQuery::Open(const Context& in_context)
{
    if (!m_isCorrelated || m_isInFromClause)
    {
        AllocateScope();
        m_operand->Open(in_context);
    }
}

bool ETSubQuery::IsOpen()
{
    return m_isCorrelated || m_operand->IsOpen();
}

void ETSubQuery::Reset()
{
    if (m_isCorrelated)
    {
        m_operand->Close();
        AllocateScope();
        m_operand->Open(Context());
    }
    else
    {
        m_operand->Reset();
    }
}

void ETSubQuery::Close()
{
    m_operand->Close();
}

bool ETSubQuery::DoMove(const ETMoveRequest& in_request)
{
    TAVRO_ASSERT(m_operand->IsOpen());
    m_hasRow = m_operand->Move(in_request);
    return m_hasRow;
}

bool ETSubQuery::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    TAVRO_ASSERT(m_operand->IsOpen());
    if (!IsNullExtended())
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    if (in_column >= GetColumnCount())
    {
        SETHROW_INVALID_ARG();
    }
    io_request.GetSqlData()->SetNull(true);
    return false;
}

bool ETSubQuery::MarkCell(uint16_t in_column)
{
    if (IsNullExtended())
    {
        return false;
    }
    return m_operand->MarkCell(in_column);
}

} // namespace SQLEngine
} // namespace Tavro
