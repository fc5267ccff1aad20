#pragma once

#include "SQLEngine/AETree/AENodeVisitorList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

// The materializer's per-kind operations, in the order of its virtual slots:
// X(result kind, algebraic class, visitor operation, materializer operation).
// The materializer's declarations, the engine's bodies and the dispatch
// visitors all expand from this one list, so that an operation cannot be
// declared in one and forgotten in another.
//
// Result kinds: BOOLEAN (a condition), RELATIONAL (a relation, built under
// the parent's push-down container), VALUE (a reference-counted value),
// PROCEDURE and SET_CLAUSE.
#define ET_MATERIALIZER_OPERATIONS(X)                                                              \
    X(BOOLEAN, AEAnd, VisitAnd, MaterializeAnd)                                                    \
    X(VALUE, AEBooleanValueExpr, VisitBooleanValue, MaterializeBooleanValue)                       \
    X(BOOLEAN, AEBooleanTrue, VisitBooleanTrue, MaterializeBooleanTrue)                            \
    X(BOOLEAN, AEComparison, VisitComparison, MaterializeComparison)                               \
    X(BOOLEAN, AEExistsPredicate, VisitExistsPredicate, MaterializeExistsPredicate)                \
    X(BOOLEAN, AEInPredicate, VisitInPredicate, MaterializeInPredicate)                            \
    X(BOOLEAN, AELikePredicate, VisitLikePredicate, MaterializeLikePredicate)                      \
    X(BOOLEAN, AENot, VisitNot, MaterializeNot)                                                    \
    X(BOOLEAN, AENullPredicate, VisitNullPredicate, MaterializeNullPredicate)                      \
    X(BOOLEAN, AEOr, VisitOr, MaterializeOr)                                                       \
    X(BOOLEAN, AEQuantifiedComparison, VisitQuantifiedComparison, MaterializeQuantifiedComparison) \
    X(RELATIONAL, AEAggregate, VisitAggregate, MaterializeAggregate)                               \
    X(RELATIONAL, AECrossJoin, VisitCrossJoin, MaterializeCrossJoin)                               \
    X(RELATIONAL, AEDistinct, VisitDistinct, MaterializeDistinct)                                  \
    X(RELATIONAL, AEDummyTable, VisitDummyTable, MaterializeDummyTable)                            \
    X(RELATIONAL, AEExcept, VisitExcept, MaterializeExcept)                                        \
    X(RELATIONAL, AEIntersect, VisitIntersect, MaterializeIntersect)                               \
    X(RELATIONAL, AEJoin, VisitJoin, MaterializeJoin)                                              \
    X(RELATIONAL, AEProject, VisitProject, MaterializeProject)                                     \
    X(RELATIONAL, AENativeRelationalExpr, VisitNativeRelationalExpr, MaterializeNativeRelationalExpr) \
    X(RELATIONAL, AESelect, VisitSelect, MaterializeSelect)                                        \
    X(RELATIONAL, AESort, VisitSort, MaterializeSort)                                              \
    X(RELATIONAL, AESubQuery, VisitSubQuery, MaterializeSubQuery)                                  \
    X(RELATIONAL, AETable, VisitTable, MaterializeTable)                                           \
    X(RELATIONAL, AETableConstructor, VisitTableConstructor, MaterializeTableConstructor)          \
    X(RELATIONAL, AETop, VisitTop, MaterializeTop)                                                 \
    X(RELATIONAL, AETopNSort, VisitTopNSort, MaterializeTopNSort)                                  \
    X(RELATIONAL, AEUnion, VisitUnion, MaterializeUnion)                                           \
    X(RELATIONAL, AEInsertionTable, VisitInsertionTable, MaterializeInsertionTable)                \
    X(VALUE, AEAdd, VisitAdd, MaterializeAdd)                                                      \
    X(VALUE, AEAggrFunction, VisitAggrFunction, MaterializeAggrFunction)                           \
    X(VALUE, AEColumn, VisitColumn, MaterializeColumn)                                             \
    X(VALUE, AECountStarAggrFunction, VisitCountStarAggrFunction, MaterializeCountStarAggrFunction) \
    X(VALUE, AECustomAggregateFn, VisitCustomAggregateFn, MaterializeCustomAggregateFn)            \
    X(VALUE, AECustomScalarFn, VisitCustomScalarFn, MaterializeCustomScalarFn)                     \
    X(VALUE, AEDefault, VisitDefault, MaterializeDefault)                                          \
    X(VALUE, AEDivide, VisitDivide, MaterializeDivide)                                             \
    X(VALUE, AELiteral, VisitLiteral, MaterializeLiteral)                                          \
    X(VALUE, AEIntervalLiteral, VisitIntervalLiteral, MaterializeIntervalLiteral)                  \
    X(VALUE, AEMultiply, VisitMultiply, MaterializeMultiply)                                       \
    X(VALUE, AENativeValueExpr, VisitNativeValueExpr, MaterializeNativeValue)                      \
    X(VALUE, AENegate, VisitNegate, MaterializeNegate)                                             \
    X(VALUE, AENull, VisitNull, MaterializeNull)                                                   \
    X(VALUE, AEParameter, VisitParameter, MaterializeParameter)                                    \
    X(VALUE, AEProxyColumn, VisitProxyColumn, MaterializeProxyColumn)                              \
    X(VALUE, AERename, VisitRename, MaterializeRename)                                             \
    X(VALUE, AEScalarFn, VisitScalarFn, MaterializeScalarFn)                                       \
    X(VALUE, AESearchedCase, VisitSearchedCase, MaterializeSearchedCase)                           \
    X(VALUE, AESearchedWhenClause, VisitSearchedWhenClause, MaterializeSearchedWhenClause)         \
    X(VALUE, AESimpleCase, VisitSimpleCase, MaterializeSimpleCase)                                 \
    X(VALUE, AESimpleWhenClause, VisitSimpleWhenClause, MaterializeSimpleWhenClause)               \
    X(VALUE, AESubtract, VisitSubtract, MaterializeSubtract)                                       \
    X(VALUE, AEValueSubQuery, VisitValueSubQuery, MaterializeValueSubQuery)                        \
    X(PROCEDURE, AEProcedure, VisitProcedure, MaterializeProcedure)                                \
    X(SET_CLAUSE, AESetClause, VisitSetClause, MaterializeSetClause)

