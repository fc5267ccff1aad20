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

// Each kind's building comes with the materialization of its family
// (values and conditions, relations, ordering and aggregation, joins and
// DML); until then the operation refuses the node, naming itself.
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
ET_MATERIALIZER_OPERATIONS(ET_REFUSE_TAVRO_OPERATION)
#undef ET_REFUSE_TAVRO_OPERATION

} // namespace SQLEngine
} // namespace Tavro
