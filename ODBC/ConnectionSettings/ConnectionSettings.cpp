#include "ODBC/ConnectionSettings.h"

#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionSettingsLog.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCIniReader.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/SQLState.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace ODBC {

using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingResponseMap;
using Support::ConnectionSetting;
using Support::ConnectionSettingInfoMap;
using Support::ConnectionSettingParser;
using Support::ErrorException;
using Support::ILogger;
using Support::tavro_wstring;
using Support::Variant;

namespace {

const tavro_wstring g_odbcSection(L"ODBC");

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "ConnectionSettings";

const tavro_wstring UID_KEY(L"UID");
const tavro_wstring PWD_KEY(L"PWD");
const tavro_wstring ANY_VALUE(L"?");

// The dialog's modes: every outstanding setting, or the required ones only.
constexpr DSI::PromptType PROMPT_ALL_SETTINGS = static_cast<DSI::PromptType>(0);
constexpr DSI::PromptType PROMPT_REQUIRED_ONLY = static_cast<DSI::PromptType>(1);

tavro_wstring::CaseInsensitiveBehaviour BehaviourFor(Connection& in_connection)
{
    return Driver::GetDriver()->GetSemantics()->GetCaseInsensitiveBehaviourForConnSettings(
        *in_connection.GetDSIConnection());
}

DSIConnSettingRequestMap RequestMap(tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    return DSIConnSettingRequestMap(tavro_wstring::CaseInsensitiveComparator(in_behaviour));
}

ConnectionSettingInfoMap InfoMap(tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    return ConnectionSettingInfoMap(tavro_wstring::CaseInsensitiveComparator(in_behaviour));
}

bool IsLogging(ILogger* in_log, Support::LogLevel in_above)
{
    return (nullptr != in_log) && (in_log->GetLogLevel() > in_above);
}

// Whether an information line goes anywhere: the lines about each setting
// are built only then, since a connect passes hundreds of settings.
bool IsInfoWritten(ILogger* in_log)
{
    return tavro_trace_on() || IsLogging(in_log, Support::LOG_WARNING);
}

// One information line to the trace and to the log.
void Info(ILogger* in_log, const char* in_class, const char* in_function, const std::string& in_text)
{
    TAVRO_TRACE(4, "%s", in_text.c_str());
    if (IsLogging(in_log, Support::LOG_WARNING))
    {
        in_log->LogInfo(LOG_NAMESPACE, in_class, in_function, "%s", in_text.c_str());
    }
}

void Error(ILogger* in_log, const char* in_function, const std::string& in_text)
{
    TAVRO_TRACE(1, "%s", in_text.c_str());
    if (IsLogging(in_log, Support::LOG_FATAL))
    {
        in_log->LogError(LOG_NAMESPACE, LOG_CLASS, in_function, "%s", in_text.c_str());
    }
}

std::string Quoted(const tavro_wstring& in_text)
{
    return "\"" + in_text.GetAsUTF8() + "\"";
}

// "label: "key" = "value"", the value shown only when it is no secret.
std::string SettingLine(DSI::IConnection* in_connection, const char* in_label, const tavro_wstring& in_key,
                        const tavro_wstring& in_value)
{
    return std::string(in_label) + ": " + Quoted(in_key) + " = \"" +
           SettingValueForLog(in_connection, in_key, in_value) + "\"";
}

// Deletes the data store's answer (the map owns its settings) and empties
// it, on every way out.
void ClearResponseMap(DSIConnSettingResponseMap& io_response)
{
    for (auto& entry : io_response)
    {
        delete entry.second;
    }
    io_response.clear();
}

class ResponseMapClearer
{
public:
    explicit ResponseMapClearer(DSIConnSettingResponseMap& io_response) : m_response(io_response) {}
    ~ResponseMapClearer() { ClearResponseMap(m_response); }

    ResponseMapClearer(const ResponseMapClearer&) = delete;
    ResponseMapClearer& operator=(const ResponseMapClearer&) = delete;

private:
    DSIConnSettingResponseMap& m_response;
};

// The keys of the map, as a set with plain case folding.
ConnectionSettingKeySet KeysOf(const DSIConnSettingRequestMap& in_settings)
{
    ConnectionSettingKeySet keys(tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_DEFAULT));
    for (const auto& entry : in_settings)
    {
        keys.insert(entry.first);
    }
    return keys;
}

