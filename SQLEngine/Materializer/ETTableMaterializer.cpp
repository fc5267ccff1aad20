#include "SQLEngine/Materializer/ETTableMaterializer.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerSettings.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETTableMaterializer::ETTableMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::Materialize(AETable* in_node, IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    Support::AutoPtr<ETRelationalExpr> result;
    if (in_node->CanUseCache() && ETMaterializerSettings::IsEngineSwitchOn(context, DSIEXT_ENGINE_RESULT_CACHING))
    {
        result.Attach(new ETCachedTable(context, in_node->GetTable(), ETMaterializerSettings::ShouldCompress(context),
                                        in_node->IsOuterJoinExpr()));
    }
    else
    {
        result.Attach(new ETTable(in_node->GetTable(), in_node->IsOuterJoinExpr()));
    }
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
