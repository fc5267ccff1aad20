/*
 * Holds the driver's lookup tables: display and protocol names, defaults by position, type names
 * and ranges, version and API call names, and connection key aliases. Several are plain arrays
 * read by index, so the order of their entries is part of their meaning and has to match the
 * constants used as subscripts. GetServiceDiscoveryModeName puts a range check in front of one of
 * them. The alias map works differently: its getter builds it on the first call by expanding a
 * .def table, with SplitAliases turning one text column into a list.
 */
#include "driver/Core/DruneConstants.h"

#include "DriverSupport/DSConnectionUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

using Support::tavro_wstring;

// Each row of the .def table becomes one wide string definition. The macro supplies the semicolon
// itself, and undefining it after the include leaves the name free for another expansion.
#define DRUNE_WIDE_CONSTANT(name, text) const tavro_wstring name(text);
#include "driver/Core/DruneWideConstants.def"
#undef DRUNE_WIDE_CONSTANT

const tavro_wstring DRUNE_THIRFT_TRANSPORT_NAMES[3] = {"Binary", "SASL", "HTTP"};

// Positions 2, 3 and 4 share "PLAIN", so a name cannot be turned back into one position. The table
// ends at position 4 although the display names go further, so a mechanism number needs a bounds
// check before it is used here.
const char* const DRUNE_AUTH_MECH_NAMES[5] = {"NOAUTH", "GSSAPI", "PLAIN", "PLAIN", "PLAIN"};

// An entry's position is its mechanism number, so a new entry needs a matching one in
// DRUNE_AM_DEFAULT_TT. If the count grows without a new initialiser, the compiler accepts it and
// leaves an empty string at the end.
const tavro_wstring DRUNE_AUTH_MECH_DISPLAY_NAMES[DRUNE_AUTH_MECH_COUNT] = {"No Authentication",
                                                                            "Kerberos",
                                                                            "User Name",
                                                                            "User Name and Password",
                                                                            "User Name and Password (SSL)",
                                                                            "Windows Azure HDInsight Emulator",
                                                                            "Windows Azure HDInsight Service",
                                                                            "HTTP",
                                                                            "HTTPS",
                                                                            "Kerberos over HTTP",
                                                                            "Kerberos over HTTPS",
                                                                            "OAuth 2.0",
                                                                            "SAML_2.0",
                                                                            "MapR SASL"};

// Parallel to the display names above. Position 1 (Kerberos) holds 1 and position 7 (HTTP) holds
// 2, which as subscripts of the transport names give "SASL" and "HTTP".
const int32_t DRUNE_AM_DEFAULT_TT[DRUNE_AUTH_MECH_COUNT] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1};

const tavro_wstring DRUNE_OAUTH_FLOW_DISPLAY_NAMES[2] = {"Token Passthrough", "Client Credentials"};
// Parallel to the flow names: flow 0 maps to 2 and flow 1 to 5, so a flow's position must not be
// used as its type value.
const int32_t DRUNE_OAUTH_TYPE_MAP[2] = {2, 5};

const tavro_wstring DRUNE_SERVER_TYPE_NAMES[4] = {"SharkServer (Shark 0.8.1 and earlier)", "SharkServer2 (Shark 0.9.*)",
                                                  "SparkThriftServer (Spark 1.1 and later)", "DFI"};

const char* const DRUNE_SERVICE_DISCOVERY_MODE_NAMES[4] = {"No Service Discovery", "ZooKeeper", "QLSD", "Unknown"};

const int32_t DRUNE_DEFAULT_SUPPORTED_RETRY_AFTER[2] = {429, 503};

// Entry i is 1 << i, lowest bit first. In a bitmap laid out that way, item 10 sits in byte 10 / 8
// = 1 under entry 10 % 8 = 2, which is mask 4.
const unsigned char DRUNE_HS2_COLUMNAR_NULL_BIT_MASKS[8] = {1, 2, 4, 8, 16, 32, 64, 128};

const char* GetServiceDiscoveryModeName(int32_t in_mode)
{
    // The upper bound is exclusive because the unknown mode has its own entry, and every
    // out-of-range value is sent to that entry instead of reading past the array.
    const bool known = (in_mode >= DRUNE_NO_SERVICE_DISCOVERY) && (in_mode < DRUNE_UNKNOWN_SERVICE_DISCOVERY);
    return DRUNE_SERVICE_DISCOVERY_MODE_NAMES[known ? in_mode : DRUNE_UNKNOWN_SERVICE_DISCOVERY];
}

