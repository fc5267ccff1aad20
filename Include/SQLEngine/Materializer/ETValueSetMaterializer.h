#pragma once

#include "Support/AutoPtr.h"
#include "Support/IHasher.h"

namespace Tavro {
namespace DSI {
struct DSIColumnMetadata;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEExistsPredicate;
class AERelationalExpr;
class AESelect;
class AEValueSubQuery;
class ETKeyedSelect;
class ETBooleanExpr;
class ETRelationalExpr;
class ETMaterializer;

// IN and EXISTS over a subquery whose rows stay the same while the
// predicate is open, evaluated through a hashed set of the subquery's keys
// instead of a pass over its rows for each outer row: the predicate costs
// the subquery's rows once and one probe per outer row. A correlated
// subquery's rows found the same way, through a hash of the keys its
// equalities with the outer row name.
class ETValueSetMaterializer
{
public:
    // A null materializer is an internal assertion.
    explicit ETValueSetMaterializer(ETMaterializer* in_materializer);

    // The hasher of a value set compared as the type says, or null where a
    // set cannot stand for the comparison: a type whose values are not plain
    // bytes the hasher and the comparison agree on (only text, integers and
    // floating-point numbers are), a driver's own equality, or empty strings
    // taken as NULL.
    Support::AutoPtr<Support::IHasher> HasherFor(Support::SqlTypeMetadata* in_type,
                                                 const DSI::DSIColumnMetadata& in_column) const;

    // EXISTS (SELECT ... FROM r WHERE inner = outer AND conditions of r
    // alone) as the membership of the outer value in the set of r's inner
    // values under the conditions; null (nothing built) for any other
    // shape, which keeps its row-by-row evaluation.
    Support::AutoPtr<ETBooleanExpr> MaterializeExists(AEExistsPredicate* in_node);

    // The WHERE clause of a correlated subquery over one table that matches
    // the table's rows to the outer row on equalities, as a select that
    // finds each outer row's rows through a hash of those keys (every such
    // equality of a type a set can stand for is a key); null (nothing
    // built) for any other shape.
    Support::AutoPtr<ETRelationalExpr> MaterializeKeyedSelect(AESelect* in_node);

    // The keyed select of a materialized correlated value subquery when its
    // value depends on nothing of the outer row but that select's keys (no
    // other part of the subquery reads the outer row, no query sits inside
    // it); else null.
    ETKeyedSelect* KeyedSelectDecidingValue(AEValueSubQuery* in_node) const;

    // The keyed select of a materialized EXISTS subquery when the select
    // has a condition of the outer row alone and its rows are the
    // subquery's (nothing but projections above it); else null.
    ETKeyedSelect* KeyedSelectGivingRows(AEExistsPredicate* in_node) const;

    // The one keyed select of a materialized subquery when nothing of the
    // subquery reads that select's rows but its own condition (a COUNT(*),
    // the rows of an EXISTS): no query sits inside it; else null.
    ETKeyedSelect* KeyedSelectOfUnreadRows(AERelationalExpr* in_subquery) const;

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
