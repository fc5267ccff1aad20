#pragma once

namespace Tavro {
namespace SQLEngine {

// The node kinds of the algebraic tree. The numbers are shared by the tree
// builder, the optimizer, the materializer, the semantic checks and the
// server-dialect generator: never renumber.
enum AENodeType
{
    // Boolean expressions.
    AE_NT_BX_AND = 0,
    // No node class returns it; parameter-type inference still treats it as a
    // predicate over value lists.
    AE_NT_BX_BETWEEN = 1,
    AE_NT_BX_BOOLEANTRUE = 2,
    AE_NT_BX_COMPARISON = 3,
    AE_NT_BX_EXISTS = 4,
    AE_NT_BX_IN = 5,
    AE_NT_BX_LIKE = 6,
    AE_NT_BX_NOT = 7,
    AE_NT_BX_NULL = 8,
    AE_NT_BX_OR = 9,
    AE_NT_BX_QUANTIFIEDCOMPARISON = 10,

    // Relational expressions.
    AE_NT_RX_AGGREGATE = 11,
    AE_NT_RX_CROSSJOIN = 12,
    AE_NT_RX_DISTINCT = 13,
    AE_NT_RX_DUMMYTABLE = 14,
    AE_NT_RX_EXCEPT = 15,
    AE_NT_RX_INTERSECT = 16,
    AE_NT_RX_JOIN = 17,
    AE_NT_RX_NATIVE = 18,
    AE_NT_RX_PIVOT = 19,
    AE_NT_RX_PROCEDURE = 20,
    AE_NT_RX_PROJECT = 21,
    AE_NT_RX_SELECT = 22,
    AE_NT_RX_SUBQUERY = 23,
    AE_NT_RX_TABLE = 24,
    AE_NT_RX_TABLECONSTRUCTOR = 25,
    AE_NT_RX_TOP = 26,
    AE_NT_RX_UNION = 27,
    AE_NT_RX_INSERTIONTABLE = 28,
    AE_NT_RX_UNPIVOT = 29,

    // Value expressions.
    AE_NT_VX_ADD = 30,
    AE_NT_VX_AGGR_FN = 31,
    AE_NT_VX_BOOLEAN = 32,
    AE_NT_VX_CAST_FN = 33,
    AE_NT_VX_COLUMN = 34,
    AE_NT_VX_COUNTSTAR = 35,
    AE_NT_VX_CUSTOM_AGGR_FN = 36,
    AE_NT_VX_CUSTOM_SCALAR_FN = 37,
    AE_NT_VX_DEFAULT = 38,
    AE_NT_VX_DIVIDE = 39,
    AE_NT_VX_INTERVALLITERAL = 40,
    AE_NT_VX_LITERAL = 41,
    AE_NT_VX_MULTIPLY = 42,
    AE_NT_VX_NATIVE = 43,
    AE_NT_VX_NEGATE = 44,
    AE_NT_VX_NULL = 45,
    AE_NT_VX_PARAMETER = 46,
    AE_NT_VX_PROXYCOLUMN = 47,
    AE_NT_VX_RELATIONSHIPCOLUMN = 48,
    AE_NT_VX_RENAME = 49,
    AE_NT_VX_SCALAR_FN = 50,
    AE_NT_VX_SEARCHEDCASE = 51,
    AE_NT_VX_SEARCHEDWHEN = 52,
    AE_NT_VX_SIMPLECASE = 53,
    AE_NT_VX_SIMPLEWHEN = 54,
    AE_NT_VX_SUBQUERY = 55,
    AE_NT_VX_SUBTRACT = 56,

    // Lists, clauses and sort nodes.
    AE_NT_VALUELIST = 57,
    AE_NT_PIVOTCOLUMN = 58,
    AE_NT_PIVOTCOLUMNLIST = 59,
    AE_NT_SORT = 60,
    AE_NT_SETCLAUSE = 61,
    AE_NT_SETCLAUSELIST = 62,
    AE_NT_TOPNSORT = 63,
    AE_NT_UNPIVOTGROUPDEF = 64,
    AE_NT_UNPIVOTGROUPDEFLIST = 65,

    // Statements. ALTER TABLE, CREATE VIEW, DROP VIEW, GRANT, REVOKE, SET
    // CATALOG and SET SCHEMA have numbers but no node class.
    AE_NT_STMT_ALTERTABLE = 66,
    AE_NT_STMT_CREATEINDEX = 67,
    AE_NT_STMT_CREATETABLE = 68,
    AE_NT_STMT_CREATETABLEASSELECT = 69,
    AE_NT_STMT_CREATEVIEW = 70,
    AE_NT_STMT_DROPINDEX = 71,
    AE_NT_STMT_DROPTABLE = 72,
    AE_NT_STMT_DROPVIEW = 73,
    AE_NT_STMT_GRANT = 74,
    AE_NT_STMT_INSERT = 75,
    AE_NT_STMT_INSERTDEFAULTS = 76,
    AE_NT_STMT_MERGE = 77,
    AE_NT_STMT_MODIFIEDROWS = 78,
    AE_NT_STMT_PROCEDURECALL = 79,
    AE_NT_STMT_QUERY = 80,
    AE_NT_STMT_REVOKE = 81,
    AE_NT_STMT_SEARCHEDDELETE = 82,
    AE_NT_STMT_SEARCHEDUPDATE = 83,
    AE_NT_STMT_SEARCHEDUPSERT = 84,
    AE_NT_STMT_SETCATALOG = 85,
    AE_NT_STMT_SETSCHEMA = 86
};

} // namespace SQLEngine
} // namespace Tavro
