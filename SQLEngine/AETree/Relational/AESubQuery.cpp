#include "SQLEngine/AETree/Relational/AESubQuery.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AETreeWalker.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AESubQuery::AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const tavro_wstring& in_corName,
                       bool in_isCorrelated, bool in_isInFromClause)
    : AESubQuery(std::move(in_operand), in_corName, in_isCorrelated, in_isInFromClause ? AE_QS_FROM : AE_QS_NONE)
{
}

AESubQuery::AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const tavro_wstring& in_corName,
                       bool in_isCorrelated, AEQSClauseType in_clause)
    : AENamedUnaryRelationalOperand(std::move(in_operand)), m_isCorrelated(in_isCorrelated), m_clause(in_clause)
{
    SetCorName(in_corName);
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AESubQuery, AE_NT_RX_SUBQUERY, VisitSubQuery)

tavro_wstring AESubQuery::GetLogString() const
{
    return tavro_wstring("AESubQuery: ") + GetCorName();
}

AERelationalExpr& AESubQuery::PresentOperand() const
{
    AERelationalExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        AETHROW_INVALID_AET();
    }
    return *operand;
}

uint16_t AESubQuery::GetColumnCount() const
{
    return PresentOperand().GetColumnCount();
}

DSI::IColumn* AESubQuery::GetBaseColumn(uint16_t in_index) const
{
    return PresentOperand().GetColumn(in_index);
}

void AESubQuery::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    PresentOperand().SetDataNeeded(in_column, in_isNeeded);
}

void AESubQuery::GetCatalogName(tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AESubQuery::GetSchemaName(tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AESubQuery::GetTableName(tavro_wstring& out_name) const
{
    out_name = GetCorName();
}

void AESubQuery::EvaluateUseCaching()
{
    if (!m_isCorrelated)
    {
        PresentOperand().SetCanUseCache(true);
        return;
    }
    AETreeWalker walker(&PresentOperand());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_TABLE == node->GetNodeType())
        {
            node->GetAsRelationalExpr()->SetCanUseCache(true);
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
