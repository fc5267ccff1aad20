// The product's identity, its configuration file and variable, the
// driver-wide settings and the names derived from them.
#include "DriverSupport/DSProductHelper.h"

#include "../Core/DSTextUtilities.h"

#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSDirectoryUtils.h"
#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DriverID.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace Tavro {
namespace DriverSupport {

using Support::CriticalSectionLock;
using Support::tavro_wstring;

const tavro_wstring DID_VENDOR_NAME_KEY("vendor-name");
const tavro_wstring DID_DRIVER_NAME_KEY("driver-name");
const tavro_wstring DID_PRODUCT_NAME_KEY("product-name");
const tavro_wstring DID_VERSION_NUMBER_KEY("version-number");
const tavro_wstring DID_ACCESS_MODE_KEY("access-mode");
const tavro_wstring DID_USE_SYSTEM_TRUST_STORE_KEY("use-system-trust-store");
const tavro_wstring DID_USE_FILE_NAME_FOR_SQL_DRIVER_NAME("use-file-name-for-sql-driver-name");
const tavro_wstring DID_DISABLE_OPTIMIZED_ENCODING_CONVERTER_DEFAULT_VALUE(
    "disable-optimized-encoding-converter-default-value");
const tavro_wstring DID_ENABLE_OIDC_KEY("enable-oidc");
const tavro_wstring DID_CHECK_CERT_REVOCATION_KEY("check-cert-revocation");
const tavro_wstring DID_DRIVER_LOG_FILE_NAME_PREFIX_KEY("driver-log-file-name-prefix");
const tavro_wstring DID_CONNECTION_LOG_FILE_NAME_PREFIX_KEY("connection-log-file-name-prefix");
const tavro_wstring DRIVER_SECTION("Driver");

namespace {

const char* const CLASS_NAME = "DSProductHelper";

// Characters a log file name cannot hold, then white space; both removed
// from the driver name to make the log prefix.
const char DS_ILLEGAL_FILE_NAME_CHARACTERS[] = "#%&{}\\<>*?/$!'\":@+`|=";
const char DS_WHITE_SPACE_CHARACTERS[] = " \v\n\t\r\f";
const tavro_wstring VERSION_DELIMITER(".");

// The registered product information, guarded by the product lock.
struct ProductInfo
{
    tavro_wstring m_driverIDFileName{""};
    tavro_wstring m_driverName{""};
    tavro_wstring m_driverVersion{""};
    std::string m_productName;
    tavro_wstring m_defaultVendorName{"Tavro"};
    tavro_wstring m_configEnvVarPostfix{"TAVROINI"};
    tavro_wstring m_driverIDFilePath{""};
    // The configuration file found beside the driver while the variable was
    // unset.
    tavro_wstring m_foundConfigFilePath{""};
};

// Function-local statics: other libraries' static initialisers may ask.
Support::CriticalSection& DriverWideSettingsLock()
{
    static Support::CriticalSection s_lock;
    return s_lock;
}

Support::CriticalSection& ProductInfoLock()
{
    static Support::CriticalSection s_lock;
    return s_lock;
}

ProductInfo& Info()
{
    static ProductInfo s_info;
    return s_info;
}

struct DriverWideSettings
{
    DSProductHelper::SettingsMap m_default{
        tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_DEFAULT)};
    DSProductHelper::SettingsMap m_turkishI{
        tavro_wstring::CaseInsensitiveComparator(tavro_wstring::CI_BEHAVIOUR_TURKISH_I)};
    // Set with release once both maps are filled; the maps never change after.
    std::atomic<bool> m_isLoaded{false};
};

DriverWideSettings& WideSettings()
{
    static DriverWideSettings s_settings;
    return s_settings;
}

// The registered value, read under the product lock.
const tavro_wstring& Registered(const tavro_wstring& in_didValue, const tavro_wstring ProductInfo::*in_member)
{
    if (!in_didValue.IsEmpty())
    {
        return in_didValue;
    }
    CriticalSectionLock lock(ProductInfoLock());
    return Info().*in_member;
}

tavro_wstring WithoutBlanks(const tavro_wstring& in_text)
{
    tavro_wstring text(in_text);
    return text.Replace(tavro_wstring(" "), tavro_wstring(""));
}

// The variable's name as the settings reader is told it: US case rules, so
// that one name results whatever the process's locale.
tavro_wstring EnvironmentVariableName(const tavro_wstring& in_postfix)
{
    tavro_wstring name = WithoutBlanks(DSProductHelper::GetVendorName()) + in_postfix;
    return name.ToUpper(tavro_wstring::LOCALE_US);
}

// The directory part of a path, empty without "/".
tavro_wstring DirectoryOf(const tavro_wstring& in_path)
{
    const int32_t slash = in_path.FindLast(tavro_wstring("/"));
    return (slash < 0) ? tavro_wstring("") : in_path.Substr(0, slash);
}

void RemoveEach(std::string& io_text, const char* in_characters)
{
    for (const char* character = in_characters; '\0' != *character; ++character)
    {
        Support::RemoveAll(io_text, *character);
    }
}

void LogProductLine(Support::ILogger& in_logger, bool in_toLog, const std::string& in_line)
{
    if (in_toLog)
    {
        in_logger.LogDebug(DS_LOG_NAMESPACE, CLASS_NAME, "LogProductInfo", "%s", in_line.c_str());
    }
    TAVRO_TRACE(3, "%s", in_line.c_str());
}

} // namespace