// Whether the value is one the setting allows: its first allowed value "?"
// stands for any; the others match exactly, letter case included.
bool IsAllowedValue(const ConnectionSetting& in_setting, const tavro_wstring& in_value)
{
    const std::vector<Variant>& allowed = in_setting.GetValues();
    if (!allowed.empty() && (allowed.front().GetWStringValue() == ANY_VALUE))
    {
        return true;
    }
    for (const Variant& value : allowed)
    {
        if (value.GetWStringValue() == in_value)
        {
            return true;
        }
    }
    return false;
}

// "{[KEY] [KEY2]}" of the keys the filter accepts; empty when none.
template <class Filter>
tavro_wstring BracedKeys(const ConnectionSettingInfoMap& in_settings, Filter in_accept)
{
    tavro_wstring items;
    for (const auto& entry : in_settings)
    {
        if (!in_accept(entry.first))
        {
            continue;
        }
        if (!items.IsEmpty())
        {
            items += tavro_wstring(L" ");
        }
        items += tavro_wstring(L"[") + entry.first + tavro_wstring(L"]");
    }
    return items.IsEmpty() ? tavro_wstring(L"") : tavro_wstring(L"{") + items + tavro_wstring(L"}");
}

// Finds the settings the request carries and the data store left untaken.
// Nothing counts as missing once the data store reported an invalid
// connection-string attribute (01S00): it has said what was wrong.
bool CompareRequestResponseMaps(const DSIConnSettingRequestMap& in_request,
                                const DSIConnSettingResponseMap& in_response, tavro_wstring& io_missing,
                                Connection& in_connection)
{
    const bool reportedInvalidAttribute =
        in_connection.GetDiagManager().HasRecordWithODBC3xState(Support::SQLState(Support::DIAG_INVALID_CONN_STR_ATTR));
    tavro_wstring items;
    for (const auto& entry : in_response)
    {
        if (entry.second->IsProcessed())
        {
            continue;
        }
        if (entry.first.IsEmpty())
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"EmptyKeyNameInSettings")));
        }
        const auto given = in_request.find(entry.first);
        if ((in_request.end() == given) || reportedInvalidAttribute ||
            (given->second.GetWStringValue().IsEmpty() && !entry.second->AllowsEmpty()))
        {
            continue;
        }
        if (!items.IsEmpty())
        {
            items += tavro_wstring(L" ");
        }
        items += tavro_wstring(L"[") + entry.first + tavro_wstring(L"]");
        Info(in_connection.GetLog(), "<Namespace Scope>", "CompareRequestResponseMaps",
             "Missing setting: " + Quoted(entry.first));
    }
    if (items.IsEmpty())
    {
        return true;
    }
    io_missing = tavro_wstring(L"{") + items + tavro_wstring(L"}");
    return false;
}

} // namespace

ConnectionSettings::ConnectionSettings(const tavro_wstring& in_connectionString, Connection& in_connection)
    : m_connection(in_connection),
      m_masterSettings(RequestMap(BehaviourFor(in_connection))),
      m_requiredSettings(InfoMap(BehaviourFor(in_connection))),
      m_optionalSettings(InfoMap(BehaviourFor(in_connection))),
      m_userInputSettings(RequestMap(BehaviourFor(in_connection))),
      m_odbcSettings(RequestMap(BehaviourFor(in_connection))),
      m_isSettingClear(true),
      m_isDriverFirst(true)
{
    LoadSettings(in_connectionString);
}

ConnectionSettings::ConnectionSettings(const tavro_wstring& in_dsn, const tavro_wstring& in_uid,
                                       const tavro_wstring& in_pwd, Connection& in_connection)
    : m_connection(in_connection),
      m_masterSettings(RequestMap(tavro_wstring::CI_BEHAVIOUR_DEFAULT)),
      m_requiredSettings(InfoMap(tavro_wstring::CI_BEHAVIOUR_DEFAULT)),
      m_optionalSettings(InfoMap(tavro_wstring::CI_BEHAVIOUR_DEFAULT)),
      m_userInputSettings(RequestMap(tavro_wstring::CI_BEHAVIOUR_DEFAULT)),
      m_odbcSettings(RequestMap(tavro_wstring::CI_BEHAVIOUR_DEFAULT)),
      m_isSettingClear(true),
      m_isDriverFirst(false)
{
    ILogger* log = m_connection.GetLog();
    m_masterSettings[Support::DSN_STR] = in_dsn;
    m_userInputSettings[Support::DSN_STR] = in_dsn;
    Info(log, LOG_CLASS, "ConnectionSettings", "DSN = " + Quoted(in_dsn));
    if (!in_uid.IsNull())
    {
        m_masterSettings[UID_KEY] = in_uid;
        m_userInputSettings[UID_KEY] = in_uid;
        const bool hidden = IsSensitiveSetting(m_connection.GetDSIConnection(), UID_KEY);
        Info(log, LOG_CLASS, "ConnectionSettings",
             "UID = \"" + (hidden ? std::string("*****") : in_uid.GetAsUTF8()) + "\"");
    }
    if (!in_pwd.IsNull())
    {
        m_masterSettings[PWD_KEY] = in_pwd;
        m_userInputSettings[PWD_KEY] = in_pwd;
        Info(log, LOG_CLASS, "ConnectionSettings", "PWD specified.");
    }
    InitializeFromDSN(in_dsn);
    LoadODBCSettings();
    m_isSettingClear = false;
}

