/*
 * Keeps a clone of the latest posted result, so each post replaces the one before.
 */
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"

namespace Tavro {
namespace Support {

SingleRowConversionListener::~SingleRowConversionListener() = default;

void SingleRowConversionListener::Post(const ConversionResult& in_result)
{
    m_result = in_result.Clone();
}

} // namespace Support
} // namespace Tavro
