/*
 * Sets the defaults for HTTP retry, Retry-After and connection reset behaviour, and drives a test
 * facility that fakes HTTP error statuses. Emulation settings are registered per API call name
 * through AddEmulationSetting and looked up with GetEmulationSetting. The setting found is then
 * applied to the test client, which receives either a made-up status line or a cleared one. Each
 * registered setting keeps its own countdown and its own place in the status list, so the result
 * of applying it depends on the calls before.
 */
#include "ThriftExtension/TEHTTPSettings.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "Support/NumberConverter.h"

#include <cinttypes>
#include <type_traits>

namespace Tavro {
namespace ThriftExtension {

// Compares with IsEqualCI name by name instead of using the set's own lookup, so the match ignores
// case whatever ordering NameSet has.
bool TEHttpApiRetryEmulationTestSettings::HoldsCallName(const NameSet& in_names, const std::string& in_name)
{
    for (const std::string& name : in_names)
    {
        if (Support::IsEqualCI(name, in_name))
        {
            return true;
        }
    }
    return false;
}

namespace {

// Serves sets of names and sets of numbers alike: the numbers 429 and 503 give "429, 503", and an
// empty set gives an empty string.
template <class Set>
std::string JoinSet(const Set& in_values)
{
    std::string joined;
    for (const auto& value : in_values)
    {
        if (!joined.empty())
        {
            joined += ", ";
        }
        // The branch must be chosen at compile time, because neither append would compile for the
        // other kind of element.
        if constexpr (std::is_same<typename Set::value_type, std::string>::value)
        {
            joined += value;
        }
        else
        {
            joined += Support::NumberConverter::ConvertUInt32ToString(value);
        }
    }
    return joined;
}

} // namespace

// A new entry has seen no response yet: the received flag is false, the elapsed count is 0, and -1
// in m_retryAfterValue cannot be confused with a received value of 0. Retrying and throwing are
// both enabled from the start.
TERetryAfterSettings::TERetryAfterSettings(TEHTTPResponseType in_type, uint32_t in_timeout)
    : m_retryType(in_type),
      m_retryTimeout(in_timeout),
      m_retryAfterValue(-1),
      m_retryElapsed(0),
      m_isRetryEnabled(true),
      m_isRetryResponseReceived(false),
      m_isThrowRetryException(true),
      m_isRetryTimedOut(false)
{
}

std::string TERetryAfterSettings::GetRetryTypeName() const
{
    // The table is const, so operator[] is not available; find also lets an unlisted type end in
    // an empty name instead of an exception.
    const auto found = TE_RETRY_AFTER_TYPE_NAMES.find(m_retryType);
    return (TE_RETRY_AFTER_TYPE_NAMES.end() == found) ? std::string() : found->second;
}

// The secure flag comes before the expiry. Both parameters accept any integer by implicit
// conversion, so swapped arguments would still compile.
TEHTTPCookieAttr::TEHTTPCookieAttr(const std::string& in_value, const std::string& in_text2,
                                   const std::string& in_text3, bool in_isSecure, uint64_t in_expiry)
    : m_cookieValue(in_value),
      m_cookieText2(in_text2),
      m_cookieText3(in_text3),
      m_cookieExpiry(in_expiry),
      m_isCookieSecure(in_isSecure)
{
}

// ---- Retry emulation --------------------------------------------------------

TEHttpApiRetryEmulationTestSetting::TEHttpApiRetryEmulationTestSetting(const std::set<uint16_t>& in_statuses,
                                                                       uint64_t in_count, Support::ILogger* in_logger,
                                                                       bool in_sendToServer)
    : m_httpStatuses(in_statuses.begin(), in_statuses.end()),
      m_nextStatusIndex(0),
      m_logger(in_logger),
      m_numEmulation(in_count),
      m_numEmulationRmaining(in_count),
      m_isSendToServer(in_sendToServer)
{
    // GetNextHttpStatus indexes the list and takes a remainder by its size, so an empty list must
    // be refused here. The std::set argument also means that the statuses are held in ascending
    // order without duplicates.
    if (in_statuses.empty())
    {
        ThrowTestError("The TEHttpStatusRanges passed in to the TEHttpApiRetryEmulationTestSetting function cannot be "
                       "empty. Please check the HttpApiRetryEmulationTestSettings configuration.");
    }
}

// Hands out the statuses in rotation and moves the index on as a side effect. With 429 and 503 the
// results are 429, 503, 429 and so on.
uint16_t TEHttpApiRetryEmulationTestSetting::GetNextHttpStatus()
{
    TELogLines(m_logger, "TEHttpApiRetryEmulationTestSetting", "GetNextHttpStatus").Entrance();
    const uint16_t status = m_httpStatuses[m_nextStatusIndex];
    m_nextStatusIndex = (m_nextStatusIndex + 1) % m_httpStatuses.size();
    return status;
}

// Emulates m_numEmulation times, then lets one call through without emulation and starts over.
// With a count of 3 and the statuses 429 and 503, the calls give 429, 503, 429, no emulation, then
// 503, because the reset restores the countdown but not the status index. A count of 0 never
// emulates.
void TEHttpApiRetryEmulationTestSetting::ApplyEmulationSettings(TETHttpTestClientSettings& io_target)
{
    TELogLines lines(m_logger, "TEHttpApiRetryEmulationTestSetting", "ApplyEmulationSettings");
    lines.Entrance();
    if (m_numEmulationRmaining > 0)
    {
        io_target.m_isSendToServer = m_isSendToServer;
        io_target.m_isEmulating = true;
        io_target.m_statusLine =
            "HTTP/1.1 " + Support::NumberConverter::ConvertUInt32ToString(GetNextHttpStatus()) + " TEST";
        --m_numEmulationRmaining;
        lines.Trace("Applying emulated HTTP status line: %s", io_target.m_statusLine.c_str());
        return;
    }
    // The target may still carry the values of an earlier emulated call, so both the flag and the
    // status line are cleared. m_isSendToServer is left as it was.
    io_target.m_isEmulating = false;
    io_target.m_statusLine.clear();
    m_numEmulationRmaining = m_numEmulation;
    lines.Trace("The max number of emulation had already been reached.Emulation is not being applied and "
                "m_numEmulationRmaining is being reset to %s.",
                Support::NumberConverter::ConvertUInt64ToString(m_numEmulationRmaining).c_str());
}

void TEHttpApiRetryEmulationTestSettings::AddEmulationSetting(const std::string& in_callName,
                                                              const TEHttpApiRetryEmulationTestSetting& in_setting,
                                                              const NameSet& in_validNames, const NameSet& in_allNames)
{
    // The word ALL, in any case, expands into one entry per name in in_allNames through a
    // recursive call. That set must therefore not contain ALL itself, and its names have to pass
    // the same duplicate and validity checks as a name given singly.
    if (Support::IsEqualCI(in_callName, "ALL"))
    {
        // ALL is accepted only as the first configuration. A single name that follows it is caught
        // by the duplicate check below if the expansion has already added it.
        if (!m_emulationSettings.empty())
        {
            ThrowTestError("If emulation test settings is specified for all API calls then that has to be the only "
                           "configuration specified in the value of HttpApiRetryEmulationTestSettings. There are "
                           "currently more than one emulation configurations specified in the  value of "
                           "HttpApiRetryEmulationTestSettings, which is not valid. Please check your test "
                           "configurations.");
        }
        for (const std::string& name : in_allNames)
        {
            AddEmulationSetting(name, in_setting, in_validNames, in_allNames);
        }
        return;
    }
    if (m_emulationSettings.end() != m_emulationSettings.find(in_callName))
    {
        ThrowTestError("There are more than one emulation configurations defined for the API call \"" + in_callName +
                       "\" in the value of HttpApiRetryEmulationTestSettings. There can be at most one emulation "
                       "configuration specified for an API call in the value of HttpApiRetryEmulationTestSettings. "
                       "Please check your configuration.");
    }
    // Runs after the duplicate check, so a repeated name is reported as a duplicate. The message
    // lists the accepted names through JoinSet.
    if (!HoldsCallName(in_validNames, in_callName))
    {
        ThrowTestError("The API call name \"" + in_callName +
                       "\" passed in is not valid. The valid API call names are (" + JoinSet(in_validNames) +
                       ").  Please check your configuration.");
    }
    // Stores a copy of the setting, so after ALL every call name counts down and rotates through
    // the statuses independently.
    m_emulationSettings.emplace(in_callName, in_setting);
}

// Returns a pointer into the map, not a copy, so that the countdown changed by
// ApplyEmulationSettings survives until the next lookup. The map keeps ownership, and nullptr
// means that no emulation is configured for the call.
TEHttpApiRetryEmulationTestSetting* TEHttpApiRetryEmulationTestSettings::GetEmulationSetting(const char* in_callName)
{
    // A null name is looked up as an empty string, since building a std::string from a null
    // pointer is undefined.
    const auto found = m_emulationSettings.find(in_callName ? in_callName : "");
    return (m_emulationSettings.end() == found) ? nullptr : &found->second;
}

// ---- TEHTTPSettings ---------------------------------------------------------

TEHTTPSettings::TEHTTPSettings()
    : m_maxNumHttpApiRtries(3),
      m_httpApiRetryInterval(-1),
      m_httpEmulatedApiIdleTime(35),
      m_httpRequestCount(0),
      m_numHttpReqsToTriggerHttpCxnReset(0),
      m_resetHttpConnectionInterval(25),
      m_processAuthTokenErr(false),
      m_processRetryAfter(false),
      m_processThriftErrorMsg(false),
      m_enableSessionTag(true),
      m_resetCxnWhenRetryOrException(false),
      m_enableHttpApiRetryEmulationTest(false),
      m_enableHttpApiRetry(false),
      m_enableHttpApiIdleEmulationTest(false),
      m_enableResetHttpConnectionWithApiInterval(true),
      m_enableHttpConnectionResetWithHttpReqCount(false),
      m_isResetBackendConnection(false),
      m_isEnableRecreateThriftClientBeforeRetry(true)
{
    // Seeds the entries from the shared table, for example 120 for too many requests and 900 for
    // service unavailable. The type is both the map key and a field of the entry.
    for (const auto& row : TE_RETRY_AFTER_DEFAULT_TIMEOUT)
    {
        m_retryAfterSettings.emplace(row.first, TERetryAfterSettings(row.first, row.second));
    }
}

void TEHTTPSettings::LogSettings(Support::ILogger& in_logger) const
{
    TELogLines lines(&in_logger, "TEHTTPSettings", "LogSettings");
    lines.Entrance();
    // With debug lines going nowhere their texts are not even made.
    if (lines.IsWritten(Support::LOG_DEBUG))
    {
        // The joined string is a temporary that lives until the end of the full statement, so its
        // c_str pointer stays valid during the call.
        lines.Debug("m_retriableHttpApiNames: %s", JoinSet(m_retriableHttpApiNames).c_str());
        lines.Debug("m_retriableHttpStatusCodes: %s", JoinSet(m_retriableHttpStatusCodes).c_str());
        // The labels are the established ones, typos included.
        lines.Debug("m_maxNumHttpApiRtries: %" PRIu64, m_maxNumHttpApiRtries);
        // The interval is signed and starts at -1, hence PRId64 here and PRIu64 for its unsigned
        // neighbours.
        lines.Debug("m_httpApiRetryInterval: %" PRId64, m_httpApiRetryInterval);
        lines.Debug("m_httpEmulatedApiIdleTime: %" PRIu64, m_httpEmulatedApiIdleTime);
        lines.Debug("m_httpRequestCount: %" PRIu64, m_httpRequestCount);
        lines.Debug("m_numHttpReqsToTriggerHttpCxnReset: %" PRIu64, m_numHttpReqsToTriggerHttpCxnReset);
        lines.Debug("m_resetHttpConnectionInterval: %" PRIu64, m_resetHttpConnectionInterval);
        lines.Debug("m_processAuthTokenErr: %s", BoolText(m_processAuthTokenErr));
        lines.Debug("m_processRetryAfter: %s", BoolText(m_processRetryAfter));
        lines.Debug("m_processThriftErrorMsg: %s", BoolText(m_processThriftErrorMsg));
        lines.Debug("m_enableSessionTag: %s", BoolText(m_enableSessionTag));
        lines.Debug("m_resetCxnWhenRetryOrException: %s", BoolText(m_resetCxnWhenRetryOrException));
        lines.Debug("m_enableHttpApiRetryEmulationTest: %s", BoolText(m_enableHttpApiRetryEmulationTest));
        lines.Debug("m_enableHttpApiRetry: %s", BoolText(m_enableHttpApiRetry));
        lines.Debug("m_enableHttpApiIdleEmulationTest: %s", BoolText(m_enableHttpApiIdleEmulationTest));
        lines.Debug("m_enableResetHttpConnectionWithApiInterval: %s",
                    BoolText(m_enableResetHttpConnectionWithApiInterval));
        lines.Debug("m_enableHttpConnectionResetWithHttpReqCount: %s",
                    BoolText(m_enableHttpConnectionResetWithHttpReqCount));
        lines.Debug("m_isEnableRecreateThriftClientBeforeRetry: %s",
                    BoolText(m_isEnableRecreateThriftClientBeforeRetry));
    }
}

} // namespace ThriftExtension
} // namespace Tavro