ConnectionSettings::~ConnectionSettings()
{
    ClearAll();
}

void ConnectionSettings::ClearAll()
{
    m_masterSettings.clear();
    m_requiredSettings.clear();
    m_optionalSettings.clear();
    m_userInputSettings.clear();
    m_odbcSettings.clear();
    m_isSettingClear = true;
}

Support::AutoPtr<ConnectionSettings> ConnectionSettings::Clone() const
{
    return Support::AutoPtr<ConnectionSettings>(new ConnectionSettings(*this));
}

ConnectionSettings& ConnectionSettings::operator=(const ConnectionSettings& in_other)
{
    if (this != &in_other)
    {
        m_masterSettings = in_other.m_masterSettings;
        m_requiredSettings = in_other.m_requiredSettings;
        m_optionalSettings = in_other.m_optionalSettings;
        m_userInputSettings = in_other.m_userInputSettings;
        m_odbcSettings = in_other.m_odbcSettings;
        m_isSettingClear = in_other.m_isSettingClear;
        m_isDriverFirst = in_other.m_isDriverFirst;
    }
    return *this;
}

DSIConnSettingRequestMap ConnectionSettings::NewRequestMap() const
{
    return DSIConnSettingRequestMap(m_masterSettings.key_comp());
}

void ConnectionSettings::LogMasterSettings(const char* in_function, const char* in_label) const
{
    LogSettings(m_connection.GetLog(), m_connection.GetDSIConnection(), m_masterSettings, LOG_CLASS, in_function,
                in_label);
}

void ConnectionSettings::LoadSettings(const tavro_wstring& in_connectionString)
{
    ClearAll();
    m_isDriverFirst =
        ConnectionSettingParser::ParseConnectionString(in_connectionString, m_masterSettings, m_userInputSettings);
    LogMasterSettings("LoadSettings", "ConnString");
    if (m_isDriverFirst)
    {
        // Named first, the driver is what the application connects with: a
        // data source named after it is not read.
        TAVRO_ASSERT(m_masterSettings.end() != m_masterSettings.find(Support::DRIVER_STR));
        LoadODBCSettings();
    }
    else
    {
        const auto dsn = m_masterSettings.find(Support::DSN_STR);
        if (m_masterSettings.end() == dsn)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidConnStr")));
        }
        InitializeFromDSN(dsn->second.GetWStringValue());
        LoadODBCSettings();
    }
    m_isSettingClear = false;
}

void ConnectionSettings::InitializeFromDSN(const tavro_wstring& in_dsn)
{
    LoadDSNSettings(in_dsn);
    LogMasterSettings("InitializeFromDSN", "Master");
}

void ConnectionSettings::LoadDSNSettings(const tavro_wstring& in_dsn)
{
    DSIConnSettingRequestMap entries = NewRequestMap();
    LoadFromOdbcIni(in_dsn, entries);
    MergeMapContents(entries);
}