void DSProductHelper::SetProductInfo(const tavro_wstring& in_driverIDFileName,
                                     const tavro_wstring& in_driverName,
                                     const tavro_wstring& in_driverVersion,
                                     const std::string& in_productName,
                                     const wchar_t* in_configEnvVarPostfix,
                                     const wchar_t* in_configFileSuffix,
                                     const tavro_wstring& in_defaultVendorName)
{
    CriticalSectionLock lock(ProductInfoLock());
    if (tavro_wstring::CI_BEHAVIOUR_TURKISH_I == DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver())
    {
        Support::TavroSettingReader::OverrideKeyComparator(
            Support::TavroSettingReader::KEY_COMPARATOR_UNICODE_TURKISH_CI);
    }
    ProductInfo& info = Info();
    info.m_driverIDFileName = in_driverIDFileName;
    info.m_driverName = in_driverName;
    info.m_driverVersion = in_driverVersion;
    info.m_productName = in_productName;
    info.m_defaultVendorName = in_defaultVendorName;

    if (nullptr != in_configEnvVarPostfix && nullptr != in_configFileSuffix)
    {
        const tavro_wstring postfix(in_configEnvVarPostfix);
        const tavro_wstring suffix(in_configFileSuffix);
        GetDIDFilePath();
        OverrideIniFileLocation(postfix, suffix);
        Support::TavroSettingReader::SetConfigurationIniFile(GetConfigBranding(suffix));
        Support::TavroSettingReader::SetUnixConfigEnvVariable(EnvironmentVariableName(postfix));
        info.m_configEnvVarPostfix = postfix;
    }
}

const tavro_wstring& DSProductHelper::GetVendorName()
{
    return Registered(GetDriverIDValue(DID_VENDOR_NAME_KEY), &ProductInfo::m_defaultVendorName);
}

const tavro_wstring& DSProductHelper::GetDriverName()
{
    return Registered(GetDriverIDValue(DID_DRIVER_NAME_KEY), &ProductInfo::m_driverName);
}

const tavro_wstring& DSProductHelper::GetVersionNumber()
{
    return Registered(GetDriverIDValue(DID_VERSION_NUMBER_KEY), &ProductInfo::m_driverVersion);
}

std::string DSProductHelper::GetProductName()
{
    CriticalSectionLock lock(ProductInfoLock());
    return Info().m_productName;
}

const tavro_wstring& DSProductHelper::GetDriverIDValue(const tavro_wstring& in_key)
{
    // Once the process-wide file is read its path no longer matters, and the
    // settings readers ask for driver-ID values hundreds of times a connect.
    const DriverID* loaded = DriverID::GetLoadedInstance();
    return (nullptr != loaded) ? loaded->GetValue(in_key) : DriverID::GetDriverIDValue(GetDIDFilePath(), in_key);
}

