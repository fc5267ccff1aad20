// The setting readers: one lookup order over the connection string, the
// driver-wide configuration, the driver-ID file and alias keys, and the typed
// conversions on top of it.
#include "DriverSupport/DSConnectionUtils.h"
#include "Support/NameCase.h"

#include "DSLogLines.h"
#include "DSTextUtilities.h"

#include "DSI/DSIConnection.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/SecretRedaction.h"

#include <openssl/crypto.h>

#include <cstring>
#include <exception>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "DSConnectionUtils";
const char* const BLURRED_VALUE = "*****";

const tavro_wstring DRIVER_CONFIG_TAKE_PRECEDENCE_KEY("DriverConfigTakePrecedence");
const tavro_wstring USE_DRIVER_WIDE_CONFIGURATIONS_KEY("UseDriverWideConfigurations");
const tavro_wstring THROW_IF_INVALID_PORT_KEY("ThrowIfInvalidPort");
const tavro_wstring DELEGATION_UID_KEY("DelegationUID");
const tavro_wstring DELEGATION_USER_ID_CASE_KEY("DelegationUserIDCase");
const tavro_wstring DELEGATION_UID_CASE_KEY("DelegationUIDCase");
const tavro_wstring DELEGATION_USER_ID_LOCALE_KEY("DelegationUserIDLocale");
const tavro_wstring DELEGATION_UID_LOCALE_KEY("DelegationUIDLocale");
const tavro_wstring USER_AGENT_ENTRY_KEY("UserAgentEntry");

// Built at load time, never changed.
const std::vector<std::string> DEFAULT_SETTINGS_BLUR_IN_LOG = DSConnectionUtils::GetSettingsToBlur();
// The separators of HTTP tokens: not allowed in a user-agent product or
// version.
const char USER_AGENT_SEPARATORS[] = "()<>@,;:\\\"/[]?={} \t";
const char WHITE_SPACE[] = " \v\n\t\r\f";

// The key as the debug lines name it, empty when they go nowhere. Settings
// are read hundreds of times a connect: whether the lines are written is
// asked once a read, and a line nobody reads is not even handed over.
std::string DebugName(bool in_isWritten, const tavro_wstring& in_key)
{
    return in_isWritten ? UTF8(in_key) : std::string();
}

// The texts a true flag is written as, made once: flags are read many times
// a connect.
const tavro_wstring& TrueDigit()
{
    static const tavro_wstring s_digit("1");
    return s_digit;
}

const tavro_wstring& TrueWord()
{
    static const tavro_wstring s_word("true");
    return s_word;
}

tavro_wstring::CaseInsensitiveBehaviour DriverBehaviour()
{
    return DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver();
}

bool HoldsDriverWide(const tavro_wstring& in_key, tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const DSProductHelper::SettingsMap& settings = DSProductHelper::GetDriverConfigurations(in_behaviour);
    return settings.end() != settings.find(in_key);
}

const std::vector<tavro_wstring>* AliasesOf(const tavro_wstring& in_key, const DSAliasKeyMap& in_aliasKeys)
{
    const DSAliasKeyMap::const_iterator found = in_aliasKeys.find(in_key);
    return (in_aliasKeys.end() == found) ? nullptr : &found->second;
}

// The aliases of one key, looked up on first need only: a key missing from
// the connection settings is looked for under the same aliases in the
// driver-wide configuration too.
class KeyAliases
{
public:
    KeyAliases(const tavro_wstring& in_key, const DSAliasKeyMap& in_aliasKeys)
        : m_key(in_key), m_aliasKeys(in_aliasKeys)
    {
    }

    const std::vector<tavro_wstring>* Get()
    {
        if (!m_isLookedUp)
        {
            m_aliases = AliasesOf(m_key, m_aliasKeys);
            m_isLookedUp = true;
        }
        return m_aliases;
    }

private:
    const tavro_wstring& m_key;
    const DSAliasKeyMap& m_aliasKeys;
    const std::vector<tavro_wstring>* m_aliases = nullptr;
    bool m_isLookedUp = false;
};

