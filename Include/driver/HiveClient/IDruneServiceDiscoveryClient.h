// What a service discovery client hands out: one server after another to
// try, until none is left.
#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Drune {

// One discovered server.
class DruneServerCxnInfo
{
public:
    DruneServerCxnInfo(std::string in_host, uint16_t in_port) : m_host(std::move(in_host)), m_port(in_port) {}
    virtual ~DruneServerCxnInfo() = default;

    std::string m_host;
    uint16_t m_port;
};

class IDruneServiceDiscoveryClient
{
public:
    virtual ~IDruneServiceDiscoveryClient() = default;

    // The next server to try, owned by the caller, or null when none is
    // left. What goes wrong while discovering is appended to io_errorText
    // (never cleared here) instead of being raised.
    virtual DruneServerCxnInfo* GetNextServer(std::string& io_errorText) = 0;
};

} // namespace Drune
} // namespace Tavro
