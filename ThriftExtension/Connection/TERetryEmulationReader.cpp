// The reader of the HTTP API retry emulation keys: "names:count:statuses[:send]"
// settings separated by ",".
#include "ThriftExtension/TEConnectionUtils.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "TEReaderHelpers.h"

#include "ThriftExtension/TESettings.h"

#include "DriverSupport/DSConnectionUtils.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace ThriftExtension {

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::tavro_wstring;

namespace {

const char* const KEY_NAME = "HttpApiRetryEmulationTestSettings";
const char* const EMULATION_KEYS[] = {"EnableHttpApiRetryEmulationTest", KEY_NAME,
                                      "StartHttpApiRetryEmulationAfterConnected"};

std::string Trimmed(std::string in_text)
{
    Support::LTrim(in_text);
    Support::RTrim(in_text);
    return in_text;
}

[[noreturn]] void ThrowEmptyName()
{
    ThrowTEError("TEEmptyApiCallNameError", {KEY_NAME});
}

uint64_t ConvertCount(const std::string& in_text)
{
    return ConvertUInt64OrRaise(in_text, "emulation count", "TETestError");
}

bool ConvertSendToServer(const std::string& in_text)
{
    if (Support::IsEqualCI(in_text, "1") || Support::IsEqualCI(in_text, "true"))
    {
        return true;
    }
    if (Support::IsEqualCI(in_text, "0") || Support::IsEqualCI(in_text, "false"))
    {
        return false;
    }
    ThrowTestError("Unable to convert the send to server string '" + in_text +
                   "' into boolean. The valid value is 0 or 1. Please check your configuration.");
}

// Sent to the server by default only when every name is a real call.
bool DefaultSendToServer(const std::vector<std::string>& in_names, const TEConnectionUtils::NameSet& in_allNames)
{
    for (const std::string& name : in_names)
    {
        const std::string trimmed = Trimmed(name);
        if (trimmed.empty())
        {
            ThrowEmptyName();
        }
        if (!TEHttpApiRetryEmulationTestSettings::HoldsCallName(in_allNames, trimmed))
        {
            return false;
        }
    }
    return true;
}

void ParseOneSetting(const std::string& in_piece, TESettings& io_settings, const TEConnectionUtils::NameSet& in_validNames,
                     const TEConnectionUtils::NameSet& in_allNames, Support::ILogger* in_logger, TELogLines& io_lines)
{
    io_lines.Trace("Parsing HTTP API retry test emulation setting string: %s", in_piece.c_str());
    std::vector<std::string> components;
    Support::Split(Trimmed(in_piece), ':', components);
    if (3 != components.size() && 4 != components.size())
    {
        ThrowTestError("The expected number of components in an emulation setting is 3 to 4 but the actual number of "
                       "components is " +
                       Support::NumberConverter::ConvertUInt64ToString(components.size()) +
                       ". Please check your configuration.");
    }
    std::vector<std::string> names;
    Support::Split(components[0], '-', names);
    const uint64_t count = ConvertCount(components[1]);
    std::set<uint16_t> statuses;
    TEConnectionUtils::ParseHttpStatusRanges(components[2], statuses, in_logger);
    if (names.empty())
    {
        ThrowEmptyName();
    }
    bool sendToServer = DefaultSendToServer(names, in_allNames);
    if (4 == components.size())
    {
        sendToServer = ConvertSendToServer(components[3]);
    }
    const TEHttpApiRetryEmulationTestSetting setting(statuses, count, in_logger, sendToServer);
    for (const std::string& name : names)
    {
        const std::string trimmed = Trimmed(name);
        if (trimmed.empty())
        {
            ThrowEmptyName();
        }
        io_settings.m_httpSettings.m_httpApiRetryEmulationTestSettings.AddEmulationSetting(trimmed, setting,
                                                                                           in_validNames, in_allNames);
    }
}

} // namespace

void TEConnectionUtils::ReadHttpApiRetryEmulationTestSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                                              const DSConnectionSettingProperties& in_properties,
                                                              const NameSet& in_validNames, const NameSet& in_allNames,
                                                              Support::ILogger* in_logger)
{
    TELogLines lines(in_logger, "TEConnectionUtils", "ReadHttpApiRetryEmulationTestSettings");
    lines.Entrance();
    bool admitted = true;
    for (const char* key : EMULATION_KEYS)
    {
        admitted = AdmitTestingKey(key, in_settings, io_settings, in_logger, in_properties) && admitted;
    }
    if (!admitted)
    {
        return;
    }
    TEHTTPSettings& http = io_settings.m_httpSettings;
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("EnableHttpApiRetryEmulationTest"), in_settings,
                                          http.m_enableHttpApiRetryEmulationTest, false, in_logger, in_properties);
    std::string value;
    const bool present = DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring(KEY_NAME), in_settings, value, false,
                                                                  in_logger, in_properties);
    if (!present)
    {
        if (http.m_enableHttpApiRetryEmulationTest)
        {
            ThrowTestError("The EnableHttpApiRetryEmulationTest is enabled but the HttpApiRetryEmulationTestSettings "
                           "is not passed in. Please check your configuration.");
        }
        return;
    }
    if (!http.m_enableHttpApiRetryEmulationTest)
    {
        ThrowTestError("The HttpApiRetryEmulationTestSettings is passed in via the connection string/DSN but the "
                       "EnableHttpApiRetryEmulationTest is not enabled. Please check your configuration.");
    }
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("StartHttpApiRetryEmulationAfterConnected"), in_settings,
                                          http.m_httpApiRetryEmulationTestSettings.m_isStartAfterConnected, false,
                                          in_logger, in_properties);
    http.m_httpApiRetryEmulationTestSettings.m_logger = in_logger;
    lines.Trace("Parsing HttpApiRetryEmulationTestSettings configuration value: %s", value.c_str());
    std::vector<std::string> pieces;
    Support::Split(Trimmed(value), ',', pieces);
    if (pieces.empty())
    {
        ThrowTestError("The value of HttpApiRetryEmulationTestSettings does not contain any valid emulation settings. "
                       "Please check your configuration.");
    }
    for (const std::string& piece : pieces)
    {
        ParseOneSetting(piece, io_settings, in_validNames, in_allNames, in_logger, lines);
    }
}

} // namespace ThriftExtension
} // namespace Tavro