bool DSProductHelper::GetDriverIDBooleanValue(const tavro_wstring& in_key, bool& out_value)
{
    // Made once: settings objects, several a connect, ask for their flags.
    static const tavro_wstring s_oneText("1");
    static const tavro_wstring s_trueText("true");
    static const tavro_wstring s_zeroText("0");
    static const tavro_wstring s_falseText("false");
    const tavro_wstring& value = GetDriverIDValue(in_key);
    if (value.IsEqual(s_oneText, false) || value.IsEqual(s_trueText, false))
    {
        out_value = true;
        return true;
    }
    if (value.IsEqual(s_zeroText, false) || value.IsEqual(s_falseText, false))
    {
        out_value = false;
        return true;
    }
    return false;
}

const tavro_wstring& DSProductHelper::GetDIDFilePath()
{
    CriticalSectionLock lock(ProductInfoLock());
    ProductInfo& info = Info();
    if (info.m_driverIDFilePath.IsEmpty())
    {
        info.m_driverIDFilePath = DSDirectoryUtils::GetDirectoryPath() + info.m_driverIDFileName;
    }
    return info.m_driverIDFilePath;
}

const tavro_wstring& DSProductHelper::GetDirectoryPath()
{
    return DSDirectoryUtils::GetDirectoryPath();
}

tavro_wstring DSProductHelper::GetConfigBranding(const tavro_wstring& in_suffix)
{
    tavro_wstring name = GetVendorName() + in_suffix;
    return name.ToLower(tavro_wstring::LOCALE_US);
}

tavro_wstring DSProductHelper::GetUnixEnvBranding(const tavro_wstring& in_postfix)
{
    return EnvironmentVariableName(in_postfix);
}

void DSProductHelper::OverrideIniFileLocation(const tavro_wstring& in_configEnvVarPostfix,
                                              const tavro_wstring& in_configFileSuffix)
{
    const std::string variable = GetUnixEnvBranding(in_configEnvVarPostfix).GetAsUTF8();
    const char* value = std::getenv(variable.c_str());
    if (nullptr != value && '\0' != value[0])
    {
        return;
    }
    // The driver directory ends in "/" already.
    const tavro_wstring candidate = DSDirectoryUtils::GetDirectoryPath() + GetConfigBranding(in_configFileSuffix);
    if (0 == access(candidate.GetAsUTF8().c_str(), R_OK))
    {
        CriticalSectionLock lock(ProductInfoLock());
        Info().m_foundConfigFilePath = candidate;
    }
}

namespace {

// The directory and name of the configuration file: the one the variable
// names, by the settings reader's rule, so that the driver-wide settings come
// from the file the driver's own settings (logging, memory) come from; while
// the variable is unset or empty, the file found beside the driver.
void LocateConfigurationFile(tavro_wstring& out_directory, tavro_wstring& out_fileName)
{
    const tavro_wstring fileName = Support::TavroSettingReader::GetConfigurationIniFile();
    CriticalSectionLock lock(ProductInfoLock());
    const std::string variable = EnvironmentVariableName(Info().m_configEnvVarPostfix).GetAsUTF8();
    if (!Support::TavroSettingReader::LocateFromVariable(std::getenv(variable.c_str()), fileName, out_directory,
                                                         out_fileName))
    {
        out_directory = DirectoryOf(Info().m_foundConfigFilePath);
        out_fileName = fileName;
    }
}

} // namespace

tavro_wstring DSProductHelper::GetDriverConfigPath()
{
    tavro_wstring directory;
    tavro_wstring fileName;
    LocateConfigurationFile(directory, fileName);
    return directory;
}

void DSProductHelper::LoadDriverWideSettings()
{
    DriverWideSettings& settings = WideSettings();
    try
    {
        tavro_wstring directory;
        tavro_wstring fileName;
        LocateConfigurationFile(directory, fileName);
        Support::ConfigurationReader reader(true);
        reader.LoadConfiguration(settings.m_default, directory, fileName, DRIVER_SECTION);
    }
    catch (const Support::ErrorException& e)
    {
        // An ill-formed file gives no driver-wide settings; the settings
        // reader reports it for the driver's own settings.
        TAVRO_TRACE(1, "Driver-wide settings not read: %s", e.ToString().GetAsUTF8().c_str());
        settings.m_default.clear();
    }
    settings.m_turkishI.insert(settings.m_default.begin(), settings.m_default.end());
}

