#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace DSI {
class ICollation;
class ILikeMatcher;
} // namespace DSI

namespace SQLEngine {

class AELikePredicate;

using ETLikePredicateOperands =
    ETBinaryExprT<ETBooleanExpr, ETValueExpr, ETValueExpr, Support::SharedPtr, Support::SharedPtr>;

// match LIKE pattern [ESCAPE escape] for the current row, through the LIKE
// matcher of the predicate's collation. The compiled pattern is kept while
// nothing the pattern or the escape depends on moved, and the last result
// while, besides, nothing the match value depends on moved: two listeners,
// registered at construction with the relations and parameters of each
// side, tell. The escape is not a child: walkers and the tree log do not
// show it.
class ETLikePredicate : public ETLikePredicateOperands
{
public:
    // The three operands are in the predicate's type (its GetMetadata); the
    // escape may be null, the match value and the pattern not (the
    // invalid-argument error). The collation is that of the predicate's
    // column metadata. The tree's relations and parameters must already be
    // materialized.
    ETLikePredicate(AELikePredicate* in_likePredicate, bool in_isEmptyStringNull,
                    Support::SharedPtr<ETValueExpr> in_matchValue, Support::SharedPtr<ETValueExpr> in_pattern,
                    Support::SharedPtr<ETValueExpr> in_escape);
    ~ETLikePredicate() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The match value, the pattern, then the escape.
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() override;
    ETBoolean Evaluate() override;

private:
    // True when the NULL and empty-string rules decide the result alone.
    bool DecidedByNullRules(ETBoolean& out_result) const;
    // False for a NULL escape: the evaluation is UNKNOWN and the pattern
    // compiled at the next one.
    bool CompilePattern();

    ETDataRequest m_matchRequest;
    ETDataRequest m_patternRequest;
    Support::AutoPtr<ETDataRequest> m_escapeRequest;
    ETBoolean m_lastResult;
    ETCacheInvalidationListener m_patternListener;
    ETCacheInvalidationListener m_matchListener;
    Support::SharedPtr<DSI::ICollation> m_collation;
    Support::AutoPtr<DSI::ILikeMatcher> m_matcher;
    Support::SharedPtr<ETValueExpr> m_escape;
    Support::SqlData* m_matchData;
    Support::SqlData* m_patternData;
    Support::SqlData* m_escapeData;
    bool m_isEmptyStringNull;
};

} // namespace SQLEngine
} // namespace Tavro
