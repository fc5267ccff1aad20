/*
 * Turns the JSON text of one HiveServer2 registry record into connection settings. Parsing first
 * looks for an active endpoint, then takes the host and the port that belongs to the record's
 * transport mode. Only when m_zkSettingsTakePrecedence is set do the helpers also overwrite
 * transport, authentication, Kerberos names and TLS, in that order, all through the one
 * DruneSettings they are handed. The emulated record is built with the same member names, so it
 * can go through the same parsing.
 */
#include "driver/HiveClient/DruneZooKeeperParser.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneEnums.h"
#include "driver/Core/DruneSettings.h"
#include "DruneDiscoveryJson.h"

#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "ThriftExtension/TEUtils.h"

#include <rapidjson/document.h>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;
using namespace DiscoveryJson;

const char* const DruneZooKeeperParser::EMULATED_HOST = "zk-emulated-hs2.ferrow.test";

namespace {

const char CLASS_NAME[] = "FODruneZooKeeperParser";
// The helpers log under this name too, so their lines appear as coming from the public parsing
// method.
const char FUNCTION[] = "ParseActivePassiveHAInstance";

const char INTERNAL[] = "internal";
const char API[] = "api";
const char ACTIVE_ENDPOINT[] = "activeEndpoint";
const char TRANSPORT_MODE[] = "hive.server2.transport.mode";
const char AUTHENTICATION[] = "hive.server2.authentication";
const char BIND_HOST[] = "hive.server2.thrift.bind.host";
const char BINARY_PORT[] = "hive.server2.thrift.port";
const char HTTP_PORT[] = "hive.server2.thrift.http.port";
const char HTTP_PATH[] = "hive.server2.thrift.http.path";
const char PRINCIPAL[] = "hive.server2.authentication.kerberos.principal";
const char USE_SSL[] = "hive.server2.use.SSL";

const char ANONYMOUS_USER[] = "anonymous";
const char DEFAULT_ANONYMOUS_PWD[] = "guestpass";

// A missing member returns false and leaves out_value as it was, so callers can tell "not given"
// from an empty string.
bool OptionalString(const rapidjson::Value& in_object, const char* in_name, std::string& out_value)
{
    const rapidjson::Value* value = FindMember(in_object, in_name);
    if (nullptr == value)
    {
        return false;
    }
    out_value = StringOf(*value, in_name);
    return true;
}

// The result refers into the parsed document and is valid only while that document lives. Only the
// first entry of the array is looked at.
const rapidjson::Value& FirstInternalEndpoint(const rapidjson::Value& in_record)
{
    const rapidjson::Value& internal = RequireMember(in_record, INTERNAL);
    // Type and emptiness are tested before the index is used, because rapidjson's operator[]
    // requires an array with an element at that position.
    if (!internal.IsArray() || internal.Empty() || !internal[0].IsObject())
    {
        ThrowDrune("DruneDiscoveryInvalidMember", {INTERNAL, "it is not a non-empty array of objects"});
    }
    return internal[0];
}

// The password user-name-only sign-in sends: the driver-wide "AnonymousPWD".
std::string AnonymousPassword(Support::ILogger& in_log)
{
    return DriverSupport::DSConnectionUtils::ReadDriverWideOnly("AnonymousPWD", DEFAULT_ANONYMOUS_PWD, &in_log);
}

// Both values lead to the PLAIN mechanism. The match is exact and case-sensitive.
bool IsPlainAuthentication(const std::string& in_authentication)
{
    return "NONE" == in_authentication || "LDAP" == in_authentication;
}

// NOSASL selects the bare binary transport and returns with mechanism and credentials unchanged.
// Any other value selects SASL, but only NONE, LDAP and KERBEROS set the mechanism; with CUSTOM,
// for example, the connection's own mechanism stays.
void TakeBinarySettings(const std::string& in_authentication, DruneSettings& io_settings, Support::ILogger& in_log)
{
    if ("NOSASL" == in_authentication)
    {
        io_settings.m_transportMode = ThriftExtension::TE_TRANSPORT_BINARY;
        return;
    }
    io_settings.m_transportMode = ThriftExtension::TE_TRANSPORT_SASL;
    if (IsPlainAuthentication(in_authentication))
    {
        io_settings.m_saslAuthMech = ThriftExtension::TE_SASL_PLAIN;
        // User and password are filled in independently: a connection with a user but no password
        // keeps its user and gets the driver-wide password.
        if (io_settings.m_uid.empty())
        {
            io_settings.m_uid = ANONYMOUS_USER;
        }
        if (io_settings.m_pwd.empty())
        {
            io_settings.m_pwd = AnonymousPassword(in_log);
        }
    }
    else if ("KERBEROS" == in_authentication)
    {
        io_settings.m_saslAuthMech = ThriftExtension::TE_SASL_KERBEROS;
    }
}

void TakeHttpSettings(const rapidjson::Value& in_record, const std::string& in_authentication,
                      DruneSettings& io_settings, Support::ILogger& in_log)
{
    io_settings.m_transportMode = ThriftExtension::TE_TRANSPORT_HTTP;
    std::string path;
    // The record's path is given a leading slash, so "cliservice" becomes "/cliservice". Without
    // the member the configured path stays.
    if (OptionalString(in_record, HTTP_PATH, path))
    {
        io_settings.m_httpPath = "/" + path;
    }
    if (IsPlainAuthentication(in_authentication))
    {
        io_settings.m_saslAuthMech = ThriftExtension::TE_SASL_PLAIN;
        io_settings.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_BASIC;
        // Here the defaults go only into the header credential; m_uid and m_pwd stay empty, unlike
        // in the binary case. With no user and the password "x", the text to encode is
        // "anonymous:x".
        std::string credential = (io_settings.m_uid.empty() ? std::string(ANONYMOUS_USER) : io_settings.m_uid) + ":" +
                                 (io_settings.m_pwd.empty() ? AnonymousPassword(in_log) : io_settings.m_pwd);
        // Encodes in place: credential holds the Base64 text afterwards.
        ThriftExtension::TEUtils::EncodeBase64(credential);
        io_settings.m_basicAuthCredentials = credential;
    }
    else if ("KERBEROS" == in_authentication)
    {
        io_settings.m_saslAuthMech = ThriftExtension::TE_SASL_KERBEROS;
        io_settings.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_NEGOTIATE;
    }
}

// Runs after the transport helpers and for both transports. The mechanism is set before the
// principal is examined, so a malformed principal still selects Kerberos and leaves the service,
// host and realm names of the connection in place.
void TakeKerberosPrincipal(const rapidjson::Value& in_record, DruneSettings& io_settings, Support::ILogger& in_log)
{
    io_settings.m_authMech = DRUNE_AM_KERBEROS;
    io_settings.m_saslAuthMech = ThriftExtension::TE_SASL_KERBEROS;
    const std::string principal = RequireString(in_record, PRINCIPAL);
    const size_t slash = principal.find('/');
    const size_t at = principal.find('@');
    // The order test also protects the length computed below: with '@' before '/', the unsigned
    // subtraction would wrap around.
    if (std::string::npos == slash || std::string::npos == at || at < slash)
    {
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Wrong format of Kerberos Principal: \"%s\" : \"%s\"",
                          PRINCIPAL, principal.c_str());
        return;
    }
    // For "hive/_HOST@REALM" slash is 4 and at is 10: the service is "hive", the host is the 5
    // characters from index 5, "_HOST", and the realm starts at index 11.
    io_settings.m_krbServiceName = principal.substr(0, slash);
    io_settings.m_krbHostFQDN = principal.substr(slash + 1, at - slash - 1);
    io_settings.m_krbRealm = principal.substr(at + 1);
}

