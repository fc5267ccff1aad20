// The common connect sequence, the file-DSN overlay, the configuration test
// hook and the connection keys every product connection shares.
#include "DriverSupport/DSCommonConnection.h"

#include "DSLogLines.h"
#include "DSTextUtilities.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "DSCommonConnection";

const tavro_wstring DS_FILEDSN_SECTION_NAME("ODBC");
const std::vector<std::string> SETTINGS_TO_BLUR = DSConnectionUtils::GetSettingsToBlur();

const tavro_wstring IGNORE_TRANSACTIONS_KEY("IgnoreTransactions");
const tavro_wstring MAX_CATALOG_NAME_LEN_KEY("MaxCatalogNameLen");
const tavro_wstring MAX_SCHEMA_NAME_LEN_KEY("MaxSchemaNameLen");
const tavro_wstring MAX_TABLE_NAME_LEN_KEY("MaxTableNameLen");
const tavro_wstring MAX_COLUMN_NAME_LEN_KEY("MaxColumnNameLen");
const tavro_wstring CONFIGS_FROM_FILE_DSN_KEY("ConfigsFromFileDSN");
const tavro_wstring FILEDSN_KEY("FILEDSN");
const tavro_wstring FILEDSNPATH_KEY("FILEDSNPATH");
const tavro_wstring CONFIG_VAL_TO_TEST_KEY("ConfigValToTest");

void LogEntrance(Support::ILogger* in_log, const char* in_function)
{
    if (nullptr != in_log)
    {
        in_log->LogFunctionEntrance(DS_LOG_NAMESPACE, CLASS_NAME, in_function);
    }
}

Support::ILogger* DriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

// A key read through the readers without alias, trimmed; false when absent
// or blank.
bool ReadTrimmed(const tavro_wstring& in_key, const DSCommonConnection::SettingsMap& in_settings,
                 Support::ILogger* in_log, const DSConnectionSettingProperties& in_properties,
                 std::string& out_value)
{
    tavro_wstring value;
    if (!DSConnectionUtils::ReadSetting(in_key, in_settings, value, in_log, false, in_properties))
    {
        return false;
    }
    out_value = Trimmed(UTF8(value));
    return !out_value.empty();
}

} // namespace

DSCommonConnection::DSCommonConnection(DSI::IEnvironment* in_environment)
    : DSIConnection(in_environment, true),
      m_maxCatalogNameLen(""),
      m_maxSchemaNameLen(""),
      m_maxTableNameLen(""),
      m_maxColumnNameLen(""),
      m_isTransactionIgnored(false)
{
    LogEntrance(DriverLog(), "DSCommonConnection");
}

DSCommonConnection::~DSCommonConnection()
{
    LogEntrance(GetLog(), "~DSCommonConnection");
}

void DSCommonConnection::BeginTransaction()
{
    if (!m_isTransactionIgnored)
    {
        DSIConnection::BeginTransaction();
    }
}

void DSCommonConnection::Commit()
{
    if (!m_isTransactionIgnored)
    {
        DSIConnection::Commit();
    }
}

void DSCommonConnection::Rollback()
{
    if (!m_isTransactionIgnored)
    {
        DSIConnection::Rollback();
    }
}

void DSCommonConnection::Connect(const DSI::ConnectionSettingsRequest& in_request)
{
    const SettingsMap& settings = in_request.GetSettings();
    if (DSLogger* logger = GetDSLogger())
    {
        logger->UpdateLoggingConfigs(settings);
    }
    LogEntrance(GetLog(), "Connect");
    const Support::AutoPtr<DSConnectionSettingProperties> properties = GetConnectionSettingProperties(&settings);
    SettingsMap scratch(settings.key_comp());
    const SettingsMap& effective = ReadSettingsValuesFromFileDSN(settings, *properties, scratch);
    TestConfigValue(effective, *properties);
    ReadMaxCatalogNameLen(effective, *properties);
    ReadMaxColumnNameLen(effective, *properties);
    ReadMaxSchemaNameLen(effective, *properties);
    ReadMaxTableNameLen(effective, *properties);
    ReadIgnoreTransactions(effective, *properties);
    HandleConnect(effective);
    // After the product's connect: a configured length replaces its value.
    SetIdentiferMaxNameLenProperies();
}

bool DSCommonConnection::IsSensitiveAttribute(const tavro_wstring& in_settingName)
{
    return DSConnectionUtils::IsSettingToBlur(in_settingName, SETTINGS_TO_BLUR, tavro_wstring::CI_BEHAVIOUR_DEFAULT) ||
           DSIConnection::IsSensitiveAttribute(in_settingName);
}

