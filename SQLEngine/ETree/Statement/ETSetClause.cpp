#include "SQLEngine/ETree/Statement/ETSetClause.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ET_DEFINE_NODE_OPERATIONS(ETSetClause, ET_NT_SET_CLAUSE, VisitSetClause)
ET_DEFINE_NODE_OPERATIONS(ETSetClauseList, ET_NT_SET_CLAUSE_LIST, VisitSetClauseList)

ETSetClause::ETSetClause(uint16_t in_columnIndex, Support::SharedPtr<ETValueExpr> in_value)
    : ETUnaryValueExpr(std::move(in_value)), m_columnIndex(in_columnIndex)
{
}

bool ETSetClause::RetrieveData(ETDataRequest& io_request)
{
    return GetOperand()->RetrieveData(io_request);
}

void ETSetClauseList::Open()
{
    for (const Support::SharedPtr<ETSetClause>& clause : m_nodes)
    {
        clause->Open();
    }
}

void ETSetClauseList::Close()
{
    for (const Support::SharedPtr<ETSetClause>& clause : m_nodes)
    {
        clause->Close();
    }
}

} // namespace SQLEngine
} // namespace Tavro
