#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// row value IS NULL (the row value is child 0, owned); IS NOT NULL is a NOT
// over it. It reports the type of the value it tests and has no column
// metadata.
class AENullPredicate : public AEUnaryExprT<AEBooleanExpr, AEValueList>
{
public:
    // A null row value raises the invalid-argument error.
    explicit AENullPredicate(Support::AutoPtr<AEValueList> in_operand)
        : AEUnaryExprT<AEBooleanExpr, AEValueList>(std::move(in_operand))
    {
    }
    AENullPredicate(const AENullPredicate&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AENullPredicate, GetAsNullPredicate)
    bool IsPredicate() const override { return true; }

    // The metadata of the row value's first value, owned by that value; an
    // empty row value raises the invalid-argument error, a row value taken
    // out AEInvalidAetException.
    Support::SqlTypeMetadata* GetMetadata() override;
};

} // namespace SQLEngine
} // namespace Tavro
