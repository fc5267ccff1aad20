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

// Conditions, values and SET clauses are built in
// ETTavroMaterializerValues.cpp, ordering and aggregation in
// ETTavroMaterializerOrdering.cpp, the other relations (joins among them) in
// ETTavroMaterializerRelations.cpp.

} // namespace SQLEngine
} // namespace Tavro
