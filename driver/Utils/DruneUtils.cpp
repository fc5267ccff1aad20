// Edition answers, discovery modes, the coercion of mechanism, transport and
// SSL, password decryption and the descriptors of the setting readers.
#include "driver/Utils/DruneUtils.h"

#include "driver/Core/DruneConstants.h"

#include "DriverIDKey.h"
#include "DriverSupport/DSEncryptionUtils.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/KeyName.h"
#include "Support/NumberConverter.h"
#include "Tools/trace.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

using DriverSupport::DSProductHelper;
using Support::tavro_wstring;
using ThriftExtension::TETransportMode;

namespace {

const char LOG_NAMESPACE[] = "Tavro::FerrowODBC";

// The driver-ID value, or null when the file or the name is missing.
const tavro_wstring* FindDriverIDValue(const char* in_name)
{
    const tavro_wstring& value = DSProductHelper::GetDriverIDValue(Support::KeyName(in_name));
    return (&value == &DriverSupport::DID_VAL_NOT_FOUND) ? nullptr : &value;
}

// Whether the driver-ID value is exactly "1".
bool IsDriverIDValueOne(const char* in_name)
{
    const tavro_wstring* value = FindDriverIDValue(in_name);
    static const tavro_wstring s_one("1");
    return (nullptr != value) && value->IsEqual(s_one, true);
}

bool IsDriverNameOci()
{
    static const tavro_wstring s_ociPart(" OCI ");
    return -1 != DSProductHelper::GetDriverName().Find(s_ociPart);
}

// The string column length the driver-ID file gives, read once.
Support::CriticalSection DID_VALUES_CRITICAL_SECTION;
int32_t s_cusDefaultStringColLen = 255;
bool s_isCusDefaultStringColLenRetrieved = false;

// A warning of the discovery-mode conversion, to the trace and the log.
void WarnDiscoveryMode(Support::ILogger& in_log, const char* in_class, const std::string& in_text)
{
    TAVRO_TRACE(2, "%s::ConvertStrToServiceDiscoveryMode: %s", in_class, in_text.c_str());
    if (in_log.GetLogLevel() >= Support::LOG_WARNING)
    {
        in_log.LogWarning(LOG_NAMESPACE, in_class, "ConvertStrToServiceDiscoveryMode", "%s", in_text.c_str());
    }
}

// The mode whose number ("0", "1", "2", as the key reference gives them) or
// name matches the text, or -1.
int32_t MatchDiscoveryModeName(const tavro_wstring& in_text, tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    for (int32_t mode = DRUNE_NO_SERVICE_DISCOVERY; mode < DRUNE_UNKNOWN_SERVICE_DISCOVERY; ++mode)
    {
        if (in_text.IsEqual(tavro_wstring(std::to_string(mode)), true) ||
            in_text.IsEqual(tavro_wstring(DRUNE_SERVICE_DISCOVERY_MODE_NAMES[mode]), in_behaviour))
        {
            return mode;
        }
    }
    return -1;
}

// How one AuthMech coerces SSL and the transport, and what it becomes. A
// mechanism may switch TLS on, never off: an application that asked for TLS
// must not find its credentials sent in the clear.
enum SslRule
{
    SSL_UNCHANGED,
    SSL_ON
};

struct MechanismRule
{
    SslRule m_ssl;
    // Transports kept as given, as bits 1 << mode; any other becomes the
    // mechanism's default transport.
    unsigned m_keptTransports;
    DruneAuthMechanism m_becomes;
};

constexpr unsigned BINARY = 1u << ThriftExtension::TE_TRANSPORT_BINARY;
constexpr unsigned SASL = 1u << ThriftExtension::TE_TRANSPORT_SASL;
constexpr unsigned HTTP = 1u << ThriftExtension::TE_TRANSPORT_HTTP;

const MechanismRule MECHANISM_RULES[DRUNE_AUTH_MECH_COUNT] = {
    {SSL_UNCHANGED, BINARY | HTTP, DRUNE_AM_NO_AUTHENTICATION},
    {SSL_UNCHANGED, SASL | HTTP, DRUNE_AM_KERBEROS},
    {SSL_UNCHANGED, SASL, DRUNE_AM_USER_NAME},
    {SSL_UNCHANGED, BINARY | SASL | HTTP, DRUNE_AM_USER_NAME_AND_PASSWORD},
    {SSL_ON, SASL, DRUNE_AM_USER_NAME_AND_PASSWORD},
    {SSL_UNCHANGED, HTTP, DRUNE_AM_HDINSIGHT_EMULATOR},
    {SSL_ON, HTTP, DRUNE_AM_HDINSIGHT_SERVICE},
    {SSL_UNCHANGED, HTTP, DRUNE_AM_USER_NAME_AND_PASSWORD},
    {SSL_ON, HTTP, DRUNE_AM_USER_NAME_AND_PASSWORD},
    {SSL_UNCHANGED, HTTP, DRUNE_AM_KERBEROS},
    {SSL_ON, HTTP, DRUNE_AM_KERBEROS},
    {SSL_UNCHANGED, HTTP, DRUNE_AM_OAUTH},
    {SSL_UNCHANGED, HTTP, DRUNE_AM_SAML},
    {SSL_UNCHANGED, SASL, DRUNE_AM_MAPR_SASL}};

} // namespace

