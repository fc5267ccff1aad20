// The readers of the transport settings over real key maps and the
// driver-support typed readers (connection string and DSN only here; the
// driver-wide configuration in driver_config_test.cpp).
#include "ThriftExtension/TEConnectionUtils.h"

#include "ThriftExtension/TESettings.h"

#include "ds_testing.h"
#include "te_testing.h"

#include <gtest/gtest.h>

using namespace Tavro::ThriftExtension;
using namespace FerrowTest;
using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::Support::LOG_TRACE;
using Tavro::Support::tavro_wstring;

namespace {

// A list of pairs keeps the keys in the order a case writes them, so a test can name its first key
// in a trace, as c.keys[0] does.
typedef std::vector<std::pair<std::string, std::string>> Keys;

// Passed unchanged to every reader below that takes properties, so a difference between two cases
// comes from their keys.
const DSConnectionSettingProperties PROPERTIES(false, false, DSAliasKeyMap(), false, false);
// The emulation tests rely on this set as a whole: "ALL" must produce one setting per name, and
// one expected error sentence lists all four names in this order. A name added here needs that
// sentence changed too.
const TEConnectionUtils::NameSet VALID_NAMES{"ExecuteStatement", "FetchResults", "GetOperationStatus",
                                             "OpenSession"};

// Starts from a fresh TESettings, so a field that no key fills shows its default to the caller. An
// error the reader raises is not caught here and would fail the calling test.
TESettings ReadGeneral(const Keys& in_keys, FakeLogger& io_log, bool in_testSettings = false)
{
    TESettings settings;
    // Has to be set before the read: the reader consults this flag to decide whether a testing key
    // takes effect or is only recorded as ignored.
    settings.m_isTestSettingsEnabled = in_testSettings;
    TEConnectionUtils::ReadConnectionSetting(Settings(in_keys), settings, io_log, PROPERTIES);
    return settings;
}

// The log runs at trace level and may hold lines on other settings, so the tests compare only
// these. The text searched for is the common start of m_tcpKeepaliveTime and
// m_tcpKeepaliveInterval, so one filter catches both.
std::vector<std::string> KeepAliveLines(const FakeLogger& in_log)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(in_log))
    {
        if (std::string::npos != line.find("m_tcpKeepalive"))
        {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

// The keys are given in milliseconds and the fields hold seconds. Only a value that had to be
// changed, capped or handed to the system earns a log line; an exact conversion stays silent.
TEST(TEKeepAliveTest, MillisecondsBecomeWholeSecondsRoundedUp)
{
    struct Case
    {
        Keys keys;
        uint64_t time;
        uint64_t interval;
        // The complete list of keep-alive lines, so an empty list asserts that none was written.
        std::vector<std::string> lines;
    };
    // 1500 ms is 1.5 s and becomes 2 with a warning, while 2000 ms is exactly 2 and gives none. An
    // interval of 0 is kept as 0 and means the system default. 2147483647000 ms comes to the
    // maximum of 2147483647 s and already gets the warning, though the number does not change; one
    // second less does not. The text "soon" leaves the default of 10 and writes no keep-alive
    // line.
    const Case cases[] = {
        {{}, 10, 3, {}},
        {{{"TcpKeepaliveTime", "1500"}}, 2, 3,
         {"LogWarning|OS does not support millisecond for m_tcpKeepaliveTime, will round it up to 2 second"}},
        {{{"TcpKeepaliveTime", "2000"}}, 2, 3, {}},
        {{{"TcpKeepaliveInterval", "0"}}, 10, 0,
         {"LogInfo|m_tcpKeepaliveInterval is 0, will use the system default"}},
        {{{"TcpKeepaliveInterval", "2147483647000"}}, 10, 2147483647,
         {"LogWarning|The maximum value support for m_tcpKeepaliveInterval is 2147483647, change it to 2147483647 "
          "second"}},
        {{{"TcpKeepaliveInterval", "2147483646000"}}, 10, 2147483646, {}},
        {{{"TcpKeepaliveTime", "soon"}}, 10, 3, {}},
    };
    for (const Case& c : cases)
    {
        // The first case has no keys, so keys[0] may only be touched after the check for empty.
        SCOPED_TRACE(c.keys.empty() ? "defaults" : c.keys[0].first + "=" + c.keys[0].second);
        FakeLogger log(LOG_TRACE);
        const TESettings settings = ReadGeneral(c.keys, log);
        EXPECT_EQ(c.time, settings.m_tcpKeepaliveTime);
        EXPECT_EQ(c.interval, settings.m_tcpKeepaliveInterval);
        EXPECT_EQ(c.lines, KeepAliveLines(log));
    }
}

// Covers flags, numbers and text in one read, together with the companion fields that record that
// the user gave a key at all. Flags are accepted in several spellings: "0", "false" and "no" give
// false, "1" and "TRUE" give true.
TEST(TEGeneralKeysTest, TablesFillTheirFieldsAndRecordWhatTheUserSet)
{
    FakeLogger log(LOG_TRACE);
    const TESettings settings = ReadGeneral({{"CheckHttpConnectionHeader", "0"},
                                             {"FetchHeartbeatInterval", "45"},
                                             {"EnableMultipleCatalogsSupport", "false"},
                                             {"AllowEmptyStringCurrentCatalog", "TRUE"},
                                             {"Catalog", ""},
                                             {"ServerSupportsRuvuzirozeCatalogSsp", "1"},
                                             {"QueryTimeoutOverride", "0"},
                                             {"EnableRecreateThriftClientBeforeRetry", "0"},
                                             {"ResetHttpConnectionInterval", "60"},
                                             {"EnableTranslationForCTAS", "no"}},
                                            log);
    EXPECT_FALSE(settings.m_isCheckHttpConnectionHeader);
    EXPECT_EQ(45u, settings.m_fetchHeartbeatInterval);
    EXPECT_FALSE(settings.m_isEnableMultipleCatalogsSupport);
    EXPECT_TRUE(settings.m_isAllowEmptyStringCurrentCatalog);
    // A catalog given as empty text still counts as set by the user. The string alone could not
    // tell this from a key that was left out, which is why the flag exists beside it.
    EXPECT_TRUE(settings.m_isCatalogSetByUser);
    EXPECT_EQ("", settings.m_initialCatalog);
    EXPECT_TRUE(settings.m_isServerSupportsRuvuzirozeCatalogSsp);
    EXPECT_TRUE(settings.m_isServerSupportsRuvuzirozeCatalogSspSetByUser);
    // An override of 0 is a real setting, yet 0 is also what the field holds by default. Only the
    // flag separates the two: here it is true with 0, and below, after the unreadable "ten", it is
    // false with 0.
    EXPECT_TRUE(settings.m_isQueryTimeoutOverrideSet);
    EXPECT_EQ(0u, settings.m_queryTimeoutOverride);
    EXPECT_FALSE(settings.m_httpSettings.m_isEnableRecreateThriftClientBeforeRetry);
    EXPECT_EQ(60u, settings.m_httpSettings.m_resetHttpConnectionInterval);
    EXPECT_FALSE(settings.m_isEnableTranslationForCTAS);

    FakeLogger other(LOG_TRACE);
    // Neither value can be read as an unsigned number. The reader does not raise an error for
    // them; both fields keep their defaults, 0 and 30.
    const TESettings defaults = ReadGeneral({{"QueryTimeoutOverride", "ten"}, {"FetchHeartbeatInterval", "-1"}}, other);
    EXPECT_FALSE(defaults.m_isQueryTimeoutOverrideSet);
    EXPECT_EQ(0u, defaults.m_queryTimeoutOverride);
    EXPECT_EQ(30u, defaults.m_fetchHeartbeatInterval);
    EXPECT_FALSE(defaults.m_isCatalogSetByUser);
    EXPECT_FALSE(defaults.m_isServerSupportsRuvuzirozeCatalogSspSetByUser);
    // The bad heartbeat value is not dropped silently: the log names the setting that could not be
    // read.
    EXPECT_TRUE(AnyLineHolds(other, "Error occurred while reading setting FetchHeartbeatInterval."));
}

// In the range text '+' separates the ranges and '-' separates the two ends of one range, both
// ends included. The parser works from left to right and adds codes as it goes.
TEST(TEStatusRangesTest, RangeListsAndTheirErrors)
{
    struct Case
    {
        const char* text;
        // What the set holds after the call, also when the call raised an error.
        std::set<uint16_t> codes;
        // The start of the error's parameter, or nullptr when the text must parse. A start is
        // enough because the conversion error goes on with the offending text.
        const char* error;
    };
    const char* const conversion = "Unable to convert the HTTP status code string '";
    // "400+" adds 400, then finds an empty second range with 0 parts. "400-" is not a wrong count:
    // it fails on converting a number. 65535 is the largest uint16_t, so 65536 cannot be
    // converted. "7+65530-65535" makes a range end at that limit, where a 16-bit counter that
    // tested for "not above the end" would wrap to 0 and never stop.
    const Case cases[] = {
        {"429", {429}, nullptr},
        {"500-503", {500, 501, 502, 503}, nullptr},
        {"503-500", {},
         "The second number in the HTTP status code range 500 should not be smaller than the first number in the "
         "HTTP status code range 503."},
        {"", {}, "Unable to find any valid HTTP status code ranges. Please check your configuration."},
        {"400+", {400},
         "The expected number of sub components in a HTTP status code range is either 1 or 2, but 0 was found. "
         "Please check your configuration."},
        {"1-2-3", {},
         "The expected number of sub components in a HTTP status code range is either 1 or 2, but 3 was found. "
         "Please check your configuration."},
        {"400-", {}, conversion},
        {"65535", {65535}, nullptr},
        {"65536", {}, conversion},
        {"7+65530-65535", {7, 65530, 65531, 65532, 65533, 65534, 65535}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        FakeLogger log(LOG_TRACE);
        std::set<uint16_t> codes;
        // Caught turns the raised error into a value, so the codes gathered before it can still be
        // compared.
        const CaughtError error = Caught([&] { TEConnectionUtils::ParseHttpStatusRanges(c.text, codes, log); });
        // Codes added before an error stay.
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(nullptr != c.error, error.raised);
        if (c.error)
        {
            EXPECT_EQ("TEStatusRangesParsingError", error.key);
            ASSERT_EQ(1u, error.params.size());
            EXPECT_EQ(0u, error.params[0].find(c.error)) << error.params[0];
        }
    }
    // The set already holds 1, and parsing "2" must give {1, 2}: the parser adds to the caller's
    // set and does not clear it.
    std::set<uint16_t> added{1};
    FakeLogger log(LOG_TRACE);
    TEConnectionUtils::ParseHttpStatusRanges("2", added, log);
    EXPECT_EQ((std::set<uint16_t>{1, 2}), added);
    EXPECT_TRUE(Logged(log, "LogTrace|Parsing HTTP status code ranges string: 2"));
}

// Three parts: the defaults when only the switch is given, the parsing of the list of names with
// its errors, and the switch left off.
TEST(TEHttpApiRetryTest, DefaultsNamesAndInterval)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    // RetriableHttpApiNames is left out here, so the names in the last argument are taken as the
    // default.
    TEConnectionUtils::ReadHttpApiRetrySettings(Settings({{"EnableHttpApiRetry", "1"}}), settings, PROPERTIES, log,
                                                VALID_NAMES, {"OpenSession"});
    const TEHTTPSettings& http = settings.m_httpSettings;
    EXPECT_EQ(TEConnectionUtils::NameSet{"OpenSession"}, http.m_retriableHttpApiNames);
    // -1 stands for an interval that was not given, as 0 could be a real one.
    EXPECT_EQ(-1, http.m_httpApiRetryInterval);
    EXPECT_EQ(0u, http.m_retriableHttpStatusCodes.count(401));
    EXPECT_EQ(0u, http.m_retriableHttpStatusCodes.count(403));
    EXPECT_EQ(0u, http.m_retriableHttpStatusCodes.count(407));
    EXPECT_EQ(1u, http.m_retriableHttpStatusCodes.count(400));
    // The size fits the range 400 to 599 without 401, 403 and 407: five codes below 408 (400, 402,
    // 404, 405, 406) and 192 from 408 to 599, which makes 197.
    EXPECT_EQ(5u + (599 - 408 + 1), http.m_retriableHttpStatusCodes.size());
    // The absent interval goes through the same conversion as a given one, so the message shows an
    // empty value between its two commas.
    EXPECT_TRUE(AnyLineHolds(log, "Unable to convert the value, , for the HttpApiRetryInterval configuration"));

    struct Case
    {
        const char* names;
        TEConnectionUtils::NameSet expected;
        const char* key;
        std::vector<std::string> params;
    };
    // Names are separated by '-'. In "ExecuteStatement--FetchResults" the first name is stored
    // before the empty one behind it raises the error, so it stays and FetchResults is never
    // reached. An empty text counts as one empty name and is an error, unlike a missing key. The
    // spelling must match exactly in case, which the emulation reader does not ask for.
    const Case cases[] = {
        {"ExecuteStatement-FetchResults", {"ExecuteStatement", "FetchResults"}, nullptr, {}},
        {"ExecuteStatement--FetchResults", {"ExecuteStatement"}, "TEEmptyApiCallNameError", {"RetriableHttpApiNames"}},
        {"", {}, "TEEmptyApiCallNameError", {"RetriableHttpApiNames"}},
        {"executestatement", {}, "TEInvalidApiCallNameError", {"executestatement", "RetriableHttpApiNames"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names);
        TESettings retry;
        const CaughtError error = Caught([&] {
            TEConnectionUtils::ReadHttpApiRetrySettings(
                Settings({{"EnableHttpApiRetry", "true"}, {"RetriableHttpApiNames", c.names},
                          {"HttpApiRetryInterval", "7"}, {"MaxNumHttpApiRetries", "9"}}),
                retry, PROPERTIES, log, VALID_NAMES, {"OpenSession"});
        });
        EXPECT_EQ(c.expected, retry.m_httpSettings.m_retriableHttpApiNames);
        EXPECT_EQ(c.key ? c.key : "", error.key);
        EXPECT_EQ(c.params, error.params);
        // Both numbers are expected in the failing cases too, so the reader has to store them
        // before it parses the names.
        EXPECT_EQ(7, retry.m_httpSettings.m_httpApiRetryInterval);
        EXPECT_EQ(9u, retry.m_httpSettings.m_maxNumHttpApiRtries);
    }

    // Without EnableHttpApiRetry the group is not read: the 9 is ignored, the maximum stays at 3
    // and no default names are filled in.
    TESettings off;
    TEConnectionUtils::ReadHttpApiRetrySettings(Settings({{"MaxNumHttpApiRetries", "9"}}), off, PROPERTIES, log,
                                                VALID_NAMES, VALID_NAMES);
    EXPECT_EQ(3u, off.m_httpSettings.m_maxNumHttpApiRtries);
    EXPECT_TRUE(off.m_httpSettings.m_retriableHttpApiNames.empty());
}

// Each supported response has a switch and a time-out of its own, on by default with 120 and 900.
// The second case shows that a time-out is not read once its switch is off: the 5 is given, yet
// 120 stays.
TEST(TERetryAfterTest, EnableAndTimeoutKeysPerGroup)
{
    struct Case
    {
        Keys keys;
        bool limitEnabled;
        uint32_t limitTimeout;
        bool unavailableEnabled;
        uint32_t unavailableTimeout;
    };
    const Case cases[] = {
        {{}, true, 120, true, 900},
        {{{"RateLimitRetry", "0"}, {"RateLimitRetryTimeout", "5"}}, false, 120, true, 900},
        {{{"RateLimitRetryTimeout", "5"}, {"TemporarilyUnavailableRetry", "1"},
          {"TemporarilyUnavailableRetryTimeout", "6"}},
         true, 5, true, 6},
    };
    // The last entry is cast from a status that has no retry keys. It must lead to a warning only,
    // and the two entries before it must still be read.
    const TEHTTPResponseType types[] = {TE_HTTP_RESPONSE_TOO_MANY_REQUESTS, TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE,
                                        static_cast<TEHTTPResponseType>(500)};
    for (const Case& c : cases)
    {
        FakeLogger log(LOG_TRACE);
        // Collects the keys the reader looks for and does not find. Two responses with two keys
        // each make four, so the cases with 0, 2 and 3 keys leave 4, 2 and 1 entries.
        NeededSettings needed;
        TEHTTPSettings http;
        TEConnectionUtils::ReadHTTPRetrySettings(Settings(c.keys), needed.m_map, http, log, PROPERTIES, types, 3);
        EXPECT_EQ(c.limitEnabled, http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryEnabled);
        EXPECT_EQ(c.limitTimeout, http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_retryTimeout);
        EXPECT_EQ(c.unavailableEnabled,
                  http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE).m_isRetryEnabled);
        EXPECT_EQ(c.unavailableTimeout,
                  http.m_retryAfterSettings.at(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE).m_retryTimeout);
        EXPECT_TRUE(Logged(log, "LogWarning|Attempting to read settings into an unsupported HTTP retry after "
                                "response (500)"));
        // The keys absent from the map are reported as optional settings.
        EXPECT_EQ(4u - c.keys.size(), needed.m_map.size());
    }
    NeededSettings none;
    TEHTTPSettings http;
    FakeLogger log(LOG_TRACE);
    // A count of 0 reads no response type at all, so nothing is reported as missing even though no
    // key was given.
    TEConnectionUtils::ReadHTTPRetrySettings(Settings({}), none.m_map, http, log, PROPERTIES, types, 0);
    EXPECT_TRUE(none.m_map.empty());
    // The map is still empty at this point, so the two entries counted next come from this call
    // alone.
    TEConnectionUtils::UpdateConnectionSettings(Settings({{"LCaseSspKeyName", "1"}}), none.m_map, log, PROPERTIES);
    EXPECT_EQ(2u, none.m_map.size());
}

// The prefix is found in either case and cut off. The rest of the key keeps its case unless a flag
// asks for lower or upper, and lower wins when both are set. A key that is nothing but the prefix
// leaves no name and is dropped.
TEST(TEPrefixExtractionTest, ServerSidePropertiesAndCaseFlags)
{
    struct Case
    {
        Keys keys;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {{{"SSP_Spark.Sql.X", "1"}}, {{"Spark.Sql.X", "1"}}},
        {{{"LCaseSspKeyName", "1"}, {"ssp_Spark.Sql.X", "1"}}, {{"spark.sql.x", "1"}}},
        {{{"UCaseSspKeyName", "1"}, {"SSP_Spark.Sql.X", "1"}}, {{"SPARK.SQL.X", "1"}}},
        {{{"LCaseSspKeyName", "1"}, {"UCaseSspKeyName", "1"}, {"SSP_Spark.Sql.X", "1"}}, {{"spark.sql.x", "1"}}},
        {{{"SSP_", "bare"}}, {}},
    };
    for (const Case& c : cases)
    {
        FakeLogger log(LOG_TRACE);
        TESettings settings;
        TEConnectionUtils::ReadSspSettings(Settings(c.keys), PROPERTIES, log, settings);
        EXPECT_EQ(c.expected, settings.m_serverSideProperties);
    }
}

// The prefix "http.header." is matched without regard to case, while the header name behind it
// keeps its own. A name or value that would break the header line is refused with an error, not
// cleaned up.
TEST(TEPrefixExtractionTest, HeadersAreTakenVerbatimButNeverInjectLines)
{
    TESettings settings;
    // Put in before the call to show that the headers read are added to those already there.
    settings.m_customHttpHeaders["Kept"] = "k";
    TEConnectionUtils::ExtractCustHTTPHeaders(
        Settings({{"http.header.X-Trace", "a b;c"}, {"HTTP.HEADER.Accept", "*/*"}, {"http.header.", "bare"}}),
        settings, false);
    EXPECT_EQ((std::map<std::string, std::string>{{"Accept", "*/*"}, {"Kept", "k"}, {"X-Trace", "a b;c"}}),
              settings.m_customHttpHeaders);

    // In HTTP a line break ends a header. The first value would therefore send X-Admin as a second
    // header, and a lone "\n" is refused as well as "\r\n". The same holds for a name, where a
    // space or a colon is also not allowed, since the colon ends the name.
    const Keys injections[] = {
        {{"http.header.X-A", "v\r\nX-Admin: 1"}},
        {{"http.header.X-A", "v\nGET / HTTP/1.1"}},
        {{"http.header.X-A\r\nX-B", "v"}},
        {{"http.header.X A", "v"}},
        {{"http.header.X:A", "v"}},
    };
    for (const Keys& keys : injections)
    {
        SCOPED_TRACE(keys[0].first);
        TESettings refused;
        const CaughtError error =
            Caught([&] { TEConnectionUtils::ExtractCustHTTPHeaders(Settings(keys), refused, false); });
        EXPECT_EQ("TEInvalidCustomHttpHeader", error.key);
        EXPECT_EQ(200, error.component);
        // The error carries the whole key with its prefix, as the user wrote it, and not the
        // value.
        EXPECT_EQ(std::vector<std::string>{keys[0].first}, error.params);
        // The check comes before the store, so a refused header leaves no trace in the settings.
        EXPECT_TRUE(refused.m_customHttpHeaders.empty());
    }
}

TEST(TESAMLSettingsTest, KeysPortAndNonIdempotentNames)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    TEConnectionUtils::ReadSAMLSettings(Settings({{"SSOClientIdentifierHeader", "X-Id"},
                                                  {"SSOWebServerPort", "8123"},
                                                  {"SSOWebServerTimeout", "30"},
                                                  {"SSOResetHttpTransportAfterBrowserAuth", "0"}}),
                                        settings, PROPERTIES, true, {"ExecuteStatement"}, log);
    const TESAMLSettings& saml = settings.m_samlSettings;
    EXPECT_EQ("X-Id", saml.m_clientIdentifierHeader);
    // This key was not given, so the default header name stands beside the client identifier that
    // was.
    EXPECT_EQ("X-Hive-Token-Response-Port", saml.m_tokenResponsePortHeader);
    EXPECT_EQ(8123u, saml.m_webServerPort);
    EXPECT_EQ(30, saml.m_webServerTimeout);
    EXPECT_FALSE(saml.m_resetHttpTransportAfterBrowserAuth);
    // The key for retrying non-idempotent calls is absent, which counts as on: the names passed in
    // become the names to retry.
    EXPECT_EQ(TEConnectionUtils::NameSet{"ExecuteStatement"}, saml.m_tokenExpiredRetryApiNames);

    // The other branch: with that key at 0 the names passed in are not taken, and what the set
    // held before the call stays.
    TESettings kept;
    kept.m_samlSettings.m_tokenExpiredRetryApiNames = {"Mine"};
    TEConnectionUtils::ReadSAMLSettings(
        Settings({{"SSOWebServerPort", "70000"}, {"ThrowIfInvalidPort", "0"},
                  {"SSOEnableNonIdempotentApiCallRetryOnTokenExpired", "0"}}),
        kept, PROPERTIES, true, {"ExecuteStatement"}, log);
    // 70000 is above the highest port, 65535. With ThrowIfInvalidPort at 0 the port is left at 0
    // and the read goes on to the keys that follow.
    EXPECT_EQ(0u, kept.m_samlSettings.m_webServerPort);
    EXPECT_EQ(TEConnectionUtils::NameSet{"Mine"}, kept.m_samlSettings.m_tokenExpiredRetryApiNames);

    // ThrowIfInvalidPort is not given here, and a port that is not a number raises the error.
    TESettings refused;
    const CaughtError error = Caught([&] {
        TEConnectionUtils::ReadSAMLSettings(Settings({{"SSOWebServerPort", "port"}}), refused, PROPERTIES, false, {},
                                            log);
    });
    EXPECT_EQ("DSInvalidPortError", error.key);
    EXPECT_EQ(110, error.component);
}

namespace {

struct EmulationCase
{
    const char* value;
    // The start of the error's only parameter; some sentences go on with detail that the test does
    // not fix.
    const char* error;
};

// Turns the test settings on first, since the emulation keys are ignored without them. The error
// comes back as a value and io_settings stays with the caller, so both can be examined after a
// failure.
CaughtError ReadEmulation(const Keys& in_keys, TESettings& io_settings, FakeLogger& io_log)
{
    io_settings.m_isTestSettingsEnabled = true;
    return Caught([&] {
        TEConnectionUtils::ReadHttpApiRetryEmulationTestSettings(Settings(in_keys), io_settings, PROPERTIES,
                                                                 VALID_NAMES, VALID_NAMES, &io_log);
    });
}

} // namespace

// One setting reads names:count:statuses, with an optional 0 or 1 behind it for sending to the
// server. Commas separate settings, '-' separates names, and the statuses use the range syntax
// tested above. Spaces around a setting and the case of a name do not matter here.
TEST(TERetryEmulationReaderTest, SettingsCycleAsConfigured)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    ASSERT_FALSE(ReadEmulation({{"EnableHttpApiRetryEmulationTest", "1"},
                                {"HttpApiRetryEmulationTestSettings", " executestatement:2:503 , "
                                                                      "FetchResults-GetOperationStatus:3:500+502-503"}},
                               settings, log)
                     .raised);
    TEHttpApiRetryEmulationTestSettings& emulation = settings.m_httpSettings.m_httpApiRetryEmulationTestSettings;
    // One setting for ExecuteStatement and one for each of the two names joined by '-'.
    ASSERT_EQ(3u, emulation.m_emulationSettings.size());
    TEHttpApiRetryEmulationTestSetting* execute = emulation.GetEmulationSetting("ExecuteStatement");
    ASSERT_NE(nullptr, execute);
    // The fourth part was left out, so sending to the server is on by default.
    EXPECT_TRUE(execute->m_isSendToServer);
    // The same target is used for all five calls, so a call meant for the server has to switch off
    // the emulation that the call before it switched on.
    TETHttpTestClientSettings target;
    std::vector<std::string> seen;
    // With a count of 2 the cycle is two emulated answers, then one real call, then the start
    // again: 503, 503, server, 503, 503. Five calls are enough to see the cycle begin anew.
    for (int call = 0; call < 5; ++call)
    {
        execute->ApplyEmulationSettings(target);
        seen.push_back(target.m_isEmulating ? target.m_statusLine : "server");
    }
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 503 TEST", "HTTP/1.1 503 TEST", "server", "HTTP/1.1 503 TEST",
                                        "HTTP/1.1 503 TEST"}),
              seen);
    TEHttpApiRetryEmulationTestSetting* fetch = emulation.GetEmulationSetting("fetchresults");
    ASSERT_NE(nullptr, fetch);
    // "500+502-503" is spread out to single codes: 500, then the range 502 to 503.
    EXPECT_EQ((std::vector<uint16_t>{500, 502, 503}), fetch->m_httpStatuses);
    // Names that share one setting text still get an object each, so the calls of one do not use
    // up the count of the other.
    EXPECT_NE(fetch, emulation.GetEmulationSetting("GetOperationStatus"));

    TESettings all;
    // "ALL" is spread out to one setting per valid name, and the final 0 keeps the calls from
    // going to the server.
    ASSERT_FALSE(ReadEmulation({{"EnableHttpApiRetryEmulationTest", "1"},
                                {"HttpApiRetryEmulationTestSettings", "ALL:1:429:0"},
                                {"StartHttpApiRetryEmulationAfterConnected", "1"}},
                               all, log)
                     .raised);
    EXPECT_EQ(VALID_NAMES.size(), all.m_httpSettings.m_httpApiRetryEmulationTestSettings.m_emulationSettings.size());
    EXPECT_TRUE(all.m_httpSettings.m_httpApiRetryEmulationTestSettings.m_isStartAfterConnected);
    EXPECT_FALSE(
        all.m_httpSettings.m_httpApiRetryEmulationTestSettings.GetEmulationSetting("OpenSession")->m_isSendToServer);
}