void DSCommonConnection::UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                                  DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    const SettingsMap& settings = in_request.GetSettings();
    VerifyMaxCatalogNameLen(settings, out_neededSettings);
    VerifyMaxColumnNameLen(settings, out_neededSettings);
    VerifyMaxSchemaNameLen(settings, out_neededSettings);
    VerifyMaxTableNameLen(settings, out_neededSettings);
    VerifyIgnoreTransactions(settings, out_neededSettings);
    HandleUpdateConnectionSettings(settings, out_neededSettings);
}

void DSCommonConnection::DoReset()
{
    LogEntrance(DriverLog(), "DoReset");
    HandleDoReset();
    // The reset put the property map back to its defaults.
    SetIdentiferMaxNameLenProperies();
}

bool DSCommonConnection::IsTransactionIgnored()
{
    return m_isTransactionIgnored;
}

Support::AutoPtr<DSConnectionSettingProperties> DSCommonConnection::GetConnectionSettingProperties(
    const SettingsMap* /* in_settings */)
{
    return Support::AutoPtr<DSConnectionSettingProperties>(
        new DSConnectionSettingProperties(false, false, DSAliasKeyMap(), false, false));
}

DSLogger* DSCommonConnection::GetDSLogger()
{
    return nullptr;
}

void DSCommonConnection::ReadIgnoreTransactions(const SettingsMap& in_settings,
                                                const DSConnectionSettingProperties& in_properties)
{
    DSConnectionUtils::ReadBooleanSetting(IGNORE_TRANSACTIONS_KEY, in_settings, m_isTransactionIgnored, false, GetLog(),
                                          in_properties);
}

void DSCommonConnection::ReadMaxCatalogNameLen(const SettingsMap& in_settings,
                                               const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(MAX_CATALOG_NAME_LEN_KEY, "ReadMaxCatalogNameLen", "catalog", m_maxCatalogNameLen, in_settings,
                   in_properties);
}

void DSCommonConnection::ReadMaxColumnNameLen(const SettingsMap& in_settings,
                                              const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(MAX_COLUMN_NAME_LEN_KEY, "ReadMaxColumnNameLen", "column", m_maxColumnNameLen, in_settings,
                   in_properties);
}

void DSCommonConnection::ReadMaxSchemaNameLen(const SettingsMap& in_settings,
                                              const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(MAX_SCHEMA_NAME_LEN_KEY, "ReadMaxSchemaNameLen", "schema", m_maxSchemaNameLen, in_settings,
                   in_properties);
}

void DSCommonConnection::ReadMaxTableNameLen(const SettingsMap& in_settings,
                                             const DSConnectionSettingProperties& in_properties)
{
    ReadMaxNameLen(MAX_TABLE_NAME_LEN_KEY, "ReadMaxTableNameLen", "table", m_maxTableNameLen, in_settings,
                   in_properties);
}

