#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a query expression: a SELECT block, a subquery with ORDER BY (which
// needs TOP or LIMIT), a set operation, a VALUES list or a native query. With
// the new-scope flag each SELECT block and native query gets a new scope
// nested in the given one; without it the first is built in the given scope
// itself, where the statement level stored its ORDER BY.
class AERelationalExprBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    // A null scope raises the invalid-argument error.
    AERelationalExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isNewScope);
    ~AERelationalExprBuilder() override;

    // Whether the query built referred to an enclosing scope.
    bool IsQueryCorrelated() const { return m_isQueryCorrelated; }

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void BuildSelectStatement(PSNonTerminalParseNode* in_node);
    void BuildSortedSelectStatement(PSNonTerminalParseNode* in_node);
    void BuildNativeQuery(PSNonTerminalParseNode* in_node);

private:
    void BuildSetOperation(PSNonTerminalParseNode* in_node);
    void BuildTableValueList(PSNonTerminalParseNode* in_node);
    // The scope a SELECT block or a native query is built in.
    Support::SharedPtr<AEQueryScope> ScopeForQuery() const;

    Support::SharedPtr<AEQueryScope> m_queryScope;
    bool m_isNewScope;
    bool m_isQueryCorrelated;
};

} // namespace SQLEngine
} // namespace Tavro
