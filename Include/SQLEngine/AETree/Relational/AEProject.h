#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Tavro {
namespace SQLEngine {

// The select list computed over the rows of the operand: child 0 the
// operand, child 1 the projection list (owned), whose entry i is result
// column i. The operand's columns are not visible through it.
class AEProject : public AEUnaryRelationalExpr
{
public:
    // A null operand or list raises the invalid-argument error; a list of
    // more entries than a column count holds (65,535) raises
    // SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED.
    AEProject(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_projectionList);
    AEProject(const AEProject& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEProject, GetAsProject)

    AEValueList* GetProjectionList() const { return m_projectionList.Get(); }

    uint16_t GetColumnCount() const override;
    // An index at or beyond the count raises the invalid-argument error.
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    const IIndexMetadataList& GetIndexes() const override;

    size_t GetChildCount() const override { return 2; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    // The projection list only.
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

private:
    Support::AutoPtr<AEValueList> m_projectionList;
};

} // namespace SQLEngine
} // namespace Tavro
