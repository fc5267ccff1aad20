// The errors the encoding converters raise, shared by their implementations.
#pragma once

#include "Support/EncodingInfo.h"

#include <unicode/utypes.h>

struct UConverter;

namespace Tavro
{
namespace Support
{
namespace ConverterErrors
{

/// "ICUCreateUConverterErr" with the converter name.
[[noreturn]] void ThrowCannotOpen(const char* in_converterName);

/// "ICUConvError" with ICU's code in decimal and its name.
[[noreturn]] void ThrowConversionError(UErrorCode in_status);

/// A key without parameters: "ICUBadInputLength", "StrByteAlignErr", ...
[[noreturn]] void ThrowKey(const wchar_t* in_key);

/// Opens an ICU converter for the encoding (an ambiguous alias is accepted)
/// or raises "ICUCreateUConverterErr".
UConverter* OpenConverter(EncodingType in_encoding);

} // namespace ConverterErrors
} // namespace Support
} // namespace Tavro