// The key, then its aliases, in the settings map and in the driver-wide
// configuration.
bool ReadConnectionSettingOrAlias(const tavro_wstring& in_key, const DSConnectionUtils::SettingsMap& in_settings,
                                  tavro_wstring& out_value, KeyAliases& io_aliases, Support::ILogger* in_log);
bool ReadDriverWideSettingOrAlias(const tavro_wstring& in_key, tavro_wstring& out_value, KeyAliases& io_aliases,
                                  Support::ILogger* in_log, tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

// The UTF-8 character that begins at the byte.
std::string CharacterAt(const std::string& in_text, size_t in_index)
{
    const unsigned char lead = static_cast<unsigned char>(in_text[in_index]);
    const size_t length = (lead >= 0xF0) ? 4 : (lead >= 0xE0) ? 3 : (lead >= 0xC0) ? 2 : 1;
    return in_text.substr(in_index, length);
}

// A user-agent product name or version: printable ASCII without separators.
void ValidateUserAgentToken(const std::string& in_token, const char* in_invalidKey)
{
    for (size_t i = 0; i < in_token.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(in_token[i]);
        if (byte < 0x20 || byte > 0x7F || nullptr != std::strchr(USER_AGENT_SEPARATORS, byte))
        {
            ThrowDSError(in_invalidKey, {FromUTF8(CharacterAt(in_token, i))});
        }
    }
}

// The strict conversion of a found value; a bad number is raised or logged.
template <typename T>
bool ReadNumber(const tavro_wstring& in_key, const DSConnectionUtils::SettingsMap& in_settings, T& out_value,
                bool in_required, Support::ILogger* in_log, const DSConnectionSettingProperties& in_properties,
                const tavro_wstring& in_alias, T (*in_convert)(const tavro_wstring&, bool), const char* in_function)
{
    tavro_wstring text;
    if (!DSConnectionUtils::ReadSetting(in_key, in_settings, text, in_log, in_required, in_properties, in_alias))
    {
        return false;
    }
    try
    {
        out_value = in_convert(text, true);
        return true;
    }
    catch (Support::ErrorException& e)
    {
        if (in_properties.m_throwOnInvalidValue)
        {
            throw;
        }
        DSLogLines(in_log, CLASS_NAME, in_function)
            .Warning("Error occurred while reading setting %s. Error: %s", UTF8(in_key).c_str(),
                     UTF8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
        return false;
    }
}

} // namespace

// ---- Lookup ---------------------------------------------------------------

bool DSConnectionUtils::AreReadsLogged(Support::ILogger* in_log)
{
    return DSLogLines(in_log, CLASS_NAME, "ReadSettingInternal").IsWritten(Support::LOG_DEBUG);
}

const tavro_wstring& DSConnectionUtils::NoAlias()
{
    static const tavro_wstring s_noAlias("");
    return s_noAlias;
}

bool DSConnectionUtils::ReadSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                    tavro_wstring& out_value, Support::ILogger* in_log, bool in_required,
                                    const DSConnectionSettingProperties& in_properties, const tavro_wstring& in_alias)
{
    if (in_required && in_alias.IsEmpty())
    {
        return ReadSettingInternal(in_key, in_settings, out_value, in_log, true, in_properties);
    }
    if (ReadSettingInternal(in_key, in_settings, out_value, in_log, false, in_properties))
    {
        return true;
    }
    if (!in_alias.IsEmpty() && ReadSettingInternal(in_alias, in_settings, out_value, in_log, false, in_properties))
    {
        return true;
    }
    // Raises for the key, never for the alias.
    return in_required && ReadSettingInternal(in_key, in_settings, out_value, in_log, true, in_properties);
}