void ConnectionSettings::LoadFromOdbcIni(const tavro_wstring& in_section, DSIConnSettingRequestMap& io_out)
{
    ILogger* log = m_connection.GetLog();
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, in_section, io_out, log);
    // The driver manager's own section is no data store's business: only
    // the key names decide what is hidden there.
    const bool isOdbcSection = in_section.IsEqual(g_odbcSection, false);
    DSI::IConnection* dsiConnection = m_connection.GetDSIConnection();
    DSI::IConnection* judge = isOdbcSection ? nullptr : dsiConnection;
    const std::string label = in_section.GetAsUTF8() + " setting";
    for (auto& entry : io_out)
    {
        const tavro_wstring value = entry.second.GetWStringValue();
        Info(log, LOG_CLASS, "LoadSettings", SettingLine(judge, label.c_str(), entry.first, value));
        if (isOdbcSection || !dsiConnection->IsSensitiveAttribute(entry.first))
        {
            continue;
        }
        tavro_wstring transformed(value);
        try
        {
            Driver::GetDriver()->GetSemantics()->GetSensitiveKeyValue(*dsiConnection, entry.first, transformed, io_out);
        }
        catch (const ErrorException&)
        {
            Error(log, "LoadSettings", "Sensitive key handling failed for key " + Quoted(entry.first) + ".");
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        entry.second = transformed;
    }
}

void ConnectionSettings::LoadODBCSettings()
{
    LoadFromOdbcIni(g_odbcSection, m_odbcSettings);
}

ODBCConnectionSettingsRequest ConnectionSettings::GetConnectionSettingRequest()
{
    return ODBCConnectionSettingsRequest(m_masterSettings, m_odbcSettings, KeysOf(m_userInputSettings));
}

void ConnectionSettings::UpdateSettings(Connection* in_connection)
{
    ILogger* log = in_connection->GetLog();
    Info(log, LOG_CLASS, "UpdateSettings", "+++++ enter +++++");
    LogMasterSettings("UpdateSettings", "masterSettingsMap");
    DSIConnSettingResponseMap response(m_masterSettings.key_comp());
    ResponseMapClearer clearer(response);
    {
        const ODBCConnectionSettingsRequest request = GetConnectionSettingRequest();
        in_connection->GetDSIConnection()->UpdateConnectionSettings(request, response);
    }
    tavro_wstring missing;
    if (!CompareRequestResponseMaps(m_masterSettings, response, missing, m_connection))
    {
        TAVROTHROW(ErrorException(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, Support::ODBC_ERROR,
                                  tavro_wstring(L"UnableToEstConn"), std::vector<tavro_wstring>(1, missing)));
    }
    MergeMapContents(response);
    Info(log, LOG_CLASS, "UpdateSettings", "----- exit -----");
}

int16_t ConnectionSettings::UpdateSettingsWithDialog(Connection* in_connection, void* in_parentWindow,
                                                     uint16_t in_driverCompletion)
{
    ILogger* log = in_connection->GetLog();
    DSI::IConnection* dsiConnection = in_connection->GetDSIConnection();
    Info(log, LOG_CLASS, "UpdateSettingsWithDialog", "+++++ enter +++++");
    DSIConnSettingResponseMap dialog(m_masterSettings.key_comp());
    ResponseMapClearer clearer(dialog);
    for (const ConnectionSettingInfoMap* outstanding : {&m_requiredSettings, &m_optionalSettings})
    {
        for (const auto& entry : *outstanding)
        {
            Support::AutoPtr<ConnectionSetting> copy(new ConnectionSetting(entry.second));
            dialog[entry.first] = copy.Detach();
        }
    }
    const DSI::PromptType promptType =
        (SQL_DRIVER_COMPLETE_REQUIRED == in_driverCompletion) ? PROMPT_REQUIRED_ONLY : PROMPT_ALL_SETTINGS;
    LogMasterSettings("UpdateSettingsWithDialog", "masterSettingsMap");
    ODBCConnectionSettingsRequest request = GetConnectionSettingRequest();
    bool isRequired = true;
    while (isRequired)
    {
        if (!dsiConnection->PromptDialog(dialog, request, in_parentWindow, promptType))
        {
            return SQL_NO_DATA;
        }
        ClearResponseMap(dialog);
        dsiConnection->UpdateConnectionSettings(request, dialog);
        tavro_wstring missing;
        if (!CompareRequestResponseMaps(request.GetSettings(), dialog, missing, m_connection))
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"DataSourceDidNotGiveProperResp")));
        }
        isRequired = false;
        for (const auto& entry : dialog)
        {
            isRequired = isRequired || entry.second->IsRequired();
        }
    }
    MergeMapContents(request);
    MergeMapContents(dialog);
    LogMasterSettings("UpdateSettingsWithDialog", "masterSettingsMap");
    Info(log, LOG_CLASS, "UpdateSettingsWithDialog", "----- exit -----");
    return SQL_SUCCESS;
}