// Registry records can be written by others than the server: they may ask
// for TLS, but never take away the TLS the connection asked for.
void TakeTlsSetting(const rapidjson::Value& in_record, DruneSettings& io_settings, Support::ILogger& in_log)
{
    std::string useSsl;
    if (!OptionalString(in_record, USE_SSL, useSsl))
    {
        return;
    }
    if ("true" == useSsl)
    {
        io_settings.m_isSSL = true;
        // A certificate file already configured wins; the bundled one is only the fallback.
        if (io_settings.m_trustedCerts.empty())
        {
            io_settings.m_trustedCerts = DriverSupport::DSProductHelper::GetDirectoryPath().GetAsUTF8() + "cacerts.pem";
        }
    }
    else if ("false" == useSsl)
    {
        if (io_settings.m_isSSL)
        {
            in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                              "The ZooKeeper record says \"%s\" : \"false\"; the connection keeps the SSL it asked for.",
                              USE_SSL);
        }
    }
    else
    {
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Unrecognized option: \"%s\" : \"%s\"", USE_SSL,
                          useSsl.c_str());
    }
}

} // namespace

bool DruneZooKeeperParser::ParseActivePassiveHAInstance(char* in_record, DruneSettings& io_settings,
                                                        Support::ILogger& in_log)
{
    // Logged before parsing, since parsing in place overwrites the buffer.
    in_log.LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Parsing node: %s", in_record);
    rapidjson::Document record;
    // Strings are decoded inside the caller's buffer and the document points into it, so in_record
    // must be writable, null-terminated and alive as long as record is used.
    record.ParseInsitu(in_record);
    CheckParsed(record);
    if (ACTIVE_ENDPOINT != RequireString(FirstInternalEndpoint(record), API))
    {
        in_log.LogTrace(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Not an active endpoint, skip parsing it");
        return false;
    }
    const std::string transportMode = RequireString(record, TRANSPORT_MODE);
    const std::string authentication = RequireString(record, AUTHENTICATION);
    io_settings.m_host = RequireString(record, BIND_HOST);
    const bool precedence = io_settings.m_zkSettingsTakePrecedence;
    if ("binary" == transportMode)
    {
        io_settings.m_port = Support::NumberConverter::ConvertStringToUInt16(RequireString(record, BINARY_PORT), true);
        if (precedence)
        {
            TakeBinarySettings(authentication, io_settings, in_log);
        }
    }
    else if ("http" == transportMode)
    {
        io_settings.m_port = Support::NumberConverter::ConvertStringToUInt16(RequireString(record, HTTP_PORT), true);
        if (precedence)
        {
            TakeHttpSettings(record, authentication, io_settings, in_log);
        }
    }
    else
    {
        in_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION, "Unrecognized option: \"%s\" : \"%s\"",
                          TRANSPORT_MODE, transportMode.c_str());
        return false;
    }
    // Without precedence the record supplies only the host and port; everything else stays as the
    // connection set it.
    if (!precedence)
    {
        return true;
    }
    if ("KERBEROS" == authentication)
    {
        TakeKerberosPrincipal(record, io_settings, in_log);
    }
    else if ("CUSTOM" == authentication || "PAM" == authentication)
    {
        in_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, FUNCTION,
                       "\"%s\" is : \"%s\", the driver will pickup the authentication settings from DSN or Connection "
                       "String",
                       AUTHENTICATION, authentication.c_str());
    }
    TakeTlsSetting(record, io_settings, in_log);
    return true;
}

