// The OCI part of the transport settings: the keys, the profile of the OCI
// configuration file, the security-token file and the private-key file.
#include "ThriftExtension/TEConnectionUtils.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TEUtils.h"

#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/AutoPtr.h"
#include "Support/BinaryFile.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/tools.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cinttypes>
#include <memory>

namespace Tavro {
namespace ThriftExtension {

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::IniFileConfigurationReader;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "TEConnectionUtils";
const char* const ENV_VAR_OCI_CLI_CONFIG_FILE = "OCI_CLI_CONFIG_FILE";
const char* const DEFAULT_PROFILE = "DEFAULT";
const char* const DEFAULT_CONFIG_FILE = "oci/config";
const char* const REGION_PLACEHOLDER = "{region}";
// The identity service's per-region hosts: settings, with these defaults.
const char* const DEFAULT_SIGN_IN_HOST = "login.{region}.oraclecloud.com";
const char* const DEFAULT_AUTHENTICATION_HOST = "auth.{region}.oraclecloud.com";
const char* const AUTHORIZE_PATH = "/v1/oauth2/authorize";
const char* const REFRESH_PATH = "/v1/authentication/refresh";
const size_t TOKEN_READ_CHUNK = 65535;

// The region of a data-flow host: between "dataflowclusters." and ".oci".
std::string RegionFromHost(const std::string& in_host)
{
    static const std::string CLUSTERS = "dataflowclusters.";
    const size_t clusters = in_host.find(CLUSTERS);
    const size_t oci = in_host.find(".oci");
    if (std::string::npos == clusters || std::string::npos == oci || oci <= clusters)
    {
        ThrowTEError("TECouldNotExtractOCIRegion", {in_host, "OCIRegion"});
    }
    const size_t start = clusters + CLUSTERS.size();
    return (oci > start) ? in_host.substr(start, oci - start) : std::string();
}

std::string EndpointFor(std::string in_hostPattern, const std::string& in_region, const char* in_path)
{
    const std::string placeholder = REGION_PLACEHOLDER;
    const size_t at = in_hostPattern.find(placeholder);
    if (std::string::npos != at)
    {
        in_hostPattern.replace(at, placeholder.size(), in_region);
    }
    return "https://" + in_hostPattern + in_path;
}

// The section of the file at the path, or else under the home directory's
// "/.": nowhere else (no system-wide copy).
bool LoadProfile(const std::string& in_path, const std::string& in_profile,
                 IniFileConfigurationReader::ConfigurationMap& out_profile)
{
    IniFileConfigurationReader reader(false);
    const tavro_wstring section(in_profile);
    if (reader.LoadConfigurationFromPath(out_profile, tavro_wstring(in_path), &section))
    {
        return true;
    }
    const char* home = nullptr;
    tavro_getenv(&home, nullptr, "HOME");
    return reader.LoadConfigurationFromPath(out_profile,
                                            tavro_wstring(std::string(home ? home : "") + "/." + in_path), &section);
}

std::string ProfileValue(const IniFileConfigurationReader::ConfigurationMap& in_profile, const char* in_key)
{
    const auto entry = in_profile.find(tavro_wstring(in_key));
    return (in_profile.end() == entry) ? std::string() : entry->second.GetWStringValue().GetAsUTF8();
}

void CopyProfile(const IniFileConfigurationReader::ConfigurationMap& in_profile, TEOCISettings& io_settings)
{
    struct Field
    {
        const char* m_key;
        std::string TEOCISettings::*m_field;
    };
    static const Field ALWAYS_COPIED[] = {
        {"user", &TEOCISettings::m_user},
        {"fingerprint", &TEOCISettings::m_fingerprint},
        {"tenancy", &TEOCISettings::m_tenancy},
        {"key_file", &TEOCISettings::m_keyFile},
        {"security_token_file", &TEOCISettings::m_securityTokenFile},
    };
    for (const Field& field : ALWAYS_COPIED)
    {
        if (in_profile.count(tavro_wstring(field.m_key)))
        {
            io_settings.*field.m_field = ProfileValue(in_profile, field.m_key);
        }
    }
    if (io_settings.m_region.empty())
    {
        io_settings.m_region = ProfileValue(in_profile, "region");
    }
    if (io_settings.m_keyFilePassPhrase.m_password.empty())
    {
        io_settings.m_keyFilePassPhrase.m_password = ProfileValue(in_profile, "pass_phrase");
    }
}

// Trailing CR, LF and blanks: a token file's line end would end up in the
// signed Authorization header.
void StripLineEnd(std::string& io_token)
{
    const size_t last = io_token.find_last_not_of(" \t\r\n");
    io_token.resize((std::string::npos == last) ? 0 : last + 1);
}

} // namespace

void TEConnectionUtils::ReadOCISettings(const std::string& in_host, const SettingsMap& in_settings,
                                        TESettings& io_settings, const DSConnectionSettingProperties& in_properties,
                                        const DriverSupport::DSEncryptionProperties& in_encryption,
                                        Support::ILogger& in_logger)
{
    TELogLines log(&in_logger, CLASS_NAME, "ReadOCISettings");
    log.Entrance();
    TEOCISettings& oci = io_settings.m_ociSettings;
    Support::ILogger* logger = &in_logger;
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCIRegion"), in_settings, oci.m_region, false, logger,
                                             in_properties);
    DSConnectionUtils::ReadUInt64Setting(tavro_wstring("OCITokenRefreshBuffer"), in_settings, oci.m_tokenRefreshBuffer,
                                         false, logger, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("OCIIgnoreDriverNoPrompt"), in_settings,
                                          oci.m_ignoreDriverNoPrompt, false, logger, in_properties);
    DSConnectionUtils::ReadInt32Setting(tavro_wstring("OCIWebServerTimeout"), in_settings, oci.m_webServerTimeout,
                                        false, logger, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("OCIWebServerTimeoutTakesPrecedence"), in_settings,
                                          oci.m_webServerTimeoutTakesPrecedence, false, logger, in_properties);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCIConfigFile"), in_settings, oci.m_configFile, false,
                                             logger, in_properties);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCIProfile"), in_settings, oci.m_profile, false, logger,
                                             in_properties);
    {
        std::unique_ptr<DriverSupport::DSUidPwdProperties> passPhrase(
            TEUtils::GetOCIPrivateKeyFilePassPhraseProps(in_encryption));
        DSConnectionUtils::ReadUidPwdConnectionSettings(in_settings, oci.m_keyFilePassPhrase, logger, *passPhrase,
                                                        in_properties);
    }
    DSConnectionUtils::ReadUInt64Setting(tavro_wstring("OCIMaxTokenSize"), in_settings, oci.m_maxTokenSize, false,
                                         logger, in_properties);
    ReadSettingsFromOciConfigFile(oci, in_logger);
    if (oci.m_region.empty())
    {
        oci.m_region = RegionFromHost(in_host);
    }
    std::string signInHost = DEFAULT_SIGN_IN_HOST;
    std::string authenticationHost = DEFAULT_AUTHENTICATION_HOST;
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCISignInHost"), in_settings, signInHost, false, logger,
                                             in_properties);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCIAuthenticationHost"), in_settings, authenticationHost,
                                             false, logger, in_properties);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCIAuthURL"), in_settings, oci.m_authUrl, false, logger,
                                             in_properties);
    if (oci.m_authUrl.empty())
    {
        oci.m_authUrl = EndpointFor(signInHost, oci.m_region, AUTHORIZE_PATH);
    }
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("OCITokenRefreshURL"), in_settings, oci.m_tokenRefreshUrl,
                                             false, logger, in_properties);
    if (oci.m_tokenRefreshUrl.empty())
    {
        oci.m_tokenRefreshUrl = EndpointFor(authenticationHost, oci.m_region, REFRESH_PATH);
    }
    ReadOCITokenFile(oci, in_logger);
    ReadOCIPrivateKeyFile(oci, in_logger);
    const bool hasApiKey = !oci.m_user.empty() && !oci.m_tenancy.empty() && !oci.m_fingerprint.empty();
    if (oci.m_keyPair.Get() == nullptr || (oci.GetToken().empty() && !hasApiKey))
    {
        log.Info("Could not get credentials from the config file. Enabling the browser-based authentication flow to "
                 "get the token.");
        oci.m_isBrowserAuthNeeded = true;
    }
    io_settings.m_isEnableWebServerSocketBindRetry = true;
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("EnableWebServerSocketBindRetry"), in_settings,
                                          io_settings.m_isEnableWebServerSocketBindRetry, false, logger, in_properties);
}