void ConnectionSettings::MergeMapContents(const DSIConnSettingRequestMap& in_settings)
{
    for (const auto& entry : in_settings)
    {
        m_masterSettings.emplace(entry.first, entry.second);
    }
}

void ConnectionSettings::MergeMapContents(DSIConnSettingResponseMap& io_response)
{
    ResponseMapClearer clearer(io_response);
    ILogger* log = m_connection.GetLog();
    m_requiredSettings.clear();
    m_optionalSettings.clear();
    // The answer's settings are deleted on the way out: the kept ones are
    // moved from them, not copied. They come in key order: each is placed
    // at the end of its emptied map without a search.
    for (const auto& entry : io_response)
    {
        ConnectionSetting* setting = entry.second;
        TAVRO_ASSERT(nullptr != setting);
        if (setting->IsOptional())
        {
            if (IsInfoWritten(log))
            {
                Info(log, LOG_CLASS, "MergeMapContents", "Optional setting: " + Quoted(entry.first));
            }
            m_optionalSettings.emplace_hint(m_optionalSettings.end(), entry.first, std::move(*setting));
        }
        else if (setting->IsRequired())
        {
            if (IsInfoWritten(log))
            {
                Info(log, LOG_CLASS, "MergeMapContents", "Required setting: " + Quoted(entry.first));
            }
            m_requiredSettings.emplace_hint(m_requiredSettings.end(), entry.first, std::move(*setting));
        }
        else
        {
            const std::vector<Variant>& values = setting->GetValues();
            if (1 != values.size())
            {
                Error(log, "MergeMapContents",
                      "Processed setting " + Quoted(entry.first) + " has " + std::to_string(values.size()) +
                          " values, expected 1.");
                TAVROTHROW_INVALID_ARG();
            }
            const tavro_wstring value = values.front().GetWStringValue();
            if (IsInfoWritten(log))
            {
                Info(log, LOG_CLASS, "MergeMapContents",
                     SettingLine(m_connection.GetDSIConnection(), "Processed setting", entry.first, value));
            }
            m_masterSettings[entry.first] = value;
            m_userInputSettings[entry.first] = ConnectionSettingParser::FormatAttrValue(value);
        }
    }
}

void ConnectionSettings::MergeMapContents(const ODBCConnectionSettingsRequest& in_request)
{
    for (const auto& entry : in_request.GetSettings())
    {
        if (in_request.IsUserInputSetting(entry.first))
        {
            m_userInputSettings.emplace(entry.first, entry.second);
        }
        m_masterSettings.emplace(entry.first, entry.second);
    }
}

bool ConnectionSettings::AddAdditionalSettings(Connection* in_connection, const tavro_wstring& in_connectionString)
{
    DSIConnSettingRequestMap values = NewRequestMap();
    DSIConnSettingRequestMap written = NewRequestMap();
    ConnectionSettingParser::ParseConnectionString(in_connectionString, values, written);
    if (!CheckRequestCSMap(nullptr, values))
    {
        return false;
    }
    LogSettings(in_connection->GetLog(), in_connection->GetDSIConnection(), values, LOG_CLASS, "AddAdditionalSettings",
                "Adding");
    MergeMapContents(values);
    for (const auto& entry : written)
    {
        m_userInputSettings.emplace(entry.first, entry.second);
    }
    return true;
}

bool ConnectionSettings::CheckRequestCSMap(Connection*, const DSIConnSettingRequestMap& in_request)
{
    ILogger* log = m_connection.GetLog();
    if (in_request.empty())
    {
        Error(log, "CheckRequestCSMap", "Input map is empty.");
        return false;
    }
    DSIConnSettingRequestMap remaining(in_request);
    for (const auto& required : m_requiredSettings)
    {
        const auto given = in_request.find(required.first);
        if (in_request.end() == given)
        {
            Error(log, "CheckRequestCSMap", "Missing required setting " + Quoted(required.first));
            return false;
        }
        const tavro_wstring value = given->second.GetWStringValue();
        if (!IsAllowedValue(required.second, value))
        {
            Error(log, "CheckRequestCSMap",
                  "Could not find match for \"" +
                      SettingValueForLog(m_connection.GetDSIConnection(), required.first, value) +
                      "\" in allowed values for required setting: " + Quoted(required.first));
            return false;
        }
        remaining.erase(required.first);
    }
    for (const auto& entry : remaining)
    {
        const auto optional = m_optionalSettings.find(entry.first);
        if (m_optionalSettings.end() == optional)
        {
            const bool given = m_masterSettings.end() != m_masterSettings.find(entry.first);
            TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
                Support::ODBC_ERROR, tavro_wstring(given ? L"ConnAttrAlreadyPresent" : L"NonRequestedConnAttr"),
                std::vector<Support::LocalizableString>(1, Support::LocalizableString(entry.first)))));
        }
        const tavro_wstring value = entry.second.GetWStringValue();
        if (!IsAllowedValue(optional->second, value))
        {
            Error(log, "CheckRequestCSMap",
                  "Could not find match for \"" +
                      SettingValueForLog(m_connection.GetDSIConnection(), entry.first, value) +
                      "\" in allowed values for optional setting: " + Quoted(entry.first));
            return false;
        }
    }
    return true;
}