bool DSConnectionUtils::ReadSettingInternal(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                            tavro_wstring& out_value, Support::ILogger* in_log, bool in_required,
                                            const DSConnectionSettingProperties& in_properties)
{
    DSLogLines lines(in_log, CLASS_NAME, "ReadSettingInternal");
    const bool debug = lines.IsWritten(Support::LOG_DEBUG);
    // Most keys a connect reads are given by no source. Without debug lines
    // to write, such a read ends here: each search would find nothing.
    if (!in_required && !debug && nullptr != in_properties.m_givenNames &&
        !in_properties.m_givenNames->MayGive(in_settings, in_key))
    {
        return false;
    }
    const std::string key = DebugName(debug, in_key);
    bool fromDriverID = false;
    if (in_properties.m_useDriverIDValues)
    {
        const tavro_wstring& value = DSProductHelper::GetDriverIDValue(in_key);
        if (!value.IsEmpty())
        {
            out_value = value;
            fromDriverID = true;
        }
    }

    KeyAliases aliases(in_key, in_properties.m_aliasKeys);
    const bool driverWide = IsUseDriverWideConfigurations(in_properties.m_useDriverWideConfigurations);
    const bool driverWideFirst = driverWide && in_properties.m_driverConfigTakePrecedence;
    bool found = false;
    if (driverWideFirst)
    {
        if (debug)
        {
            lines.Debug("Reading %s from driver-wide configurations.", key.c_str());
        }
        found = ReadDriverWideSettingOrAlias(in_key, out_value, aliases, in_log, in_properties.m_driverWideBehaviour);
    }
    else
    {
        if (debug)
        {
            lines.Debug("Reading %s from connection string/DSN.", key.c_str());
        }
        found = ReadConnectionSettingOrAlias(in_key, in_settings, out_value, aliases, in_log);
    }
    if (!found && driverWide)
    {
        if (driverWideFirst)
        {
            if (debug)
            {
                lines.Debug("%s not available from driver-wide configurations. Reading it from connection string/DSN.",
                            key.c_str());
            }
            found = ReadConnectionSettingOrAlias(in_key, in_settings, out_value, aliases, in_log);
        }
        else
        {
            if (debug)
            {
                lines.Debug("%s not available from connection string/DSN. Reading it from driver wide configurations.",
                            key.c_str());
            }
            found =
                ReadDriverWideSettingOrAlias(in_key, out_value, aliases, in_log, in_properties.m_driverWideBehaviour);
        }
    }
    found = found || fromDriverID;
    if (!found && in_required)
    {
        DSI::DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(in_key);
    }
    return found;
}

bool DSConnectionUtils::ReadConnectionSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                              tavro_wstring& out_value, Support::ILogger* /* in_log */)
{
    const SettingsMap::const_iterator found = in_settings.find(in_key);
    if (in_settings.end() == found)
    {
        return false;
    }
    out_value = found->second.GetWStringValue();
    return true;
}