const std::map<DruneCType, const char*> C_TYPENAME_MAP = {
    {DRUNE_C_BOOL, "bool"},         {DRUNE_C_BIT, "bit"},
    {DRUNE_C_INT8, "int8"},         {DRUNE_C_UINT8, "uint8"},
    {DRUNE_C_INT16, "int16"},       {DRUNE_C_UINT16, "uint16"},
    {DRUNE_C_INT32, "int32"},       {DRUNE_C_UINT32, "uint32"},
    {DRUNE_C_INT64, "int64"},       {DRUNE_C_UINT64, "uint64"},
    {DRUNE_C_DOUBLE32, "double32"}, {DRUNE_C_DOUBLE64, "double64"},
    {DRUNE_C_STRING, "string"},     {DRUNE_C_STRING_CELL_INFO, "string cell info"},
    {DRUNE_C_BINARY, "binary"}};

// Both bounds are inclusive, and int64_t holds the largest of them, UINT32_MAX. The 64-bit types
// have no entry, as UINT64_MAX would not fit, so a lookup must allow for a miss.
const std::map<DruneCType, std::pair<int64_t, int64_t>> INT_TYPE_RANGE_MAP = {{DRUNE_C_BIT, {0, 1}},
                                                                              {DRUNE_C_INT8, {INT8_MIN, INT8_MAX}},
                                                                              {DRUNE_C_UINT8, {0, UINT8_MAX}},
                                                                              {DRUNE_C_INT16, {INT16_MIN, INT16_MAX}},
                                                                              {DRUNE_C_UINT16, {0, UINT16_MAX}},
                                                                              {DRUNE_C_INT32, {INT32_MIN, INT32_MAX}},
                                                                              {DRUNE_C_UINT32, {0, UINT32_MAX}}};

namespace {

// The aliases column of a row of the connection-key table: names joined by "|".
std::vector<tavro_wstring> SplitAliases(const std::string& in_aliases)
{
    std::vector<tavro_wstring> aliases;
    size_t start = 0;
    while (start < in_aliases.size())
    {
        // find gives npos after the last bar, and min turns that into the text's length. "a|b"
        // yields "a" from 0 to 1, then "b" from 2 to 3; start becomes 4 and the loop ends. An
        // empty text yields no aliases.
        const size_t bar = std::min(in_aliases.find('|', start), in_aliases.size());
        aliases.emplace_back(in_aliases.substr(start, bar - start));
        start = bar + 1;
    }
    return aliases;
}

} // namespace

const DriverSupport::DSAliasKeyMap& GetConnectionKeyAliasesMap()
{
    // Taken from the connection-key table, which the key reference is also
    // written from, so that the two cannot disagree.
    static const DriverSupport::DSAliasKeyMap CONNECTION_KEY_ALIASES_MAP = [] {
        DriverSupport::DSAliasKeyMap aliases;
// A row with an empty alias column adds no entry, and a repeated key keeps the later row's list.
// The parameter cannot be called aliases, since the preprocessor would then also replace the map's
// name in the body.
#define DRUNE_CONNECTION_KEY(group, key, keyAliases, type, defaultValue, meaning)                                   \
    if ('\0' != keyAliases[0])                                                                                     \
    {                                                                                                              \
        aliases[tavro_wstring(key)] = SplitAliases(keyAliases);                                                    \
    }
#include "driver/Core/DruneConnectionKeys.def"
#undef DRUNE_CONNECTION_KEY
        // Works on the map after the table has filled it, and before it becomes the const static
        // that callers share.
        DriverSupport::DSConnectionUtils::AddDelegationUserIdCaseAliasKey(aliases);
        return aliases;
    }();
    return CONNECTION_KEY_ALIASES_MAP;
}

// The keys have gaps: 10 has no entry, so an exact lookup of it finds nothing.
const std::map<uint16_t, std::string> DRUNE_HIVE_TO_SPARK_VERSION_MAP = {{9, "0.8"}, {11, "0.9"}, {12, "1.1"}};

const std::map<int32_t, Support::AttributeType> CUSTOM_CONN_PROP_TYPE_MAP = {
    {DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION, Support::ATTR_WSTRING}};

// The comparison is case-sensitive, so a name has to be spelled exactly as listed.
const std::set<std::string> VALID_HIVE_API_CALL_NAMES = {"OpenSession",          "GetInfo",
                                                         "ExecuteStatement",     "GetCatalogs",
                                                         "GetSchemas",           "GetTables",
                                                         "GetColumns",           "GetOperationStatus",
                                                         "CancelOperation",      "CloseOperation",
                                                         "GetResultSetMetadata", "FetchResults",
                                                         "RenewDelegationToken", "GetTypeInfo",
                                                         "GetTableTypes",        "GetPrimaryKeys",
                                                         "GetFunctions",         "GetDelegationToken",
                                                         "GetCrossReference",    "CloseSession",
                                                         "CancelDelegationToken"};

const std::set<std::string> HIVE_NON_IDEMPOTEN_API_CALL_NAMES;

} // namespace Drune
} // namespace Tavro
