// Enumerations and constants shared by every unit of the transport extension.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace ThriftExtension {

enum TETransportMode : int32_t
{
    TE_TRANSPORT_BINARY = 0,
    TE_TRANSPORT_SASL = 1,
    TE_TRANSPORT_HTTP = 2
};

enum TESASLAuthMech : int32_t
{
    TE_SASL_KERBEROS = 0,
    TE_SASL_PLAIN = 1,
    TE_SASL_MAPR_SECURITY = 2,
    TE_SASL_UNKNOWN = 3
};

enum TEHTTPAuthorizationType : int32_t
{
    TE_HTTP_AUTH_NONE = 0,
    TE_HTTP_AUTH_BASIC = 1,
    TE_HTTP_AUTH_NEGOTIATE = 2,
    // Bearer token of OAuth 2.0 or browser sign-in.
    TE_HTTP_AUTH_TOKEN = 3,
    // OCI request signature.
    TE_HTTP_AUTH_OCI = 4
};

enum TEKrbADUserNameCase : int32_t
{
    TE_KRB_AD_LOWER_CASE = 0,
    TE_KRB_AD_UPPER_CASE = 1,
    TE_KRB_AD_UNCHANGED = 2
};

// A retry group, valued by its HTTP status code.
enum TEHTTPResponseType : int32_t
{
    TE_HTTP_RESPONSE_TOO_MANY_REQUESTS = 429,
    TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE = 503
};

// Indexed by TETransportMode.
extern const Support::tavro_wstring TE_TRANSPORT_MODE_NAMES[3];
// The port of the DFI server kind, as text.
extern const Support::tavro_wstring TE_DFI_PORT_STR;
extern const std::string THRIFT_SESSION_TAG_HEADER; // "X-Thriftserver-Session-Tag"
// Longest total Retry-After wait per group, in seconds.
extern const std::map<TEHTTPResponseType, uint32_t> TE_RETRY_AFTER_DEFAULT_TIMEOUT;
extern const std::map<TEHTTPResponseType, std::string> TE_RETRY_AFTER_TYPE_NAMES;
extern const Support::tavro_wstring TE_SASL_PLUGDIR_KEY; // "SaslPlugDir"
// SASL mechanism names by TESASLAuthMech 0 to 2.
extern const char* const AUTH_MECH_NAMES[3];
// Display names by value; the HTTP authorization types 3 and 4 have none.
extern const char* const TESASLAUTHMECH_DISPLAY_NAMES[4];
extern const char* const TEHTTPAUTHORIZATIONTYPE_DISPLAY_NAMES[3];
extern const char* const TEKRBADUSERNAMECASE_DISPLAY_NAMES[3];

} // namespace ThriftExtension
} // namespace Tavro
