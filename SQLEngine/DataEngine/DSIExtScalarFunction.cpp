#include "SQLEngine/DSIExtScalarFunction.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void DSIExtScalarFunction::Execute(std::vector<DSIExtInputParameterValue>&)
{
    SETHROW_INVALID_OPR("Execute");
}

bool DSIExtScalarFunction::RetrieveData(Support::SqlData*, int64_t, int64_t)
{
    SETHROW_INVALID_OPR("RetrieveData");
}

} // namespace SQLEngine
} // namespace Tavro
