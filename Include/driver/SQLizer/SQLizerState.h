// The clause of the current query that the generator is writing: one entry
// of the generator's state stack. The numbers are fixed.
#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLizer {

enum SQLizerState : int32_t
{
    SQLIZER_STATE_GROUP_BY = 0,
    SQLIZER_STATE_HAVING = 1,
    SQLIZER_STATE_JOIN_CONDITION = 2,
    SQLIZER_STATE_SELECT_LIST = 3,
    SQLIZER_STATE_ORDER_BY = 4,
    SQLIZER_STATE_FROM = 5,
    SQLIZER_STATE_ROW_LIMIT = 6,
    SQLIZER_STATE_WHERE = 7,
    SQLIZER_STATE_SCOPE_START = 8,
    SQLIZER_STATE_DML_STATEMENT = 9,
    SQLIZER_STATE_SET_CLAUSE_LIST = 10,
    SQLIZER_STATE_SYNTHETIC_SELECT_LIST = 11
};

// The output conventions a dialect sets for a whole generation, or an
// analyzer for one query scope. The numbers are fixed.
enum SQLizerProperty : int32_t
{
    // AS between a table and its correlation name.
    SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME = 0,
    // AS between a sub-query (synthetic ones too) and its correlation name.
    SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME = 1,
    // A table named with a catalog or schema gets a correlation name too.
    SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES = 2,
    // Every derived column gets an alias, a generated one when it has none.
    SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES = 3,
    // DISTINCT is not written for the query scope.
    SQLIZER_PROP_OMIT_DISTINCT_KEYWORD = 4,
    // Columns in one position of the branches of a set operation share one alias.
    SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES = 5
};

} // namespace SQLizer
} // namespace Tavro