uint16_t DruneUtils::GetBrandingSpecificDefaultAuthMech()
{
    const tavro_wstring* value = FindDriverIDValue("dsn-auth-mech");
    if ((nullptr != value) && !value->IsEmpty())
    {
        try
        {
            const uint16_t mechanism =
                Support::NumberConverter::ConvertStringToUInt16(value->GetAsUTF8().c_str(), true);
            return (mechanism < DRUNE_AUTH_MECH_COUNT) ? mechanism : static_cast<uint16_t>(DRUNE_AM_USER_NAME);
        }
        catch (const Support::ErrorException&)
        {
            return DRUNE_AM_USER_NAME;
        }
    }
    return static_cast<uint16_t>(IsDriverNameOci() ? DRUNE_AM_NO_AUTHENTICATION : DRUNE_AM_USER_NAME);
}

bool DruneUtils::GetBrandingSpecificBooleanSetting(const tavro_wstring& in_name, bool& out_value)
{
    return DSProductHelper::GetDriverIDBooleanValue(in_name, out_value);
}

bool DruneUtils::IsOciDriver()
{
    return IsDriverNameOci();
}

int32_t DruneUtils::GetDefaultStringColumnLengthDefault()
{
    Support::CriticalSectionLock lock(DID_VALUES_CRITICAL_SECTION);
    if (!s_isCusDefaultStringColLenRetrieved)
    {
        const tavro_wstring* value = FindDriverIDValue("default-string-column-length");
        if ((nullptr != value) && !value->IsEmpty())
        {
            try
            {
                s_cusDefaultStringColLen = Support::NumberConverter::ConvertStringToInt32(
                    value->GetAsAnsiString(tavro_wstring::s_appCharEncoding), true);
            }
            catch (const Support::ErrorException&)
            {
                // An unusable value leaves the default.
            }
        }
        s_isCusDefaultStringColLenRetrieved = true;
    }
    return s_cusDefaultStringColLen;
}

bool DruneUtils::IsSuppressServiceDiscoveryMode()
{
    // The name is spelled so in shipped driver-ID files.
    return IsDriverIDValueOne("supress-service-discovery");
}

bool DruneUtils::IsSuppressQLSDServiceDiscovery()
{
    return IsSuppressServiceDiscoveryMode() || IsDriverIDValueOne("suppress-qlsd");
}

bool DruneUtils::IsSupportMaprSASL()
{
    return IsDriverIDValueOne("support-maprsasl");
}

bool DruneUtils::IsSupportOAuthClientCredentialsAuthMechs()
{
    return IsDriverIDValueOne("support-oauth-client-credentials");
}

