#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETTavroMaterializer::ETTavroMaterializer(DSIExtExecutorContext* in_executorContext)
    : ETMaterializer(in_executorContext)
{
}

ETTavroMaterializer::~ETTavroMaterializer() = default;

// The kinds whose building comes with the materialization of their family
// (ordering and aggregation, joins, DML) refuse the node, naming their
// operation. The relations built so far are in
// ETTavroMaterializerRelations.cpp.
#define ET_TAVRO_UNUSED_CONTAINER_RELATIONAL static_cast<void>(in_pushDownContainer);
#define ET_TAVRO_UNUSED_CONTAINER_BOOLEAN
#define ET_TAVRO_UNUSED_CONTAINER_VALUE
#define ET_TAVRO_UNUSED_CONTAINER_PROCEDURE
#define ET_TAVRO_UNUSED_CONTAINER_SET_CLAUSE
#define ET_REFUSE_TAVRO_OPERATION(Kind, Class, Visit, Operation)                  \
    ET_MATERIALIZER_RESULT_##Kind ETTavroMaterializer::Operation ET_MATERIALIZER_PARAMS_##Kind(Class) \
    {                                                                             \
        TAVRO_ASSERT(in_node);                                                    \
        ET_TAVRO_UNUSED_CONTAINER_##Kind                                          \
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, #Operation);                            \
    }
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEAnd, VisitAnd, MaterializeAnd)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEBooleanValueExpr, VisitBooleanValue, MaterializeBooleanValue)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEBooleanTrue, VisitBooleanTrue, MaterializeBooleanTrue)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEComparison, VisitComparison, MaterializeComparison)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEExistsPredicate, VisitExistsPredicate, MaterializeExistsPredicate)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEInPredicate, VisitInPredicate, MaterializeInPredicate)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AELikePredicate, VisitLikePredicate, MaterializeLikePredicate)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AENot, VisitNot, MaterializeNot)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AENullPredicate, VisitNullPredicate, MaterializeNullPredicate)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEOr, VisitOr, MaterializeOr)
ET_REFUSE_TAVRO_OPERATION(BOOLEAN, AEQuantifiedComparison, VisitQuantifiedComparison, MaterializeQuantifiedComparison)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AEAggregate, VisitAggregate, MaterializeAggregate)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AECrossJoin, VisitCrossJoin, MaterializeCrossJoin)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AEDistinct, VisitDistinct, MaterializeDistinct)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AEJoin, VisitJoin, MaterializeJoin)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AEProject, VisitProject, MaterializeProject)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AENativeRelationalExpr, VisitNativeRelationalExpr, MaterializeNativeRelationalExpr)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AESelect, VisitSelect, MaterializeSelect)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AESort, VisitSort, MaterializeSort)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AESubQuery, VisitSubQuery, MaterializeSubQuery)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AETop, VisitTop, MaterializeTop)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AETopNSort, VisitTopNSort, MaterializeTopNSort)
ET_REFUSE_TAVRO_OPERATION(RELATIONAL, AEUnion, VisitUnion, MaterializeUnion)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEAdd, VisitAdd, MaterializeAdd)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEAggrFunction, VisitAggrFunction, MaterializeAggrFunction)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEColumn, VisitColumn, MaterializeColumn)
ET_REFUSE_TAVRO_OPERATION(VALUE, AECountStarAggrFunction, VisitCountStarAggrFunction, MaterializeCountStarAggrFunction)
ET_REFUSE_TAVRO_OPERATION(VALUE, AECustomAggregateFn, VisitCustomAggregateFn, MaterializeCustomAggregateFn)
ET_REFUSE_TAVRO_OPERATION(VALUE, AECustomScalarFn, VisitCustomScalarFn, MaterializeCustomScalarFn)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEDefault, VisitDefault, MaterializeDefault)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEDivide, VisitDivide, MaterializeDivide)
ET_REFUSE_TAVRO_OPERATION(VALUE, AELiteral, VisitLiteral, MaterializeLiteral)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEIntervalLiteral, VisitIntervalLiteral, MaterializeIntervalLiteral)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEMultiply, VisitMultiply, MaterializeMultiply)
ET_REFUSE_TAVRO_OPERATION(VALUE, AENativeValueExpr, VisitNativeValueExpr, MaterializeNativeValue)
ET_REFUSE_TAVRO_OPERATION(VALUE, AENegate, VisitNegate, MaterializeNegate)
ET_REFUSE_TAVRO_OPERATION(VALUE, AENull, VisitNull, MaterializeNull)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEParameter, VisitParameter, MaterializeParameter)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEProxyColumn, VisitProxyColumn, MaterializeProxyColumn)
ET_REFUSE_TAVRO_OPERATION(VALUE, AERename, VisitRename, MaterializeRename)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEScalarFn, VisitScalarFn, MaterializeScalarFn)
ET_REFUSE_TAVRO_OPERATION(VALUE, AESearchedCase, VisitSearchedCase, MaterializeSearchedCase)
ET_REFUSE_TAVRO_OPERATION(VALUE, AESearchedWhenClause, VisitSearchedWhenClause, MaterializeSearchedWhenClause)
ET_REFUSE_TAVRO_OPERATION(VALUE, AESimpleCase, VisitSimpleCase, MaterializeSimpleCase)
ET_REFUSE_TAVRO_OPERATION(VALUE, AESimpleWhenClause, VisitSimpleWhenClause, MaterializeSimpleWhenClause)
ET_REFUSE_TAVRO_OPERATION(VALUE, AESubtract, VisitSubtract, MaterializeSubtract)
ET_REFUSE_TAVRO_OPERATION(VALUE, AEValueSubQuery, VisitValueSubQuery, MaterializeValueSubQuery)
ET_REFUSE_TAVRO_OPERATION(PROCEDURE, AEProcedure, VisitProcedure, MaterializeProcedure)
ET_REFUSE_TAVRO_OPERATION(SET_CLAUSE, AESetClause, VisitSetClause, MaterializeSetClause)
#undef ET_REFUSE_TAVRO_OPERATION

} // namespace SQLEngine
} // namespace Tavro
