#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds one SELECT block in its scope, clause by clause in a fixed order
// (FROM, WHERE, GROUP BY, HAVING, DISTINCT, the select list with the ORDER BY
// keys, aggregation and projection, names for unnamed items, TOP or LIMIT),
// nesting from the inside out: the FROM relation (or a dummy table), the
// WHERE selection, the aggregation, the HAVING selection, the projection,
// DISTINCT and TOP. The ORDER BY keys are resolved to select-list positions
// and left in the scope for the statement level, which builds the sort and
// the TOP or LIMIT that goes with it.
class AESelectBlockBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AESelectBlockBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AESelectBlockBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void ProcessWhere(PSParseNode* in_where);
    void ProcessGroupBy(PSParseNode* in_groupBy, PSParseNode* in_selectList);
    void ProcessHaving(PSParseNode* in_having);
    void ProcessSelectList(PSParseNode* in_selectList);
    void ProcessOrderBy(PSParseNode* in_sortSpecList);
    // A key no select item stands for by name or position: the first item
    // equivalent to its expression, else (without DISTINCT or a set
    // operation) a hidden item appended behind the visible ones.
    void ResolveSortSpec(SESortSpec& io_sortSpec, Support::SharedPtr<AEValueExpr> in_sortExpr);
    // The aggregation with the HAVING selection over it when the block
    // aggregates, then the projection.
    void ConstructNodesInMiddle();
    void UpdateProxyColumns(AERelationalExpr* in_aggregate);
    void NameUnnamedExpressions();
    void ProcessSelectLimit(PSParseNode* in_selectLimit);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    Support::AutoPtr<AEValueList> m_groupingList;
    AEAggregate::OrdinalReferenceMap m_groupingListOrdinalReferenceMap;
    Support::AutoPtr<AEBooleanExpr> m_havingCond;
    Support::AutoPtr<AEValueList> m_selectList;
};

} // namespace SQLEngine
} // namespace Tavro
