#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEDriverTypedValueT.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/DSIExtAggregateFunction.h"

namespace Tavro {
namespace SQLEngine {

// An aggregate the driver supplies over one operand (child 0). The node keeps
// the driver's object alive and is typed by it: it points at the object's
// result type (never owned) and sizes its own column from it.
class AECustomAggregateFn : public AEDriverTypedValueT<AEUnaryValueExpr>
{
public:
    // Both must be given (the operand raises the invalid-argument error
    // otherwise); a result length beyond 32 bits raises the number-cast error.
    AECustomAggregateFn(Support::SharedPtr<DSIExtAggregateFunction> in_aggrFn,
                        Support::SharedPtr<AEValueExpr> in_operand);
    // A copy shares the driver's object and points at its current type.
    AECustomAggregateFn(const AECustomAggregateFn& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AECustomAggregateFn, GetAsCustomAggregateFn)

    // Tells the driver's object the operand's current type; when the object
    // answers that its types changed, the node points at its result type
    // again (its column metadata stays as it is).
    using AEUnaryValueExpr::UpdateMetadata;
    void UpdateMetadata(DSIExtDataEngineContext& in_context) override;
    // The same name (exactly) and the same set quantifier.
    bool IsEqual(const AENode* in_another) const override;

    const Support::tavro_wstring& GetAggrFnName() const { return m_aggrFnName; }
    DSIExtAggregateFunction* GetAggregateFunction() const { return m_aggrFn.Get(); }

private:
    Support::tavro_wstring m_aggrFnName;
    Support::SharedPtr<DSIExtAggregateFunction> m_aggrFn;
};

} // namespace SQLEngine
} // namespace Tavro