const DSProductHelper::SettingsMap& DSProductHelper::GetDriverConfigurations(
    tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    DriverWideSettings& settings = WideSettings();
    if (!settings.m_isLoaded.load(std::memory_order_acquire))
    {
        CriticalSectionLock lock(DriverWideSettingsLock());
        if (!settings.m_isLoaded.load(std::memory_order_relaxed))
        {
            LoadDriverWideSettings();
            settings.m_isLoaded.store(true, std::memory_order_release);
        }
    }
    return (tavro_wstring::CI_BEHAVIOUR_TURKISH_I == in_behaviour) ? settings.m_turkishI : settings.m_default;
}

tavro_wstring DSProductHelper::GetDriverConfiguration(const tavro_wstring& in_key,
                                                      tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const SettingsMap& settings = GetDriverConfigurations(in_behaviour);
    const SettingsMap::const_iterator found = settings.find(in_key);
    return (settings.end() == found) ? tavro_wstring("") : found->second.GetWStringValue();
}

tavro_wstring DSProductHelper::GetLogFileNamePrefix()
{
    tavro_wstring name(GetDriverName());
    std::string prefix = name.ToLower(tavro_wstring::LOCALE_US).GetAsUTF8();
    RemoveEach(prefix, DS_ILLEGAL_FILE_NAME_CHARACTERS);
    RemoveEach(prefix, DS_WHITE_SPACE_CHARACTERS);
    return FromUTF8(prefix);
}

tavro_wstring DSProductHelper::GetStandardizedDriverLogFileName()
{
    const tavro_wstring& prefix = GetDriverIDValue(DID_DRIVER_LOG_FILE_NAME_PREFIX_KEY);
    return (prefix.IsEmpty() ? GetLogFileNamePrefix() : prefix) + tavro_wstring(".log");
}

tavro_wstring DSProductHelper::GetStandardizedConnectionLogFileName(uint64_t in_connectionNumber)
{
    const tavro_wstring& prefix = GetDriverIDValue(DID_CONNECTION_LOG_FILE_NAME_PREFIX_KEY);
    return (prefix.IsEmpty() ? GetLogFileNamePrefix() + tavro_wstring("_connection_") : prefix) +
           Support::NumberConverter::ConvertUInt64ToWString(in_connectionNumber) + tavro_wstring(".log");
}

tavro_wstring DSProductHelper::GetUserAgentString(const tavro_wstring& in_commentText,
                                                  const tavro_wstring& in_trailingText)
{
    const tavro_wstring& version = GetVersionNumber();
    tavro_wstring versionPart("");
    int32_t position = 0;
    const tavro_wstring major = version.Tokenize(position, VERSION_DELIMITER);
    if (position >= 0)
    {
        const tavro_wstring minor = version.Tokenize(position, VERSION_DELIMITER);
        if (position >= 0)
        {
            versionPart = major + VERSION_DELIMITER + minor;
        }
    }
    tavro_wstring agent = WithoutBlanks(GetDriverName()) + tavro_wstring("/") + versionPart + tavro_wstring(" (GPN:Tavro;");
    if (!in_commentText.IsEmpty())
    {
        agent += in_commentText;
    }
    agent += tavro_wstring(")");
    if (!in_trailingText.IsEmpty())
    {
        agent += in_trailingText;
    }
    return agent;
}

void DSProductHelper::LogProductInfo(Support::ILogger& in_logger)
{
    // The lines are made only when the log or the trace channel takes them.
    const bool toLog = in_logger.GetLogLevel() >= Support::LOG_DEBUG;
    if (!toLog && !tavro_trace_on())
    {
        return;
    }
    const bool readWrite = (GetDriverIDValue(DID_ACCESS_MODE_KEY) == tavro_wstring("rw"));
    LogProductLine(in_logger, toLog, "Vendor name: " + GetVendorName().GetAsUTF8());
    LogProductLine(in_logger, toLog, "Driver name: " + GetDriverName().GetAsUTF8());
    LogProductLine(in_logger, toLog, "Driver version: " + GetVersionNumber().GetAsUTF8());
    LogProductLine(in_logger, toLog, std::string("Driver is ") + (readWrite ? "read-write" : "read-only"));
    LogProductLine(in_logger, toLog,
                   Support::Platform::GetApplicationName().GetAsUTF8() + " loaded this 64-bit driver");
}

bool DSProductHelper::GetUseSystemTrustStoreDefaultSetting()
{
    return false;
}

bool DSProductHelper::GetCheckCertRevocationDefaultSetting()
{
    return false;
}

} // namespace DriverSupport
} // namespace Tavro
