#pragma once

#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// left <op> right over two operands that deliver one type, the comparison
// type, into one request each (made once, for the whole value, and reused
// for every row). This class itself compares through a functor the driver
// supplies, which decides NULL handling; the typed subclasses override only
// Evaluate, so visitors, node type and log see them as this class.
class ETComparison
    : public ETPassOnBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr, Support::SharedPtr, Support::SharedPtr>
{
public:
    // The functor, when there is one, is given both requests. Null operands
    // or type raise the invalid-argument error (the functor goes with the
    // argument).
    ETComparison(SEComparisonType in_comparisonType, Support::SqlTypeMetadata* in_type,
                 Support::SharedPtr<ETValueExpr> in_left, Support::SharedPtr<ETValueExpr> in_right,
                 Support::AutoPtr<DSIExtBinaryBooleanFunctor> in_functor);
    ~ETComparison() override;

    ET_DECLARE_NODE_OPERATIONS();
    // Both operands are retrieved, then the functor decides (it must exist:
    // an internal assertion).
    ETBoolean Evaluate() override;

    SEComparisonType GetComparisonType() const { return m_comparisonType; }

protected:
    // Before every evaluation: neither value NULL, both of length 0.
    void ResetCache();
    // ResetCache for holders of fixed-size values, whose length never
    // changes: only the NULL flags, without a call per holder.
    void ResetFixedSizeCache()
    {
        m_leftData.GetSqlData()->SetNull(false);
        m_rightData.GetSqlData()->SetNull(false);
    }

    ETDataRequest m_leftData;
    ETDataRequest m_rightData;
    SEComparisonType m_comparisonType;
    Support::AutoPtr<DSIExtBinaryBooleanFunctor> m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
