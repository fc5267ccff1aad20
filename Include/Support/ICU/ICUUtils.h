// Encoding names: the ICU converter name of each encoding and the table that
// turns a configured encoding name into an EncodingType.
#pragma once

#include "Support/EncodingInfo.h"

#include <array>
#include <map>
#include <string>

namespace Tavro
{
namespace Support
{

class ICUUtils
{
public:
    using EncodingNameMap = std::map<std::string, EncodingType>;

    ICUUtils() = delete;

    /// The ICU converter name of the encoding; the value must lie in 0..ENC_MAX.
    static const char* GetEncoding(EncodingType in_encType);

    /// The encoding of a name, directly or through any ICU alias of it; raises
    /// "EncodingNotRecog" when none is known.
    static EncodingType GetEncodingEnum(const std::string& in_name);

    /// The direct table lookup (any letter case), or ENC_INVALID.
    static EncodingType GetEncodingEnum_Internal(const std::string& in_name);

    /// The encoding of ICU's default converter (the platform's ANSI encoding).
    static EncodingType GetDefaultAnsiEncoding();

    /// A new map with every accepted name (upper case) of the table.
    static EncodingNameMap InitializeEncodingMap();

    using ConverterNameArray = std::array<const char*, ENC_MAX + 1>;

    /// Converter names indexed by EncodingType.
    static const ConverterNameArray s_encodings;

    /// Accepted names, upper case, to encodings; built at library load and
    /// read-only afterwards.
    static const EncodingNameMap& s_encodingNameToEnumMap;
};

} // namespace Support
} // namespace Tavro
