#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"

#include "Support/ICU/WideStringConverter.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"

#include <algorithm>
#include <limits>

namespace Tavro {
namespace Support {
namespace {

IWStringConverter& AsciiWidener()
{
    if (Platform* platform = Platform::s_platform)
    {
        return *platform->GetWStringConverter();
    }
    // Conversions outside the driver (tools, tests) before the platform is
    // set up widen the same way.
    static WideStringConverter fallback;
    return fallback;
}

} // namespace

bool PrimitiveTypesConversion::WidenAscii(const char* in_text, int32_t in_length, void* in_target,
                                          int64_t in_bufferBytes, EncodingType in_encoding, bool in_terminate)
{
    // Buffers of 2 GiB or more are offered as 2 GiB less one byte: no text
    // written here comes near that.
    const int32_t bufferBytes = static_cast<int32_t>(
        std::min<int64_t>(GetUsableLength(in_bufferBytes), std::numeric_limits<int32_t>::max()));
    return AsciiWidener().ConvertFromASCIIString(in_text, in_length, in_target, bufferBytes, in_encoding,
                                                 in_terminate);
}

} // namespace Support
} // namespace Tavro
