/*
 * Checks that a JSON object has a required member and maps RapidJSON parse error codes to text.
 */
#include "DriverSupport/DSRapidJSONUtils.h"

#include "../Core/DSTextUtilities.h"
#include "DriverSupport/DSErrorTexts.h"

namespace Tavro {
namespace DriverSupport {

void DSRapidJSONUtils::ValidateJsonFieldExists(const rapidjson::Value& in_object, const std::string& in_name)
{
    // Refers to the characters of in_name without copying them.
    const rapidjson::Value name(rapidjson::StringRef(in_name.data(), static_cast<rapidjson::SizeType>(in_name.size())));
    // IsObject must be tested first, because FindMember asserts on any other type.
    if (!in_object.IsObject() || in_object.FindMember(name) == in_object.MemberEnd())
    {
        ThrowDSError("JSONMemberNotFoundError", {FromUTF8(in_name)});
    }
}

Support::tavro_wstring DSRapidJSONUtils::GetRapidJsonErrorAsWString(rapidjson::ParseErrorCode in_code)
{
    return Support::tavro_wstring(JsonParseErrorKey(static_cast<int>(in_code)));
}

} // namespace DriverSupport
} // namespace Tavro