namespace {

bool ReadConnectionSettingOrAlias(const tavro_wstring& in_key, const DSConnectionUtils::SettingsMap& in_settings,
                                  tavro_wstring& out_value, KeyAliases& io_aliases, Support::ILogger* in_log)
{
    DSLogLines lines(in_log, CLASS_NAME, "ReadConnectionSetting");
    const bool debug = lines.IsWritten(Support::LOG_DEBUG);
    const std::string key = DebugName(debug, in_key);
    if (DSConnectionUtils::ReadConnectionSetting(in_key, in_settings, out_value, in_log))
    {
        if (debug)
        {
            lines.Debug("Successfully read %s from connection string/DSN.", key.c_str());
        }
        return true;
    }
    if (debug)
    {
        lines.Debug("%s not available from connection string/DSN. Trying the aliases if any.", key.c_str());
    }
    const std::vector<tavro_wstring>* aliases = io_aliases.Get();
    if (nullptr == aliases)
    {
        if (debug)
        {
            lines.Debug("No alias available for %s.", key.c_str());
        }
        return false;
    }
    for (const tavro_wstring& alias : *aliases)
    {
        if (debug)
        {
            lines.Debug("Attempting to read alias %s of %s from connection string/DSN.", UTF8(alias).c_str(),
                        key.c_str());
        }
        if (DSConnectionUtils::ReadConnectionSetting(alias, in_settings, out_value, in_log))
        {
            if (debug)
            {
                lines.Debug("Successfully read alias %s of %s from connection string/DSN.", UTF8(alias).c_str(),
                            key.c_str());
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool DSConnectionUtils::ReadConnectionSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                              tavro_wstring& out_value, const DSAliasKeyMap& in_aliasKeys,
                                              Support::ILogger* in_log)
{
    KeyAliases aliases(in_key, in_aliasKeys);
    return ReadConnectionSettingOrAlias(in_key, in_settings, out_value, aliases, in_log);
}

std::string DSConnectionUtils::ReadDriverWideOnly(const char* in_key, const char* in_default, Support::ILogger* in_log)
{
    DSLogLines(in_log, CLASS_NAME, "ReadDriverWideOnly")
        .Debug("Reading %s from the driver configuration file only.", in_key);
    tavro_wstring value;
    const DSAliasKeyMap noAliases;
    return ReadDriverWideSetting(FromUTF8(in_key), value, noAliases, in_log) ? UTF8(value) : std::string(in_default);
}

bool DSConnectionUtils::ReadDriverWideSetting(const tavro_wstring& in_key, tavro_wstring& out_value,
                                              const DSAliasKeyMap& in_aliasKeys, Support::ILogger* in_log)
{
    return ReadDriverWideSetting(in_key, out_value, in_aliasKeys, in_log, DriverBehaviour());
}

namespace {

bool ReadDriverWideSettingOrAlias(const tavro_wstring& in_key, tavro_wstring& out_value, KeyAliases& io_aliases,
                                  Support::ILogger* in_log, tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    DSLogLines lines(in_log, CLASS_NAME, "ReadDriverWideSetting");
    const bool debug = lines.IsWritten(Support::LOG_DEBUG);
    const std::string key = DebugName(debug, in_key);
    // Each name is looked up once.
    const DSProductHelper::SettingsMap& driverWide = DSProductHelper::GetDriverConfigurations(in_behaviour);
    const auto readOne = [&out_value, &driverWide](const tavro_wstring& in_name) {
        const DSProductHelper::SettingsMap::const_iterator found = driverWide.find(in_name);
        if (driverWide.end() == found)
        {
            return false;
        }
        out_value = found->second.GetWStringValue();
        return true;
    };
    if (readOne(in_key))
    {
        if (debug)
        {
            lines.Debug("Successfully read %s from driver-wide configurations.", key.c_str());
        }
        return true;
    }
    if (debug)
    {
        lines.Debug("%s not available from driver-wide configurations. Trying the aliases if any.", key.c_str());
    }
    const std::vector<tavro_wstring>* aliases = io_aliases.Get();
    if (nullptr == aliases)
    {
        if (debug)
        {
            lines.Debug("No alias available for %s.", key.c_str());
        }
        return false;
    }
    for (const tavro_wstring& alias : *aliases)
    {
        if (debug)
        {
            lines.Debug("Attempting to read alias %s of %s from driver-wide configurations.", UTF8(alias).c_str(),
                        key.c_str());
        }
        if (readOne(alias))
        {
            if (debug)
            {
                lines.Debug("Successfully read alias %s of %s from driver-wide configurations.", UTF8(alias).c_str(),
                            key.c_str());
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool DSConnectionUtils::ReadDriverWideSetting(const tavro_wstring& in_key, tavro_wstring& out_value,
                                              const DSAliasKeyMap& in_aliasKeys, Support::ILogger* in_log,
                                              tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    KeyAliases aliases(in_key, in_aliasKeys);
    return ReadDriverWideSettingOrAlias(in_key, out_value, aliases, in_log, in_behaviour);
}

bool DSConnectionUtils::IsDriverConfigTakePrecedence(const SettingsMap& in_settings, Support::ILogger* in_log,
                                                     const DSAliasKeyMap& in_aliasKeys)
{
    // The connection string wins over the driver-wide configuration here.
    // The caller's alias map outlives this read: it is read in place.
    const DSConnectionSettingProperties properties =
        DSConnectionSettingProperties::SharingAliases(true, false, in_aliasKeys, false, false);
    tavro_wstring value;
    return ReadSetting(DRIVER_CONFIG_TAKE_PRECEDENCE_KEY, in_settings, value, in_log, false, properties) &&
           value == TrueDigit();
}

bool DSConnectionUtils::IsUseDriverWideConfigurations(bool in_flag)
{
    return in_flag || DSProductHelper::GetDriverIDValue(USE_DRIVER_WIDE_CONFIGURATIONS_KEY) == TrueDigit();
}

// ---- Typed readers --------------------------------------------------------

bool DSConnectionUtils::ReadBooleanSetting(const tavro_wstring& in_key, const SettingsMap& in_settings, bool& out_value,
                                           bool in_required, Support::ILogger* in_log,
                                           const DSConnectionSettingProperties& in_properties,
                                           const tavro_wstring& in_alias)
{
    tavro_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_log, in_required, in_properties, in_alias))
    {
        return false;
    }
    out_value = text.IsEqual(TrueDigit(), false) || text.IsEqual(TrueWord(), false);
    return true;
}

bool DSConnectionUtils::ReadUTF8StringSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                              std::string& out_value, bool in_required, Support::ILogger* in_log,
                                              const DSConnectionSettingProperties& in_properties,
                                              const tavro_wstring& in_alias)
{
    tavro_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_log, in_required, in_properties, in_alias))
    {
        return false;
    }
    out_value = UTF8(text);
    return true;
}

bool DSConnectionUtils::ReadInt32Setting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                         int32_t& out_value, bool in_required, Support::ILogger* in_log,
                                         const DSConnectionSettingProperties& in_properties,
                                         const tavro_wstring& in_alias)
{
    return ReadNumber<int32_t>(in_key, in_settings, out_value, in_required, in_log, in_properties, in_alias,
                               &Support::NumberConverter::ConvertWStringToInt32, "ReadInt32Setting");
}

bool DSConnectionUtils::ReadUInt16Setting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                          uint16_t& out_value, bool in_required, Support::ILogger* in_log,
                                          const DSConnectionSettingProperties& in_properties,
                                          const tavro_wstring& in_alias)
{
    return ReadNumber<uint16_t>(in_key, in_settings, out_value, in_required, in_log, in_properties, in_alias,
                                &Support::NumberConverter::ConvertWStringToUInt16, "ReadUInt16Setting");
}

bool DSConnectionUtils::ReadUInt32Setting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                          uint32_t& out_value, bool in_required, Support::ILogger* in_log,
                                          const DSConnectionSettingProperties& in_properties,
                                          const tavro_wstring& in_alias)
{
    return ReadNumber<uint32_t>(in_key, in_settings, out_value, in_required, in_log, in_properties, in_alias,
                                &Support::NumberConverter::ConvertWStringToUInt32, "ReadUInt32Setting");
}

bool DSConnectionUtils::ReadUInt64Setting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                          uint64_t& out_value, bool in_required, Support::ILogger* in_log,
                                          const DSConnectionSettingProperties& in_properties,
                                          const tavro_wstring& in_alias)
{
    unsigned long long value = 0;
    if (!ReadNumber<unsigned long long>(in_key, in_settings, value, in_required, in_log, in_properties, in_alias,
                                        &Support::NumberConverter::ConvertWStringToUInt64, "ReadUInt64Setting"))
    {
        return false;
    }
    out_value = value;
    return true;
}

