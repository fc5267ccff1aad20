// Texts shared by the errors of the driver-support, OAuth and transport
// layers: UTF-8 message parameters, and the message keys of RapidJSON's
// parse errors.
#pragma once

#include "Support/tavro_wstring.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DriverSupport {

// UTF-8 texts as message parameters.
inline std::vector<Support::tavro_wstring> WideParameters(const std::vector<std::string>& in_parameters)
{
    std::vector<Support::tavro_wstring> parameters;
    parameters.reserve(in_parameters.size());
    for (const std::string& parameter : in_parameters)
    {
        parameters.push_back(Support::tavro_wstring(parameter.data(), static_cast<int32_t>(parameter.size()),
                                                    Support::ENC_UTF_8));
    }
    return parameters;
}

// The "DSMessages" key of RapidJSON's parse error code (0 to 17);
// "DSkParseErrorNone" for a code beyond them.
inline const char* JsonParseErrorKey(int in_code)
{
    static const char* const KEYS[] = {
        "DSkParseErrorNone",
        "DSkParseErrorDocumentEmpty",
        "DSkParseErrorDocumentRootNotSingular",
        "DSkParseErrorValueInvalid",
        "DSkParseErrorObjectMissName",
        "DSkParseErrorObjectMissColon",
        "DSkParseErrorObjectMissCommaOrCurlyBracket",
        "DSkParseErrorArrayMissCommaOrSquareBracket",
        "DSkParseErrorStringUnicodeEscapeInvalidHex",
        "DSkParseErrorStringUnicodeSurrogateInvalid",
        "DSkParseErrorStringEscapeInvalid",
        "DSkParseErrorStringMissQuotationMark",
        "DSkParseErrorStringInvalidEncoding",
        "DSkParseErrorNumberTooBig",
        "DSkParseErrorNumberMissFraction",
        "DSkParseErrorNumberMissExponent",
        "DSkParseErrorTermination",
        "DSkParseErrorUnspecificSyntaxError",
    };
    const int count = static_cast<int>(sizeof(KEYS) / sizeof(KEYS[0]));
    return (in_code > 0 && in_code < count) ? KEYS[in_code] : KEYS[0];
}

} // namespace DriverSupport
} // namespace Tavro
