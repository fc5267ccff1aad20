// The readers of a connection's transport settings. The general, catalog
// and HTTP keys are tables of (key, kind, field); the rest are small
// procedures over the same typed readers.
#include "ThriftExtension/TEConnectionUtils.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "TEReaderHelpers.h"

#include "ThriftExtension/TEHTTPSettings.h"
#include "ThriftExtension/TESettings.h"

#include "DSI/DSIConnection.h"
#include "DriverSupport/DSConnectionUtils.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/KeyName.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"

#include <cinttypes>
#include <climits>

namespace Tavro {
namespace ThriftExtension {

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "TEConnectionUtils";
// The largest value of a signed 32-bit integer, so a number of seconds limited to it can be cast
// to int for the log lines.
const uint64_t MAX_KEEPALIVE_SECONDS = 2147483647;
// Used when RetriableHttpStatusCodeRanges is not set. Parsed by ParseHttpStatusRanges, it gives
// 400, 402, 404 to 406 and 408 to 599, which leaves out 401, 403 and 407 among the error codes.
const char* const DEFAULT_RETRIABLE_STATUS_RANGES = "400+402+404-406+408-599";
const char* const THRIFT_USER_AGENT = "Thrift/0.9.0 (C++/THttpClient)";

// Names the reader for a key and with it the C++ type of the field. Each new kind needs a case in
// ReadRow.
enum KeyKind
{
    KEY_BOOL,
    KEY_UINT32,
    KEY_UINT64,
    KEY_UNSIGNED_NATIVE,
    KEY_STRING
};

// One key of a table. The field is reached through the settings record;
// setByUser, when given, records whether the key was found.
struct KeyRow
{
    // Turned into the settings map's string type when the row is read.
    const char* m_key;
    // Must agree with the real type of the member: the field is passed on as void*, so the
    // compiler cannot catch a KEY_UINT32 row that points at a uint64_t.
    KeyKind m_kind;
    // A function rather than a pointer to member, because a row may name a nested member such as
    // m_httpSettings.m_resetHttpConnectionInterval.
    void* (*m_field)(TESettings&);
    // Null for rows that do not need to know whether the user gave the key.
    bool* (*m_setByUser)(TESettings&);
    // A testing or fault-emulation key: read only with test settings on.
    bool m_isTestingKey;
};

// The lambdas capture nothing, so they convert to the plain function pointers that KeyRow holds
// and the tables need no allocation. TE_ROW, TE_TEST_ROW and TE_USER_ROW differ only in the flag
// pointer and the testing mark.
#define TE_FIELD(member) [](TESettings& s) -> void* { return &s.member; }
#define TE_FLAG(member) [](TESettings& s) -> bool* { return &s.member; }
#define TE_ROW(key, kind, member) {key, kind, TE_FIELD(member), nullptr, false}
#define TE_TEST_ROW(key, kind, member) {key, kind, TE_FIELD(member), nullptr, true}
#define TE_USER_ROW(key, kind, member, setByUser) {key, kind, TE_FIELD(member), TE_FLAG(setByUser), false}

// The general keys before the HTTP keys, in reading order.
const KeyRow GENERAL_KEYS_HEAD[] = {
    TE_ROW("CheckHttpConnectionHeader", KEY_BOOL, m_isCheckHttpConnectionHeader),
    TE_ROW("EnableTLSSNI", KEY_BOOL, m_isEnableTlsSni),
    TE_ROW("EnableTcpKeepalive", KEY_BOOL, m_isEnableTcpKeepAlive),
    TE_ROW("TcpKeepaliveTime", KEY_UINT64, m_tcpKeepaliveTime),
    TE_ROW("TcpKeepaliveInterval", KEY_UINT64, m_tcpKeepaliveInterval),
    TE_ROW("EnableTStatusLogging", KEY_BOOL, m_enableTStatusLogging),
    TE_ROW("EnableTEDebugLogging", KEY_BOOL, m_isEnableDebugLogging),
};

// The general keys after the HTTP keys, with the catalog keys after
// "FetchHeartbeatInterval".
const KeyRow GENERAL_KEYS_TAIL[] = {
    TE_ROW("PassMaxProtocolVerInOpenSessionReq", KEY_BOOL, m_isPassMaxProtocolVerInOpenSessionReq),
    TE_ROW("EnableFetchHeartbeat", KEY_BOOL, m_enableFetchHeartbeat),
    TE_ROW("FetchHeartbeatInterval", KEY_UINT32, m_fetchHeartbeatInterval),
    TE_ROW("EnableMultipleCatalogsSupport", KEY_BOOL, m_isEnableMultipleCatalogsSupport),
    TE_ROW("IsSyntheticCatalogAllowedInApiCalls", KEY_BOOL, m_isSyntheticCatalogAllowedInApiCalls),
    TE_ROW("IsSyntheticCatalogAllowedInQuery", KEY_BOOL, m_isSyntheticCatalogAllowedInQuery),
    TE_ROW("EnableSyntheticCatalogCheckOnMetadataQuery", KEY_BOOL, m_isEnableSyntheticCatalogCheckOnMetadataQuery),
    TE_ROW("EnableCurrentCatalogCheckOnMetadataQuery", KEY_BOOL, m_isEnableCurrentCatalogCheckOnMetadataQuery),
    TE_ROW("ExcludeEmptyStringCatalogInQuery", KEY_BOOL, m_isExcludeEmptyStringCatalogInQuery),
    TE_ROW("IsTempTableAndViewsNotInCatalog", KEY_BOOL, m_isTempTableAndViewsNotInCatalog),
    TE_ROW("IsEnableTempTableAndViewsEmptyStringCatalogCheck", KEY_BOOL,
           m_isEnableTempTableAndViewsEmptyStringCatalogCheck),
    TE_ROW("AllowEmptyStringCurrentCatalog", KEY_BOOL, m_isAllowEmptyStringCurrentCatalog),
    TE_ROW("ConvertSyntheticCatalogFilterToNullFilter", KEY_BOOL, m_isConvertSyntheticCatalogFilterToNullFilter),
    TE_ROW("ConvertSyntheticCatalogToCurrentCatalogForQuery", KEY_BOOL,
           m_isConvertSyntheticCatalogToCurrentCatalogForQuery),
    TE_ROW("IsSyntheticCatalogValidDriverSideCurrentCatalog", KEY_BOOL,
           m_isSyntheticCatalogValidDriverSideCurrentCatalog),
    TE_ROW("IsSyntheticCatalogValidServerSideCurrentCatalog", KEY_BOOL,
           m_isSyntheticCatalogValidServerSideCurrentCatalog),
    TE_USER_ROW("ServerSupportsRuvuzirozeCatalogSsp", KEY_BOOL, m_isServerSupportsRuvuzirozeCatalogSsp,
                m_isServerSupportsRuvuzirozeCatalogSspSetByUser),
    TE_USER_ROW("Catalog", KEY_STRING, m_initialCatalog, m_isCatalogSetByUser),
    TE_ROW("ForceRuvuzirozeCatalogSspToConfOverlay", KEY_BOOL, m_isForceRuvuzirozeCatalogSspToConfOverlay),
    TE_ROW("ValidateCatalogAgainstServer", KEY_BOOL, m_isValidateCatalogAgainstServer),
    TE_ROW("EnableUseCatalogFallback", KEY_BOOL, m_isEnableUseCatalogFallback),
    TE_ROW("ResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue", KEY_BOOL,
           m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue),
    TE_ROW("GetMetadataWithQueryFromCurrentCatalogOnly", KEY_BOOL, m_isGetMetadataWithQueryFromCurrentCatalogOnly),
    TE_ROW("ShowLocalTempSchemasInSQLTablesSchemasOnly", KEY_BOOL, m_isShowLocalTempSchemasInSQLTablesSchemasOnly),
    TE_ROW("ShowGlobalTempSchemasInSQLTablesSchemasOnly", KEY_BOOL, m_isShowGlobalTempSchemasInSQLTablesSchemasOnly),
    TE_ROW("UseSqlStateFromServer", KEY_BOOL, m_useSqlStateFromServer),
    TE_ROW("UseLegacyCatalogAndTempSchemaRemovalLogic", KEY_BOOL, m_useLegacyCatalogAndTempSchemaRemovalLogic),
    TE_ROW("WebServerSocketBindRetryInterval", KEY_UINT32, m_webServerSocketBindRetryInterval),
    TE_USER_ROW("QueryTimeoutOverride", KEY_UNSIGNED_NATIVE, m_queryTimeoutOverride, m_isQueryTimeoutOverrideSet),
    TE_ROW("EnableRecreateThriftClientBeforeRetry", KEY_BOOL, m_httpSettings.m_isEnableRecreateThriftClientBeforeRetry),
    TE_TEST_ROW("EnableSslErrorEmulation", KEY_BOOL, m_testClientSettings.m_isEnableSslErrorEmulation),
    TE_TEST_ROW("ThriftApiForSslErrorEmulation", KEY_STRING, m_testClientSettings.m_thriftApiForSslErrorEmulation),
    TE_TEST_ROW("NumThriftApiCallsToSkipBeforeSslErrorEmulation", KEY_UINT32,
                m_testClientSettings.m_numThriftApiCallsToSkipBeforeSslErrorEmulation),
    TE_TEST_ROW("DisableSslErrorEmulationAtDestruction", KEY_BOOL,
                m_testClientSettings.m_isDisableSslErrorEmulationAtDestruction),
    TE_ROW("EnableTranslationForCTAS", KEY_BOOL, m_isEnableTranslationForCTAS),
};

// Kept apart from the general keys because ReadHTTPSettings reads them as one step of its own,
// between the head and tail tables.
const KeyRow HTTP_KEYS[] = {
    TE_ROW("EnableResetHttpConnectionWithApiInterval", KEY_BOOL,
           m_httpSettings.m_enableResetHttpConnectionWithApiInterval),
    TE_ROW("ResetHttpConnectionInterval", KEY_UINT64, m_httpSettings.m_resetHttpConnectionInterval),
    TE_ROW("EnableHttpConnectionResetWithHttpReqCount", KEY_BOOL,
           m_httpSettings.m_enableHttpConnectionResetWithHttpReqCount),
    TE_ROW("NumHttpReqsToTriggerHttpCxnReset", KEY_UINT64, m_httpSettings.m_numHttpReqsToTriggerHttpCxnReset),
    TE_TEST_ROW("EnableHttpApiIdleEmulationTest", KEY_BOOL, m_httpSettings.m_enableHttpApiIdleEmulationTest),
    TE_TEST_ROW("HttpEmulatedApiIdleTime", KEY_UINT64, m_httpSettings.m_httpEmulatedApiIdleTime),
};

// The Retry-After keys of each retry group.
struct RetryKeys
{
    // Must match a key of m_retryAfterSettings for the row to be used.
    TEHTTPResponseType m_type;
    const char* m_enableKey;
    // Read only when the enable key leaves the retry on.
    const char* m_timeoutKey;
};
// A response type needs a row here and also an entry in m_retryAfterSettings; ReadHTTPRetrySetting
// stores nothing when either is absent.
const RetryKeys RETRY_AFTER_KEYS[] = {
    {TE_HTTP_RESPONSE_TOO_MANY_REQUESTS, "RateLimitRetry", "RateLimitRetryTimeout"},
    {TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE, "TemporarilyUnavailableRetry", "TemporarilyUnavailableRetryTimeout"},
};

// The same keys that ReadSspSettings reads by name, so a key added to one place belongs in the
// other too.
const char* const SSP_UPDATE_KEYS[] = {"ApplySSPWithQueries", "LCaseSspKeyName", "UCaseSspKeyName"};

void ReadRows(const KeyRow* in_begin, const KeyRow* in_end, const TEConnectionUtils::SettingsMap& in_settings,
              TESettings& io_settings, Support::ILogger& in_logger, const DSConnectionSettingProperties& in_properties);

// Reads one key into its field with the reader that fits the row's kind, and passes on the
// reader's result, which ReadRows stores as the set-by-user flag. Testing rows must have been
// admitted before the call, as nothing is checked here.
bool ReadRow(const KeyRow& in_row, const TEConnectionUtils::SettingsMap& in_settings, TESettings& io_settings,
             Support::ILogger& in_logger, const DSConnectionSettingProperties& in_properties)
{
    const tavro_wstring key = Support::KeyName(in_row.m_key);
    void* field = in_row.m_field(io_settings);
    switch (in_row.m_kind)
    {
    // The casts in these cases undo the void* from TE_FIELD and are valid only because kind and
    // member type agree in the table.
    case KEY_BOOL:
        return DSConnectionUtils::ReadBooleanSetting(key, in_settings, *static_cast<bool*>(field), false, &in_logger,
                                                     in_properties);
    case KEY_UINT32:
        return DSConnectionUtils::ReadUInt32Setting(key, in_settings, *static_cast<uint32_t*>(field), false,
                                                    &in_logger, in_properties);
    case KEY_UINT64:
        return DSConnectionUtils::ReadUInt64Setting(key, in_settings, *static_cast<uint64_t*>(field), false,
                                                    &in_logger, in_properties);
    // Has its own kind because unsigned long is 32 bits wide on 64-bit Windows and 64 bits on
    // 64-bit Linux, so neither fixed-width reader would fit on both.
    case KEY_UNSIGNED_NATIVE:
        return DSConnectionUtils::ReadUnsignedNativeSetting(key, in_settings, *static_cast<unsigned long*>(field),
                                                            false, &in_logger, in_properties);
    case KEY_STRING:
        return DSConnectionUtils::ReadUTF8StringSetting(key, in_settings, *static_cast<std::string*>(field), false,
                                                        &in_logger, in_properties);
    }
    // Reached only with a value outside the enumeration. The switch has no default on purpose of
    // coverage: a compiler can then warn about a kind without a case.
    return false;
}

// Goes through the rows from in_begin up to but not including in_end, in table order. An empty
// range does nothing.
void ReadRows(const KeyRow* in_begin, const KeyRow* in_end, const TEConnectionUtils::SettingsMap& in_settings,
              TESettings& io_settings, Support::ILogger& in_logger, const DSConnectionSettingProperties& in_properties)
{
    for (const KeyRow* row = in_begin; row != in_end; ++row)
    {
        // Asked before the read, so a testing key that is not admitted leaves both its field and
        // its flag as they were.
        if (row->m_isTestingKey && !AdmitTestingKey(row->m_key, in_settings, io_settings, &in_logger, in_properties))
        {
            continue;
        }
        const bool found = ReadRow(*row, in_settings, io_settings, in_logger, in_properties);
        // The flag is written for a missing key as well, so a value left from an earlier read is
        // reset to false.
        if (nullptr != row->m_setByUser)
        {
            *row->m_setByUser(io_settings) = found;
        }
    }
}

// Milliseconds in the key, whole seconds (rounded up) in the field.
void KeepAliveToSeconds(uint64_t& io_value, const char* in_name, TELogLines& io_lines)
{
    // Zero is kept as it is and not rounded, because it stands for the system default.
    if (0 == io_value)
    {
        io_lines.Info("%s is 0, will use the system default", in_name);
        return;
    }
    // Divides first and then adds one second for any remainder: 1500 gives 1 with 500 left over,
    // so 2; 3000 stays 3; and 1 becomes 1, never the 0 that would select the system default.
    uint64_t seconds = io_value / 1000;
    if (0 != io_value % 1000)
    {
        ++seconds;
        // Seconds above the maximum are reported by the next step instead.
        io_lines.Warning("OS does not support millisecond for %s, will round it up to %d second", in_name,
                         static_cast<int>(std::min<uint64_t>(seconds, MAX_KEEPALIVE_SECONDS)));
    }
    // The limit applies after rounding. An input of 3000000000000 milliseconds gives 3000000000
    // seconds and is cut to 2147483647.
    if (seconds >= MAX_KEEPALIVE_SECONDS)
    {
        seconds = MAX_KEEPALIVE_SECONDS;
        io_lines.Warning("The maximum value support for %s is %d, change it to %d second", in_name,
                         static_cast<int>(MAX_KEEPALIVE_SECONDS), static_cast<int>(MAX_KEEPALIVE_SECONDS));
    }
    io_value = seconds;
}

// Marked noreturn so that callers can go on as if the checked condition held, without a return
// after the call.
[[noreturn]] void ThrowRangesError(const std::string& in_sentence)
{
    ThrowTEError("TEStatusRangesParsingError", {in_sentence});
}

// Text that cannot be converted raises the same error key as a malformed range, so callers see one
// kind of failure for the whole setting.
uint16_t ConvertStatusCode(const std::string& in_text)
{
    return ConvertUInt16OrRaise(in_text, "HTTP status code", "TEStatusRangesParsingError");
}

// The key name goes into the message, telling the user which setting holds the empty name.
void ThrowEmptyApiName(const char* in_keyName)
{
    ThrowTEError("TEEmptyApiCallNameError", {in_keyName});
}

// An HTTP header name is a token: no separators, blanks or controls.
bool IsValidHeaderName(const std::string& in_name)
{
    // The loop below would accept an empty name, since it has no character to refuse.
    if (in_name.empty())
    {
        return false;
    }
    for (const char c : in_name)
    {
        // Where char is signed, a byte such as 0xC3 would be -61 and fall under the
        // control-character test. As an unsigned value it is 195 and passes.
        const unsigned char byte = static_cast<unsigned char>(c);
        // Covers the control characters and the blank (0x00 to 0x20), DEL, and the colon, which
        // would end the name early in the header line.
        if (byte <= 0x20 || 0x7F == byte || ':' == c)
        {
            return false;
        }
    }
    return true;
}

// An empty value is accepted. The length 3 has to be given because a string built from the bare
// literal would stop at the NUL and leave it out of the search.
bool IsValidHeaderValue(const std::string& in_value)
{
    return std::string::npos == in_value.find_first_of(std::string("\r\n\0", 3));
}

} // namespace

// Reads the head table, converts the keep-alive times, then reads the HTTP keys and the tail
// table. Run it once per record: the conversion changes the unit in place, so a second run without
// the keys would treat seconds as milliseconds and turn 7200 into 8.
void TEConnectionUtils::ReadConnectionSetting(const SettingsMap& in_settings, TESettings& io_settings,
                                              Support::ILogger& in_logger,
                                              const DSConnectionSettingProperties& in_properties)
{
    TELogLines lines(&in_logger, CLASS_NAME, "ReadConnectionSetting");
    lines.Entrance();
    ReadRows(std::begin(GENERAL_KEYS_HEAD), std::end(GENERAL_KEYS_HEAD), in_settings, io_settings, in_logger,
             in_properties);
    // The record's defaults are milliseconds too.
    KeepAliveToSeconds(io_settings.m_tcpKeepaliveTime, "m_tcpKeepaliveTime", lines);
    // Has to follow the head table, which holds both keep-alive keys; converting earlier would
    // leave a value from the user in milliseconds.
    KeepAliveToSeconds(io_settings.m_tcpKeepaliveInterval, "m_tcpKeepaliveInterval", lines);
    ReadHTTPSettings(in_settings, io_settings, in_properties, in_logger);
    // Some rows of this table also write into m_httpSettings, so the HTTP record is complete only
    // after this call.
    ReadRows(std::begin(GENERAL_KEYS_TAIL), std::end(GENERAL_KEYS_TAIL), in_settings, io_settings, in_logger,
             in_properties);
}

void TEConnectionUtils::ReadHTTPSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                         const DSConnectionSettingProperties& in_properties,
                                         Support::ILogger& in_logger)
{
    TELogLines lines(&in_logger, CLASS_NAME, "ReadHTTPSettings");
    lines.Entrance();
    // The two idle-emulation rows are testing keys, so without admission they keep the values the
    // record already had.
    ReadRows(std::begin(HTTP_KEYS), std::end(HTTP_KEYS), in_settings, io_settings, in_logger, in_properties);
    const TEHTTPSettings& http = io_settings.m_httpSettings;
    // Both conditions are needed for a wait: the switch alone with an idle time of 0 gives no
    // warning.
    if (http.m_enableHttpApiIdleEmulationTest && 0 != http.m_httpEmulatedApiIdleTime)
    {
        lines.Warning("Idle emulation is enabled!!!, there driver will enable a waiting time of %s seconds before "
                      "sending an API call.",
                      Support::NumberConverter::ConvertUInt64ToString(http.m_httpEmulatedApiIdleTime).c_str());
    }
}