bool DSConnectionUtils::ReadDouble64Setting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                            double& out_value, bool in_required, Support::ILogger* in_log,
                                            const DSConnectionSettingProperties& in_properties,
                                            const tavro_wstring& in_alias)
{
    return ReadNumber<double>(in_key, in_settings, out_value, in_required, in_log, in_properties, in_alias,
                              &Support::NumberConverter::ConvertWStringToDouble, "ReadDouble64Setting");
}

bool DSConnectionUtils::ReadUnsignedNativeSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                                  unsigned long& out_value, bool in_required, Support::ILogger* in_log,
                                                  const DSConnectionSettingProperties& in_properties,
                                                  const tavro_wstring& in_alias)
{
    tavro_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_log, in_required, in_properties, in_alias))
    {
        return false;
    }
    DSLogLines lines(in_log, CLASS_NAME, "ReadUnsignedNativeSetting");
    try
    {
        out_value = Support::NumberConverter::ConvertWStringToUIntNative(text, true);
        return true;
    }
    catch (Support::ErrorException& e)
    {
        lines.Debug("Error occurred while trying to convert %s to unsigned native. Error detail: %s",
                    UTF8(text).c_str(), UTF8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
    }
    catch (const std::exception&)
    {
        lines.Debug("Unknown error occurred while trying to convert %s to unsigned native.", UTF8(text).c_str());
    }
    return false;
}

