#include "SQLEngine/AETree/Value/AEProxyColumn.h"


#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char PROXY_PATH[] = "AETree/Value/AEProxyColumn";

} // namespace

AEProxyColumn::AEProxyColumn(Support::SharedPtr<AEValueExpr> in_refVal, AEQueryScope* in_queryScope,
                             AERelationalExpr* in_relExpr, uint16_t in_colNum)
    : m_refVal(std::move(in_refVal)), m_relExpr(in_relExpr), m_colNum(in_colNum), m_materializedRelationalExpr(nullptr)
{
    TAVRO_ASSERT(in_queryScope);
    if (m_refVal.IsNull())
    {
        SETHROW_INVALID_ARG_IN(PROXY_PATH);
    }
    if ((nullptr != m_relExpr) && (m_colNum >= m_relExpr->GetColumnCount()))
    {
        SETHROW_INVALID_ARG_IN(PROXY_PATH);
    }
    m_queryScopeResolved = in_queryScope;
}

AEProxyColumn::AEProxyColumn(const AEProxyColumn& in_other)
    : AETerminalExprT<AEValueExpr>(in_other),
      m_queryScopeResolved(in_other.m_queryScopeResolved),
      m_relExpr(in_other.m_relExpr),
      m_colNum(in_other.m_colNum),
      m_materializedRelationalExpr(nullptr)
{
    // Without the relational node the copy would have nothing to answer from.
    if (nullptr == m_relExpr)
    {
        SETHROW_LOGIC_ERROR_IN(PROXY_PATH);
    }
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEProxyColumn, AE_NT_VX_PROXYCOLUMN, VisitProxyColumn)

void AEProxyColumn::SetRelationalExpr(AERelationalExpr* in_relExpr)
{
    TAVRO_ASSERT(in_relExpr);
    m_relExpr = in_relExpr;
}

DSI::IColumn* AEProxyColumn::GetColumn() const
{
    if (nullptr == m_relExpr)
    {
        return m_refVal.Get();
    }
    if (SE_INVALID_COLUMN_NUMBER == m_colNum)
    {
        SETHROW_LOGIC_ERROR_IN(PROXY_PATH);
    }
    return m_relExpr->GetColumn(m_colNum);
}

tavro_wstring AEProxyColumn::GetLogString() const
{
    if (nullptr == m_relExpr)
    {
        SETHROW_LOGIC_ERROR_IN(PROXY_PATH);
    }
    DSI::IColumn& column = *GetColumn();
    tavro_wstring text;
    if (column.IsUnnamed())
    {
        text = m_relExpr->GetLogString() + tavro_wstring(" - column #") + tavro_wstring(std::to_string(m_colNum));
    }
    else
    {
        tavro_wstring name;
        column.GetName(name);
        text = Impl::ColumnQualifier(column, false) + name;
    }
    return tavro_wstring("AEProxyColumn: ") + text;
}

void AEProxyColumn::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(m_refVal.Get());
    out_dependencies.push_back(m_relExpr);
}

bool AEProxyColumn::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (AE_NT_VX_PROXYCOLUMN != in_another->GetNodeType())
    {
        return false;
    }
    const AEProxyColumn& other = *static_cast<const AEProxyColumn*>(in_another);
    if (m_colNum != other.m_colNum)
    {
        return false;
    }
    // Select items compared while ORDER BY is resolved may hold proxies not
    // bound yet: those stand for the same value when they name the same
    // position of the same scope's aggregation list.
    if ((nullptr == m_relExpr) || (nullptr == other.m_relExpr))
    {
        return (nullptr == m_relExpr) && (nullptr == other.m_relExpr) &&
               (m_queryScopeResolved.Get() == other.m_queryScopeResolved.Get());
    }
    return m_relExpr == other.m_relExpr;
}

AE_FORWARD_COLUMN_NAMING(AEProxyColumn, GetColumn())
AE_FORWARD_COLUMN_DESCRIPTION(AEProxyColumn, GetColumn())

} // namespace SQLEngine
} // namespace Tavro