// Fills the retry part of the HTTP settings: the switch, the number of retries, the interval, the
// status codes and the API names. The caller supplies the names that are allowed and those used
// when the user gives none. An error in the codes or names ends the read with an exception, while
// a bad interval is only logged.
void TEConnectionUtils::ReadHttpApiRetrySettings(const SettingsMap& in_settings, TESettings& io_settings,
                                                 const DSConnectionSettingProperties& in_properties,
                                                 Support::ILogger& in_logger, const NameSet& in_validNames,
                                                 const NameSet& in_defaultNames)
{
    TELogLines lines(&in_logger, CLASS_NAME, "ReadHttpApiRetrySettings");
    lines.Entrance();
    TEHTTPSettings& http = io_settings.m_httpSettings;
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("EnableHttpApiRetry"), in_settings, http.m_enableHttpApiRetry,
                                          false, &in_logger, in_properties);
    // With retry off, the remaining keys are neither read nor checked, so a malformed range in an
    // unused setting does not stop the connection.
    if (!http.m_enableHttpApiRetry)
    {
        return;
    }
    DSConnectionUtils::ReadUInt64Setting(tavro_wstring("MaxNumHttpApiRetries"), in_settings,
                                         http.m_maxNumHttpApiRtries, false, &in_logger, in_properties);

    // Read as text so that the conversion happens here, where its failure can be caught.
    std::string interval;
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("HttpApiRetryInterval"), in_settings, interval, false,
                                             &in_logger, in_properties);
    try
    {
        // If the conversion throws, nothing is assigned and the field keeps its former interval;
        // both handlers only write a debug line and let the read continue.
        http.m_httpApiRetryInterval = Support::NumberConverter::ConvertStringToInt64(interval, true);
    }
    catch (Support::ErrorException& e)
    {
        lines.Debug("Unable to convert the value, %s, for the HttpApiRetryInterval configuration into a 64-bit "
                    "integer. Error detail: %s",
                    interval.c_str(), DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(e).GetAsUTF8().c_str());
    }
    catch (...)
    {
        lines.Debug("Unable to convert the value, %s, for the HttpApiRetryInterval configuration into a 64-bit "
                    "integer. An unknown error occurred while performing the conversion.",
                    interval.c_str());
    }

    // Starts with the default so that a missing key goes through the same parser as a value from
    // the user.
    std::string ranges(DEFAULT_RETRIABLE_STATUS_RANGES);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("RetriableHttpStatusCodeRanges"), in_settings, ranges,
                                             false, &in_logger, in_properties);
    // Codes are added to the set, which is not cleared first.
    ParseHttpStatusRanges(ranges, http.m_retriableHttpStatusCodes, in_logger);

    std::string names;
    // The reader's result decides between two paths: a missing key takes the caller's default
    // names as they are, and a given one is split and checked.
    if (!DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("RetriableHttpApiNames"), in_settings, names, false,
                                                  &in_logger, in_properties))
    {
        // Replaces the whole set, whereas names from the user are inserted into what is already
        // there.
        http.m_retriableHttpApiNames = in_defaultNames;
        return;
    }
    std::vector<std::string> pieces;
    Support::Split(names, '-', pieces);
    // A key that is present but yields no names is an error and does not fall back to the
    // defaults.
    if (pieces.empty())
    {
        ThrowEmptyApiName("RetriableHttpApiNames");
    }
    for (const std::string& name : pieces)
    {
        // Tested before the lookup so that an empty piece gets its own message instead of being
        // reported as an unknown name.
        if (name.empty())
        {
            ThrowEmptyApiName("RetriableHttpApiNames");
        }
        // A name must be one the caller listed as valid. Names inserted before a refused one stay
        // in the set when the exception leaves this method.
        if (in_validNames.end() == in_validNames.find(name))
        {
            ThrowTEError("TEInvalidApiCallNameError", {name, "RetriableHttpApiNames"});
        }
        http.m_retriableHttpApiNames.insert(name);
    }
}

