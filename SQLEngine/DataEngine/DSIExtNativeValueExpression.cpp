/*
 * Gives fixed answers for a native value expression: Evaluate always throws, parameter metadata is
 * ignored, and UpdateReturningMetadata returns false without touching its output.
 */
#include "SQLEngine/DSIExtNativeValueExpression.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<DSIExtNativeValueEvaluation>
DSIExtNativeValueExpression::Evaluate(std::vector<DSIExtNamedInputParameterValue>&)
{
    SETHROW_INVALID_OPR("Evaluate");
}

void DSIExtNativeValueExpression::NotifyParameterMetadata(Support::AutoVector<Support::SqlTypeMetadata>&, bool)
{
}

bool DSIExtNativeValueExpression::UpdateReturningMetadata(Support::SqlTypeMetadata&,
                                                          Support::AutoPtr<Support::SqlTypeMetadata>&)
{
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