bool DSConnectionUtils::ReadPort(const SettingsMap& in_settings, uint16_t& io_port, bool in_required,
                                 Support::ILogger* in_log, const DSConnectionSettingProperties& in_properties,
                                 const tavro_wstring& in_key)
{
    tavro_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_log, in_required, in_properties))
    {
        return false;
    }
    DSLogLines lines(in_log, CLASS_NAME, "ReadPort");
    lines.Debug("Port key name: %s. String value read: %s.", UTF8(in_key).c_str(), UTF8(text).c_str());
    bool throwIfInvalid = true;
    ReadBooleanSetting(THROW_IF_INVALID_PORT_KEY, in_settings, throwIfInvalid, false, in_log, in_properties);
    lines.Debug("ThrowIfInvalidPort: %s", throwIfInvalid ? "true" : "false");

    bool valid = false;
    try
    {
        const long long port = Support::NumberConverter::ConvertWStringToInt64(text, true);
        if (port >= 0 && port <= 65535)
        {
            io_port = static_cast<uint16_t>(port);
            valid = true;
        }
    }
    catch (Support::ErrorException& e)
    {
        lines.Debug("Error occurred while trying to convert %s to int64. Error detail: %s", UTF8(text).c_str(),
                    UTF8(DSLoggerFactory::GetErrorMessageEnUS(e)).c_str());
    }
    catch (const std::exception&)
    {
        lines.Debug("Unknown error occurred while trying to convert %s to int64.", UTF8(text).c_str());
    }
    if (valid)
    {
        return true;
    }
    if (throwIfInvalid)
    {
        ThrowDSError("DSInvalidPortError", {in_key});
    }
    lines.Debug("Invalid value specified for %s. Using default value instead.", UTF8(in_key).c_str());
    return false;
}

// ---- Others ---------------------------------------------------------------

void DSConnectionUtils::VerifyRequiredSetting(const tavro_wstring& in_key, const SettingsMap& in_settings,
                                              DSI::DSIConnSettingResponseMap& io_neededSettings,
                                              Support::ILogger* in_log,
                                              const DSConnectionSettingProperties& in_properties,
                                              const tavro_wstring& in_alias)
{
    const bool driverWide = IsUseDriverWideConfigurations(in_properties.m_useDriverWideConfigurations);
    const tavro_wstring::CaseInsensitiveBehaviour behaviour = in_properties.m_driverWideBehaviour;
    bool elsewhere = driverWide && HoldsDriverWide(in_key, behaviour);
    const std::vector<tavro_wstring>* aliases = AliasesOf(in_key, in_properties.m_aliasKeys);
    if (!elsewhere && nullptr != aliases)
    {
        for (const tavro_wstring& alias : *aliases)
        {
            elsewhere = elsewhere || (in_settings.end() != in_settings.find(alias)) ||
                        (driverWide && HoldsDriverWide(alias, behaviour));
        }
    }
    if (!elsewhere && !in_alias.IsEmpty())
    {
        tavro_wstring ignored;
        elsewhere = ReadSettingInternal(in_alias, in_settings, ignored, in_log, false, in_properties);
    }
    if (elsewhere)
    {
        DSI::DSIConnection::VerifyOptionalSetting(in_key, in_settings, io_neededSettings, true);
    }
    else
    {
        DSI::DSIConnection::VerifyRequiredSetting(in_key, in_settings, io_neededSettings, true);
    }
}