void TEConnectionUtils::ParseHttpStatusRanges(const std::string& in_ranges, std::set<uint16_t>& io_codes,
                                              Support::ILogger& in_logger)
{
    // Passing the address selects the pointer overload below; passing the reference on would make
    // this method call itself.
    ParseHttpStatusRanges(in_ranges, io_codes, &in_logger);
}

// Turns text such as "400+404-406" into single codes, here 400, 404, 405 and 406. Plus signs
// separate the ranges and a hyphen joins the two ends of one. Overlapping ranges do no harm
// because the result is a set. Codes from earlier ranges remain in io_codes if a later one raises
// an error.
void TEConnectionUtils::ParseHttpStatusRanges(const std::string& in_ranges, std::set<uint16_t>& io_codes,
                                              Support::ILogger* in_logger)
{
    TELogLines lines(in_logger, CLASS_NAME, "ParseHttpStatusRanges");
    lines.Trace("Parsing HTTP status code ranges string: %s", in_ranges.c_str());
    std::vector<std::string> pieces;
    Support::Split(in_ranges, '+', pieces);
    if (pieces.empty())
    {
        ThrowRangesError("Unable to find any valid HTTP status code ranges. Please check your configuration.");
    }
    for (const std::string& piece : pieces)
    {
        lines.Trace("Parsing HTTP status code range string: %s", piece.c_str());
        std::vector<std::string> parts;
        Support::Split(piece, '-', parts);
        // One part is a single code and two are a range; "500-502-504" has three and is refused.
        // After this check parts[0] is known to exist.
        if (1 != parts.size() && 2 != parts.size())
        {
            ThrowRangesError("The expected number of sub components in a HTTP status code range is either 1 or 2, "
                             "but " +
                             Support::NumberConverter::ConvertUInt64ToString(parts.size()) +
                             " was found. Please check your configuration.");
        }
        const uint16_t first = ConvertStatusCode(parts[0]);
        if (1 == parts.size())
        {
            io_codes.insert(first);
            // Leaves before parts[1] is read, which a single code does not have.
            continue;
        }
        const uint16_t last = ConvertStatusCode(parts[1]);
        // Refuses "406-404". Equal ends are allowed, so "404-404" adds the one code 404.
        if (last < first)
        {
            ThrowRangesError("The second number in the HTTP status code range " + parts[1] +
                             " should not be smaller than the first number in the HTTP status code range " + parts[0] +
                             ".");
        }
        // Counted in a wider type so that 65535 ends the loop.
        for (uint32_t code = first; code <= last; ++code)
        {
            io_codes.insert(static_cast<uint16_t>(code));
        }
    }
}

