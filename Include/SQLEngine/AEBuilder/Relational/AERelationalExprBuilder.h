#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;

// Builds a query expression; with in_isSubQuery set, in a new scope nested in
// the given one. So far it builds a SELECT block and a native query (in a new
// scope nested in the given one); set operations and the other query forms
// raise SE_ERR_OPT_FEAT_NOT_IMPL until their builders exist.
class AERelationalExprBuilder : public AEBuilderBaseT<AERelationalExpr>
{
public:
    AERelationalExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isSubQuery);
    ~AERelationalExprBuilder() override;

    Support::AutoPtr<AERelationalExpr> Build(PSParseNode* in_node);

    // Whether the query built referred to an enclosing scope.
    bool IsQueryCorrelated() const { return m_isQueryCorrelated; }

    // A SELECT block, in a new child scope when the builder is for a
    // subquery, else in the builder's own scope.
    Support::AutoPtr<AERelationalExpr> BuildSelectStatement(PSNonTerminalParseNode* in_node);

private:
    Support::SharedPtr<AEQueryScope> m_queryScope;
    bool m_isSubQuery;
    bool m_isQueryCorrelated;
};

} // namespace SQLEngine
} // namespace Tavro