tavro_wstring DSConnectionUtils::GetDelegationUID(Support::ILogger* in_log, const SettingsMap& in_settings,
                                                  const DSConnectionSettingProperties& in_properties,
                                                  tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    tavro_wstring user;
    if (!ReadSetting(DELEGATION_UID_KEY, in_settings, user, in_log, false, in_properties))
    {
        return tavro_wstring("");
    }
    tavro_wstring caseText;
    if (!ReadSetting(DELEGATION_USER_ID_CASE_KEY, in_settings, caseText, in_log, false, in_properties))
    {
        return user;
    }
    tavro_wstring locale("0");
    ReadSetting(DELEGATION_USER_ID_LOCALE_KEY, in_settings, locale, in_log, false, in_properties);
    const tavro_wstring::Locale caseLocale =
        (locale == tavro_wstring("0")) ? tavro_wstring::LOCALE_US : tavro_wstring::LOCALE_DEFAULT;
    caseText.Trim();
    if (caseText.IsEqual(tavro_wstring("Upper"), in_behaviour))
    {
        user.ToUpper(caseLocale);
    }
    else if (caseText.IsEqual(tavro_wstring("Lower"), in_behaviour))
    {
        user.ToLower(caseLocale);
    }
    return user;
}

void DSConnectionUtils::AddDelegationUIDAliasKey(DSAliasKeyMap& io_aliasKeys)
{
    io_aliasKeys[DELEGATION_USER_ID_CASE_KEY] = {DELEGATION_UID_CASE_KEY};
    io_aliasKeys[DELEGATION_USER_ID_LOCALE_KEY] = {DELEGATION_UID_LOCALE_KEY};
}

void DSConnectionUtils::AddDelegationUserIdCaseAliasKey(DSAliasKeyMap& io_aliasKeys)
{
    AddDelegationUIDAliasKey(io_aliasKeys);
}

void DSConnectionUtils::ExtractCustProps(const SettingsMap& in_settings, const tavro_wstring& in_prefix,
                                         std::map<std::string, std::string>& out_properties,
                                         bool in_driverConfigTakePrecedence, bool in_toLower, bool in_toUpper)
{
    const SettingsMap& driverWide = DSProductHelper::GetDriverConfigurations(DriverBehaviour());
    const SettingsMap& first = in_driverConfigTakePrecedence ? in_settings : driverWide;
    const SettingsMap& second = in_driverConfigTakePrecedence ? driverWide : in_settings;
    for (const SettingsMap* source : {&first, &second})
    {
        for (const auto& entry : *source)
        {
            ExtractCustProperty(in_prefix, entry.first, entry.second.GetWStringValue(), out_properties, in_toLower,
                                in_toUpper);
        }
    }
}

void DSConnectionUtils::ExtractCustProperty(const tavro_wstring& in_prefix, const tavro_wstring& in_key,
                                            const tavro_wstring& in_value,
                                            std::map<std::string, std::string>& out_properties, bool in_toLower,
                                            bool in_toUpper)
{
    tavro_wstring key(in_key);
    key.LTrim();
    if (in_prefix.GetLength() >= key.GetLength())
    {
        return;
    }
    tavro_wstring upperKey(key);
    tavro_wstring upperPrefix(in_prefix);
    if (!Support::NameToUpper(upperKey).StartsWith(Support::NameToUpper(upperPrefix)))
    {
        return;
    }
    if (in_toUpper)
    {
        Support::NameToUpper(key);
    }
    if (in_toLower)
    {
        Support::NameToLower(key);
    }
    out_properties[UTF8(key.Substr(in_prefix.GetLength()))] = UTF8(in_value);
}