// Reads the Retry-After keys for each listed response type. in_types must hold at least in_count
// entries; with a count of zero or less the pointer is not used.
void TEConnectionUtils::ReadHTTPRetrySettings(const SettingsMap& in_settings,
                                              DSI::DSIConnSettingResponseMap& io_needed, TEHTTPSettings& io_http,
                                              Support::ILogger& in_logger,
                                              const DSConnectionSettingProperties& in_properties,
                                              const TEHTTPResponseType* in_types, int16_t in_count)
{
    TELogLines(&in_logger, CLASS_NAME, "ReadHTTPRetrySettings").Entrance();
    for (int16_t i = 0; i < in_count; ++i)
    {
        ReadHTTPRetrySetting(in_settings, io_needed, io_http, in_logger, in_properties, in_types[i]);
    }
}

// Updates the entry that m_retryAfterSettings already has for the type and never creates one, so
// the caller decides beforehand which responses can be retried.
void TEConnectionUtils::ReadHTTPRetrySetting(const SettingsMap& in_settings, DSI::DSIConnSettingResponseMap& io_needed,
                                             TEHTTPSettings& io_http, Support::ILogger& in_logger,
                                             const DSConnectionSettingProperties& in_properties,
                                             TEHTTPResponseType in_type)
{
    const auto entry = io_http.m_retryAfterSettings.find(in_type);
    // A type without an entry is logged and skipped, which lets the other types in the caller's
    // list still be read.
    if (io_http.m_retryAfterSettings.end() == entry)
    {
        TELogLines(&in_logger, CLASS_NAME, "ReadHTTPRetrySetting")
            .Warning("Attempting to read settings into an unsupported HTTP retry after response (%u)",
                     static_cast<unsigned int>(in_type));
        return;
    }
    for (const RetryKeys& keys : RETRY_AFTER_KEYS)
    {
        // Only the row for the requested type is used; a type that has an entry but no row leaves
        // its settings unchanged.
        if (keys.m_type != in_type)
        {
            continue;
        }
        const tavro_wstring enableKey(keys.m_enableKey);
        const tavro_wstring timeoutKey(keys.m_timeoutKey);
        // Both keys are passed to the optional-setting check before either is read, so the timeout
        // key is included even when the retry turns out to be off.
        DSI::DSIConnection::VerifyOptionalSetting(enableKey, in_settings, io_needed, true);
        DSI::DSIConnection::VerifyOptionalSetting(timeoutKey, in_settings, io_needed, true);
        bool enabled = true;
        const bool found =
            DSConnectionUtils::ReadBooleanSetting(enableKey, in_settings, enabled, false, &in_logger, in_properties);
        TERetryAfterSettings& retry = entry->second;
        // The retry is off only when the key was found and is false. A missing key turns it on,
        // even if the entry said otherwise before.
        retry.m_isRetryEnabled = !(found && !enabled);
        // With the retry off, the timeout key is not read and the entry keeps its earlier value.
        if (retry.m_isRetryEnabled)
        {
            DSConnectionUtils::ReadUInt32Setting(timeoutKey, in_settings, retry.m_retryTimeout, false, &in_logger,
                                                 in_properties);
        }
    }
}

