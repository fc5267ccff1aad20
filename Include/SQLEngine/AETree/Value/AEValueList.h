#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// An ordered list of values (a select list, arguments, GROUP BY and ORDER BY
// items, a VALUES row, an IN list, comparison operands), itself a shared
// object. Each element is attached to the list; a copy is deep.
class AEValueList : public AENodeListT<AENode, AEValueExpr>, public Support::UnsafeSharedObject
{
public:
    AEValueList() = default;
    AEValueList(const AEValueList& in_other) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AEValueList* GetAsValueList() override { return this; }
    const AEValueList* GetAsValueList() const override { return this; }

    // Another value list with as many elements; the elements are compared by
    // IsEquivalent.
    bool IsEqual(const AENode* in_another) const override;

    // Whether an element holds a dynamic parameter.
    bool HasDynamicParameterExpr() const;
};

} // namespace SQLEngine
} // namespace Tavro