bool DSConnectionUtils::ReadUserAgentSettings(const SettingsMap& in_settings, std::string& out_userAgent,
                                              bool in_required, Support::ILogger* in_log,
                                              const DSConnectionSettingProperties& in_properties)
{
    tavro_wstring text;
    if (!ReadSetting(USER_AGENT_ENTRY_KEY, in_settings, text, in_log, in_required, in_properties))
    {
        return false;
    }
    const std::string entry = Trimmed(UTF8(text));
    ValidateUserAgentEntry(entry);
    out_userAgent = entry;
    return true;
}

void DSConnectionUtils::ValidateUserAgentEntry(const std::string& in_entry)
{
    const size_t parenthesis = in_entry.find('(');
    const std::string product = in_entry.substr(0, parenthesis);
    const std::string comment =
        Trimmed((std::string::npos == parenthesis) ? std::string() : in_entry.substr(parenthesis));
    const size_t slash = product.find('/');
    const bool hasSlash = (std::string::npos != slash);
    const std::string name = Trimmed(product.substr(0, slash));
    const std::string version = Trimmed(hasSlash ? product.substr(slash + 1) : std::string());

    ValidateUserAgentToken(name, "InvalidCharacterInUserAgentProductName");
    if (name.empty() && hasSlash)
    {
        ThrowDSError("UserAgentEmptyProductName", {});
    }
    ValidateUserAgentToken(version, "InvalidCharacterInUserAgentProductVer");
    if (version.empty() && hasSlash)
    {
        ThrowDSError("UserAgentEmptyProductVer", {});
    }
    if (comment.empty())
    {
        return;
    }
    if (comment.size() < 2 || ')' != comment.back())
    {
        ThrowDSError("UserAgentCommentNotEnclosedInParen", {});
    }
    for (size_t i = 1; i + 1 < comment.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(comment[i]);
        if (byte < 0x20 || '(' == byte || ')' == byte)
        {
            ThrowDSError("InvalidCharacterInUserAgentComment", {FromUTF8(CharacterAt(comment, i))});
        }
    }
}

void DSConnectionUtils::LogConnectionSettings(Support::ILogger* in_log, const SettingsMap& in_settings,
                                              const std::vector<std::string>* in_furtherKeys,
                                              tavro_wstring::CaseInsensitiveBehaviour in_behaviour,
                                              bool in_includeDefaultKeys)
{
    DSLogLines lines(in_log, CLASS_NAME, "LogConnectionSettings");
    // Every connect passes here: with debug lines going nowhere nothing is
    // built.
    if (!lines.IsWritten(Support::LOG_DEBUG))
    {
        return;
    }
    std::vector<std::string> blurList;
    if (in_includeDefaultKeys)
    {
        blurList = DEFAULT_SETTINGS_BLUR_IN_LOG;
    }
    if (nullptr != in_furtherKeys)
    {
        blurList.insert(blurList.end(), in_furtherKeys->begin(), in_furtherKeys->end());
    }
    for (const auto& entry : in_settings)
    {
        const std::string value =
            IsSettingToBlur(entry.first, blurList, in_behaviour) ? BLURRED_VALUE : UTF8(entry.second.GetWStringValue());
        lines.Debug("%s: %s", UTF8(entry.first).c_str(), value.c_str());
    }
    lines.As("DSSSLHelperMethods", "LogSslVersion").Debug("OpenSSL Version: %s", OpenSSL_version(OPENSSL_VERSION));
}

std::vector<std::string> DSConnectionUtils::GetSettingsToBlur()
{
    return {"PWD", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD", "KerberosPassword"};
}

bool DSConnectionUtils::IsSettingToBlur(const tavro_wstring& in_key, const std::vector<std::string>& in_blurList,
                                        tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    for (const std::string& blurred : in_blurList)
    {
        if (in_key.IsEqual(FromUTF8(blurred), in_behaviour))
        {
            return true;
        }
    }
    return Support::IsSecretKey(in_key);
}

} // namespace DriverSupport
} // namespace Tavro
