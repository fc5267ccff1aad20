#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// One IN entry of an UNPIVOT: child 0 the column references, child 1, only
// when written, the literals naming the group. Held by reference in its list.
class AEUnpivotGroupDefinition : public AENode, public Support::UnsafeSharedObject
{
public:
    // A null column list raises the invalid-argument error; the names may be null.
    AEUnpivotGroupDefinition(Support::AutoPtr<AEValueList> in_columns, Support::AutoPtr<AEValueList> in_names);
    AEUnpivotGroupDefinition(const AEUnpivotGroupDefinition& in_other);

    AE_DECLARE_NODE_OPERATIONS();

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

private:
    Support::AutoPtr<AEValueList> m_columns;
    Support::AutoPtr<AEValueList> m_names;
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
