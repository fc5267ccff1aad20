// Every node type the generator writes, with its node class and the
// generator's handler for it. The handler slots of SQLizerBase and the tree
// visitor's dispatch expand from this one list; the dispatch adds the cast
// function, which is written as a scalar function. Expressions and the
// relational skeleton (operators, statements, column references) are kept
// apart because their handlers are written in separate files.
#pragma once

#define SQLIZER_EXPRESSION_HANDLER_LIST(X)                                               \
    X(AE_NT_BX_AND, AEAnd, HandleAnd)                                                    \
    X(AE_NT_BX_BOOLEANTRUE, AEBooleanTrue, HandleBooleanTrue)                            \
    X(AE_NT_BX_COMPARISON, AEComparison, HandleComparison)                               \
    X(AE_NT_BX_EXISTS, AEExistsPredicate, HandleExistsPredicate)                         \
    X(AE_NT_BX_IN, AEInPredicate, HandleInPredicate)                                     \
    X(AE_NT_BX_LIKE, AELikePredicate, HandleLikePredicate)                               \
    X(AE_NT_BX_NOT, AENot, HandleNot)                                                    \
    X(AE_NT_BX_NULL, AENullPredicate, HandleNullPredicate)                               \
    X(AE_NT_BX_OR, AEOr, HandleOr)                                                       \
    X(AE_NT_BX_QUANTIFIEDCOMPARISON, AEQuantifiedComparison, HandleQuantifiedComparison) \
    X(AE_NT_VX_ADD, AEAdd, HandleAdd)                                                    \
    X(AE_NT_VX_AGGR_FN, AEAggrFunction, HandleAggrFunction)                              \
    X(AE_NT_VX_BOOLEAN, AEBooleanValueExpr, HandleBooleanValueExpr)                      \
    X(AE_NT_VX_COUNTSTAR, AECountStarAggrFunction, HandleCountStarAggrFunction)          \
    X(AE_NT_VX_CUSTOM_SCALAR_FN, AECustomScalarFn, HandleCustomScalarFn)                 \
    X(AE_NT_VX_DIVIDE, AEDivide, HandleDivide)                                           \
    X(AE_NT_VX_INTERVALLITERAL, AEIntervalLiteral, HandleIntervalLiteral)                \
    X(AE_NT_VX_LITERAL, AELiteral, HandleLiteral)                                        \
    X(AE_NT_VX_MULTIPLY, AEMultiply, HandleMultiply)                                     \
    X(AE_NT_VX_NEGATE, AENegate, HandleNegate)                                           \
    X(AE_NT_VX_NULL, AENull, HandleNull)                                                 \
    X(AE_NT_VX_PARAMETER, AEParameter, HandleParameter)                                  \
    X(AE_NT_VX_PROXYCOLUMN, AEProxyColumn, HandleProxyColumn)                            \
    X(AE_NT_VX_RENAME, AERename, HandleRename)                                           \
    X(AE_NT_VX_SCALAR_FN, AEScalarFn, HandleScalarFn)                                    \
    X(AE_NT_VX_SEARCHEDCASE, AESearchedCase, HandleSearchedCase)                         \
    X(AE_NT_VX_SEARCHEDWHEN, AESearchedWhenClause, HandleSearchedWhenClause)             \
    X(AE_NT_VX_SIMPLECASE, AESimpleCase, HandleSimpleCase)                               \
    X(AE_NT_VX_SIMPLEWHEN, AESimpleWhenClause, HandleSimpleWhenClause)                   \
    X(AE_NT_VX_SUBQUERY, AEValueSubQuery, HandleValueSubQuery)                           \
    X(AE_NT_VX_SUBTRACT, AESubtract, HandleSubtract)                                     \
    X(AE_NT_VALUELIST, AEValueList, HandleValueList)