void TEConnectionUtils::ReadSettingsFromOciConfigFile(TEOCISettings& io_settings, Support::ILogger& in_logger)
{
    TELogLines log(&in_logger, CLASS_NAME, "ReadSettingsFromOciConfigFile");
    log.Entrance();
    std::string profile = io_settings.m_profile;
    if (profile.empty())
    {
        profile = DEFAULT_PROFILE;
        log.Debug("Using the DEFAULT profile.");
    }
    else
    {
        log.Debug("Using the %s profile specified by the user.", profile.c_str());
    }
    IniFileConfigurationReader::ConfigurationMap values;
    const auto loadNamed = [&](const std::string& in_path) {
        if (LoadProfile(in_path, profile, values))
        {
            log.Debug("Successfully read the profile %s from the config file %s.", profile.c_str(), in_path.c_str());
        }
        else
        {
            log.Debug("Unable to open the config file %s.", in_path.c_str());
        }
    };
    if (!io_settings.m_configFile.empty())
    {
        loadNamed(io_settings.m_configFile);
    }
    else if (LoadProfile(DEFAULT_CONFIG_FILE, profile, values) && !values.empty())
    {
        log.Debug("Successfully read the profile %s from the default config file %s in the user's home directory.",
                  profile.c_str(), DEFAULT_CONFIG_FILE);
    }
    else
    {
        log.Debug("Unable to read the profile %s from the default config file %s in the user's home directory.",
                  profile.c_str(), DEFAULT_CONFIG_FILE);
        const std::string fallback = ReadEnvVar(tavro_wstring(ENV_VAR_OCI_CLI_CONFIG_FILE), in_logger).GetAsUTF8();
        if (fallback.empty())
        {
            log.Debug("The environment variable %s is not defined or the value is an empty string.",
                      ENV_VAR_OCI_CLI_CONFIG_FILE);
        }
        else
        {
            loadNamed(fallback);
        }
    }
    CopyProfile(values, io_settings);
}