void DSCommonConnection::ReadMaxNameLen(const tavro_wstring& in_key, const char* in_function, const char* in_noun,
                                        tavro_wstring& io_member, const SettingsMap& in_settings,
                                        const DSConnectionSettingProperties& in_properties)
{
    tavro_wstring text;
    if (!DSConnectionUtils::ReadSetting(in_key, in_settings, text, GetLog(), false, in_properties))
    {
        return;
    }
    try
    {
        Support::NumberConverter::ConvertWStringToUInt16(text, true);
        io_member = text;
    }
    catch (Support::ErrorException& e)
    {
        DSLogLines(GetLog(), CLASS_NAME, in_function)
            .Warning("Invalid max %s name length value %s. Error: %s", in_noun, UTF8(text).c_str(),
                     UTF8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
    }
}

const DSCommonConnection::SettingsMap& DSCommonConnection::ReadSettingsValuesFromFileDSN(
    const SettingsMap& in_settings, const DSConnectionSettingProperties& in_properties, SettingsMap& io_scratch)
{
    DSLogLines lines(GetLog(), CLASS_NAME, "ReadSettingsValuesFromFileDSN");
    std::string list;
    if (!ReadTrimmed(CONFIGS_FROM_FILE_DSN_KEY, in_settings, GetLog(), in_properties, list))
    {
        lines.Debug("Unable to read a valid value for ConfigsFromFileDSN");
        return in_settings;
    }
    std::vector<std::string> keys;
    Support::Split(list, ',', keys);

    std::string path;
    tavro_wstring ignored;
    const bool hasFileDSN =
        DSConnectionUtils::ReadSetting(FILEDSN_KEY, in_settings, ignored, GetLog(), false, in_properties);
    if (!ReadTrimmed(hasFileDSN ? FILEDSN_KEY : FILEDSNPATH_KEY, in_settings, GetLog(), in_properties, path))
    {
        lines.Debug("Unable to read a valid value for FILEDSN");
        return in_settings;
    }

    // At its path only: a missing file DSN must not read another file.
    SettingsMap fileDSN(in_settings.key_comp());
    bool loaded = false;
    try
    {
        Support::IniFileConfigurationReader reader(true);
        loaded = reader.LoadConfigurationFromPath(fileDSN, FromUTF8(path), &DS_FILEDSN_SECTION_NAME);
    }
    catch (const Support::ErrorException& e)
    {
        lines.Debug("%s", UTF8(e.ToString()).c_str());
    }
    if (!loaded)
    {
        lines.Debug("Unable to open the file DSN %s.", path.c_str());
        return in_settings;
    }
    lines.Debug("Successfully read the section %s from the file DSN %s.", UTF8(DS_FILEDSN_SECTION_NAME).c_str(),
                path.c_str());
    io_scratch = in_settings;
    for (const std::string& listed : keys)
    {
        const tavro_wstring key = FromUTF8(Trimmed(listed));
        lines.Debug("Attempting to read the value of the configuration, %s, from the file DSN.", UTF8(key).c_str());
        const SettingsMap::const_iterator found = fileDSN.find(key);
        if (fileDSN.end() == found)
        {
            lines.Debug("The configuration, %s, cannot be found in the file DSN.", UTF8(key).c_str());
            continue;
        }
        lines.Debug("The configuration, %s, can be found in the file DSN.", UTF8(key).c_str());
        // Under the key as "ConfigsFromFileDSN" spells it.
        io_scratch.erase(key);
        io_scratch.emplace(key, Support::Variant(found->second.GetWStringValue()));
    }
    return io_scratch;
}

void DSCommonConnection::TestConfigValue(const SettingsMap& in_settings,
                                         const DSConnectionSettingProperties& in_properties)
{
    DSLogLines lines(GetLog(), CLASS_NAME, "TestConfigValue");
    tavro_wstring tested;
    if (!DSConnectionUtils::ReadSetting(CONFIG_VAL_TO_TEST_KEY, in_settings, tested, GetLog(), false, in_properties))
    {
        return;
    }
    tested.Trim();
    if (tested.IsEmpty())
    {
        lines.Trace("An empty string was passed in via the ConfigValToTest configuration. The test will not proceed. "
                    "Please check if this is intended. The ConfigValToTest should only be used for testing purposes.");
        return;
    }
    lines.Warning("The configuration, %s, was passed in via the ConfigValToTest configuration. The ConfigValToTest "
                  "should only be used for testing purposes.",
                  UTF8(tested).c_str());
    if (IsSensitiveAttribute(tested))
    {
        ThrowDSError("DSSensitiveConfigUsedInTestError", {tested});
    }
    tavro_wstring value;
    if (DSConnectionUtils::ReadSetting(tested, in_settings, value, GetLog(), false, in_properties))
    {
        ThrowDSError("DSConfigValTest", {tested, value});
    }
    ThrowDSError("DSTestConfigNotPassedInError", {tested});
}

void DSCommonConnection::SetIdentiferMaxNameLenProperies()
{
    const std::pair<const tavro_wstring*, DSI::DSIConnPropertyKey> lengths[] = {
        {&m_maxCatalogNameLen, DSI::DSI_CONN_MAX_CATALOG_NAME_LEN},
        {&m_maxSchemaNameLen, DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN},
        {&m_maxTableNameLen, DSI::DSI_CONN_MAX_TABLE_NAME_LEN},
        {&m_maxColumnNameLen, DSI::DSI_CONN_MAX_COLUMN_NAME_LEN},
    };
    for (const auto& length : lengths)
    {
        if (!length.first->IsEmpty())
        {
            SetProperty(length.second, Support::AttributeData::MakeNewUInt16AttributeData(
                                           Support::NumberConverter::ConvertWStringToUInt16(*length.first, true)));
        }
    }
}

void DSCommonConnection::VerifyIgnoreTransactions(const SettingsMap& in_settings,
                                                  DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    VerifyOptionalSetting(IGNORE_TRANSACTIONS_KEY, in_settings, out_neededSettings, true);
}

void DSCommonConnection::VerifyMaxCatalogNameLen(const SettingsMap& in_settings,
                                                 DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    VerifyOptionalSetting(MAX_CATALOG_NAME_LEN_KEY, in_settings, out_neededSettings, true);
}

void DSCommonConnection::VerifyMaxColumnNameLen(const SettingsMap& in_settings,
                                                DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    VerifyOptionalSetting(MAX_COLUMN_NAME_LEN_KEY, in_settings, out_neededSettings, true);
}

void DSCommonConnection::VerifyMaxSchemaNameLen(const SettingsMap& in_settings,
                                                DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    VerifyOptionalSetting(MAX_SCHEMA_NAME_LEN_KEY, in_settings, out_neededSettings, true);
}

void DSCommonConnection::VerifyMaxTableNameLen(const SettingsMap& in_settings,
                                               DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    VerifyOptionalSetting(MAX_TABLE_NAME_LEN_KEY, in_settings, out_neededSettings, true);
}

} // namespace DriverSupport
} // namespace Tavro