// What an operation of each result kind returns: a new node the caller owns
// (a value's first reference).
#define ET_MATERIALIZER_RESULT_BOOLEAN ::Tavro::Support::AutoPtr<::Tavro::SQLEngine::ETBooleanExpr>
#define ET_MATERIALIZER_RESULT_RELATIONAL ::Tavro::Support::AutoPtr<::Tavro::SQLEngine::ETRelationalExpr>
#define ET_MATERIALIZER_RESULT_VALUE ::Tavro::Support::SharedPtr<::Tavro::SQLEngine::ETValueExpr>
#define ET_MATERIALIZER_RESULT_PROCEDURE ::Tavro::Support::AutoPtr<::Tavro::SQLEngine::ETProcedure>
#define ET_MATERIALIZER_RESULT_SET_CLAUSE ::Tavro::Support::SharedPtr<::Tavro::SQLEngine::ETSetClause>

// The parameters of an operation of each result kind: the node, and for a
// relation the parent's push-down container (may be null).
#define ET_MATERIALIZER_PARAMS_BOOLEAN(Class) (Class * in_node)
#define ET_MATERIALIZER_PARAMS_RELATIONAL(Class) \
    (Class * in_node, ::Tavro::SQLEngine::IPushDownContainer * in_pushDownContainer)
#define ET_MATERIALIZER_PARAMS_VALUE(Class) (Class * in_node)
#define ET_MATERIALIZER_PARAMS_PROCEDURE(Class) (Class * in_node)
#define ET_MATERIALIZER_PARAMS_SET_CLAUSE(Class) (Class * in_node)

// The declaration of one operation, followed by what the caller writes
// (" = 0;", " override;" or a body).
#define ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) \
    ET_MATERIALIZER_RESULT_##Kind Operation ET_MATERIALIZER_PARAMS_##Kind(Class)

namespace Tavro {
namespace SQLEngine {

class ETBooleanExpr;
class ETProcedure;
class ETRelationalExpr;
class ETSetClause;
class ETValueExpr;
class IPushDownContainer;

} // namespace SQLEngine
} // namespace Tavro
