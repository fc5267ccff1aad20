#include "SQLEngine/AETree/Relational/AEProject.h"

#include "SQLEngine/SESqlEngineException.h"


namespace Tavro {
namespace SQLEngine {

namespace {

const char* const PROJECT_SOURCE_PATH = "AETree/Relational/AEProject";

} // namespace

AEProject::AEProject(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_projectionList)
    : AEUnaryRelationalExpr(std::move(in_operand)), m_projectionList(std::move(in_projectionList))
{
    if (m_projectionList.IsNull())
    {
        SETHROW_INVALID_ARG_IN(PROJECT_SOURCE_PATH);
    }
    CheckColumnCount(m_projectionList->GetChildCount());
    m_projectionList->SetParent(this);
}

AEProject::AEProject(const AEProject& in_other)
    : AEUnaryRelationalExpr(in_other), m_projectionList(CloneNode(*in_other.m_projectionList))
{
    m_projectionList->SetParent(this);
}

AE_DEFINE_NODE_OPERATIONS(AEProject, AE_NT_RX_PROJECT, VisitProject)

uint16_t AEProject::GetColumnCount() const
{
    return static_cast<uint16_t>(m_projectionList->GetChildCount());
}

DSI::IColumn* AEProject::GetColumn(uint16_t in_index) const
{
    if (in_index >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(PROJECT_SOURCE_PATH);
    }
    return m_projectionList->GetChild(in_index);
}

const IIndexMetadataList& AEProject::GetIndexes() const
{
    TAVRO_ASSERT(GetOperand());
    return GetOperand()->GetIndexes();
}

AENode* AEProject::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEProject*>(this)->GetChild(in_index));
}

const AENode* AEProject::GetChild(size_t in_index) const
{
    if (1 == in_index)
    {
        return m_projectionList.Get();
    }
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(PROJECT_SOURCE_PATH);
    }
    return GetOperand();
}

void AEProject::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(m_projectionList.Get());
}

} // namespace SQLEngine
} // namespace Tavro
