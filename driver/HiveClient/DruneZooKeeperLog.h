// ZooKeeper's own log lines, which the library would write to the process's
// standard error, go to the driver's log at the level they carry.
#pragma once

#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

// While one lives, ZooKeeper logs into its logger, at most as much as that
// logger's level admits. Discoveries of several connections may overlap: the
// lines go to the latest logger still registered, never to a gone one.
class DruneZooKeeperLogRoute
{
public:
    explicit DruneZooKeeperLogRoute(Support::ILogger& in_log);
    ~DruneZooKeeperLogRoute();

    DruneZooKeeperLogRoute(const DruneZooKeeperLogRoute&) = delete;
    DruneZooKeeperLogRoute& operator=(const DruneZooKeeperLogRoute&) = delete;

    // The callback a ZooKeeper handle is made with: one formatted line each.
    static void LogLine(const char* in_line);

private:
    Support::ILogger& m_log;
};

} // namespace Drune
} // namespace Tavro
