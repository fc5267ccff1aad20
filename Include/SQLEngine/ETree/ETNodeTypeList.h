#pragma once

// The execution tree's node kinds and visitor operations, in the visitor's
// slot order. The node-type enumeration, the visitor's operations with their
// default routing and the forward declarations of the node classes all
// expand from this one list. Three row shapes:
//   NODE(value, enumerator, class, operation): a node type, the class that
//     reports it, and the visitor operation that class calls;
//   TYPE(value, enumerator, class, operation): a node type whose class is
//     visited by another row's operation (the arithmetic operators and the
//     DISTINCT aggregates share their family's), or ForwardsToWrappedNode
//     for a cached value, which hands the visitor to the node it wraps;
//   VISIT(class, operation): an operation whose class reports another row's
//     node type (CREATE TABLE AS SELECT 81, the searched WHEN clause and the
//     simple CASE 35), or of which no node exists (the bookmark-source union).
// Values no row names (0, 2, 14, 25, 26, 33, 36, 37, 52, 53, 54, 56, 58, 71,
// 73) belong to no node.
#define ET_NODE_LIST(NODE, TYPE, VISIT)                                                                               \
    NODE(72, ET_NT_BMS_INTERSECTION, ETBookmarkSourceIntersection, VisitBookmarkSourceIntersection)                   \
    VISIT(ETBookmarkSourceUnion, VisitBookmarkSourceUnion)                                                            \
    NODE(62, ET_NT_RX_PROJECT, ETProject, VisitProject)                                                               \
    NODE(64, ET_NT_RX_SELECT, ETSelect, VisitSelect)                                                                  \
    NODE(43, ET_NT_RX_CACHE, ETRelationalCache, VisitRelationalCache)                                                 \
    NODE(46, ET_NT_RX_CONVERT, ETRelationalConvert, VisitRelationalConvert)                                           \
    NODE(42, ET_NT_RX_AGGREGATION, ETAggregation, VisitAggregation)                                                   \
    NODE(47, ET_NT_RX_CROSS_JOIN, ETCrossJoin, VisitCrossJoin)                                                        \
    NODE(51, ET_NT_RX_INDEX, ETIndex, VisitIndex)                                                                     \
    NODE(75, ET_NT_BMS_INDEX, ETIndexBookmarkSource, VisitIndexBookmarkSource)                                        \
    NODE(55, ET_NT_RX_INDEXED_TABLE, ETIndexedTable, VisitIndexedTable)                                               \
    NODE(65, ET_NT_RX_SORT, ETSort, VisitSort)                                                                        \
    NODE(79, ET_NT_BMS_SORTED, ETSortedBookmarkSource, VisitSortedBookmarkSource)                                     \
    NODE(44, ET_NT_RX_CACHED_TABLE, ETCachedTable, VisitCachedTable)                                                  \
    NODE(67, ET_NT_RX_TABLE, ETTable, VisitTable)                                                                     \
    NODE(68, ET_NT_RX_TABLE_CONSTRUCTOR, ETTableConstructor, VisitTableConstructor)                                   \
    NODE(69, ET_NT_RX_TOP, ETTop, VisitTop)                                                                           \
    NODE(70, ET_NT_RX_UNION_ALL, ETUnionAll, VisitUnionAll)                                                           \
    NODE(77, ET_NT_SET_CLAUSE, ETSetClause, VisitSetClause)                                                           \
    NODE(78, ET_NT_SET_CLAUSE_LIST, ETSetClauseList, VisitSetClauseList)                                              \
    NODE(80, ET_NT_STMT_CREATE_INDEX, ETCreateIndexStatement, VisitCreateIndexStatement)                              \
    NODE(81, ET_NT_STMT_CREATE_TABLE, ETCreateTableStatement, VisitCreateTableStatement)                              \
    VISIT(ETCreateTableAsSelectStatement, VisitCreateTableAsSelectStatement)                                          \
    NODE(82, ET_NT_STMT_DROP_INDEX, ETDropIndexStatement, VisitDropIndexStatement)                                    \
    NODE(83, ET_NT_STMT_DROP_TABLE, ETDropTableStatement, VisitDropTableStatement)                                    \
    NODE(84, ET_NT_STMT_INSERT, ETInsert, VisitInsert)                                                                \
    NODE(85, ET_NT_STMT_INSERT_MODIFIED_ROWS, ETInsertModifiedRows, VisitInsertModifiedRows)                          \
    NODE(86, ET_NT_STMT_INSERT_DEFAULTS, ETInsertDefaults, VisitInsertDefaults)                                       \
    NODE(87, ET_NT_STMT_INSERT_DEFAULTS_MODIFIED_ROWS, ETInsertDefaultsModifiedRows, VisitInsertDefaultsModifiedRows) \
    NODE(88, ET_NT_STMT_PROCEDURE_CALL, ETProcedureCall, VisitProcedureCall)                                          \
    NODE(89, ET_NT_STMT_QUERY, ETQuery, VisitQuery)                                                                   \
    NODE(90, ET_NT_STMT_SEARCHED_DELETE, ETSearchedDelete, VisitSearchedDelete)                                       \
    NODE(91, ET_NT_STMT_SEARCHED_DELETE_MODIFIED_ROWS, ETSearchedDeleteModifiedRows, VisitSearchedDeleteModifiedRows) \
    NODE(92, ET_NT_STMT_SEARCHED_UPDATE, ETSearchedUpdate, VisitSearchedUpdate)                                       \
    NODE(93, ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS, ETSearchedUpdateModifiedRows, VisitSearchedUpdateModifiedRows) \
    NODE(76, ET_NT_SEEK_CONDITION_GENERATOR, ETSeekConditionGenerator, VisitSeekConditionGenerator)                   \
    NODE(19, ET_NT_VX_COLUMN_REF, ETColumnRef, VisitColumnRef)                                                        \
    NODE(41, ET_NT_VX_VALUE_LIST, ETValueList, VisitValueList)                                                        \
    NODE(15, ET_NT_VX_ADD, ETBinaryArithmeticExpr, VisitBinaryArithmeticExpr)                                         \
    TYPE(24, ET_NT_VX_DIVIDE, ETBinaryArithmeticExpr, VisitBinaryArithmeticExpr)                                      \
    TYPE(28, ET_NT_VX_MULTIPLY, ETBinaryArithmeticExpr, VisitBinaryArithmeticExpr)                                    \
    TYPE(40, ET_NT_VX_SUBTRACT, ETBinaryArithmeticExpr, VisitBinaryArithmeticExpr)                                    \
    NODE(30, ET_NT_VX_NEGATE, ETUnaryArithmeticExpr, VisitUnaryArithmeticExpr)                                        \
    NODE(20, ET_NT_VX_CONVERT, ETConvert, VisitConvert)                                                               \
    NODE(27, ET_NT_VX_LITERAL, ETLiteral, VisitLiteral)                                                               \
    NODE(1, ET_NT_BX_AND, ETAnd, VisitAnd)                                                                            \
    NODE(3, ET_NT_BX_BOOLEANTRUE, ETBooleanTrue, VisitBooleanTrue)                                                    \
    NODE(12, ET_NT_BX_OR, ETOr, VisitOr)                                                                              \
    NODE(10, ET_NT_BX_NOT, ETNot, VisitNot)                                                                           \
    NODE(5, ET_NT_BX_COMPARISON, ETComparison, VisitComparison)                                                       \
    NODE(4, ET_NT_BX_CHARQUANTIFIEDCOMPARISON, ETCharQuantifiedComparison, VisitCharQuantifiedComparison)             \
    NODE(13, ET_NT_BX_QUANTIFIEDCOMPARISON, ETQuantifiedComparison, VisitQuantifiedComparison)                        \
    NODE(6, ET_NT_BX_EXISTS, ETExistsPredicate, VisitExistsPredicate)                                                 \
    NODE(7, ET_NT_BX_INSQ, ETInSQPredicate, VisitInSQPredicate)                                                       \
    NODE(8, ET_NT_BX_INVL, ETInVLPredicate, VisitInVLPredicate)                                                       \
    NODE(9, ET_NT_BX_LIKE, ETLikePredicate, VisitLikePredicate)                                                       \
    NODE(11, ET_NT_BX_NULL, ETNullPredicate, VisitNullPredicate)                                                      \
    NODE(50, ET_NT_RX_FULL_OUTER_JOIN, ETFullOuterJoin, VisitFullOuterJoin)                                           \
    NODE(59, ET_NT_RX_LEFT_OUTER_JOIN, ETLeftOuterJoin, VisitLeftOuterJoin)                                           \
    NODE(63, ET_NT_RX_RIGHT_OUTER_JOIN, ETRightOuterJoin, VisitRightOuterJoin)                                        \
    NODE(57, ET_NT_RX_INNER_JOIN, ETInnerJoin, VisitInnerJoin)                                                        \
    NODE(35, ET_NT_VX_SEARCHED_CASE, ETSearchedCase, VisitSearchedCase)                                               \
    VISIT(ETSearchedWhenClause, VisitSearchedWhenClause)                                                              \
    VISIT(ETSimpleCase, VisitSimpleCase)                                                                              \
    NODE(38, ET_NT_VX_SIMPLE_WHEN_CLAUSE, ETSimpleWhenClause, VisitSimpleWhenClause)                                  \
    NODE(66, ET_NT_RX_SUBQUERY, ETSubQuery, VisitSubQuery)                                                            \
    NODE(39, ET_NT_VX_SUBQUERY, ETValueSubQuery, VisitValueSubQuery)                                                  \
    NODE(34, ET_NT_VX_SCALAR_FN, ETScalarFn, VisitScalarFn)                                                           \
    NODE(48, ET_NT_RX_DISTINCT_MOVE, ETDistinctMove, VisitDistinctMove)                                               \
    NODE(22, ET_NT_VX_DEFAULT, ETDefault, VisitDefault)                                                               \
    NODE(49, ET_NT_RX_DUMMY_TABLE, ETDummyTable, VisitDummyTable)                                                     \
    NODE(31, ET_NT_VX_NULL, ETNull, VisitNull)                                                                        \
    NODE(32, ET_NT_VX_PARAMETER, ETParameter, VisitParameter)                                                         \
    NODE(16, ET_NT_VX_AGGR_FN, ETAggregateFn, VisitAggregateFn)                                                       \
    TYPE(23, ET_NT_VX_DISTINCT_AGGR_FN, ETDistinctAggregateFn, VisitAggregateFn)                                      \
    NODE(21, ET_NT_VX_COUNTSTAR, ETCountStarAggrFn, VisitCountStarAggrFn)                                             \
    NODE(60, ET_NT_RX_NATIVE, ETNativeRelationalExpr, VisitNativeRelationalExpr)                                      \
    NODE(29, ET_NT_VX_NATIVE, ETNativeValueExpr, VisitNativeValueExpr)                                                \
    NODE(61, ET_NT_RX_PROCEDURE, ETProcedure, VisitProcedure)                                                         \
    NODE(74, ET_NT_BMS_CACHED, ETCachedBookmarkSource, VisitCachedBookmarkSource)                                     \
    NODE(45, ET_NT_RX_CONDITIONED_JOIN, ETConditionedJoin, VisitConditionedJoin)                                      \
    NODE(17, ET_NT_VX_BOOLEAN_VALUE, ETBooleanValueExpr, VisitBooleanValue)                                           \
    TYPE(18, ET_NT_VX_CACHED_VALUE, ETCachedValueExpr, ForwardsToWrappedNode)                                        \
    NODE(94, ET_NT_RX_REPEATED_ROW_FOLD, ETRepeatedRowFold, VisitRepeatedRowFold)

// Row shapes that expand to nothing, for expansions that need only some.
#define ET_NODE_LIST_SKIP_NODE(value, enumerator, cls, operation)
#define ET_NODE_LIST_SKIP_TYPE(value, enumerator, cls, operation)
#define ET_NODE_LIST_SKIP_VISIT(cls, operation)
