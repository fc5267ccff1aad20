#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEBooleanExpr;
class AEIndexablePredicate;
class AERelationalExpr;
class AEValueExpr;

// Which conjuncts of a relation's filter an index on the relation could
// satisfy, and what an index lookup may do with a comparison value.
class AEIndexUtilities
{
public:
    // Appends to io_predicates one predicate per usable conjunct or pair of
    // range conjuncts, in the order of the conjunct that decided it, then the
    // lower bounds left unpaired, then the upper bounds left unpaired, each
    // in ascending column order. The predicates borrow the conjuncts and the
    // relation: the tree must outlive them. A null conjunct raises the
    // invalid-argument error; a malformed LIKE escape raises
    // SE_ERR_INVALID_ESC_CHAR or SE_ERR_INVALID_ESC_SQNCE, leaving the
    // predicates appended so far.
    static void ExtractIndexablePredicates(AERelationalExpr* in_relation,
                                           const std::vector<AEBooleanExpr*>& in_conjuncts,
                                           Support::AutoVector<AEIndexablePredicate>& io_predicates);

    // Whether a value of the first type may be converted to the key column's
    // type for a seek: never into a custom type, a non-character value into a
    // character key, a timestamp into a date or time key, nor an interval
    // into a key of another class or coarser last field.
    static bool IsSupportedConversionForIndexing(const Support::SqlTypeMetadata& in_valueType,
                                                 const Support::SqlTypeMetadata& in_columnType);

    // The column number within the relation that the value names (a column
    // of it, or a proxy column bound to it), else SE_INVALID_COLUMN_NUMBER.
    static uint16_t ExtractColumnReferenceIndex(const AERelationalExpr* in_relation, AEValueExpr* in_value);

private:
    AEIndexUtilities() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
