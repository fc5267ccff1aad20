#pragma once

#include <unordered_map>

namespace Tavro {
namespace SQLEngine {

class AENode;
class AEQueryScope;
class AEValueExpr;

// The answers of AESemantics::FindUniqueQueryScope for the nodes of the
// expressions one pass walks. The pass asks at every level before it
// rewrites the level's operands, so each subtree is walked once instead of
// once per enclosing node; an answer stays right as long as the node's
// subtree is unchanged, which holds for every node the pass has yet to ask.
class AEUniqueScopeCache
{
public:
    // As FindUniqueQueryScope(in_expression, false): null when the expression
    // references no column or columns of several scopes.
    AEQueryScope* Find(AEValueExpr* in_expression);
    // As FindUniqueQueryScope(in_expression, true): columns of several scopes
    // raise SE_ERR_MULTI_COLS_IN_AGGR_FN.
    AEQueryScope* FindOrRaise(AEValueExpr* in_expression);

private:
    // The one scope of the subtree's references, or none; mixed when they
    // belong to several.
    struct Answer
    {
        AEQueryScope* m_scope;
        bool m_isMixed;
    };

    Answer Lookup(AENode* in_node);
    Answer Compute(AENode* in_node);

    std::unordered_map<const AENode*, Answer> m_answers;
};

} // namespace SQLEngine
} // namespace Tavro
