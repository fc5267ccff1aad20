/*
 * Common base of the aggregate nodes: it prepares the request used to fetch the operand's values
 * and forwards opening and closing to the operand.
 */
#include "SQLEngine/ETree/Value/ETAggregateFn.h"

#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// Returns its argument so that the null check can run inside the constructor's initialiser list.
Support::SqlTypeMetadata* Checked(Support::SqlTypeMetadata* in_metadata)
{
    if (nullptr == in_metadata)
    {
        SETHROW_INVALID_ARG();
    }
    return in_metadata;
}

// Long character and binary values take part with their cached prefix only.
int64_t OperandMaxSize(const Support::SqlTypeMetadata& in_metadata)
{
    // Both tests are needed: other operand types are requested whole.
    return (in_metadata.IsLOBType() && in_metadata.IsCharacterOrBinaryType())
               ? static_cast<int64_t>(DSI::TemporaryTable::GetMaxCachedLOBSize())
               : ETDataRequest::RETRIEVE_ALL_DATA;
}

} // namespace

// Members initialise in the order the class declares them, so m_operandRequest must come before
// m_hasVariableLength: Checked has to reject a null pointer before it is dereferenced.
ETAggregateFn::ETAggregateFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                             SEAggrFunctionID in_aggregationType, SESetQuantifier in_quantifierType)
    : ETUnaryValueExpr(std::move(in_operand)),
      m_operandRequest(Checked(in_metadata), true),
      m_aggregationType(in_aggregationType),
      m_quantifierType(in_quantifierType),
      m_hasVariableLength(in_metadata->IsCharacterOrBinaryType())
{
    m_operandRequest.SetMaxSize(OperandMaxSize(*in_metadata));
}

ETAggregateFn::~ETAggregateFn() = default;

void ETAggregateFn::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitAggregateFn(this);
}

ETNodeType ETAggregateFn::GetNodeType() const
{
    return ET_NT_VX_AGGR_FN;
}

// Reset runs only after the operand has closed, and is not reached if that throws. Open does not
// call it.
void ETAggregateFn::Close()
{
    GetOperand()->Close();
    Reset();
}

// The node keeps no open flag of its own; the operand's state is the answer.
bool ETAggregateFn::IsOpen()
{
    return GetOperand()->IsOpen();
}

void ETAggregateFn::Open()
{
    GetOperand()->Open();
}

} // namespace SQLEngine
} // namespace Tavro
