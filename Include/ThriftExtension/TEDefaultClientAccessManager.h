// The peer check of the driver's TLS sockets: certificate names against the
// host connected to, IP-address names against the peer's address.
#pragma once

#include <thrift/transport/TSSLSocket.h>

#include <string>

namespace Tavro {
namespace ThriftExtension {
class TESettings;
} // namespace ThriftExtension
} // namespace Tavro

namespace apache {
namespace thrift {
namespace transport {

class TEDefaultClientAccessManager : public AccessManager
{
public:
    explicit TEDefaultClientAccessManager(const Tavro::ThriftExtension::TESettings& in_settings)
        : m_settings(in_settings)
    {
    }

    // SKIP: the peer's address alone decides nothing.
    Decision verify(const sockaddr_storage& in_address) noexcept override;
    // ALLOW when "AllowHostNameCNMismatch" is on or the name matches the host.
    Decision verify(const std::string& in_host, const char* in_name, int in_length) noexcept override;
    // ALLOW when the bytes are the peer's IPv4 or IPv6 address.
    Decision verify(const sockaddr_storage& in_address, const char* in_bytes, int in_length) noexcept override;

    // RFC 6125: labels compared without ASCII case; "*" only within the
    // left-most label of a name with at least two labels after it, matching
    // a run of the host's first label; no match for a host or name
    // with an empty label.
    static bool MatchesHostName(const std::string& in_host, const std::string& in_name);

protected:
    const Tavro::ThriftExtension::TESettings& m_settings;
};

} // namespace transport
} // namespace thrift
} // namespace apache