// Reads the browser sign-on keys into m_samlSettings. Most fields are passed to their reader
// directly; the port has its own reading properties, one key needs admission as a testing key, and
// the retry list is chosen by a switch whose default comes from the caller.
void TEConnectionUtils::ReadSAMLSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                         const DSConnectionSettingProperties& in_properties,
                                         bool in_defaultNonIdempotentRetry, const NameSet& in_nonIdempotentNames,
                                         Support::ILogger& in_logger)
{
    TELogLines(&in_logger, CLASS_NAME, "ReadSAMLSettings").Entrance();
    TESAMLSettings& saml = io_settings.m_samlSettings;
    Support::ILogger* log = &in_logger;
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("SSOClientIdentifierHeader"), in_settings,
                                             saml.m_clientIdentifierHeader, false, log, in_properties);
    DSConnectionUtils::ReadUTF8StringSetting(tavro_wstring("SSOTokenResponsePortHeader"), in_settings,
                                             saml.m_tokenResponsePortHeader, false, log, in_properties);
    // Only the connection string and DSN may name the loopback port.
    const DSConnectionSettingProperties portProperties(false, false, DriverSupport::DSAliasKeyMap(), false, false);
    // Takes portProperties and not in_properties, unlike the other reads here, so the caller's
    // rules on where settings may come from do not apply to the port.
    DSConnectionUtils::ReadPort(in_settings, saml.m_webServerPort, false, log, portProperties,
                                tavro_wstring("SSOWebServerPort"));
    DSConnectionUtils::ReadInt32Setting(tavro_wstring("SSOWebServerTimeout"), in_settings, saml.m_webServerTimeout,
                                        false, log, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("SSOWebServerTimeoutTakesPrecedence"), in_settings,
                                          saml.m_webServerTimeoutTakesPrecedence, false, log, in_properties);
    // This key is in none of the row tables, so it needs the admission test that ReadRows makes
    // for testing rows. Without admission m_testingAllowNonSsl keeps its value.
    if (AdmitTestingKey("SSOTestingAllowNonSSL", in_settings, io_settings, log, in_properties))
    {
        DSConnectionUtils::ReadBooleanSetting(tavro_wstring("SSOTestingAllowNonSSL"), in_settings,
                                              saml.m_testingAllowNonSsl, false, log, in_properties);
    }
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("SSOIgnoreDriverNoPrompt"), in_settings,
                                          saml.m_ignoreDriverNoPrompt, false, log, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("SSOResetHttpTransportAfterBrowserAuth"), in_settings,
                                          saml.m_resetHttpTransportAfterBrowserAuth, false, log, in_properties);
    // Starts from the caller's default, which the key can then override in either direction.
    bool retryNonIdempotent = in_defaultNonIdempotentRetry;
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("SSOEnableNonIdempotentApiCallRetryOnTokenExpired"),
                                          in_settings, retryNonIdempotent, false, log, in_properties);
    // The switch is not stored itself; it shows only in the list of names. When on, the caller's
    // names replace the list, and when off, the list is left as it was.
    if (retryNonIdempotent)
    {
        saml.m_tokenExpiredRetryApiNames = in_nonIdempotentNames;
    }
}

