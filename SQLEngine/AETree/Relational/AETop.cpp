#include "SQLEngine/AETree/Relational/AETop.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char* const TOP_SOURCE_PATH = "AETree/Relational/AETop";

} // namespace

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

SharedPtr<AEValueExpr> AETop::ReplaceTopValueExpr(SharedPtr<AEValueExpr> in_topValue)
{
    if (in_topValue.IsNull())
    {
        SETHROW_INVALID_ARG_IN(TOP_SOURCE_PATH);
    }
    return m_limit.ReplaceTopValue(std::move(in_topValue), this);
}

SharedPtr<AEValueExpr> AETop::ReplaceSkipValueExpr(SharedPtr<AEValueExpr> in_skipValue)
{
    if (in_skipValue.IsNull())
    {
        SETHROW_INVALID_ARG_IN(TOP_SOURCE_PATH);
    }
    return m_limit.ReplaceSkipValue(std::move(in_skipValue), this);
}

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
