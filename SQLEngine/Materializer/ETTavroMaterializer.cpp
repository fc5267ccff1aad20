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
// (DML) refuse the node, naming their operation. Conditions and values are
// built in ETTavroMaterializerValues.cpp, ordering and aggregation in
// ETTavroMaterializerOrdering.cpp, the other relations (joins among them) in
// ETTavroMaterializerRelations.cpp.
#define ET_TAVRO_UNUSED_CONTAINER_SET_CLAUSE
#define ET_REFUSE_TAVRO_OPERATION(Kind, Class, Visit, Operation)                  \
    ET_MATERIALIZER_RESULT_##Kind ETTavroMaterializer::Operation ET_MATERIALIZER_PARAMS_##Kind(Class) \
    {                                                                             \
        TAVRO_ASSERT(in_node);                                                    \
        ET_TAVRO_UNUSED_CONTAINER_##Kind                                          \
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, #Operation);                            \
    }
ET_REFUSE_TAVRO_OPERATION(SET_CLAUSE, AESetClause, VisitSetClause, MaterializeSetClause)
#undef ET_REFUSE_TAVRO_OPERATION

} // namespace SQLEngine
} // namespace Tavro