// Reads the switches for server-side properties, then collects all settings whose key starts with
// SSP_ into m_serverSideProperties.
void TEConnectionUtils::ReadSspSettings(const SettingsMap& in_settings,
                                        const DSConnectionSettingProperties& in_properties,
                                        Support::ILogger& in_logger, TESettings& io_settings)
{
    TELogLines(&in_logger, CLASS_NAME, "ReadSspSettings").Entrance();
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("ApplySSPWithQueries"), in_settings,
                                          io_settings.m_isApplySSPWithQueries, false, &in_logger, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("LCaseSspKeyName"), in_settings,
                                          io_settings.m_isConvertSspKeyToLCase, false, &in_logger, in_properties);
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("UCaseSspKeyName"), in_settings,
                                          io_settings.m_isConvertSspKeyToUCase, false, &in_logger, in_properties);
    // Has to come after the LCaseSspKeyName and UCaseSspKeyName reads, because it is given both
    // results; earlier it would work with the record's former values.
    DSConnectionUtils::ExtractCustProps(in_settings, tavro_wstring("SSP_"), io_settings.m_serverSideProperties,
                                        in_properties.m_driverConfigTakePrecedence,
                                        io_settings.m_isConvertSspKeyToLCase, io_settings.m_isConvertSspKeyToUCase);
}