TEST(TERetryEmulationReaderTest, EachErrorWithItsSentence)
{
    // The place of "ALL" decides the error. In front, it has already filled in every name, so
    // ExecuteStatement is a duplicate; behind another setting, it is refused for not standing
    // alone. Text of spaces only holds no setting. A '-' at the start makes an empty name before
    // the first real one, which has an error key of its own.
    const EmulationCase cases[] = {
        {"ALL:1:429,ExecuteStatement:1:503",
         "There are more than one emulation configurations defined for the API call \"ExecuteStatement\" in the value "
         "of HttpApiRetryEmulationTestSettings. There can be at most one emulation configuration specified for an API "
         "call in the value of HttpApiRetryEmulationTestSettings. Please check your configuration."},
        {"ExecuteStatement:1:503,ALL:1:429",
         "If emulation test settings is specified for all API calls then that has to be the only configuration "
         "specified in the value of HttpApiRetryEmulationTestSettings. There are currently more than one emulation "
         "configurations specified in the  value of HttpApiRetryEmulationTestSettings, which is not valid. Please "
         "check your test configurations."},
        {"ExecuteStatement:1",
         "The expected number of components in an emulation setting is 3 to 4 but the actual number of components is "
         "2. Please check your configuration."},
        {"ExecuteStatement:x:503", "Unable to convert the emulation count string 'x' into an unsigned integer. Please "
                                   "check your configuration. Detailed error: "},
        {"ExecuteStatement:1:503:yes",
         "Unable to convert the send to server string 'yes' into boolean. The valid value is 0 or 1. Please check "
         "your configuration."},
        {"   ", "The value of HttpApiRetryEmulationTestSettings does not contain any valid emulation settings. Please "
               "check your configuration."},
        {"CancelOperation:1:503:1",
         "The API call name \"CancelOperation\" passed in is not valid. The valid API call names are "
         "(ExecuteStatement, FetchResults, GetOperationStatus, OpenSession).  Please check your configuration."},
        {"-ExecuteStatement:1:503", "HttpApiRetryEmulationTestSettings"},
    };
    for (const EmulationCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        FakeLogger log(LOG_TRACE);
        TESettings settings;
        const CaughtError error = ReadEmulation(
            {{"EnableHttpApiRetryEmulationTest", "1"}, {"HttpApiRetryEmulationTestSettings", c.value}}, settings, log);
        // The case with the leading '-' is the only one that expects the other key, so its first
        // character is enough to choose.
        EXPECT_EQ('-' == c.value[0] ? "TEEmptyApiCallNameError" : "TETestError", error.key);
        ASSERT_EQ(1u, error.params.size());
        EXPECT_EQ(0u, error.params[0].find(c.error)) << error.params[0];
    }
    FakeLogger log(LOG_TRACE);
    // The switch and the settings text must come together; either one without the other is an
    // error, not a silent default.
    TESettings missing;
    // at(0) throws if no error was raised and params is empty, so the test fails there instead of
    // reading past the end.
    EXPECT_EQ(0u, ReadEmulation({{"EnableHttpApiRetryEmulationTest", "1"}}, missing, log)
                      .params.at(0)
                      .find("The EnableHttpApiRetryEmulationTest is enabled but the HttpApiRetryEmulationTestSettings "
                            "is not passed in."));
    TESettings disabled;
    EXPECT_EQ(0u, ReadEmulation({{"HttpApiRetryEmulationTestSettings", "ALL:1:429"}}, disabled, log)
                      .params.at(0)
                      .find("The HttpApiRetryEmulationTestSettings is passed in via the connection string/DSN but the "
                            "EnableHttpApiRetryEmulationTest is not enabled."));
}

