#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AEOptimizer::~AEOptimizer() = default;

AETavroOptimizer::AETavroOptimizer(DSIExtExecutorContext* in_executorContext, uint64_t in_numParamSets)
    : m_executorContext(in_executorContext), m_numParamSets(in_numParamSets)
{
    TAVRO_ASSERT(in_executorContext);
}

AETavroOptimizer::~AETavroOptimizer() = default;

void AETavroOptimizer::Optimize(AEStatement* io_statement)
{
    TAVRO_ASSERT(io_statement);
}

} // namespace SQLEngine
} // namespace Tavro
