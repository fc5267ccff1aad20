#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// NOT over one condition (child 0), owned and never null. The tree builder
// writes IS NOT NULL, NOT IN and NOT LIKE with it.
class AENot : public AEUnaryExprT<AEBooleanExpr, AEBooleanExpr>
{
public:
    // A null condition raises the invalid-argument error.
    explicit AENot(Support::AutoPtr<AEBooleanExpr> in_operand)
        : AEUnaryExprT<AEBooleanExpr, AEBooleanExpr>(std::move(in_operand))
    {
    }
    AENot(const AENot&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AENot, GetAsNot)
};

} // namespace SQLEngine
} // namespace Tavro
