#include "SQLEngine/AETree/Relational/AETop.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

AETop::AETop(Support::AutoPtr<AERelationalExpr> in_operand, SharedPtr<AEValueExpr> in_topValue, bool in_isPercent)
    : AEUnaryRelationalExpr(std::move(in_operand)),
      m_limit(SharedPtr<AEValueExpr>(), std::move(in_topValue), in_isPercent)
{
    m_limit.AttachTo(this);
}

AETop::AETop(Support::AutoPtr<AERelationalExpr> in_operand, SharedPtr<AEValueExpr> in_skipValue,
             SharedPtr<AEValueExpr> in_topValue)
    : AEUnaryRelationalExpr(std::move(in_operand)), m_limit(std::move(in_skipValue), std::move(in_topValue), false)
{
    m_limit.AttachTo(this);
}

AETop::AETop(const AETop& in_other) : AEUnaryRelationalExpr(in_other), m_limit(in_other.m_limit)
{
    m_limit.AttachTo(this);
}

AETop::~AETop()
{
    m_limit.ReleaseFrom(this);
}

AE_DEFINE_NODE_OPERATIONS(AETop, AE_NT_RX_TOP, VisitTop)

uint16_t AETop::GetColumnCount() const
{
    TAVRO_ASSERT(GetOperand());
    return GetOperand()->GetColumnCount();
}

DSI::IColumn* AETop::GetColumn(uint16_t in_index) const
{
    TAVRO_ASSERT(GetOperand() && (in_index < GetOperand()->GetColumnCount()));
    return GetOperand()->GetColumn(in_index);
}

} // namespace SQLEngine
} // namespace Tavro
