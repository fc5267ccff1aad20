// The HTTP part of a connection's transport settings: Retry-After state per
// retry group, stored cookies, repeat rules and the fault-emulation records.
#pragma once

#include "ThriftExtension/TEEnums.h"

#include "Support/NarrowStringUtilities.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

struct TERetryAfterSettings
{
    explicit TERetryAfterSettings(TEHTTPResponseType in_type = TE_HTTP_RESPONSE_TOO_MANY_REQUESTS,
                                  uint32_t in_timeout = 0);

    // "RateLimit", "TemporarilyUnavailable", or "" for a type without a name.
    std::string GetRetryTypeName() const;

    TEHTTPResponseType m_retryType;
    // Seconds; 0 no limit.
    uint32_t m_retryTimeout;
    // Seconds from the last Retry-After header; -1 none.
    int32_t m_retryAfterValue;
    uint32_t m_retryElapsed;
    bool m_isRetryEnabled;
    bool m_isRetryResponseReceived;
    bool m_isThrowRetryException;
    bool m_isRetryTimedOut;
};

struct TEHTTPCookieAttr
{
    // Seconds since the epoch meaning "never expires".
    static constexpr uint64_t NEVER_EXPIRES = 9223372036854775807ULL;

    TEHTTPCookieAttr(const std::string& in_value = std::string(), const std::string& in_text2 = std::string(),
                     const std::string& in_text3 = std::string(), bool in_isSecure = false,
                     uint64_t in_expiry = NEVER_EXPIRES);

    std::string m_cookieValue;
    // Kept for the record's shape; the cookie parser leaves both empty.
    std::string m_cookieText2;
    std::string m_cookieText3;
    uint64_t m_cookieExpiry;
    bool m_isCookieSecure;
};

// What the emulating HTTP transport reads for the next request.
struct TETHttpTestClientSettings
{
    std::string m_statusLine;
    bool m_isEmulating = false;
    bool m_isSendToServer = false;
};

// One call's emulated statuses: n emulated answers cycling through the
// codes, then one real answer, then the next cycle.
class TEHttpApiRetryEmulationTestSetting
{
public:
    // An empty status set raises "TETestError".
    TEHttpApiRetryEmulationTestSetting(const std::set<uint16_t>& in_statuses, uint64_t in_count,
                                       Support::ILogger* in_logger, bool in_sendToServer);

    // Arms the target with the next emulated status line, or disarms it and
    // starts a new cycle.
    void ApplyEmulationSettings(TETHttpTestClientSettings& io_target);

    std::vector<uint16_t> m_httpStatuses;
    size_t m_nextStatusIndex;
    Support::ILogger* m_logger;
    uint64_t m_numEmulation;
    uint64_t m_numEmulationRmaining;
    bool m_isSendToServer;

private:
    uint16_t GetNextHttpStatus();
};

class TEHttpApiRetryEmulationTestSettings
{
public:
    typedef std::set<std::string> NameSet;

    // "ALL" (any case) adds the setting for every name of the complete set;
    // it must be the only one. Duplicates and names outside the valid set
    // raise "TETestError".
    void AddEmulationSetting(const std::string& in_callName, const TEHttpApiRetryEmulationTestSetting& in_setting,
                             const NameSet& in_validNames, const NameSet& in_allNames);

    // Call names compare without case.
    static bool HoldsCallName(const NameSet& in_names, const std::string& in_name);

    // The setting of the call (name compared without case), or null.
    TEHttpApiRetryEmulationTestSetting* GetEmulationSetting(const char* in_callName);

    bool m_isStartAfterConnected = false;
    std::map<std::string, TEHttpApiRetryEmulationTestSetting, Support::TavroStringCaseInsensitiveComparator>
        m_emulationSettings;
    Support::ILogger* m_logger = nullptr;
};

class TEHTTPSettings
{
public:
    // One Retry-After entry per row of TE_RETRY_AFTER_DEFAULT_TIMEOUT.
    TEHTTPSettings();
    virtual ~TEHTTPSettings() = default;
    TEHTTPSettings(const TEHTTPSettings&) = default;
    TEHTTPSettings& operator=(const TEHTTPSettings&) = default;

    void LogSettings(Support::ILogger& in_logger) const;

    Support::tavro_wstring m_lastServerErrorMessage;
    std::map<TEHTTPResponseType, TERetryAfterSettings> m_retryAfterSettings;
    TETHttpTestClientSettings m_httpTestClientSettings;
    TEHttpApiRetryEmulationTestSettings m_httpApiRetryEmulationTestSettings;
    std::set<std::string> m_retriableHttpApiNames;
    std::set<uint16_t> m_retriableHttpStatusCodes;
    std::map<std::string, TEHTTPCookieAttr> m_httpCookies;
    uint64_t m_maxNumHttpApiRtries;
    // Negative: wait the attempt number in seconds.
    int64_t m_httpApiRetryInterval;
    uint64_t m_httpEmulatedApiIdleTime;
    uint64_t m_httpRequestCount;
    // 0: never.
    uint64_t m_numHttpReqsToTriggerHttpCxnReset;
    uint64_t m_resetHttpConnectionInterval;
    bool m_processAuthTokenErr;
    bool m_processRetryAfter;
    bool m_processThriftErrorMsg;
    // The last request went with a cookie in place of the credentials
    // (RemoveAuthHeader) and was refused with 401: the cookies are dropped,
    // and the call may be sent once more, with the credentials.
    bool m_isCookieRefused = false;
    Support::tavro_wstring m_lastHttpStatusCode;
    bool m_enableSessionTag;
    bool m_resetCxnWhenRetryOrException;
    bool m_enableHttpApiRetryEmulationTest;
    bool m_enableHttpApiRetry;
    bool m_enableHttpApiIdleEmulationTest;
    bool m_enableResetHttpConnectionWithApiInterval;
    bool m_enableHttpConnectionResetWithHttpReqCount;
    bool m_isResetBackendConnection;
    bool m_isEnableRecreateThriftClientBeforeRetry;
};

} // namespace ThriftExtension
} // namespace Tavro
