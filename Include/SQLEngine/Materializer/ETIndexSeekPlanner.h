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
class AERelationalExpr;
class AETable;
class AEValueExpr;
class DSIExtResultSet;
class ETMaterializer;
class ETSeekConditionDataSource;
class ETSeekConditionGenerator;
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

    // The generator an index node evaluates before each seek, from a plan
    // of GetPredicateUsagePlanForIndex: a data source per equality (none
    // for IS NULL), then the range, IN list, IS NOT NULL or prefix the plan
    // ends with. An empty plan raises the invalid-argument error.
    static Support::AutoPtr<ETSeekConditionGenerator>
    CreateSeekConditionGenerator(AERelationalExpr* in_indexedRelationalExpr, const IUseableIndexMetadata& in_index,
                                 const std::vector<AEIndexablePredicate*>& in_plan, ETMaterializer* in_materializer);

    // One key value of a seek on the relation's column: the materialized
    // value, converted to the key type when the types differ, refreshed
    // when a relation or parameter it reads moves or changes.
    static Support::AutoPtr<ETSeekConditionDataSource>
    CreateSeekConditionDataSource(AERelationalExpr* in_indexedRelationalExpr, uint16_t in_indexedColumn,
                                  AEValueExpr* in_comparisonValue, ETMaterializer* in_materializer);

    // The number of the table's column of the key column's name; the
    // invalid-argument error when the table has none.
    static uint16_t FindIndexOfColumn(DSI::IColumn& in_column, DSIExtResultSet& in_table);
};

} // namespace SQLEngine
} // namespace Tavro