std::string DruneZooKeeperParser::BuildEmulatedRecord(const DruneSettings& in_settings)
{
    const std::string host = EMULATED_HOST;
    // Any mode other than "http" gets the binary port member, yet the mode is written as
    // configured, so an unknown one reaches the parser's "Unrecognized option" branch.
    const bool http = "http" == in_settings.m_zkEmulatedTransportMode;
    std::string record = "{\"type\":\"JSONServiceRecord\",\"external\":[],\"internal\":[{\"api\":\"activeEndpoint\","
                         "\"addressType\":\"host/port\",\"protocolType\":\"hadoop/IPC\",\"addresses\":[{\"host\":\"" +
                         host + "\",\"port\":\"10500\"}]}],\"hive.server2.instance.uri\":\"" + host +
                         ":10500\",\"hive.server2.authentication\":\"" + in_settings.m_zkEmulatedAuthentication +
                         "\",\"hive.server2.transport.mode\":\"" + in_settings.m_zkEmulatedTransportMode + "\",";
    if (http)
    {
        record += "\"hive.server2.thrift.http.path\":\"cliservice\",";
    }
    record += "\"hive.server2.thrift.sasl.qop\":\"auth\",\"hive.server2.thrift.bind.host\":\"" + host + "\",";
    record += http ? "\"hive.server2.thrift.http.port\":\"10500\"," : "\"hive.server2.thrift.port\":\"10500\",";
    record += "\"hive.server2.use.SSL\":\"" + in_settings.m_zkEmulatedSSL +
              "\",\"registry.unique.id\":\"5b0c6f2e-3d1a-4e8b-9f47-2c6a1d8e7b30\",";
    // The parser asks for the principal only under KERBEROS, so other records go without it.
    if ("KERBEROS" == in_settings.m_zkEmulatedAuthentication)
    {
        record += "\"hive.server2.authentication.kerberos.principal\":\"hive/_HOST@CLOUDERA\",";
    }
    // Each earlier piece ends with a comma, which lets the optional members drop out; this last
    // member closes the object.
    record += "\"hive.server2.webui.port\":\"10502\"}";
    return record;
}

} // namespace Drune
} // namespace Tavro