void TEConnectionUtils::ReadOCITokenFile(TEOCISettings& io_settings, Support::ILogger& in_logger)
{
    TELogLines log(&in_logger, CLASS_NAME, "ReadOCITokenFile");
    log.Entrance();
    const std::string& path = io_settings.m_securityTokenFile;
    if (path.empty())
    {
        log.Debug("No security token file available.");
        return;
    }
    try
    {
        Support::BinaryFile file(tavro_wstring(path), Support::OPENMODE_READONLY, &in_logger, true);
        std::string buffer;
        size_t length = 0;
        while (true)
        {
            if (buffer.size() - length < TOKEN_READ_CHUNK)
            {
                buffer.resize(buffer.size() + TOKEN_READ_CHUNK);
            }
            const int64_t read = file.Read(&buffer[length], static_cast<int64_t>(buffer.size() - length));
            if (read <= 0)
            {
                break;
            }
            length += static_cast<size_t>(read);
            if (length > io_settings.m_maxTokenSize)
            {
                log.Debug("The size of the token in the security token file %s exceeds the max token size %" PRIu64
                          ".",
                          path.c_str(), io_settings.m_maxTokenSize);
                return;
            }
        }
        buffer.resize(length);
        StripLineEnd(buffer);
        io_settings.m_tokenExpiry = TEUtils::RetriveOCITokenExpiry(buffer);
        io_settings.SetToken(buffer);
    }
    catch (Support::ErrorException& e)
    {
        log.Debug("An error occurred while attempting to read the token from the security token file %s. Error "
                  "detail: %s",
                  path.c_str(), DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
    }
    catch (...)
    {
        log.Debug("An unknown error occurred while attempting to read the token from the security token file %s.",
                  path.c_str());
    }
}

void TEConnectionUtils::ReadOCIPrivateKeyFile(TEOCISettings& io_settings, Support::ILogger& in_logger)
{
    TELogLines log(&in_logger, CLASS_NAME, "ReadOCIPrivateKeyFile");
    log.Entrance();
    const std::string& path = io_settings.m_keyFile;
    if (path.empty())
    {
        log.Debug("No private key file available.");
        return;
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_file()), &BIO_free);
    if (!bio || BIO_read_filename(bio.get(), path.c_str()) <= 0)
    {
        log.Warning("Failed to BIO_read_filename for %s: %s", path.c_str(), TEUtils::GetOpenSSLErrorMessage().c_str());
        return;
    }
    std::string passPhrase = io_settings.m_keyFilePassPhrase.m_password;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, &passPhrase[0]);
    if (nullptr == key)
    {
        log.Warning("Failed to PEM_read_bio_RSAPrivateKey: %s", TEUtils::GetOpenSSLErrorMessage().c_str());
        return;
    }
    Support::SharedPtr<TEAutoEVPPKey> holder(new TEAutoEVPPKey(key));
    if (EVP_PKEY_RSA != EVP_PKEY_get_base_id(key))
    {
        log.Warning("Failed to assign RSA: %s", "the private key is not an RSA key");
        return;
    }
    io_settings.m_keyPair = holder;
}

tavro_wstring TEConnectionUtils::ReadEnvVar(const tavro_wstring& in_name, Support::ILogger& in_logger)
{
    TELogLines log(&in_logger, CLASS_NAME, "ReadEnvVar");
    log.Entrance();
    const std::string name = in_name.GetAsAnsiString(tavro_wstring::s_appCharEncoding.load());
    const char* value = nullptr;
    if (nullptr == tavro_getenv(&value, nullptr, name.c_str()) || nullptr == value)
    {
        log.Debug("Unable to read the environment variable %s.", name.c_str());
        return tavro_wstring();
    }
    log.Debug("Value read for the environment variable %s is: %s", name.c_str(), value);
    return tavro_wstring(std::string(value));
}

} // namespace ThriftExtension
} // namespace Tavro
