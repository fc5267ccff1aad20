#include "DriverOAuthSupport/OAuthJson.h"

#include "OAuthErrors.h"

namespace Tavro {
namespace DriverOAuthSupport {

namespace {

// The member, or null when the root is no object or lacks it.
const rapidjson::Value* MemberOf(const rapidjson::Document& in_document, const char* in_name)
{
    if (!in_document.IsObject())
    {
        return nullptr;
    }
    const rapidjson::Value::ConstMemberIterator found = in_document.FindMember(in_name);
    return (in_document.MemberEnd() == found) ? nullptr : &found->value;
}

// Reading a member of another type would trip RapidJSON's own assertions.
[[noreturn]] void ThrowMistyped(const char* in_name, const char* in_type)
{
    ThrowOAuthAuthError("OAuthAuthFail", {std::string("the reply's member ") + in_name + " is not " + in_type});
}

} // namespace

bool OAuthJson::ExtractString(const rapidjson::Document& in_document, const char* in_name, std::string& out_value)
{
    const rapidjson::Value* member = MemberOf(in_document, in_name);
    if (nullptr == member)
    {
        return false;
    }
    if (!member->IsString())
    {
        ThrowMistyped(in_name, "a string");
    }
    out_value = member->GetString();
    return true;
}

bool OAuthJson::ExtractNumber(const rapidjson::Document& in_document, const char* in_name, int32_t& out_value)
{
    const rapidjson::Value* member = MemberOf(in_document, in_name);
    if (nullptr == member)
    {
        return false;
    }
    if (!member->IsInt())
    {
        ThrowMistyped(in_name, "a 32-bit whole number");
    }
    out_value = member->GetInt();
    return true;
}

} // namespace DriverOAuthSupport
} // namespace Tavro