DruneServiceDiscoveryMode
DruneUtils::ConvertStrToServiceDiscoveryMode(const tavro_wstring& in_text, Support::ILogger& in_log,
                                             tavro_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const char* defaultName = DRUNE_SERVICE_DISCOVERY_MODE_NAMES[DRUNE_NO_SERVICE_DISCOVERY];
    int32_t candidate = -1;
    try
    {
        candidate = MatchDiscoveryModeName(in_text, in_behaviour);
    }
    catch (Support::ErrorException& e)
    {
        WarnDiscoveryMode(in_log, "DruneUtils",
                          "Error occurred while converting " + in_text.GetAsUTF8() +
                              " to a Service Discovery Mode. Error detail: " +
                              DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8());
    }
    catch (...)
    {
        WarnDiscoveryMode(in_log, "FOUtils",
                          "Unknown error occurred while converting " + in_text.GetAsUTF8() +
                              " to a Service Discovery Mode.");
    }
    if (-1 == candidate)
    {
        WarnDiscoveryMode(in_log, "FOUtils",
                          "Unable to derive Service Discovery Mode from value \"" + in_text.GetAsUTF8() +
                              "\". Using default Service Discovery Mode \"" + defaultName + "\".");
        candidate = DRUNE_NO_SERVICE_DISCOVERY;
    }
    if (IsSupportServiceDiscoveryMode(candidate))
    {
        return static_cast<DruneServiceDiscoveryMode>(candidate);
    }
    WarnDiscoveryMode(in_log, "FOUtils",
                      std::string("Service discovery mode \"") + DRUNE_SERVICE_DISCOVERY_MODE_NAMES[candidate] +
                          "\" not supported. Using \"" + defaultName + "\" instead.");
    return DRUNE_NO_SERVICE_DISCOVERY;
}

bool DruneUtils::IsSupportServiceDiscoveryMode(int32_t in_mode)
{
    if (DRUNE_NO_SERVICE_DISCOVERY == in_mode)
    {
        return true;
    }
    if (IsSuppressServiceDiscoveryMode())
    {
        return false;
    }
    const tavro_wstring* listed = FindDriverIDValue("supported-service-discovery-modes");
    if (nullptr != listed)
    {
        // Items are not trimmed: " QLSD" names no mode.
        std::vector<std::string> items;
        ExtractCommaSeparatedList(listed->GetAsUTF8(), items, false);
        // "Unknown" names no mode that could be listed.
        const std::string name = GetServiceDiscoveryModeName(in_mode);
        const bool known = name != DRUNE_SERVICE_DISCOVERY_MODE_NAMES[DRUNE_UNKNOWN_SERVICE_DISCOVERY];
        return known && (items.end() != std::find(items.begin(), items.end(), name));
    }
    // With no list, both modes the driver builds are offered: a product
    // without a driver-ID file reaches ZooKeeper as its key reference says.
    if (DRUNE_ZOOKEEPER_SERVICE_DISCOVERY == in_mode)
    {
        return true;
    }
    return (DRUNE_QLSD_SERVICE_DISCOVERY == in_mode) && !IsSuppressQLSDServiceDiscovery();
}

void DruneUtils::RectifyServiceDiscoveryModeBasedOnDriverBranding(int32_t& io_mode)
{
    if (IsSuppressServiceDiscoveryMode())
    {
        io_mode = DRUNE_NO_SERVICE_DISCOVERY;
    }
}

void DruneUtils::RectifyConnectionSettings(const DruneServerType& in_serverType, DruneAuthMechanism& io_authMech,
                                           TETransportMode& io_transport, bool& io_ssl)
{
    // Callers pass 0-13; anything else is left as it is rather than read
    // past the table.
    if ((io_authMech < 0) || (io_authMech >= DRUNE_AUTH_MECH_COUNT))
    {
        return;
    }
    const MechanismRule& rule = MECHANISM_RULES[io_authMech];
    if (DRUNE_DFI_SERVER == in_serverType)
    {
        io_ssl = true;
        io_transport = ThriftExtension::TE_TRANSPORT_HTTP;
    }
    else
    {
        if (SSL_UNCHANGED != rule.m_ssl)
        {
            io_ssl = (SSL_ON == rule.m_ssl);
        }
        const bool known = (io_transport >= ThriftExtension::TE_TRANSPORT_BINARY) &&
                           (io_transport <= ThriftExtension::TE_TRANSPORT_HTTP);
        if (!known || (0 == (rule.m_keptTransports & (1u << io_transport))))
        {
            io_transport = static_cast<TETransportMode>(DRUNE_AM_DEFAULT_TT[io_authMech]);
        }
    }
    io_authMech = rule.m_becomes;
}

