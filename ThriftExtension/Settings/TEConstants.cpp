// The constants every unit of the transport extension shares: one definition.
#include "ThriftExtension/TEComponentId.h"
#include "ThriftExtension/TEEnums.h"

namespace Tavro {
namespace ThriftExtension {

const char* const TE_MESSAGES_FILE = "ThriftExtensionMessages";
const char* const TE_LOG_NAMESPACE = "Tavro::ThriftExtension";

// TransportModeName indexes this table with the numeric TETransportMode value, so the order of the
// entries must follow the enumerators.
const Support::tavro_wstring TE_TRANSPORT_MODE_NAMES[3] = {"Binary", "SASL", "HTTP"};
const Support::tavro_wstring TE_DFI_PORT_STR("443");
const std::string THRIFT_SESSION_TAG_HEADER("X-Thriftserver-Session-Tag");
// The TEHTTPSettings constructor makes one TERetryAfterSettings from each row, so a row added here
// also adds a response type there.
const std::map<TEHTTPResponseType, uint32_t> TE_RETRY_AFTER_DEFAULT_TIMEOUT = {
    {TE_HTTP_RESPONSE_TOO_MANY_REQUESTS, 120},
    {TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE, 900}};
// A type with a timeout row above but no row here gets an empty name from GetRetryTypeName.
const std::map<TEHTTPResponseType, std::string> TE_RETRY_AFTER_TYPE_NAMES = {
    {TE_HTTP_RESPONSE_TOO_MANY_REQUESTS, "RateLimit"},
    {TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE, "TemporarilyUnavailable"}};
const Support::tavro_wstring TE_SASL_PLUGDIR_KEY("SaslPlugDir");
const char* const AUTH_MECH_NAMES[3] = {"GSSAPI", "PLAIN", "MAPR-SECURITY"};
// Index 0 reads KERBEROS here but GSSAPI in AUTH_MECH_NAMES, so the two tables cannot stand in for
// each other.
const char* const TESASLAUTHMECH_DISPLAY_NAMES[4] = {"KERBEROS", "PLAIN", "MAPR-SECURITY", "UNKNOWN"};
const char* const TEHTTPAUTHORIZATIONTYPE_DISPLAY_NAMES[3] = {"NO_AUTHORIZATION", "BASIC", "NEGOTIATE"};
const char* const TEKRBADUSERNAMECASE_DISPLAY_NAMES[3] = {"LOWER_CASE", "UPPER_CASE", "UNCHANGED"};

} // namespace ThriftExtension
} // namespace Tavro
