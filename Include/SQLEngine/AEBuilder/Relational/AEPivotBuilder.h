#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a PIVOT clause of a FROM list: the pivoted table, its aggregates,
// FOR columns and IN entries in a new scope nested in the enclosing one (so
// that the pivoted table's columns are found first), then registers the
// pivot in the enclosing scope under its correlation name, or under a
// random 30-character name when none was written. Every aggregation must
// itself be an aggregate; a derived column list renames the pivot's columns.
class AEPivotBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AEPivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEPivotBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void ProcessAggregationList(PSParseNode* in_aggregationList);
    void ProcessColumnReferenceList(PSParseNode* in_columnRefrenceList);
    void ProcessPivotColumnList(PSParseNode* in_pivotColumnList, std::vector<PSParseNode*>& out_entryNodes);
    Support::SharedPtr<AEValueExpr> BuildAggregation(PSParseNode* in_node);
    Support::SharedPtr<AEPivotColumn> BuildPivotColumn(PSParseNode* in_node);
    // Refuses as an invalid parse tree an expression that is no aggregate
    // itself (one that merely holds an aggregate included).
    void ValidateAggregateFunction(const AEValueExpr& in_expression);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    Support::AutoPtr<AEValueList> m_aggregationList;
    Support::AutoPtr<AEValueList> m_forColumnList;
    Support::AutoPtr<AEPivotColumnList> m_pivotColumnList;
    Support::SharedPtr<AEQueryScope> m_newQueryScope;
};

// The names of a derived column list (AS name (c1, c2, ...)), in order. A
// missing node raises the invalid-argument error, another kind of node or a
// name that is no identifier an invalid parse tree.
std::vector<Support::tavro_wstring> GetRenamedColumnNames(PSParseNode* in_node);

} // namespace SQLEngine
} // namespace Tavro
