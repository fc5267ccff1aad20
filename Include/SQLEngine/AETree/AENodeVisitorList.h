/*
 * Drives the visitor's double dispatch from a single table that takes a macro name X and applies
 * it to one class and operation pair per row. A node's AcceptVisitor calls its operation by name,
 * so that name must have a row here, and the node must convert to the class paired with it. Row
 * order becomes the declaration order of AENodeVisitor's virtual functions, so after a row is
 * moved or inserted, all code using that class must be rebuilt together. The table is one logical
 * line joined by backslashes: a double-slash comment inside it would swallow the rows after it.
 */
#pragma once

// Every node class a visitor can be called for, with the visitor operation
// named after it, in the visitor's slot order. The visitor's operations, its
// default routing and the forward declarations below all expand from here.
#define AE_NODE_VISITOR_LIST(X)                                \
    X(AEAnd, VisitAnd)                                         \
    X(AEBooleanTrue, VisitBooleanTrue)                         \
    X(AEBooleanValueExpr, VisitBooleanValue)                   \
    X(AECastFn, VisitCastFn)                                   \
    X(AEComparison, VisitComparison)                           \
    X(AEExistsPredicate, VisitExistsPredicate)                 \
    X(AEInPredicate, VisitInPredicate)                         \
    X(AELikePredicate, VisitLikePredicate)                     \
    X(AEModifiedRows, VisitModifiedRows)                       \
    X(AENot, VisitNot)                                         \
    X(AENullPredicate, VisitNullPredicate)                     \
    X(AEOr, VisitOr)                                           \
    X(AEQuantifiedComparison, VisitQuantifiedComparison)       \
    X(AEAggregate, VisitAggregate)                             \
    X(AECrossJoin, VisitCrossJoin)                             \
    X(AEDistinct, VisitDistinct)                               \
    X(AEDummyTable, VisitDummyTable)                           \
    X(AEExcept, VisitExcept)                                   \
    X(AEIntersect, VisitIntersect)                             \
    X(AEJoin, VisitJoin)                                       \
    X(AEPivot, VisitPivot)                                     \
    X(AEPivotColumn, VisitPivotColumn)                         \
    X(AEPivotColumnList, VisitPivotColumnList)                 \
    X(AEProject, VisitProject)                                 \
    X(AESelect, VisitSelect)                                   \
    X(AESubQuery, VisitSubQuery)                               \
    X(AETable, VisitTable)                                     \
    X(AETableConstructor, VisitTableConstructor)               \
    X(AETop, VisitTop)                                         \
    X(AETopNSort, VisitTopNSort)                               \
    X(AEUnion, VisitUnion)                                     \
    X(AEAlterTable, VisitAlterTable)                           \
    X(AECreateIndex, VisitCreateIndex)                         \
    X(AECreateTable, VisitCreateTable)                         \
    X(AECreateTableAsSelect, VisitCreateTableAsSelect)         \
    X(AECreateView, VisitCreateView)                           \
    X(AEDropIndex, VisitDropIndex)                             \
    X(AEDropTable, VisitDropTable)                             \
    X(AEDropView, VisitDropView)                               \
    X(AEGrant, VisitGrant)                                     \
    X(AEInsert, VisitInsert)                                   \
    X(AEInsertDefaults, VisitInsertDefaults)                   \
    X(AENativeRelationalExpr, VisitNativeRelationalExpr)       \
    X(AENativeValueExpr, VisitNativeValueExpr)                 \
    X(AEMerge, VisitMerge)                                     \
    X(AEProcedure, VisitProcedure)                             \
    X(AEQuery, VisitQuery)                                     \
    X(AERevoke, VisitRevoke)                                   \
    X(AESearchedDelete, VisitSearchedDelete)                   \
    X(AESearchedUpdate, VisitSearchedUpdate)                   \
    X(AESearchedUpsert, VisitSearchedUpsert)                   \
    X(AESetClause, VisitSetClause)                             \
    X(AESetClauseList, VisitSetClauseList)                     \
    X(AESetCatalog, VisitSetCatalog)                           \
    X(AESetSchema, VisitSetSchema)                             \
    X(AEAdd, VisitAdd)                                         \
    X(AEAggrFunction, VisitAggrFunction)                       \
    X(AEColumn, VisitColumn)                                   \
    X(AECountStarAggrFunction, VisitCountStarAggrFunction)     \
    X(AECustomAggregateFn, VisitCustomAggregateFn)             \
    X(AECustomScalarFn, VisitCustomScalarFn)                   \
    X(AEDefault, VisitDefault)                                 \
    X(AEDivide, VisitDivide)                                   \
    X(AELiteral, VisitLiteral)                                 \
    X(AEIntervalLiteral, VisitIntervalLiteral)                 \
    X(AEMultiply, VisitMultiply)                               \
    X(AENegate, VisitNegate)                                   \
    X(AENull, VisitNull)                                       \
    X(AEParameter, VisitParameter)                             \
    X(AEProcedureCall, VisitProcedureCall)                     \
    X(AEProxyColumn, VisitProxyColumn)                         \
    X(AERelationshipColumn, VisitRelationshipColumn)           \
    X(AERename, VisitRename)                                   \
    X(AEScalarFn, VisitScalarFn)                               \
    X(AESearchedCase, VisitSearchedCase)                       \
    X(AESearchedWhenClause, VisitSearchedWhenClause)           \
    X(AESimpleCase, VisitSimpleCase)                           \
    X(AESimpleWhenClause, VisitSimpleWhenClause)               \
    X(AESubtract, VisitSubtract)                               \
    X(AEValueSubQuery, VisitValueSubQuery)                     \
    X(AEValueList, VisitValueList)                             \
    X(AESort, VisitSort)                                       \
    X(AEInsertionTable, VisitInsertionTable)                   \
    X(AEUnpivot, VisitUnpivot)                                 \
    X(AEUnpivotGroupDefinition, VisitUnpivotGroupDefinition)   \
    X(AEUnpivotGroupDefinitionList, VisitUnpivotGroupDefinitionList)

namespace Tavro {
namespace SQLEngine {

// The second parameter goes unused, but it has to be there because each row passes two arguments.
// The semicolon belongs in the body since the rows have no separator between them: X(AEAnd,
// VisitAnd) becomes "class AEAnd;" and the next row follows directly. A row must name a real
// class, not a typedef or alias, because "class Name;" would conflict with an alias of that name
// in this namespace.
#define AE_DECLARE_NODE_CLASS(Class, Operation) class Class;
// The macro name is passed without parentheses, so it is not expanded as an argument; it replaces
// X first, and the rescan then expands each row. This must happen inside Tavro::SQLEngine, as the
// same line at global scope would declare unrelated classes. Incomplete types are enough for the
// visitor's declarations, which take only pointers, so this header needs no node header and
// creates no include cycle. Repeating a declaration that another header also makes, such as
// AEValueList in AENode.h, is harmless. A duplicated row would pass here too, but would fail in
// AENodeVisitor, where a member function cannot be declared twice. AENode has no row, as its
// pointer goes to DefaultVisit, so it is declared separately below.
AE_NODE_VISITOR_LIST(AE_DECLARE_NODE_CLASS)
#undef AE_DECLARE_NODE_CLASS

class AENode;

} // namespace SQLEngine
} // namespace Tavro
