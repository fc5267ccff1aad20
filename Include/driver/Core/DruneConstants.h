// The connection-key vocabulary of the product: key names, name tables,
// defaults, names of the server's system environment table, SQL fragments
// and a few small lookup tables. One process-wide constant copy of each;
// nothing here changes after load, so readers take no lock.
#pragma once

#include "driver/Core/DruneEnums.h"
#include "driver/HiveClient/DruneCType.h"

#include "DriverSupport/DSConnectionSettingProperties.h"
#include "Support/AttributeData.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace Tavro {
namespace Drune {

#define DRUNE_WIDE_CONSTANT(name, text) extern const Support::tavro_wstring name;
#include "driver/Core/DruneWideConstants.def"
#undef DRUNE_WIDE_CONSTANT

#define DRUNE_NARROW_CONSTANT(name, text) inline constexpr char name[] = text;
#include "driver/Core/DruneNarrowConstants.def"
#undef DRUNE_NARROW_CONSTANT

namespace SqlKeywordText {
// "NAME" in lower case, at compile time.
template <size_t N>
struct Lower
{
    char text[N];
    constexpr explicit Lower(const char (&in_upper)[N]) : text()
    {
        for (size_t i = 0; i < N; ++i)
        {
            text[i] = 'A' <= in_upper[i] && in_upper[i] <= 'Z' ? static_cast<char>(in_upper[i] - 'A' + 'a') : in_upper[i];
        }
    }
};
} // namespace SqlKeywordText

#define DRUNE_SQL_KEYWORD(name)                                                                                       \
    inline constexpr char name##_UCASE[] = #name;                                                                      \
    inline constexpr SqlKeywordText::Lower<sizeof(#name)> name##_LCASE_TEXT(#name);                                   \
    inline constexpr const char* name##_LCASE = name##_LCASE_TEXT.text;
#include "driver/Core/DruneSqlKeywords.def"
#undef DRUNE_SQL_KEYWORD

constexpr size_t HDFS_TIMESTAMP_FILE_SUFFIX_LEN = sizeof(HDFS_TIMESTAMP_FILE_SUFFIX) - 1;

// The component id of the driver's own errors; their keys are looked up in
// DRUNE_MESSAGES_FILE_NAME.
constexpr int32_t DRUNE_ERROR = 100;

namespace SQLizer {
inline constexpr char SQLIZER_COLUMN_ALIAS_PREFIX[] = "C";
inline constexpr char SQLIZER_SUBQUERY_CORRNAME_PREFIX[] = "S";
inline constexpr char SQLIZER_THEN_STR[] = "THEN";
inline constexpr char SQLIZER_END_IF_STR[] = "END IF";
} // namespace SQLizer

// Name tables. The transport table keeps its historical spelling.
extern const Support::tavro_wstring DRUNE_THIRFT_TRANSPORT_NAMES[3];
// SASL mechanism per AuthMech 0-4.
extern const char* const DRUNE_AUTH_MECH_NAMES[5];
// Indexed by AuthMech.
extern const Support::tavro_wstring DRUNE_AUTH_MECH_DISPLAY_NAMES[DRUNE_AUTH_MECH_COUNT];
// The transport mode of each AuthMech when none is given.
extern const int32_t DRUNE_AM_DEFAULT_TT[DRUNE_AUTH_MECH_COUNT];
// Indexed by the OAuth flow: 0 token passthrough, 1 client credentials.
extern const Support::tavro_wstring DRUNE_OAUTH_FLOW_DISPLAY_NAMES[2];
// The OAuthType code of each OAuth flow.
extern const int32_t DRUNE_OAUTH_TYPE_MAP[2];
// Indexed by server type minus 1.
extern const Support::tavro_wstring DRUNE_SERVER_TYPE_NAMES[4];
// Indexed by DruneServiceDiscoveryMode; entry 3 names every other value.
extern const char* const DRUNE_SERVICE_DISCOVERY_MODE_NAMES[4];
// The statuses whose Retry-After header is honoured when none are named.
extern const int32_t DRUNE_DEFAULT_SUPPORTED_RETRY_AFTER[2];
// The bit of row i within its byte of a columnar null bitmap: entry i % 8.
extern const unsigned char DRUNE_HS2_COLUMNAR_NULL_BIT_MASKS[8];

// The name of a discovery mode; "Unknown" for a value outside 0-2.
const char* GetServiceDiscoveryModeName(int32_t in_mode);

// Printable names of the C types, for log and error texts.
extern const std::map<DruneCType, const char*> C_TYPENAME_MAP;
// Inclusive ranges of the small integer types (none for 64-bit and floating).
extern const std::map<DruneCType, std::pair<int64_t, int64_t>> INT_TYPE_RANGE_MAP;

// CONNECTION_KEY_ALIASES_MAP, the alias keys of connection keys: a value
// under an alias counts as given under the key. Includes the common
// delegation aliases, whose names live in the driver-support layer: built on
// first use, since another layer's constants are not yet made while this
// one's are.
const DriverSupport::DSAliasKeyMap& GetConnectionKeyAliasesMap();
// Spark version text of a Hive 0.x minor version; only exact matches count.
extern const std::map<uint16_t, std::string> DRUNE_HIVE_TO_SPARK_VERSION_MAP;
// Type of each custom connection property of the product.
extern const std::map<int32_t, Support::AttributeType> CUSTOM_CONN_PROP_TYPE_MAP;
// Custom connection property of the driver version.
constexpr int32_t DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION = 30000;

// The TCLIService calls retry and emulation settings may name.
extern const std::set<std::string> VALID_HIVE_API_CALL_NAMES;
// No call is marked non-idempotent (identifier spelled so historically).
extern const std::set<std::string> HIVE_NON_IDEMPOTEN_API_CALL_NAMES;

} // namespace Drune
} // namespace Tavro
