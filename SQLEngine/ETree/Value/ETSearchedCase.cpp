#include "SQLEngine/ETree/Value/ETSearchedCase.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSearchedCase::ETSearchedCase(ETValueList* in_whenClauses, Support::SharedPtr<ETValueExpr> in_elseResult)
    : m_elseResult(std::move(in_elseResult)), m_whenClauses(in_whenClauses)
{
    if (m_whenClauses.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    if (m_elseResult.IsNull())
    {
        m_elseResult = Support::SharedPtr<ETValueExpr>(new ETNull());
    }
    m_clauses.reserve(m_whenClauses->GetChildCount());
    for (size_t i = 0; i < m_whenClauses->GetChildCount(); ++i)
    {
        ETSearchedWhenClause* clause = dynamic_cast<ETSearchedWhenClause*>(m_whenClauses->GetNode(i));
        if (nullptr == clause)
        {
            SETHROW_INVALID_ARG();
        }
        m_clauses.push_back(clause);
    }
}

ETSearchedCase::~ETSearchedCase() = default;

ET_DEFINE_NODE_OPERATIONS(ETSearchedCase, ET_NT_VX_SEARCHED_CASE, VisitSearchedCase)

ETNode* ETSearchedCase::GetChild(size_t in_index)
{
    TAVRO_ASSERT(2 > in_index);
    return (0 == in_index) ? static_cast<ETNode*>(m_whenClauses.Get()) : m_elseResult.Get();
}

void ETSearchedCase::Close()
{
    m_whenClauses->Close();
    m_elseResult->Close();
}

bool ETSearchedCase::IsOpen()
{
    return m_whenClauses->IsOpen() && m_elseResult->IsOpen();
}

void ETSearchedCase::Reset()
{
    m_whenClauses->Reset();
    m_elseResult->Reset();
}

void ETSearchedCase::Open()
{
    m_whenClauses->Open();
    m_elseResult->Open();
}

ETValueExpr* ETSearchedCase::Choose()
{
    for (ETSearchedWhenClause* clause : m_clauses)
    {
        if (clause->EvaluateCondition())
        {
            return clause;
        }
    }
    return m_elseResult.Get();
}

bool ETSearchedCase::MarkCell()
{
    return Choose()->MarkCell();
}

bool ETSearchedCase::RetrieveData(ETDataRequest& io_request)
{
    return Choose()->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
