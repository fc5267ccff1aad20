#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// EXISTS over a subquery (child 0, owned; the tree builder gives a subquery
// node over the query). It has no metadata.
class AEExistsPredicate : public AEUnaryExprT<AEBooleanExpr, AERelationalExpr>
{
public:
    // A null subquery raises the invalid-argument error.
    explicit AEExistsPredicate(Support::AutoPtr<AERelationalExpr> in_subquery)
        : AEUnaryExprT<AEBooleanExpr, AERelationalExpr>(std::move(in_subquery))
    {
    }
    AEExistsPredicate(const AEExistsPredicate&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEExistsPredicate, GetAsExistsPredicate)
    bool IsPredicate() const override { return true; }
};

} // namespace SQLEngine
} // namespace Tavro