// Collects the settings that start with http.header. as extra request headers. They are gathered
// in a local map and all checked before the first is stored, so one bad header raises an error and
// leaves m_customHttpHeaders unchanged.
void TEConnectionUtils::ExtractCustHTTPHeaders(const SettingsMap& in_settings, TESettings& io_settings,
                                               bool in_driverConfigTakePrecedence)
{
    static const std::string PREFIX("http.header.");
    std::map<std::string, std::string> headers;
    // The two false arguments are the lower-case and upper-case switches that ReadSspSettings
    // fills from its keys; here header names keep the spelling the user gave.
    DSConnectionUtils::ExtractCustProps(in_settings, tavro_wstring(PREFIX), headers, in_driverConfigTakePrecedence,
                                        false, false);
    // Header lines are sent as given: a line break would start a header or
    // a request of the key's own.
    for (const auto& header : headers)
    {
        if (!IsValidHeaderName(header.first) || !IsValidHeaderValue(header.second))
        {
            // The map holds names without the prefix, so it is put back to show the key as the
            // user wrote it. The value is left out of the message.
            ThrowTEError("TEInvalidCustomHttpHeader", {PREFIX + header.first});
        }
    }
    for (const auto& header : headers)
    {
        // Overwrites a header of the same name from an earlier call and keeps the others.
        io_settings.m_customHttpHeaders[header.first] = header.second;
    }
}

