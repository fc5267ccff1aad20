// The readers of connection settings shared by every connection component.
// A key is looked up, first winner first:
//   - no driver-wide use: the connection string or DSN, then the key's
//     aliases there;
//   - driver-wide use: the same and the "Driver" section of the
//     configuration file (key, then aliases), the section first when the
//     properties give it precedence;
//   - the driver-ID value as the default, when the properties allow it;
// then, in ReadSetting only, the alias argument through the same order.
// Settings-map keys compare without case; alias-table keys exactly. The log
// may be null; each debug line is also traced.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSSSLProperties.h"
#include "DriverSupport/DSSSLSettings.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

class DSConnectionUtils
{
public:
    typedef DSI::DSIConnSettingRequestMap SettingsMap;

    // ---- Lookup -----------------------------------------------------------

    // The empty alias the readers take when given none, made once: settings
    // are read hundreds of times a connect.
    static const Support::tavro_wstring& NoAlias();

    // Whether the readers write debug lines for reads logged to in_log.
    static bool AreReadsLogged(Support::ILogger* in_log);

    // The key through every source, then the alias through every source;
    // required and not found raises "DSIReqSettingNotFound" naming the key.
    static bool ReadSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                            Support::tavro_wstring& out_value, Support::ILogger* in_log, bool in_required,
                            const DSConnectionSettingProperties& in_properties,
                            const Support::tavro_wstring& in_alias = NoAlias());

    // One key through every source.
    static bool ReadSettingInternal(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                    Support::tavro_wstring& out_value, Support::ILogger* in_log, bool in_required,
                                    const DSConnectionSettingProperties& in_properties);

    // The key alone in the settings map.
    static bool ReadConnectionSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                      Support::tavro_wstring& out_value, Support::ILogger* in_log);

    // The key, then its aliases, in the settings map.
    static bool ReadConnectionSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                      Support::tavro_wstring& out_value, const DSAliasKeyMap& in_aliasKeys,
                                      Support::ILogger* in_log);

    // The key, then its aliases, in the driver-wide configuration.
    static bool ReadDriverWideSetting(const Support::tavro_wstring& in_key, Support::tavro_wstring& out_value,
                                      const DSAliasKeyMap& in_aliasKeys, Support::ILogger* in_log);
    // The same with the names compared by the given rule.
    static bool ReadDriverWideSetting(const Support::tavro_wstring& in_key, Support::tavro_wstring& out_value,
                                      const DSAliasKeyMap& in_aliasKeys, Support::ILogger* in_log,
                                      Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

    // A key that only the driver configuration file may hold, never a
    // connection string or a DSN: its value, or in_default when the file has
    // none. Logged as read from that file only.
    static std::string ReadDriverWideOnly(const char* in_key, const char* in_default, Support::ILogger* in_log);

    // "DriverConfigTakePrecedence" is exactly "1"; the connection string
    // wins over the driver-wide configuration for this key.
    static bool IsDriverConfigTakePrecedence(const SettingsMap& in_settings, Support::ILogger* in_log,
                                             const DSAliasKeyMap& in_aliasKeys);

    // The flag, or the driver-ID "UseDriverWideConfigurations" being "1".
    static bool IsUseDriverWideConfigurations(bool in_flag);

    // ---- Typed readers: true when found and accepted; out untouched else --

    // "1" or "true" in any case is true, every other value false.
    static bool ReadBooleanSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                   bool& out_value, bool in_required, Support::ILogger* in_log,
                                   const DSConnectionSettingProperties& in_properties,
                                   const Support::tavro_wstring& in_alias = NoAlias());
    static bool ReadUTF8StringSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                      std::string& out_value, bool in_required, Support::ILogger* in_log,
                                      const DSConnectionSettingProperties& in_properties,
                                      const Support::tavro_wstring& in_alias = NoAlias());
    // Strict numbers: a bad one is logged as a warning and ignored, or
    // raised when the properties say so.
    static bool ReadInt32Setting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                 int32_t& out_value, bool in_required, Support::ILogger* in_log,
                                 const DSConnectionSettingProperties& in_properties,
                                 const Support::tavro_wstring& in_alias = NoAlias());
    static bool ReadUInt16Setting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                  uint16_t& out_value, bool in_required, Support::ILogger* in_log,
                                  const DSConnectionSettingProperties& in_properties,
                                  const Support::tavro_wstring& in_alias = NoAlias());
    static bool ReadUInt32Setting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                  uint32_t& out_value, bool in_required, Support::ILogger* in_log,
                                  const DSConnectionSettingProperties& in_properties,
                                  const Support::tavro_wstring& in_alias = NoAlias());
    static bool ReadUInt64Setting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                  uint64_t& out_value, bool in_required, Support::ILogger* in_log,
                                  const DSConnectionSettingProperties& in_properties,
                                  const Support::tavro_wstring& in_alias = NoAlias());
    static bool ReadDouble64Setting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                    double& out_value, bool in_required, Support::ILogger* in_log,
                                    const DSConnectionSettingProperties& in_properties,
                                    const Support::tavro_wstring& in_alias = NoAlias());
    // Never raises a conversion error; logs it at debug level.
    static bool ReadUnsignedNativeSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                          unsigned long& out_value, bool in_required, Support::ILogger* in_log,
                                          const DSConnectionSettingProperties& in_properties,
                                          const Support::tavro_wstring& in_alias = NoAlias());

    // 0 to 65535. Anything else raises "DSInvalidPortError" naming the key,
    // unless "ThrowIfInvalidPort" is false: then the port keeps its value.
    static bool ReadPort(const SettingsMap& in_settings, uint16_t& io_port, bool in_required, Support::ILogger* in_log,
                         const DSConnectionSettingProperties& in_properties, const Support::tavro_wstring& in_key);

    // ---- Others -----------------------------------------------------------

    // Browse-connect: the key is reported required unless some other source
    // (the driver-wide configuration, an alias, the alias argument) has it.
    static void VerifyRequiredSetting(const Support::tavro_wstring& in_key, const SettingsMap& in_settings,
                                      DSI::DSIConnSettingResponseMap& io_neededSettings, Support::ILogger* in_log,
                                      const DSConnectionSettingProperties& in_properties,
                                      const Support::tavro_wstring& in_alias = NoAlias());

    // "DelegationUID", upper- or lower-cased as "DelegationUserIDCase" says,
    // with US rules unless "DelegationUserIDLocale" is other than "0".
    static Support::tavro_wstring GetDelegationUID(Support::ILogger* in_log, const SettingsMap& in_settings,
                                                   const DSConnectionSettingProperties& in_properties,
                                                   Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

    // The alias lists of "DelegationUserIDCase" and "DelegationUserIDLocale",
    // replaced by "DelegationUIDCase" and "DelegationUIDLocale".
    static void AddDelegationUIDAliasKey(DSAliasKeyMap& io_aliasKeys);
    static void AddDelegationUserIdCaseAliasKey(DSAliasKeyMap& io_aliasKeys);

    // The entries of both sources whose key begins with the prefix (any
    // case), under the rest of the key; the second source wins: the
    // driver-wide configuration with in_driverConfigTakePrecedence, else the
    // settings map.
    static void ExtractCustProps(const SettingsMap& in_settings, const Support::tavro_wstring& in_prefix,
                                 std::map<std::string, std::string>& out_properties, bool in_driverConfigTakePrecedence,
                                 bool in_toLower, bool in_toUpper);
    static void ExtractCustProperty(const Support::tavro_wstring& in_prefix, const Support::tavro_wstring& in_key,
                                    const Support::tavro_wstring& in_value,
                                    std::map<std::string, std::string>& out_properties, bool in_toLower,
                                    bool in_toUpper);

    // "UserAgentEntry", trimmed and validated (its errors raise).
    static bool ReadUserAgentSettings(const SettingsMap& in_settings, std::string& out_userAgent, bool in_required,
                                      Support::ILogger* in_log, const DSConnectionSettingProperties& in_properties);
    // A product name, optionally "/" and a version, optionally a comment in
    // parentheses.
    static void ValidateUserAgentEntry(const std::string& in_entry);

    // Every setting at debug level, "*****" for the values of the default
    // keys (with in_includeDefaultKeys), of the further keys, and of every
    // key that names a secret; then the linked OpenSSL's version.
    static void LogConnectionSettings(Support::ILogger* in_log, const SettingsMap& in_settings,
                                      const std::vector<std::string>* in_furtherKeys,
                                      Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour,
                                      bool in_includeDefaultKeys);

    // "PWD", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD", "KerberosPassword".
    static std::vector<std::string> GetSettingsToBlur();

    // True when the key is one of the list (ignoring case under the
    // behaviour) or names a secret (Support/SecretRedaction.h).
    static bool IsSettingToBlur(const Support::tavro_wstring& in_key, const std::vector<std::string>& in_blurList,
                                Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

    // ---- SSL, proxy and user-name/password records ------------------------

    // The SSL keys of one endpoint (nothing past "SSL" when it is off and
    // not forced).
    static void ReadSslConnectionSettings(const SettingsMap& in_settings, DSSSLSettings& out_ssl,
                                          Support::ILogger* in_log, const DSSSLProperties& in_sslProperties,
                                          bool in_forceSSL, const DSConnectionSettingProperties& in_properties);
    static void UpdateSslConnectionSettings(const SettingsMap& in_settings,
                                            DSI::DSIConnSettingResponseMap& out_neededSettings,
                                            Support::ILogger* in_log, const DSSSLProperties& in_sslProperties,
                                            const DSConnectionSettingProperties& in_properties);

    // Nothing past the use-proxy key when it is off.
    static void ReadHttpProxySettings(DSHttpProxySettings& out_proxy, const SettingsMap& in_settings,
                                      Support::ILogger* in_log, const DSHttpProxyProperties& in_proxyProperties,
                                      const DSConnectionSettingProperties& in_properties);
    static void UpdateHttpProxyConnectionSettings(const SettingsMap& in_settings,
                                                  DSI::DSIConnSettingResponseMap& out_neededSettings,
                                                  Support::ILogger* in_log,
                                                  const DSHttpProxyProperties& in_proxyProperties,
                                                  const DSConnectionSettingProperties& in_properties);

    // A plain password wins over an encrypted one, the record's own keys
    // over its alias record's.
    static void ReadUidPwdConnectionSettings(const SettingsMap& in_settings, DSUidPwdSettings& out_pair,
                                             Support::ILogger* in_log, const DSUidPwdProperties& in_uidPwdProperties,
                                             const DSConnectionSettingProperties& in_properties);
    static void UpdateUidPwdConnectionSettings(const SettingsMap& in_settings,
                                               DSI::DSIConnSettingResponseMap& out_neededSettings,
                                               const DSUidPwdProperties& in_uidPwdProperties, Support::ILogger* in_log,
                                               const DSConnectionSettingProperties& in_properties);
};

} // namespace DriverSupport
} // namespace Tavro
