// Checks on JSON documents read with RapidJSON that raise the driver-support
// library's errors.
#pragma once

#include "Support/tavro_wstring.h"

#include <rapidjson/document.h>

#include <string>

namespace Tavro {
namespace DriverSupport {

class DSRapidJSONUtils
{
public:
    // Returns when the value is an object with a member named exactly
    // in_name; otherwise raises "JSONMemberNotFoundError" (HY000, component
    // 110) naming it. A value that is no object has no members.
    static void ValidateJsonFieldExists(const rapidjson::Value& in_object, const std::string& in_name);

    // The "DSMessages" key naming a RapidJSON parse error code;
    // "DSkParseErrorNone" for 0 and any code beyond the reader's.
    static Support::tavro_wstring GetRapidJsonErrorAsWString(rapidjson::ParseErrorCode in_code);
};

} // namespace DriverSupport
} // namespace Tavro
