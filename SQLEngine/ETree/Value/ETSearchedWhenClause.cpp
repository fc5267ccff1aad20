#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSearchedWhenClause::ETSearchedWhenClause(ETBooleanExpr* in_condition, Support::SharedPtr<ETValueExpr> in_result)
    : m_condition(in_condition), m_result(std::move(in_result))
{
    if (m_condition.IsNull() || m_result.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

ETSearchedWhenClause::~ETSearchedWhenClause() = default;

// No class reads the clause's node type; it reports the CASE's.
ET_DEFINE_NODE_OPERATIONS(ETSearchedWhenClause, ET_NT_VX_SEARCHED_CASE, VisitSearchedWhenClause)

ETNode* ETSearchedWhenClause::GetChild(size_t in_index)
{
    TAVRO_ASSERT(2 > in_index);
    return (0 == in_index) ? static_cast<ETNode*>(m_condition.Get()) : m_result.Get();
}

void ETSearchedWhenClause::Close()
{
    m_condition->Close();
    m_result->Close();
}

bool ETSearchedWhenClause::IsOpen()
{
    return m_condition->IsOpen() && m_result->IsOpen();
}

void ETSearchedWhenClause::Reset()
{
    m_condition->Reset();
    m_result->Reset();
}

void ETSearchedWhenClause::Open()
{
    m_condition->Open();
    m_result->Open();
}

bool ETSearchedWhenClause::MarkCell()
{
    return m_result->MarkCell();
}

bool ETSearchedWhenClause::RetrieveData(ETDataRequest& io_request)
{
    return m_result->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
