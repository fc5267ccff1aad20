// Kept apart from the switches: ConversionResult belongs to the typed data
// model, and code that only reads a switch must not need it.
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

#include <memory>

namespace Tavro {
namespace Support {

void ConversionUtilities::CheckConversionResult(IWarningListener* in_warningListener,
                                                ConversionResult* in_conversionResult, short in_column,
                                                long long in_row)
{
    TAVRO_ASSERT(in_conversionResult);
    const std::unique_ptr<ConversionResult> owned(in_conversionResult);
    CheckConversionResultUnsafe(in_warningListener, owned.get(), in_column, in_row);
}

bool ConversionUtilities::CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                                      const ConversionResult* in_conversionResult, short in_column,
                                                      long long in_row)
{
    TAVRO_ASSERT(in_warningListener);
    TAVRO_ASSERT(in_conversionResult);
    return in_conversionResult->Check(*in_warningListener, static_cast<int>(in_column), in_row, true);
}

} // namespace Support
} // namespace Tavro
