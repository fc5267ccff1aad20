/*
 * Represents an aggregation over one relational operand, with the entries of its aggregation list
 * as its columns. The children are the operand, the aggregation list and, only when it has
 * entries, the grouping list. Both constructors pass through a common step that refuses a missing
 * aggregation list and makes this node the parent of its lists, so the other methods use that list
 * without a null check.
 */
#include "SQLEngine/AETree/Relational/AEAggregate.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/SESqlEngineException.h"


namespace Tavro {
namespace SQLEngine {

namespace {

const char* const AGGREGATE_SOURCE_PATH = "AETree/Relational/AEAggregate";
constexpr size_t GROUPING_INDEX = 2;

} // namespace

AEAggregate::AEAggregate(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_groupingList,
                         const OrdinalReferenceMap& in_ordinalReferences,
                         Support::AutoPtr<AEValueList> in_aggregationList, AEQueryScope* in_scope)
    : AEUnaryRelationalExpr(std::move(in_operand)),
      m_groupingList(std::move(in_groupingList)),
      m_ordinalReferences(in_ordinalReferences),
      m_aggregationList(std::move(in_aggregationList)),
      m_scope(in_scope)
{
    // Has to come first, since it throws on a null aggregation list, which the next line
    // dereferences.
    Initialize();
    // Checks the full count here, because GetColumnCount later narrows it to 16 bits.
    CheckColumnCount(m_aggregationList->GetChildCount());
    AESemantics::CanDynParamInferType(this);
}

// The aggregation list is dereferenced before Initialize can check it, which relies on the source
// node having passed that check itself. The lists are cloned, while the scope is taken over as it
// is.
AEAggregate::AEAggregate(const AEAggregate& in_other)
    : AEUnaryRelationalExpr(in_other),
      m_groupingList(AEOperandHolders::CloneInto(in_other.m_groupingList)),
      m_ordinalReferences(in_other.m_ordinalReferences),
      m_aggregationList(CloneNode(*in_other.m_aggregationList)),
      m_scope(in_other.m_scope)
{
    Initialize();
}

AEAggregate::~AEAggregate() = default;

void AEAggregate::Initialize()
{
    TAVRO_ASSERT(!m_scope.IsNull());
    if (m_aggregationList.IsNull())
    {
        SETHROW_INVALID_ARG_IN(AGGREGATE_SOURCE_PATH);
    }
    m_aggregationList->SetParent(this);
    AEOperandHolders::Reparent(this, m_groupingList);
}

AE_DEFINE_NODE_OPERATIONS(AEAggregate, AE_NT_RX_AGGREGATE, VisitAggregate)

bool AEAggregate::HasGroupingList() const
{
    // An empty list counts as none, so a grouping list with zero entries leaves the child count at
    // 2 and makes index 2 invalid.
    return !m_groupingList.IsNull() && (0 < m_groupingList->GetChildCount());
}

uint16_t AEAggregate::GetColumnCount() const
{
    return static_cast<uint16_t>(m_aggregationList->GetChildCount());
}

DSI::IColumn* AEAggregate::GetColumn(uint16_t in_index) const
{
    if (in_index >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(AGGREGATE_SOURCE_PATH);
    }
    return m_aggregationList->GetChild(in_index);
}

size_t AEAggregate::GetChildCount() const
{
    return HasGroupingList() ? (GROUPING_INDEX + 1) : GROUPING_INDEX;
}

AENode* AEAggregate::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEAggregate*>(this)->GetChild(in_index));
}

const AENode* AEAggregate::GetChild(size_t in_index) const
{
    switch (in_index)
    {
    case 0:
        return GetOperand();
    case 1:
        return m_aggregationList.Get();
    case GROUPING_INDEX:
        if (HasGroupingList())
        {
            return m_groupingList.Get();
        }
        break;
    default:
        break;
    }
    SETHROW_INVALID_ARG_IN(AGGREGATE_SOURCE_PATH);
}

void AEAggregate::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(GetOperand());
    out_dependencies.push_back(m_aggregationList.Get());
}

} // namespace SQLEngine
} // namespace Tavro
