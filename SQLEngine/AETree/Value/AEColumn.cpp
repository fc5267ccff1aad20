#include "SQLEngine/AETree/Value/AEColumn.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEColumn::AEColumn(const AEColumnInfo& in_info) : m_info(in_info)
{
    if (nullptr == in_info.GetNamedRelationalExpr())
    {
        SETHROW_INVALID_ARG();
    }
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEColumn, AE_NT_VX_COLUMN, VisitColumn)

tavro_wstring AEColumn::GetLogString() const
{
    return tavro_wstring("AEColumn: ") + tavro_wstring(std::to_string(GetColumnNum()));
}

bool AEColumn::IsEqual(const AENode* in_another) const
{
    if (!AENode::IsEqual(in_another))
    {
        return false;
    }
    const AEColumn* other = static_cast<const AEColumn*>(in_another);
    return (GetNamedRelationalExpr() == other->GetNamedRelationalExpr()) && (GetColumnNum() == other->GetColumnNum());
}

void AEColumn::SetNamedRelationalExpr(AENamedRelationalExpr* in_relation)
{
    TAVRO_ASSERT(in_relation);
    m_info.SetNamedRelationalExpr(in_relation);
}

void AEColumn::NotifyNamedRelationDestroyed(AERelationalExpr* in_relation)
{
    TAVRO_ASSERT(m_info.GetNamedRelationalExpr());
    if (static_cast<AERelationalExpr*>(m_info.GetNamedRelationalExpr()) == in_relation)
    {
        m_info.SetNamedRelationalExpr(nullptr);
    }
}

void AEColumn::SetMaterializedRelationalExpr(ETRelationalExpr* in_relation)
{
    m_info.SetMaterializedRelationalExpr(in_relation);
}

AEProxyColumn::AEProxyColumn(AEValueExpr* in_referenced, AEQueryScope* in_queryScope)
    : m_referenced(in_referenced), m_queryScope(in_queryScope)
{
    if (nullptr == in_referenced)
    {
        SETHROW_INVALID_ARG();
    }
}

AE_DEFINE_NODE_OPERATIONS(AEProxyColumn, AE_NT_VX_PROXYCOLUMN, VisitProxyColumn)

bool AEProxyColumn::IsEqual(const AENode* in_another) const
{
    return AENode::IsEqual(in_another) && (m_referenced == static_cast<const AEProxyColumn*>(in_another)->m_referenced);
}

AE_DEFINE_NODE_OPERATIONS(AERelationshipColumn, AE_NT_VX_RELATIONSHIPCOLUMN, VisitRelationshipColumn)

} // namespace SQLEngine
} // namespace Tavro
