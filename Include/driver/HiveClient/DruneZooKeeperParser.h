// The JSON service records of ActivePassiveHA registrations in ZooKeeper:
// whether one describes the active endpoint and, if so, the server it names
// (and, when the registry's settings take precedence, its transport,
// authentication and TLS settings) written into the connection settings.
#pragma once

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;

class DruneZooKeeperParser
{
public:
    // in_record is a zero-terminated text, parsed in place. True when it
    // describes the active endpoint and the settings were taken from it;
    // false when it is no active endpoint or names an unknown transport
    // mode. Raises "JSONParseError" for text that is not JSON and
    // "JSONMemberNotFoundError" for a missing required member. A record may
    // switch TLS on, never off.
    static bool ParseActivePassiveHAInstance(char* in_record, DruneSettings& io_settings, Support::ILogger& in_log);

    // The record the ZooKeeper emulation stands in for a registry with,
    // from the settings' emulated authentication, transport and TLS values,
    // inserted as they are.
    static std::string BuildEmulatedRecord(const DruneSettings& in_settings);

    // The host the emulated record names.
    static const char* const EMULATED_HOST;
};

} // namespace Drune
} // namespace Tavro
