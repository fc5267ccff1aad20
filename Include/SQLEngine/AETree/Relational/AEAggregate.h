#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// The grouping and aggregation of one query block: child 0 the operand,
// child 1 the aggregation list (one output column per entry), child 2 the
// grouping list while it has entries. The query block's scope is held by a
// counted reference, shared by copies.
class AEAggregate : public AEUnaryRelationalExpr
{
public:
    // Grouping-list positions written as select-list positions (GROUP BY 2),
    // mapped to the position they named.
    typedef std::map<uint64_t, uint64_t> OrdinalReferenceMap;

    // The grouping list may be null; the aggregation list may not (the
    // invalid-argument error), nor hold more entries than a column count
    // holds (SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED); a bare dynamic parameter
    // in it raises SE_ERR_DYN_PARAM_NOT_ALLOWED. The scope must not be null.
    AEAggregate(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_groupingList,
                const OrdinalReferenceMap& in_ordinalReferences, Support::AutoPtr<AEValueList> in_aggregationList,
                AEQueryScope* in_scope);
    AEAggregate(const AEAggregate& in_other);
    ~AEAggregate() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEAggregate, GetAsAggregate)

    bool HasGroupingList() const;
    AEValueList* GetGroupingList() const { return m_groupingList.Get(); }
    AEValueList* GetAggregationList() { return m_aggregationList.Get(); }
    const AEValueList* GetAggregationList() const { return m_aggregationList.Get(); }
    const OrdinalReferenceMap& GetOrdinalReferences() const { return m_ordinalReferences; }
    AEQueryScope* GetQueryScope() const { return m_scope.Get(); }

    // The aggregation list's entries; an index at or beyond the count raises
    // the invalid-argument error.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    // The operand, then the aggregation list; the grouping list is none.
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

private:
    void Initialize();

    Support::AutoPtr<AEValueList> m_groupingList;
    OrdinalReferenceMap m_ordinalReferences;
    Support::AutoPtr<AEValueList> m_aggregationList;
    Support::SharedPtr<AEQueryScope> m_scope;
};

} // namespace SQLEngine
} // namespace Tavro
