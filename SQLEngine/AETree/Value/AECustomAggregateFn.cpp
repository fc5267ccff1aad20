/*
 * Wraps a driver's aggregate function as a value node with one operand. The result type belongs to
 * the function object: the node points at it and points again whenever it may have been replaced.
 * Copies of the node share the function object.
 */
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const CUSTOM_AGGR_FN_SOURCE_PATH = "AETree/Value/AECustomAggregateFn";

} // namespace

AECustomAggregateFn::AECustomAggregateFn(Support::SharedPtr<DSIExtAggregateFunction> in_aggrFn,
                                         Support::SharedPtr<AEValueExpr> in_operand)
    : AEDriverTypedValueT<AEUnaryValueExpr>(std::move(in_operand)), m_aggrFnName(""), m_aggrFn(std::move(in_aggrFn))
{
    // The check must precede GetName and GetMetadata, which are called through the pointer.
    if (m_aggrFn.IsNull())
    {
        SETHROW_INVALID_ARG_IN(CUSTOM_AGGR_FN_SOURCE_PATH);
    }
    m_aggrFn->GetName(m_aggrFnName);
    BindDriverType(m_aggrFn->GetMetadata(), "AECustomAggregateFn", CUSTOM_AGGR_FN_SOURCE_PATH, __LINE__);
}

AECustomAggregateFn::AECustomAggregateFn(const AECustomAggregateFn& in_other)
    : AEDriverTypedValueT<AEUnaryValueExpr>(in_other), m_aggrFnName(in_other.m_aggrFnName), m_aggrFn(in_other.m_aggrFn)
{
    // The copy is pointed at the type of the shared function, as the constructor did through
    // BindDriverType.
    PointAtDriverType(m_aggrFn->GetMetadata());
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AECustomAggregateFn, AE_NT_VX_CUSTOM_AGGR_FN, VisitCustomAggregateFn)

tavro_wstring AECustomAggregateFn::GetLogString() const
{
    return tavro_wstring("AECustomAggregateFn: ") + m_aggrFnName + tavro_wstring(" ") +
           AESetQuantifierText(m_aggrFn->GetSetQuantifier(), CUSTOM_AGGR_FN_SOURCE_PATH);
}

void AECustomAggregateFn::UpdateMetadata(DSIExtDataEngineContext&)
{
    const std::vector<Support::SqlTypeMetadata*> operandTypes = {GetOperand()->GetMetadata()};
    // The function is told the operand's type and may answer with a different result type; when it
    // returns false the node keeps the type it has.
    if (m_aggrFn->NotifyArgumentMetadata(operandTypes, false))
    {
        PointAtDriverType(m_aggrFn->GetMetadata());
    }
}

bool AECustomAggregateFn::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (AE_NT_VX_CUSTOM_AGGR_FN != in_another->GetNodeType())
    {
        return false;
    }
    const AECustomAggregateFn* another = static_cast<const AECustomAggregateFn*>(in_another);
    // Name and set quantifier decide, so a DISTINCT call differs from an ALL call; the operand is
    // not compared here.
    return (m_aggrFnName == another->m_aggrFnName) &&
           (m_aggrFn->GetSetQuantifier() == another->m_aggrFn->GetSetQuantifier());
}

} // namespace SQLEngine
} // namespace Tavro
