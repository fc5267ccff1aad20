// The process-wide identity of the driver: vendor, driver name and version,
// the name and location of the driver configuration file and its variable,
// the driver-wide settings of its "Driver" section, the log file names and
// the user agent. The product registers its information once at start-up
// (SetProductInfo); the driver-ID file may override the registered names.
//
// Everything is static. Locks, outer first: the driver-wide settings lock,
// the product-information lock, the driver-ID lock, the driver-path lock,
// then the settings reader's own; all recursive. What is loaded once (the
// driver-ID values, the driver-wide settings) is published so that readers
// skip the locks afterwards.
#pragma once

#include "Support/IniFileConfigurationReader.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

// Keys of the driver-ID file.
extern const Support::tavro_wstring DID_VENDOR_NAME_KEY;                  // "vendor-name"
extern const Support::tavro_wstring DID_DRIVER_NAME_KEY;                  // "driver-name"
extern const Support::tavro_wstring DID_PRODUCT_NAME_KEY;                 // "product-name"
extern const Support::tavro_wstring DID_VERSION_NUMBER_KEY;               // "version-number"
extern const Support::tavro_wstring DID_ACCESS_MODE_KEY;                  // "access-mode"
extern const Support::tavro_wstring DID_USE_SYSTEM_TRUST_STORE_KEY;       // "use-system-trust-store"
extern const Support::tavro_wstring DID_USE_FILE_NAME_FOR_SQL_DRIVER_NAME; // "use-file-name-for-sql-driver-name"
extern const Support::tavro_wstring DID_DISABLE_OPTIMIZED_ENCODING_CONVERTER_DEFAULT_VALUE;
extern const Support::tavro_wstring DID_ENABLE_OIDC_KEY;                  // "enable-oidc"
extern const Support::tavro_wstring DID_CHECK_CERT_REVOCATION_KEY;        // "check-cert-revocation"
extern const Support::tavro_wstring DID_DRIVER_LOG_FILE_NAME_PREFIX_KEY;  // "driver-log-file-name-prefix"
extern const Support::tavro_wstring DID_CONNECTION_LOG_FILE_NAME_PREFIX_KEY; // "connection-log-file-name-prefix"

// The section of the driver configuration file with the driver-wide settings.
extern const Support::tavro_wstring DRIVER_SECTION; // "Driver"

class DSProductHelper
{
public:
    typedef Support::IniFileConfigurationReader::ConfigurationMap SettingsMap;

    // Registers the product. in_configEnvVarPostfix and in_configFileSuffix
    // may be null; with both given, the settings reader's configuration file
    // becomes the vendor name and in_configFileSuffix lower-cased (blanks
    // kept), its variable the vendor name without blanks and
    // in_configEnvVarPostfix upper-cased, and a configuration file beside the
    // driver is looked for when the variable is unset.
    static void SetProductInfo(const Support::tavro_wstring& in_driverIDFileName,
                               const Support::tavro_wstring& in_driverName,
                               const Support::tavro_wstring& in_driverVersion,
                               const std::string& in_productName,
                               const wchar_t* in_configEnvVarPostfix,
                               const wchar_t* in_configFileSuffix,
                               const Support::tavro_wstring& in_defaultVendorName);

    // The driver-ID value when non-empty, else the registered one.
    static const Support::tavro_wstring& GetVendorName();
    static const Support::tavro_wstring& GetDriverName();
    static const Support::tavro_wstring& GetVersionNumber();
    static std::string GetProductName();

    // The driver-ID value of the key (case-sensitive), or empty.
    static const Support::tavro_wstring& GetDriverIDValue(const Support::tavro_wstring& in_key);

    // "1"/"true" and "0"/"false" in any case set out_value and answer true;
    // any other value (an absent key too) answers false, out_value untouched.
    static bool GetDriverIDBooleanValue(const Support::tavro_wstring& in_key, bool& out_value);

    // The driver directory followed by the driver-ID file name, fixed at its
    // first computation.
    static const Support::tavro_wstring& GetDIDFilePath();

    static const Support::tavro_wstring& GetDirectoryPath();

    // The vendor name followed by the suffix, lower-cased (US rules).
    static Support::tavro_wstring GetConfigBranding(const Support::tavro_wstring& in_suffix);

    // The vendor name without blanks followed by the postfix, upper-cased.
    static Support::tavro_wstring GetUnixEnvBranding(const Support::tavro_wstring& in_postfix);

    // When the configuration variable is unset or empty and a readable file
    // of the configuration name lies beside the driver, remembers its path
    // as the configuration file's. The environment is left alone: setting it
    // would race the host's other threads reading it.
    static void OverrideIniFileLocation(const Support::tavro_wstring& in_configEnvVarPostfix,
                                        const Support::tavro_wstring& in_configFileSuffix);

    // The directory of the configuration file the variable names
    // (TavroSettingReader::LocateFromVariable: the directory the value names,
    // or its text before the last "/"); while the variable is unset or
    // empty, that of the file OverrideIniFileLocation found beside the
    // driver; else empty.
    static Support::tavro_wstring GetDriverConfigPath();

    // The "Driver" section of the configuration file the variable names,
    // whatever its file name (under the settings reader's file name when the
    // variable names a directory, or is unset and the file lies beside the
    // driver), the file the settings reader reads; loaded on first use and
    // never again. Behaviour 1 answers the copy whose keys
    // compare with the Turkish-aware folding.
    static const SettingsMap& GetDriverConfigurations(Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

    // One driver-wide setting as text, empty when absent.
    static Support::tavro_wstring GetDriverConfiguration(const Support::tavro_wstring& in_key,
                                                         Support::tavro_wstring::CaseInsensitiveBehaviour in_behaviour);

    // The lower-cased driver name without white space and without the
    // characters that file names cannot hold.
    static Support::tavro_wstring GetLogFileNamePrefix();

    // The prefix (or the driver-ID "driver-log-file-name-prefix") and ".log".
    static Support::tavro_wstring GetStandardizedDriverLogFileName();

    // The prefix and "_connection_" (or the driver-ID
    // "connection-log-file-name-prefix"), the number, ".log".
    static Support::tavro_wstring GetStandardizedConnectionLogFileName(uint64_t in_connectionNumber);

    // Driver name without blanks, "/", the first two version components,
    // " (GPN:Tavro;", the comment, ")", the trailing text.
    static Support::tavro_wstring GetUserAgentString(const Support::tavro_wstring& in_commentText,
                                                     const Support::tavro_wstring& in_trailingText);

    // Five debug lines on the vendor, driver, version, access mode and host
    // application; nothing below debug level.
    static void LogProductInfo(Support::ILogger& in_logger);

    static bool GetUseSystemTrustStoreDefaultSetting();
    static bool GetCheckCertRevocationDefaultSetting();

private:
    static void LoadDriverWideSettings();
};

} // namespace DriverSupport
} // namespace Tavro
