// Discovery through a ZooKeeper ensemble: the registrations servers left
// under the namespace znode are listed and one server is chosen, its host
// and port (and, for ActivePassiveHA records, its transport, authentication
// and TLS settings) written into the connection settings. Every call opens
// its own ZooKeeper session and closes it before returning.
#pragma once

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;

class DruneZooKeeperClient
{
public:
    // Raises "DruneZkConnError" when the ensemble cannot be read,
    // "DruneZkNoServerHostError" when it registers no usable server, and,
    // with the emulation on, "DruneZkEmulatedSettings" with the settings the
    // emulated record gave.
    static void DiscoverServerInstance(DruneSettings& io_settings, Support::ILogger& in_log);

    // The host:port value of a plain registration's child name: the text
    // after the first occurrence of the lookup key and "=", up to the next
    // ";", with a non-empty host and a 16-bit port. False for any other name.
    static bool ExtractServerUri(const std::string& in_childName, const std::string& in_lookupKey,
                                 std::string& out_uri);
};

} // namespace Drune
} // namespace Tavro
