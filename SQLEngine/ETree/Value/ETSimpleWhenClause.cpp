#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSimpleWhenClause::ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue,
                                       Support::SharedPtr<ETValueExpr> in_result)
    : m_whenValue(std::move(in_whenValue)), m_result(std::move(in_result))
{
    if (m_whenValue.IsNull() || m_result.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

ETSimpleWhenClause::~ETSimpleWhenClause() = default;

ET_DEFINE_NODE_OPERATIONS(ETSimpleWhenClause, ET_NT_VX_SIMPLE_WHEN_CLAUSE, VisitSimpleWhenClause)

ETNode* ETSimpleWhenClause::GetChild(size_t in_index)
{
    TAVRO_ASSERT(2 > in_index);
    return (0 == in_index) ? m_whenValue.Get() : m_result.Get();
}

void ETSimpleWhenClause::Close()
{
    m_whenValue->Close();
    m_result->Close();
}

bool ETSimpleWhenClause::IsOpen()
{
    return m_whenValue->IsOpen() && m_result->IsOpen();
}

void ETSimpleWhenClause::Reset()
{
    m_whenValue->Reset();
    m_result->Reset();
}

void ETSimpleWhenClause::Open()
{
    m_whenValue->Open();
    m_result->Open();
}

bool ETSimpleWhenClause::MarkCell()
{
    return m_result->MarkCell();
}

bool ETSimpleWhenClause::RetrieveData(ETDataRequest& io_request)
{
    return m_result->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
