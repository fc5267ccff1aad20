#include "TEReaderHelpers.h"

#include "../Utils/TEErrors.h"

#include "../Utils/TELogLines.h"

#include "ThriftExtension/TESettings.h"

#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/KeyName.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace ThriftExtension {

bool AdmitTestingKey(const char* in_key, const DSI::DSIConnSettingRequestMap& in_settings, TESettings& io_settings,
                     Support::ILogger* in_logger, const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    Support::tavro_wstring value;
    const bool present = DriverSupport::DSConnectionUtils::ReadSetting(Support::KeyName(in_key), in_settings, value,
                                                                       in_logger, false, in_properties);
    if (!io_settings.m_isTestSettingsEnabled)
    {
        if (present)
        {
            io_settings.m_ignoredTestSettings.insert(in_key);
        }
        return false;
    }
    if (present)
    {
        TELogLines(in_logger, "TEConnectionUtils", "AdmitTestingKey")
            .Warning("WARNING!!! The configuration %s is passed in. It should be use for testing purposes only!!!",
                     in_key);
    }
    return true;
}

namespace {

template <class Convert>
auto ConvertOrRaise(const std::string& in_text, const char* in_what, const char* in_key, Convert in_convert)
    -> decltype(in_convert(in_text))
{
    const std::string sentence = std::string("Unable to convert the ") + in_what + " string '" + in_text +
                                 "' into an unsigned integer. Please check your configuration.";
    try
    {
        return in_convert(in_text);
    }
    catch (Support::ErrorException& e)
    {
        ThrowTEError(in_key, {sentence + " Detailed error: " +
                              DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8() + "."});
    }
    catch (...)
    {
        ThrowTEError(in_key, {sentence});
    }
}

} // namespace

uint16_t ConvertUInt16OrRaise(const std::string& in_text, const char* in_what, const char* in_key)
{
    return ConvertOrRaise(in_text, in_what, in_key, [](const std::string& in_value) {
        return Support::NumberConverter::ConvertStringToUInt16(in_value, true);
    });
}

uint64_t ConvertUInt64OrRaise(const std::string& in_text, const char* in_what, const char* in_key)
{
    return ConvertOrRaise(in_text, in_what, in_key, [](const std::string& in_value) -> uint64_t {
        return Support::NumberConverter::ConvertStringToUIntNative(in_value, true);
    });
}

} // namespace ThriftExtension
} // namespace Tavro
