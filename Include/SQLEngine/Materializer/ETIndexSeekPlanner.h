#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumn;
} // namespace DSI

namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEIndexablePredicate;
class AETable;
class DSIExtResultSet;
class IUseableIndexMetadata;

// How the filters offered to an indexed table are turned into seeks on its
// indexes.
class ETIndexSeekPlanner
{
public:
    // Whether a value of type in_from may lose its value when converted to a
    // key column of type in_to, so that a range bound of that type cannot be
    // sought on the key.
    static bool IsNarrowingConversion(const Support::SqlTypeMetadata& in_from, const Support::SqlTypeMetadata& in_to);

    // The predicates a seek on the index answers, one per leading key column
    // in key order: equalities or IS NULLs, then at most one other kind
    // ending the plan. Predicates in in_excluded are taken only when nothing
    // else serves a key. False, with the plan empty, when the first key (or
    // any key of an index that cannot seek on a prefix) has no predicate.
    static bool GetPredicateUsagePlanForIndex(AETable* in_table, const IUseableIndexMetadata& in_index,
                                              const Support::AutoVector<AEIndexablePredicate>& in_predicates,
                                              const std::set<AEIndexablePredicate*>& in_excluded,
                                              std::vector<AEIndexablePredicate*>& out_usagePlan);

    // The number of the table's column of the key column's name; the
    // invalid-argument error when the table has none.
    static uint16_t FindIndexOfColumn(DSI::IColumn& in_column, DSIExtResultSet& in_table);
};

} // namespace SQLEngine
} // namespace Tavro