#define SQLIZER_RELATIONAL_HANDLER_LIST(X)                                        \
    X(AE_NT_RX_AGGREGATE, AEAggregate, HandleAggregate)                           \
    X(AE_NT_RX_CROSSJOIN, AECrossJoin, HandleCrossJoin)                           \
    X(AE_NT_RX_DISTINCT, AEDistinct, HandleDistinct)                              \
    X(AE_NT_RX_DUMMYTABLE, AEDummyTable, HandleDummyTable)                        \
    X(AE_NT_RX_EXCEPT, AEExcept, HandleExcept)                                    \
    X(AE_NT_RX_INTERSECT, AEIntersect, HandleIntersect)                           \
    X(AE_NT_RX_JOIN, AEJoin, HandleJoin)                                          \
    X(AE_NT_RX_PROCEDURE, AEProcedure, HandleProcedure)                           \
    X(AE_NT_RX_PROJECT, AEProject, HandleProject)                                 \
    X(AE_NT_RX_SELECT, AESelect, HandleSelect)                                    \
    X(AE_NT_RX_SUBQUERY, AESubQuery, HandleSubQuery)                              \
    X(AE_NT_RX_TABLE, AETable, HandleTable)                                       \
    X(AE_NT_RX_TABLECONSTRUCTOR, AETableConstructor, HandleTableConstructor)      \
    X(AE_NT_RX_TOP, AETop, HandleTop)                                             \
    X(AE_NT_RX_UNION, AEUnion, HandleUnion)                                       \
    X(AE_NT_SORT, AESort, HandleSort)                                             \
    X(AE_NT_TOPNSORT, AETopNSort, HandleTopNSort)                                 \
    X(AE_NT_VX_COLUMN, AEColumn, HandleColumn)                                    \
    X(AE_NT_VX_DEFAULT, AEDefault, HandleDefault)                                 \
    X(AE_NT_SETCLAUSE, AESetClause, HandleSetClause)                              \
    X(AE_NT_SETCLAUSELIST, AESetClauseList, HandleSetClauseList)                  \
    X(AE_NT_STMT_ALTERTABLE, AEAlterTable, HandleAlterTable)                      \
    X(AE_NT_STMT_CREATEINDEX, AECreateIndex, HandleCreateIndex)                   \
    X(AE_NT_STMT_CREATETABLE, AECreateTable, HandleCreateTable)                   \
    X(AE_NT_STMT_CREATETABLEASSELECT, AECreateTableAsSelect, HandleCreateTableAs) \
    X(AE_NT_STMT_CREATEVIEW, AECreateView, HandleCreateView)                      \
    X(AE_NT_STMT_DROPINDEX, AEDropIndex, HandleDropIndex)                         \
    X(AE_NT_STMT_DROPTABLE, AEDropTable, HandleDropTable)                         \
    X(AE_NT_STMT_DROPVIEW, AEDropView, HandleDropView)                            \
    X(AE_NT_STMT_GRANT, AEGrant, HandleGrant)                                     \
    X(AE_NT_STMT_INSERT, AEInsert, HandleInsert)                                  \
    X(AE_NT_STMT_INSERTDEFAULTS, AEInsertDefaults, HandleInsertDefaults)          \
    X(AE_NT_STMT_PROCEDURECALL, AEProcedureCall, HandleProcedureCall)             \
    X(AE_NT_STMT_QUERY, AEQuery, HandleQuery)                                     \
    X(AE_NT_STMT_REVOKE, AERevoke, HandleRevoke)                                  \
    X(AE_NT_STMT_SEARCHEDDELETE, AESearchedDelete, HandleSearchedDelete)          \
    X(AE_NT_STMT_SEARCHEDUPDATE, AESearchedUpdate, HandleSearchedUpdate)          \
    X(AE_NT_STMT_SETCATALOG, AESetCatalog, HandleSetCatalog)                      \
    X(AE_NT_STMT_SETSCHEMA, AESetSchema, HandleSetSchema)

#define SQLIZER_HANDLER_LIST(X)   \
    SQLIZER_EXPRESSION_HANDLER_LIST(X) \
    SQLIZER_RELATIONAL_HANDLER_LIST(X)
