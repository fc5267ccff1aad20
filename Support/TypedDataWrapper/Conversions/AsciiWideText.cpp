#include "Support/TypedDataWrapper/Conversions/AsciiWideText.h"

#include "Support/ICU/IWStringConverter.h"
#include "Support/Platform.h"

#include <limits>

namespace Tavro {
namespace Support {

int32_t ClampWideCapacity(int64_t in_capacity)
{
    constexpr int64_t largest = std::numeric_limits<int32_t>::max();
    if (in_capacity < 0)
    {
        return 0;
    }
    return static_cast<int32_t>(in_capacity < largest ? in_capacity : largest);
}

bool WriteAsciiAsWideText(const char* in_text, size_t in_length, void* in_target, int64_t in_capacity,
                          EncodingType in_encoding, bool in_terminate)
{
    // Callers hand over short texts (at most a few dozen characters).
    return Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(
        in_text, static_cast<int32_t>(in_length), in_target, ClampWideCapacity(in_capacity), in_encoding,
        in_terminate);
}

} // namespace Support
} // namespace Tavro
