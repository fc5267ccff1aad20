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
// (relations, ordering and aggregation, joins and DML); until then the
// operation refuses the node, naming itself. Conditions and values are
// built in ETTavroMaterializerValues.cpp.
#define ET_REFUSE_TAVRO_BODY(Kind, Class, Operation, Unused)                                 \
    ET_MATERIALIZER_RESULT_##Kind ETTavroMaterializer::Operation ET_MATERIALIZER_PARAMS_##Kind(Class) \
    {                                                                                        \
        TAVRO_ASSERT(in_node);                                                               \
        Unused                                                                               \
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL, #Operation);                                       \
    }
#define ET_REFUSE_TAVRO_RELATIONAL(Class, Operation) \
    ET_REFUSE_TAVRO_BODY(RELATIONAL, Class, Operation, static_cast<void>(in_pushDownContainer);)
#define ET_REFUSE_TAVRO_PROCEDURE(Class, Operation) ET_REFUSE_TAVRO_BODY(PROCEDURE, Class, Operation, )
#define ET_REFUSE_TAVRO_SET_CLAUSE(Class, Operation) ET_REFUSE_TAVRO_BODY(SET_CLAUSE, Class, Operation, )
#define ET_REFUSE_TAVRO_BOOLEAN(Class, Operation)
#define ET_REFUSE_TAVRO_VALUE(Class, Operation)
#define ET_REFUSE_TAVRO_OPERATION(Kind, Class, Visit, Operation) ET_REFUSE_TAVRO_##Kind(Class, Operation)
ET_MATERIALIZER_OPERATIONS(ET_REFUSE_TAVRO_OPERATION)
#undef ET_REFUSE_TAVRO_OPERATION

} // namespace SQLEngine
} // namespace Tavro