// Builds the User-Agent text from the driver's name and version, the Thrift agent and an optional
// addition. Run it once per record: the result is stored in the field that also supplies the
// addition, so a second run would append the whole earlier text again.
void TEConnectionUtils::ReadUserAgentSettings(const SettingsMap& in_settings, TESettings& io_settings,
                                              Support::ILogger& in_logger,
                                              const DSConnectionSettingProperties& in_properties)
{
    TELogLines(&in_logger, CLASS_NAME, "ReadUserAgentSettings").Entrance();
    bool useLegacy = false;
    DSConnectionUtils::ReadBooleanSetting(tavro_wstring("UseLegacyUserAgent"), in_settings, useLegacy, false,
                                          &in_logger, in_properties);
    // Copied first, because the same field is overwritten below.
    const std::string existing = io_settings.m_httpUserAgent;
    if (useLegacy)
    {
        // The legacy form has no driver name and joins with a semicolon: an existing "abc" gives
        // "Thrift/0.9.0 (C++/THttpClient);abc". The user agent entry is not read in this case.
        io_settings.m_httpUserAgent = existing.empty() ? THRIFT_USER_AGENT : std::string(THRIFT_USER_AGENT) + ";" + existing;
        return;
    }
    std::string entry;
    DSConnectionUtils::ReadUserAgentSettings(in_settings, entry, false, &in_logger, in_properties);
    std::string driverName = DriverSupport::DSProductHelper::GetDriverName().GetAsUTF8();
    // Blanks separate the products in a User-Agent header, so a name with blanks would look like
    // several. "My Driver" with version 2.1 starts the text as "MyDriver/2.1 Thrift/0.9.0
    // (C++/THttpClient)".
    Support::RemoveAll(driverName, ' ');
    std::string agent = driverName + "/" + DriverSupport::DSProductHelper::GetVersionNumber().GetAsUTF8() + " " +
                        THRIFT_USER_AGENT;
    // Text already in the record takes precedence, and the entry from the settings is added only
    // when there is none. The two are never combined.
    if (!existing.empty())
    {
        agent += " " + existing;
    }
    else if (!entry.empty())
    {
        agent += " " + entry;
    }
    io_settings.m_httpUserAgent = agent;
}

// Passes the server-side property switches to the optional-setting check, which is given io_needed
// to report through. No value is read here; that is left to ReadSspSettings. The last parameter is
// unnamed because it is not used.
void TEConnectionUtils::UpdateConnectionSettings(const SettingsMap& in_settings,
                                                 DSI::DSIConnSettingResponseMap& io_needed,
                                                 Support::ILogger& in_logger,
                                                 const DSConnectionSettingProperties&)
{
    TELogLines(&in_logger, CLASS_NAME, "UpdateConnectionSettings").Entrance();
    for (const char* key : SSP_UPDATE_KEYS)
    {
        DSI::DSIConnection::VerifyOptionalSetting(tavro_wstring(key), in_settings, io_needed, true);
    }
}

} // namespace ThriftExtension
} // namespace Tavro
