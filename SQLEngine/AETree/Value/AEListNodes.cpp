#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"

namespace Tavro {
namespace SQLEngine {

AEUnpivotGroupDefinition::AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns,
                                                   Support::AutoPtr<AEValueList> in_names)
    : m_columns(std::move(in_columns)), m_names(std::move(in_names))
{
    if (m_columns.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    AEOperandHolders::Reparent(this, m_columns, m_names);
}

AEUnpivotGroupDefinition::AEUnpivotGroupDefinition(const AEUnpivotGroupDefinition& in_other)
    : AENode(in_other),
      Support::UnsafeSharedObject(in_other),
      m_columns(AEOperandHolders::CloneInto(in_other.m_columns)),
      m_names(AEOperandHolders::CloneInto(in_other.m_names))
{
    AEOperandHolders::Reparent(this, m_columns, m_names);
}

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinition, AE_NT_UNPIVOTGROUPDEF, VisitUnpivotGroupDefinition)

size_t AEUnpivotGroupDefinition::GetChildCount() const
{
    return m_names.IsNull() ? 1 : 2;
}

AENode* AEUnpivotGroupDefinition::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEUnpivotGroupDefinition*>(this)->GetChild(in_index));
}

const AENode* AEUnpivotGroupDefinition::GetChild(size_t in_index) const
{
    if (in_index >= GetChildCount())
    {
        SETHROW_INVALID_ARG();
    }
    return (0 == in_index) ? m_columns.Get() : m_names.Get();
}

void AEUnpivotGroupDefinition::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    for (size_t index = 0; index < GetChildCount(); ++index)
    {
        out_dependencies.push_back(GetChild(index));
    }
}

AE_DEFINE_NODE_OPERATIONS(AEUnpivotGroupDefinitionList, AE_NT_UNPIVOTGROUPDEFLIST, VisitUnpivotGroupDefinitionList)

AE_DEFINE_NODE_OPERATIONS(AESetClause, AE_NT_SETCLAUSE, VisitSetClause)

AE_DEFINE_NODE_OPERATIONS(AESetClauseList, AE_NT_SETCLAUSELIST, VisitSetClauseList)

} // namespace SQLEngine
} // namespace Tavro
