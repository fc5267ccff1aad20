// The failure paths of tavro_memcpy and tavro_pow10, kept out of line so the
// inline fast paths stay small.

#include "Support/Exceptions/InternalErrors.h"
#include "Support/tavro_memcpy.h"
#include "Support/tavro_pow10.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {
namespace Impl {

void ThrowMemcpyOutOfBounds(int64_t in_destSize, int64_t in_sizeToCopy)
{
    TAVRO_TRACE(1, "tavro_memcpy: failed: 0 <= in_sizeToCopy <= in_destSize (%lld, %lld)",
                static_cast<long long>(in_sizeToCopy), static_cast<long long>(in_destSize));
    TAVROTHROW_INVALID_ARG_PARAM(L"in_sizeToCopy");
}

void ThrowNegativePow10Exponent(int32_t in_exponent)
{
    TAVRO_TRACE(1, "tavro_pow10: failed: 0 <= in_exponent (%d)", static_cast<int>(in_exponent));
    TAVROTHROW_INVALID_ARG_PARAM(L"in_exponent");
}

} // namespace Impl
} // namespace Support
} // namespace Tavro