TEST(TETestingKeysTest, IgnoredAndNamedWhenOffAnnouncedWhenOn)
{
    // The retry emulation switch and its settings text are both in the list, because one alone
    // would raise an error when the test settings are on.
    const Keys keys{{"EnableSslErrorEmulation", "1"},
                    {"ThriftApiForSslErrorEmulation", "FetchResults"},
                    {"NumThriftApiCallsToSkipBeforeSslErrorEmulation", "2"},
                    {"DisableSslErrorEmulationAtDestruction", "1"},
                    {"EnableHttpApiIdleEmulationTest", "1"},
                    {"HttpEmulatedApiIdleTime", "5"},
                    {"SSOTestingAllowNonSSL", "1"},
                    {"EnableHttpApiRetryEmulationTest", "1"},
                    {"HttpApiRetryEmulationTestSettings", "ExecuteStatement:1:503"},
                    {"StartHttpApiRetryEmulationAfterConnected", "1"}};
    // The same keys are read twice, and only m_isTestSettingsEnabled differs. Off, every field
    // must show its default; on, the value given.
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "on" : "off");
        FakeLogger log(LOG_TRACE);
        TESettings settings;
        settings.m_isTestSettingsEnabled = on;
        // The ten keys are spread over three readers. All three fill the same settings object, so
        // the ignored names of each end up in one set.
        TEConnectionUtils::ReadConnectionSetting(Settings(keys), settings, log, PROPERTIES);
        TEConnectionUtils::ReadSAMLSettings(Settings(keys), settings, PROPERTIES, false, {}, log);
        // Called directly, because ReadEmulation would turn the test settings on in both rounds.
        TEConnectionUtils::ReadHttpApiRetryEmulationTestSettings(Settings(keys), settings, PROPERTIES, VALID_NAMES,
                                                                 VALID_NAMES, &log);
        const TETCLIServiceIfTestClientSettings& ssl = settings.m_testClientSettings;
        const TEHTTPSettings& http = settings.m_httpSettings;
        EXPECT_EQ(on, ssl.m_isEnableSslErrorEmulation);
        EXPECT_EQ(on ? "FetchResults" : "", ssl.m_thriftApiForSslErrorEmulation);
        EXPECT_EQ(on ? 2 : 0, ssl.m_numThriftApiCallsToSkipBeforeSslErrorEmulation);
        EXPECT_EQ(on, ssl.m_isDisableSslErrorEmulationAtDestruction);
        EXPECT_EQ(on, http.m_enableHttpApiIdleEmulationTest);
        // The 5 given, or the default of 35 when the key is ignored.
        EXPECT_EQ(on ? 5u : 35u, http.m_httpEmulatedApiIdleTime);
        EXPECT_EQ(on, settings.m_samlSettings.m_testingAllowNonSsl);
        EXPECT_EQ(on, http.m_enableHttpApiRetryEmulationTest);
        EXPECT_EQ(on ? 1u : 0u, http.m_httpApiRetryEmulationTestSettings.m_emulationSettings.size());
        std::set<std::string> names;
        for (const auto& key : keys)
        {
            names.insert(key.first);
            // Each key is announced by name when it takes effect and must not be announced when it
            // is ignored.
            EXPECT_EQ(on, Logged(log, "LogWarning|WARNING!!! The configuration " + key.first +
                                          " is passed in. It should be use for testing purposes only!!!"));
        }
        // No key may disappear unnoticed: off, all ten names are in this set; on, it is empty and
        // the warnings take its place.
        EXPECT_EQ(on ? std::set<std::string>{} : names, settings.m_ignoredTestSettings);
        // The 5 in the sentence is the value of HttpEmulatedApiIdleTime, so the announcement has
        // to be written after that key was read.
        EXPECT_EQ(on, Logged(log, "LogWarning|Idle emulation is enabled!!!, there driver will enable a waiting time "
                                  "of 5 seconds before sending an API call."));
    }
}
