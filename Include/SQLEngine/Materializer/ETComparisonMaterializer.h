#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEComparison;
class AEInPredicate;
class AEQuantifiedComparison;
class AERelationalExpr;
class AEValueExpr;
class ETBooleanExpr;
class ETMaterializer;
class ETRelationalExpr;
class ETValueExpr;

// Builds the predicates that compare values: comparisons, IN against a
// subquery, a table or a list, and quantified comparisons. Both sides are
// brought to the comparison type the tree builder chose, each only where
// its own type differs. Row values are refused with
// "RowConstructorNotSupported" before anything is built.
class ETComparisonMaterializer
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETComparisonMaterializer(ETMaterializer* in_materializer);

    Support::AutoPtr<ETBooleanExpr> Materialize(AEComparison* in_node);
    // A list becomes one IN-list predicate when the driver has an equality
    // functor for the type, else ORed equalities.
    Support::AutoPtr<ETBooleanExpr> Materialize(AEInPredicate* in_node);
    Support::AutoPtr<ETBooleanExpr> Materialize(AEQuantifiedComparison* in_node);

    Support::SharedPtr<ETValueExpr> DoMaterialize(AEValueExpr* in_node);
    // Through a fresh materializer of the executor that borrows this one's
    // memory scopes, so that what the subquery registers counts in the
    // statement's budget.
    Support::AutoPtr<ETRelationalExpr> DoMaterialize(AERelationalExpr* in_node);

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
