#pragma once

#include "SQLEngine/AETree/AERowLimit.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A sort that returns only its first rows: TOP n, TOP n PERCENT, LIMIT n or
// LIMIT skip, n. Unlike TOP without ORDER BY, its values are children: 1 the
// top value, 2 the skip value when there is one; each is held by one
// reference and attached to the node.
class AETopNSort : public AESort
{
public:
    // TOP n [PERCENT] or LIMIT n; the top value must not be null.
    AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValue,
               bool in_isPercent, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
               uint16_t in_restrictedColumnCount);
    // LIMIT skip, n: the skip value first; neither value may be null.
    AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValue,
               Support::SharedPtr<AEValueExpr> in_topValue, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
               uint16_t in_restrictedColumnCount);
    // The copy owns copies of the values.
    AETopNSort(const AETopNSort& in_other);
    ~AETopNSort() override;

    AE_DECLARE_NODE_OPERATIONS();
    AETopNSort* GetAsTopNSort() override { return this; }
    const AETopNSort* GetAsTopNSort() const override { return this; }

    AEValueExpr* GetTopValueExpr() const { return m_limit.GetTopValueExpr(); }
    AEValueExpr* GetSkipValueExpr() const { return m_limit.GetSkipValueExpr(); }
    Support::SharedPtr<AEValueExpr> GetTopValueExprSharedPtr() const { return m_limit.GetTopValueExprSharedPtr(); }
    Support::SharedPtr<AEValueExpr> GetSkipValueExprSharedPtr() const { return m_limit.GetSkipValueExprSharedPtr(); }
    bool IsPercent() const { return m_limit.IsPercent(); }

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

private:
    AERowLimit m_limit;
};

} // namespace SQLEngine
} // namespace Tavro
