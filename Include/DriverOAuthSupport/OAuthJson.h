// Members of the root object of a token endpoint's JSON reply. A member of
// another JSON type than asked for raises "OAuthAuthFail".
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverOAuthSupport {

class OAuthJson
{
public:
    // True and the string (up to its first NUL) when the root object has the
    // member; false and out untouched otherwise.
    static bool ExtractString(const rapidjson::Document& in_document, const char* in_name, std::string& out_value);
    // The same for a signed 32-bit integer.
    static bool ExtractNumber(const rapidjson::Document& in_document, const char* in_name, int32_t& out_value);
};

} // namespace DriverOAuthSupport
} // namespace Tavro
