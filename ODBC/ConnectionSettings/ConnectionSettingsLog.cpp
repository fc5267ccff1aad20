#include "ODBC/ConnectionSettingsLog.h"

#include "DSI/IConnection.h"
#include "Support/ILogger.h"
#include "Support/SecretRedaction.h"
#include "Tools/trace.h"

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

const char* const SENSITIVE_VALUE_STAND_IN = "***";

bool IsSensitiveSetting(DSI::IConnection* in_connection, const tavro_wstring& in_key)
{
    return Support::IsSecretKey(in_key) || ((nullptr != in_connection) && in_connection->IsSensitiveAttribute(in_key));
}

std::string SettingValueForLog(DSI::IConnection* in_connection, const tavro_wstring& in_key, const tavro_wstring& in_value)
{
    return IsSensitiveSetting(in_connection, in_key) ? std::string(SENSITIVE_VALUE_STAND_IN) : in_value.GetAsUTF8();
}

void LogSettings(Support::ILogger* in_log,
                 DSI::IConnection* in_connection,
                 const DSI::DSIConnSettingRequestMap& in_settings,
                 const char* in_class,
                 const char* in_function,
                 const char* in_label)
{
    const bool toLog = (nullptr != in_log) && (in_log->GetLogLevel() > Support::LOG_WARNING);
    if (!toLog && !tavro_trace_on())
    {
        return;
    }
    for (const auto& setting : in_settings)
    {
        const std::string key = setting.first.GetAsUTF8();
        const std::string value = SettingValueForLog(in_connection, setting.first, setting.second.GetWStringValue());
        TAVRO_TRACE(4, "%s setting: \"%s\" = \"%s\"", in_label, key.c_str(), value.c_str());
        if (toLog)
        {
            in_log->LogInfo("Tavro::ODBC", in_class, in_function, "%s setting: \"%s\" = \"%s\"", in_label, key.c_str(),
                            value.c_str());
        }
    }
}

} // namespace ODBC
} // namespace Tavro