tavro_wstring ConnectionSettings::GetMissingRequiredSettingsAsString() const
{
    TAVRO_ASSERT(!IsRequiredUnknownSettingsEmpty());
    return BracedKeys(m_requiredSettings, [](const tavro_wstring&) { return true; });
}

tavro_wstring ConnectionSettings::GetMissingCredentialsAsString(Connection& in_connection) const
{
    DSI::IConnection* dsiConnection = in_connection.GetDSIConnection();
    return BracedKeys(m_requiredSettings, [dsiConnection](const tavro_wstring& in_key) {
        return dsiConnection->IsCredentialAttribute(in_key);
    });
}

void ConnectionSettings::RemoveUidPwdSettings()
{
    for (const tavro_wstring& key : {UID_KEY, PWD_KEY})
    {
        m_masterSettings.erase(key);
        m_userInputSettings.erase(key);
    }
    m_requiredSettings.clear();
    m_optionalSettings.clear();
}

void ConnectionSettings::RemoveExceptDSNOrDriver()
{
    if (m_isSettingClear)
    {
        return;
    }
    const tavro_wstring& key = m_isDriverFirst ? Support::DRIVER_STR : Support::DSN_STR;
    const auto entry = m_userInputSettings.find(key);
    TAVRO_ASSERT(m_userInputSettings.end() != entry);
    LoadSettings(key + Support::KEYVALUE_SEPARATOR_STR + entry->second.GetWStringValue());
}

bool ConnectionSettings::GetResultConnectionString(Connection& in_connection, bool& out_truncated, void* out_buffer,
                                                   const int16_t& in_bufferLength, int16_t* out_length)
{
    if (!m_requiredSettings.empty())
    {
        RetrieveUnknownsAsConnectionString(out_buffer, in_bufferLength, out_length, out_truncated);
        return false;
    }
    RetrieveWholeConnectionString(in_connection, out_buffer, in_bufferLength, out_length, out_truncated);
    return true;
}

void ConnectionSettings::RetrieveWholeConnectionString(Connection& in_connection, void* out_buffer,
                                                       int16_t in_bufferLength, int16_t* out_length,
                                                       bool& out_truncated)
{
    out_truncated = false;
    const tavro_wstring text = GetResultConnectionString(in_connection);
    TavroWStringHelper::ExtractWStringForODBCReturnValue(text, true, out_buffer, in_bufferLength, out_length, nullptr,
                                                         &out_truncated);
}

void ConnectionSettings::RetrieveUnknownsAsConnectionString(void* out_buffer, int16_t in_bufferLength,
                                                            int16_t* out_length, bool& out_truncated)
{
    out_truncated = false;
    if (m_requiredSettings.empty() && m_optionalSettings.empty())
    {
        return;
    }
    const tavro_wstring text = ConnectionSettingParser::BuildConnectionString(m_requiredSettings) +
                               ConnectionSettingParser::BuildConnectionString(m_optionalSettings);
    TavroWStringHelper::ExtractWStringForODBCReturnValue(text, true, out_buffer, in_bufferLength, out_length, nullptr,
                                                         &out_truncated);
}

tavro_wstring ConnectionSettings::GetResultConnectionString(Connection& in_connection)
{
    if (!m_requiredSettings.empty())
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"GenErr")));
    }
    in_connection.GetDSIConnection()->UpdateResultConnectionString(m_userInputSettings);
    return ConnectionSettingParser::BuildConnectionString(m_userInputSettings, m_isDriverFirst);
}

} // namespace ODBC
} // namespace Tavro
