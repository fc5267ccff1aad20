// Discovery through HTTP(S) status endpoints: each endpoint of the
// connection's host list answers with a JSON status document naming
// back-end services with their address, port and status. Endpoints are
// queried lazily, from the last in the list to the first, one only when
// every server of the one before was handed out; a server of one document
// comes out in document order.
#pragma once

#include "driver/HiveClient/IDruneServiceDiscoveryClient.h"

#include "Support/AutoPtr.h"

#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;

class DruneQLSDClient : public IDruneServiceDiscoveryClient
{
public:
    // Splits the settings' endpoint list; queries nothing yet.
    DruneQLSDClient(const DruneSettings& in_settings, Support::ILogger& in_log);
    ~DruneQLSDClient() override = default;

    DruneServerCxnInfo* GetNextServer(std::string& io_errorText) override;

    // Queries one endpoint and puts its usable services in front of
    // io_servers (so that handing out from the back keeps document order).
    // A failing endpoint adds one entry to io_errorText and no server.
    void DiscoverServers(const std::string& in_endpoint, Support::AutoVector<DruneServerCxnInfo>& io_servers,
                         std::string& io_errorText);

    // The services of one status document, as DiscoverServers adds them. A
    // document that is no JSON or whose "services" is missing or no array
    // raises; a service that cannot be used adds one entry to io_errorText.
    void AddServersFromStatusDocument(std::string& io_body, const std::string& in_endpoint,
                                      Support::AutoVector<DruneServerCxnInfo>& io_servers, std::string& io_errorText);

private:
    std::vector<std::string> m_endpoints;
    Support::AutoVector<DruneServerCxnInfo> m_servers;
    const DruneSettings& m_settings;
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
