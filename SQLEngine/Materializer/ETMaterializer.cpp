#include "SQLEngine/Materializer/ETMaterializer.h"

#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

IFunctorFactory* FunctorFactoryOf(DSIExtExecutorContext* in_executorContext)
{
    TAVRO_ASSERT(in_executorContext);
    return in_executorContext->GetDataEngineContext()->GetCustomBehaviorProvider()->GetFunctorFactory();
}

} // namespace

ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_executorContext)
    : m_executorContext(in_executorContext), m_functorFactory(FunctorFactoryOf(in_executorContext))
{
}

ETMaterializer::~ETMaterializer() = default;

Support::SharedPtr<ETStatement> ETMaterializer::Materialize(AEStatement*)
{
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
