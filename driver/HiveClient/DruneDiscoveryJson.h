// What the discovery clients share in reading documents that others wrote
// (status documents, registry records): the driver's errors, and JSON
// members checked for the type the format gives them, so that a value of
// another type fails instead of being read as something it is not.
#pragma once

#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSErrorTexts.h"
#include "DriverSupport/DSRapidJSONUtils.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace Tavro {
namespace Drune {
namespace DiscoveryJson {

// An error of the driver's message file, with UTF-8 parameters.
[[noreturn]] inline void ThrowDrune(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       DriverSupport::WideParameters(in_parameters)));
}

// "JSONParseError" with the reader's error name, when the parse failed.
inline void CheckParsed(const rapidjson::Document& in_document)
{
    if (in_document.HasParseError())
    {
        ThrowDrune("JSONParseError", {DriverSupport::JsonParseErrorKey(static_cast<int>(in_document.GetParseError()))});
    }
}

// Null when the object lacks the member.
inline const rapidjson::Value* FindMember(const rapidjson::Value& in_object, const char* in_name)
{
    if (!in_object.IsObject())
    {
        return nullptr;
    }
    const rapidjson::Value::ConstMemberIterator found = in_object.FindMember(in_name);
    return (found == in_object.MemberEnd()) ? nullptr : &found->value;
}

// "JSONMemberNotFoundError" naming a missing member.
inline const rapidjson::Value& RequireMember(const rapidjson::Value& in_object, const char* in_name)
{
    const rapidjson::Value* value = FindMember(in_object, in_name);
    if (nullptr == value)
    {
        // Raises, naming the member.
        DriverSupport::DSRapidJSONUtils::ValidateJsonFieldExists(in_object, in_name);
    }
    return *value;
}

inline std::string StringOf(const rapidjson::Value& in_value, const char* in_name)
{
    if (!in_value.IsString())
    {
        ThrowDrune("DruneDiscoveryInvalidMember", {in_name, "it is not a string"});
    }
    return std::string(in_value.GetString(), in_value.GetStringLength());
}

inline std::string RequireString(const rapidjson::Value& in_object, const char* in_name)
{
    return StringOf(RequireMember(in_object, in_name), in_name);
}

} // namespace DiscoveryJson
} // namespace Drune
} // namespace Tavro
