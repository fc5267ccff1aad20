// The TCLIService client of DFI connections: the OCI sign-in decorator, which
// also registers one token refresh handler with the driver-wide OCI token
// refresh manager as soon as the connection holds a token that has not
// expired. The handler asks the identity service for a new token, with a
// signed POST, shortly before the current one expires, and stores it in the
// connection's OCI settings, where the HTTP transport signs with it.
#pragma once

#include "ThriftExtension/TETCLIServiceOCIWebBasedAuthClient.h"

#include "DriverSupport/DSHeartbeatHandler.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

struct curl_slist;

namespace Tavro {
namespace DriverSupport {
class DSHeartbeatManager;
struct DSCURLDebugData;
} // namespace DriverSupport

namespace Drune {

class OCITokenRefreshHandler : public DriverSupport::DSHeartbeatHandler
{
public:
    OCITokenRefreshHandler(ThriftExtension::TESettings& in_settings, Support::ILogger& in_log,
                           DriverSupport::DSHeartbeatClock& in_clock = DriverSupport::DSHeartbeatClock::GetSystemClock());
    ~OCITokenRefreshHandler() override;

    const std::string& GetUniqueId() override { return m_uniqueId; }

    // Seconds until a refresh is due: the retry interval after a failure,
    // 2147483647 once the retries are spent, else until the refresh buffer
    // before the expiry; 0 once the owner let go of the settings.
    uint64_t GetHeartbeatInterval() const override;

    // Ends the work for good: from then on nothing of the settings is read.
    // The owner calls it, then lets go of the settings.
    void StopAndReleaseSettings();

    // The signed request headers of m_requestBody; the caller frees them.
    curl_slist* CreateHttpHeaders();
    // Reads m_response and stores its token.
    void ParseToken();

    // For the handler's own use and its tests.
    void SetRequestBody(const std::string& in_body) { m_requestBody = in_body; }
    void SetResponse(const std::string& in_response) { m_response = in_response; }
    // Splits the refresh URL into its host part and its path.
    void SplitRefreshUrl();
    const std::string& GetUrlPath() const { return m_urlPath; }
    const std::string& GetUrlHostPart() const { return m_urlHostPart; }
    // The text the signature covers, of the last CreateHttpHeaders.
    const std::string& GetSigningString() const { return m_signingString; }

protected:
    void HandleSendHeartbeat() override;

private:
    void Refresh();
    int64_t NowSeconds() const;

    ThriftExtension::TESettings& m_settings;
    Support::ILogger& m_log;
    DriverSupport::DSHeartbeatClock& m_clock;
    Support::CriticalSection m_mutex;
    Support::AutoPtr<DriverSupport::DSCURLDebugData> m_curlDebugData;
    std::set<std::string> m_sensitiveHeaders;
    std::string m_uniqueId;
    std::string m_response;
    std::string m_urlHostPart;
    std::string m_urlPath;
    std::string m_requestBody;
    std::string m_signingString;
    // Taken by GetHeartbeatInterval and StopAndReleaseSettings, so that the
    // settings are never read once released.
    mutable Support::CriticalSection m_releaseLock;
    std::atomic<bool> m_isReleased;
};

class DruneOCITokenRefreshClient : public ThriftExtension::TETCLIServiceOCIWebBasedAuthClient
{
public:
    DruneOCITokenRefreshClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                               ThriftExtension::TESettings& in_settings, Support::ILogger& in_log);
    ~DruneOCITokenRefreshClient() override;

    void BrowserAuthenticationIfNeeded() override;
    void RegisterTokenRefreshHandler();

    // The manager handlers go to (the driver's by default) and the clock of
    // the handlers; neither is owned.
    void SetRefreshManager(DriverSupport::DSHeartbeatManager& in_manager,
                           DriverSupport::DSHeartbeatClock& in_clock)
    {
        m_manager = &in_manager;
        m_handlerClock = &in_clock;
    }

    OCITokenRefreshHandler* GetRefreshHandler() { return m_refreshHandler; }

private:
    OCITokenRefreshHandler* m_refreshHandler;
    DriverSupport::DSHeartbeatManager* m_manager;
    DriverSupport::DSHeartbeatClock* m_handlerClock;
};

} // namespace Drune
} // namespace Tavro
