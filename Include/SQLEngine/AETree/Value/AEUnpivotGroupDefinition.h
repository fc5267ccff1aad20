#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOptionalLastExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// One IN entry of an UNPIVOT: child 0 the column references, child 1, only
// when written, the literals naming the group. Held by reference in its list.
class AEUnpivotGroupDefinition
    : public AEOptionalLastExprT<AENode, Support::AutoPtr<AEValueList>, Support::AutoPtr<AEValueList>>,
      public Support::UnsafeSharedObject
{
public:
    // A null column list raises the invalid-argument error; the names may be null.
    AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEValueList> in_names)
        : AEOptionalLastExprT(std::move(in_columns), std::move(in_names))
    {
    }
    AEUnpivotGroupDefinition(const AEUnpivotGroupDefinition&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

class AEUnpivotGroupDefinitionList : public AENodeListT<AENode, AEUnpivotGroupDefinition>
{
public:
    AEUnpivotGroupDefinitionList() = default;
    AEUnpivotGroupDefinitionList(const AEUnpivotGroupDefinitionList&) = default;

    AE_DECLARE_NODE_OPERATIONS();
};

} // namespace SQLEngine
} // namespace Tavro
