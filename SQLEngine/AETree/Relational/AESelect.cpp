#include "SQLEngine/AETree/Relational/AESelect.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AESelect::AESelect(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEBooleanExpr> in_condition)
    : AEUnaryRelationalExpr(std::move(in_operand)), m_condition(std::move(in_condition))
{
    if (m_condition.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SELECT_SOURCE_PATH);
    }
    m_condition->SetParent(this);
}

AESelect::AESelect(const AESelect& in_other)
    : AEUnaryRelationalExpr(in_other), m_condition(AEOperandHolders::CloneInto(in_other.m_condition))
{
    AEOperandHolders::Reparent(this, m_condition);
}

AE_DEFINE_NODE_OPERATIONS(AESelect, AE_NT_RX_SELECT, VisitSelect)

uint16_t AESelect::GetColumnCount() const
{
    return PresentOperand().GetColumnCount();
}

DSI::IColumn* AESelect::GetColumn(uint16_t in_index) const
{
    return PresentOperand().GetColumn(in_index);
}

const IIndexMetadataList& AESelect::GetIndexes() const
{
    TAVRO_ASSERT(GetOperand());
    return GetOperand()->GetIndexes();
}

AENode* AESelect::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AESelect*>(this)->GetChild(in_index));
}

const AENode* AESelect::GetChild(size_t in_index) const
{
    if (1 == in_index)
    {
        return m_condition.Get();
    }
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SELECT_SOURCE_PATH);
    }
    return GetOperand();
}

} // namespace SQLEngine
} // namespace Tavro
