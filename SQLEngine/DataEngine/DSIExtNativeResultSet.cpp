/*
 * Gives fixed answers for a native result set: Execute always throws, the bookmark size is 0, and
 * UpdateColMetadata returns false without touching its output.
 */
#include "SQLEngine/DSIExtNativeResultSet.h"

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

Support::SharedPtr<DSIExtResultSet> DSIExtNativeResultSet::Execute(std::vector<DSIExtNamedInputParameterValue>&)
{
    SETHROW_INVALID_OPR("Execute");
}

uint16_t DSIExtNativeResultSet::GetBookmarkSize()
{
    return 0;
}

bool DSIExtNativeResultSet::UpdateColMetadata(const std::vector<Support::SqlTypeMetadata*>&,
                                              Support::AutoVector<Support::SqlTypeMetadata>&)
{
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
