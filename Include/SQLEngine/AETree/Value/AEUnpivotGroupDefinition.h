#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

using AEUnpivotGroupDefinitionBase =
    AEOptionalLastExprT<AENode, Support::AutoPtr<AEValueList>, Support::AutoPtr<AEValueList>>;

// One IN entry of an UNPIVOT: child 0 the column references, child 1, only
// when written, the values naming the group; one child without them, also in
// a copy. Held by reference in its list.
class AEUnpivotGroupDefinition : public Support::UnsafeSharedObjectT<AEUnpivotGroupDefinitionBase>
{
public:
    // A null column list raises the invalid-argument error; the names may be null.
    AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEValueList> in_names)
        : UnsafeSharedObjectT(std::move(in_columns), std::move(in_names))
    {
    }
    AEUnpivotGroupDefinition(const AEUnpivotGroupDefinition&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

// The IN list of an UNPIVOT; its copy holds a copy of each group, in order.
class AEUnpivotGroupDefinitionList : public AENodeListT<AENode, AEUnpivotGroupDefinition>
{
public:
    AEUnpivotGroupDefinitionList() = default;
    AEUnpivotGroupDefinitionList(const AEUnpivotGroupDefinitionList&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    virtual AEUnpivotGroupDefinitionList* GetAsUnpivotGroupDefinitionList() { return this; }
    virtual const AEUnpivotGroupDefinitionList* GetAsUnpivotGroupDefinitionList() const { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
