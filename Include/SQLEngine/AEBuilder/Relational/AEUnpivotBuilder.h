#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds an UNPIVOT clause of a FROM list: the unpivoted table and the
// columns of its IN groups in a new scope nested in the enclosing one, the
// value and name column names exactly as written, and the NULLS option
// (EXCLUDE unless INCLUDE is written); then registers the node in the
// enclosing scope under its correlation name, or under a random 30-character
// name when none was written. A group column must be one of the unpivoted
// table's (SE_ERR_COLUMN_NOT_REFER_TO_UNPIVOT_OPERAND).
class AEUnpivotBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    explicit AEUnpivotBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEUnpivotBuilder() override;

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void ProcessNullsOpt(PSParseNode* in_node);
    void ProcessMeasureColumnList(PSParseNode* in_measureColumnList);
    void ProcessUnpivotColumnList(PSParseNode* in_unpivotColumnList);
    void ProcessUnpivotGroupDefinitionList(PSParseNode* in_unpivotGroupDefinitionList, AERelationalExpr& in_operand);
    Support::SharedPtr<AEUnpivotGroupDefinition> BuildUnpivotGroupDefinition(PSParseNode* in_node,
                                                                             AERelationalExpr& in_operand);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    std::vector<Support::tavro_wstring> m_measureColumnNames;
    std::vector<Support::tavro_wstring> m_unpivotColumnNames;
    Support::AutoPtr<AEUnpivotGroupDefinitionList> m_groupDefinitionList;
    Support::SharedPtr<AEQueryScope> m_newQueryScope;
    bool m_includeNulls;
};

} // namespace SQLEngine
} // namespace Tavro
