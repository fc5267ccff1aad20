// Fills one connection's TESettings from its connection keys through the
// driver-support typed readers (connection string and DSN, aliases, the
// driver-wide configuration and driver-ID values). Called once per connect.
// Testing and fault-emulation keys are read only when the record's
// m_isTestSettingsEnabled is on; otherwise the names present are added to
// m_ignoredTestSettings and their values are not read.
#pragma once

#include "ThriftExtension/TEEnums.h"

#include "DSI/ConnectionSettingsRequest.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSSSLProperties.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <set>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class TEHTTPSettings;
class TEOCISettings;
class TESettings;

class TEConnectionUtils
{
public:
    typedef DSI::DSIConnSettingRequestMap SettingsMap;
    typedef std::set<std::string> NameSet;

    // The general and catalog keys, with the HTTP reset and idle keys.
    static void ReadConnectionSetting(const SettingsMap& in_settings, TESettings& io_settings,
                                      Support::ILogger& in_logger,
                                      const DriverSupport::DSConnectionSettingProperties& in_properties);

    static void ReadHTTPSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                 const DriverSupport::DSConnectionSettingProperties& in_properties,
                                 Support::ILogger& in_logger);

    static void ReadHttpApiRetrySettings(const SettingsMap& in_settings, TESettings& io_settings,
                                         const DriverSupport::DSConnectionSettingProperties& in_properties,
                                         Support::ILogger& in_logger, const NameSet& in_validNames,
                                         const NameSet& in_defaultNames);

    // "429", "500-503", joined by "+"; only adds to the set (codes added
    // before an error stay). Errors raise "TEStatusRangesParsingError".
    static void ParseHttpStatusRanges(const std::string& in_ranges, std::set<uint16_t>& io_codes,
                                      Support::ILogger& in_logger);
    // The same; the logger may be null.
    static void ParseHttpStatusRanges(const std::string& in_ranges, std::set<uint16_t>& io_codes,
                                      Support::ILogger* in_logger);

    static void ReadHTTPRetrySettings(const SettingsMap& in_settings, DSI::DSIConnSettingResponseMap& io_needed,
                                      TEHTTPSettings& io_http, Support::ILogger& in_logger,
                                      const DriverSupport::DSConnectionSettingProperties& in_properties,
                                      const TEHTTPResponseType* in_types, int16_t in_count);
    static void ReadHTTPRetrySetting(const SettingsMap& in_settings, DSI::DSIConnSettingResponseMap& io_needed,
                                     TEHTTPSettings& io_http, Support::ILogger& in_logger,
                                     const DriverSupport::DSConnectionSettingProperties& in_properties,
                                     TEHTTPResponseType in_type);

    static void ReadSAMLSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                 const DriverSupport::DSConnectionSettingProperties& in_properties,
                                 bool in_defaultNonIdempotentRetry, const NameSet& in_nonIdempotentNames,
                                 Support::ILogger& in_logger);

    static void ReadSspSettings(const SettingsMap& in_settings,
                                const DriverSupport::DSConnectionSettingProperties& in_properties,
                                Support::ILogger& in_logger, TESettings& io_settings);

    // A name that is empty or holds ":", blanks or control characters, or a
    // value with CR or LF, would inject header lines: the connect is refused
    // with "TEInvalidCustomHttpHeader" naming the key.
    static void ExtractCustHTTPHeaders(const SettingsMap& in_settings, TESettings& io_settings,
                                       bool in_driverConfigTakePrecedence);

    static void ReadUserAgentSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                      Support::ILogger& in_logger,
                                      const DriverSupport::DSConnectionSettingProperties& in_properties);

    static void UpdateConnectionSettings(const SettingsMap& in_settings, DSI::DSIConnSettingResponseMap& io_needed,
                                         Support::ILogger& in_logger,
                                         const DriverSupport::DSConnectionSettingProperties& in_properties);

    // The OCI keys, the profile of the OCI configuration file, the security
    // token and private-key files; derives the region and the identity
    // endpoints and whether browser sign-in is needed. "TECouldNotExtractOCIRegion"
    // when no region is given and the host holds none.
    static void ReadOCISettings(const std::string& in_host, const SettingsMap& in_settings, TESettings& io_settings,
                                const DriverSupport::DSConnectionSettingProperties& in_properties,
                                const DriverSupport::DSEncryptionProperties& in_encryption,
                                Support::ILogger& in_logger);
    // The profile's keys, from the named file (as given, then under the home
    // directory's "/.") or else the default ".oci/config" of the home
    // directory, then the file "OCI_CLI_CONFIG_FILE" names.
    static void ReadSettingsFromOciConfigFile(TEOCISettings& io_settings, Support::ILogger& in_logger);
    // The token (trailing line breaks and blanks stripped) and its expiry;
    // never raises.
    static void ReadOCITokenFile(TEOCISettings& io_settings, Support::ILogger& in_logger);
    // The PEM RSA private key (with the pass phrase, if any); never raises.
    static void ReadOCIPrivateKeyFile(TEOCISettings& io_settings, Support::ILogger& in_logger);
    // Empty when the variable is not set.
    static Support::tavro_wstring ReadEnvVar(const Support::tavro_wstring& in_name, Support::ILogger& in_logger);

    // The retry emulation keys (testing keys: see above).
    static void ReadHttpApiRetryEmulationTestSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                                      const DriverSupport::DSConnectionSettingProperties& in_properties,
                                                      const NameSet& in_validNames, const NameSet& in_allNames,
                                                      Support::ILogger* in_logger);
};

} // namespace ThriftExtension
} // namespace Tavro
