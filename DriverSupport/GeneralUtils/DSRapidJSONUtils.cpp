#include "DriverSupport/DSRapidJSONUtils.h"

#include "../Core/DSTextUtilities.h"

namespace Tavro {
namespace DriverSupport {

void DSRapidJSONUtils::ValidateJsonFieldExists(const rapidjson::Value& in_object, const std::string& in_name)
{
    const rapidjson::Value name(rapidjson::StringRef(in_name.data(), static_cast<rapidjson::SizeType>(in_name.size())));
    if (!in_object.IsObject() || in_object.FindMember(name) == in_object.MemberEnd())
    {
        ThrowDSError("JSONMemberNotFoundError", {FromUTF8(in_name)});
    }
}

} // namespace DriverSupport
} // namespace Tavro
