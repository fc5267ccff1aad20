#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds one value expression in a query scope. So far it builds literals,
// interval literals, parameter markers, column references, the engine's
// aggregate functions, scalar subqueries (one column) and searched CASE
// expressions; every other parse node is refused as an invalid parse tree
// until its value builder comes.
class AEValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEValueExprBuilder() override;

protected:
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override;
    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override;
    // One AEParameter per marker, with the marker's index and DEFAULT flag,
    // registered with the data-engine context.
    void VisitParameterParseNode(PSParameterParseNode* in_node) override;
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // COUNT(*) from a COUNT node of one child; otherwise the operand of child
    // 1 (which may hold neither an aggregate nor a subquery) under the set
    // quantifier of child 0, checked against the clause being built.
    void BuildAggrFunction(SEAggrFunctionID in_function, PSNonTerminalParseNode* in_node);
    // A query in a new nested scope, which must yield one column.
    void BuildSubQuery(PSNonTerminalParseNode* in_node);
    // CASE WHEN condition THEN value ... [ELSE value] END.
    void BuildSearchedCase(PSNonTerminalParseNode* in_node);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
