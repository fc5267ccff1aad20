#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// The rows of the operand (child 0) ordered by keys in significance order.
// A restricted column count other than 0 exposes only that many leading
// operand columns, so that keys can order by columns appended past the
// select list.
class AESort : public AEUnaryRelationalExpr
{
public:
    // A null operand raises the invalid-argument error; a restricted count
    // above the operand's column count is a caller's fault (assertion); a key
    // beyond the operand's columns raises SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE.
    // The keys must not be null.
    AESort(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<std::vector<SESortSpec>> in_sortSpecs,
           uint16_t in_restrictedColumnCount);
    AESort(const AESort& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AESort* GetAsSort() override { return this; }
    const AESort* GetAsSort() const override { return this; }

    const std::vector<SESortSpec>& GetSortSpecs() const { return *m_sortSpecs; }
    uint16_t GetRestrictedColumnCount() const { return m_restrictedColumnCount; }

    // The restricted count when not 0, else the operand's; without an operand
    // (and no restricted count) AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    // An index at or beyond the count raises the invalid-argument error.
    DSI::IColumn* GetColumn(uint16_t in_index) const override;

private:
    Support::AutoPtr<std::vector<SESortSpec>> m_sortSpecs;
    uint16_t m_restrictedColumnCount;
};

} // namespace SQLEngine
} // namespace Tavro
