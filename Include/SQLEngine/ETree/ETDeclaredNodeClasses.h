#pragma once

// The node classes whose behaviour comes with later work, declared with
// their kind base so that the visitor can route them. None can be made. A class moves to its own header,
// in place of its line here, when it is built.

#include "SQLEngine/ETBookmarkSource.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "Support/SharedObject.h"

#define ET_DECLARED_NODE_CLASSES(X)                   \
    X(ETBookmarkSourceUnion, ETBookmarkSource)        \
    X(ETAggregation, ETRelationalExpr)                \
    X(ETCrossJoin, ETRelationalExpr)                  \
    X(ETFullOuterJoin, ETRelationalExpr)              \
    X(ETLeftOuterJoin, ETRelationalExpr)              \
    X(ETRightOuterJoin, ETRelationalExpr)             \
    X(ETInnerJoin, ETRelationalExpr)                  \
    X(ETDistinctMove, ETRelationalExpr)               \
    X(ETConditionedJoin, ETRelationalExpr)

namespace Tavro {
namespace SQLEngine {

#define ET_DECLARE_PENDING_CLASS(cls, kindBase) \
    class cls : public kindBase                 \
    {                                           \
    protected:                                  \
        cls() = default;                        \
    };
ET_DECLARED_NODE_CLASSES(ET_DECLARE_PENDING_CLASS)
#undef ET_DECLARE_PENDING_CLASS

} // namespace SQLEngine
} // namespace Tavro