void DruneUtils::RemapHDInsightAuthMechs(DruneAuthMechanism& io_authMech)
{
    if ((DRUNE_AM_HDINSIGHT_EMULATOR == io_authMech) || (DRUNE_AM_HDINSIGHT_SERVICE == io_authMech))
    {
        io_authMech = DRUNE_AM_USER_NAME_AND_PASSWORD;
    }
}

bool DruneUtils::DecryptPassword(std::string& io_text, const std::string& in_key)
{
    if (!io_text.empty())
    {
        std::string plain;
        DriverSupport::DSEncryptionUtils::DecryptFromHex(io_text, plain, GetEncryptionProps(), in_key);
        io_text.swap(plain);
    }
    return true;
}

const DriverSupport::DSEncryptionProperties& DruneUtils::GetEncryptionProps()
{
    // The marker texts are the driver's own and not secret; the key material
    // is the build's.
    static const DriverSupport::DSEncryptionProperties properties("FERRO_", "_", "_",
                                                                  DriverSupport::ENCRYPTED_SETTING_PASSPHRASE,
                                                                  DriverSupport::ENCRYPTED_SETTING_SALT, 1, false);
    return properties;
}

const DriverSupport::DSUidPwdProperties& DruneUtils::GetUidPwdProps()
{
    static const DriverSupport::DSUidPwdProperties properties(GetEncryptionProps(), tavro_wstring("UID"),
                                                              tavro_wstring("PWD"), tavro_wstring("EncryptedPWD"), true,
                                                              tavro_wstring(""), nullptr);
    return properties;
}

const DriverSupport::DSHttpProxyProperties& DruneUtils::GetHttpProxyProps()
{
    static const DriverSupport::DSHttpProxyProperties properties(
        GetEncryptionProps(), tavro_wstring("UseProxy"), tavro_wstring("ProxyHost"), tavro_wstring("ProxyPort"),
        tavro_wstring("ProxyUID"), tavro_wstring("ProxyPWD"), tavro_wstring("ProxyEncryptedPWD"), false, false);
    return properties;
}

namespace {

const DriverSupport::DSUidPwdProperties& ClientPrivateKeyProps()
{
    static const DriverSupport::DSUidPwdProperties properties(
        DruneUtils::GetEncryptionProps(), true, false, tavro_wstring("ClientPrivateKey"),
        tavro_wstring("ClientPrivateKeyPWD"), tavro_wstring("EncryptedClientPrivateKeyPWD"), tavro_wstring(""),
        nullptr);
    return properties;
}

} // namespace

const DriverSupport::DSSSLProperties& DruneUtils::GetSslProps()
{
    static const DriverSupport::DSSSLProperties properties(&ClientPrivateKeyProps(), tavro_wstring(""), nullptr, true,
                                                           false, false, false);
    return properties;
}

const DriverSupport::DSUidPwdProperties& DruneUtils::GetQlsdUidPwdProps()
{
    static const DriverSupport::DSUidPwdProperties properties(GetEncryptionProps(), tavro_wstring("UID"),
                                                              tavro_wstring("PWD"), tavro_wstring("EncryptedPWD"), true,
                                                              tavro_wstring("QLSD_"), &GetUidPwdProps());
    return properties;
}

const DriverSupport::DSSSLProperties& DruneUtils::GetQlsdSslProps()
{
    // A null fallback prefix: each prefixed key falls back to the plain key.
    static const tavro_wstring fallbackPrefix;
    static const DriverSupport::DSSSLProperties properties(nullptr, tavro_wstring("QLSD_"), &fallbackPrefix, false,
                                                           false, false, false);
    return properties;
}

} // namespace Drune
} // namespace Tavro
