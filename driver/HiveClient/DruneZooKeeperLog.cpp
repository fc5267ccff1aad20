#include "DruneZooKeeperLog.h"

#include "driver/Core/DruneConstants.h"

#define THREADED
#include <zookeeper/zookeeper.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "ZooKeeper";

std::mutex s_routeMutex;
// The loggers of the discoveries under way, latest last.
std::vector<Support::ILogger*> s_routes;

// ZooKeeper's levels by the name its lines carry ("...:ZOO_WARN@function@line: text").
struct ZooKeeperLevel
{
    const char* m_mark;
    Support::LogLevel m_level;
};
const ZooKeeperLevel LEVELS[] = {
    {":ZOO_ERROR@", Support::LOG_ERROR},
    {":ZOO_WARN@", Support::LOG_WARNING},
    {":ZOO_INFO@", Support::LOG_INFO},
    {":ZOO_DEBUG@", Support::LOG_DEBUG},
};

Support::LogLevel LevelOfLine(const char* in_line)
{
    for (const ZooKeeperLevel& level : LEVELS)
    {
        if (nullptr != std::strstr(in_line, level.m_mark))
        {
            return level.m_level;
        }
    }
    return Support::LOG_INFO;
}

// The most ZooKeeper needs to say for a logger of that level; 0 says nothing.
ZooLogLevel ZooKeeperLevelFor(Support::LogLevel in_level)
{
    switch (in_level)
    {
    case Support::LOG_OFF:
    case Support::LOG_FATAL: return static_cast<ZooLogLevel>(0);
    case Support::LOG_ERROR: return ZOO_LOG_LEVEL_ERROR;
    case Support::LOG_WARNING: return ZOO_LOG_LEVEL_WARN;
    case Support::LOG_INFO: return ZOO_LOG_LEVEL_INFO;
    default: return ZOO_LOG_LEVEL_DEBUG;
    }
}

void Write(Support::ILogger& io_log, Support::LogLevel in_level, const std::string& in_text)
{
    if (io_log.GetLogLevel() < in_level)
    {
        return;
    }
    switch (in_level)
    {
    case Support::LOG_ERROR: io_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Log", "%s", in_text.c_str()); break;
    case Support::LOG_WARNING:
        io_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Log", "%s", in_text.c_str());
        break;
    case Support::LOG_INFO: io_log.LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Log", "%s", in_text.c_str()); break;
    default: io_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Log", "%s", in_text.c_str()); break;
    }
}

// Lines ZooKeeper writes to its stream (those of no handle) arrive here: the
// stream is the driver's, so that nothing reaches standard error.
ssize_t WriteStream(void*, const char* in_buffer, size_t in_size)
{
    std::string text(in_buffer, in_size);
    while (!text.empty() && ('\n' == text.back() || '\r' == text.back()))
    {
        text.pop_back();
    }
    if (!text.empty())
    {
        DruneZooKeeperLogRoute::LogLine(text.c_str());
    }
    return static_cast<ssize_t>(in_size);
}

// Made once for the process and never closed: ZooKeeper keeps the pointer.
void InstallStreamOnce()
{
    static const bool installed = [] {
        cookie_io_functions_t functions = {};
        functions.write = WriteStream;
        FILE* stream = fopencookie(nullptr, "w", functions);
        if (nullptr != stream)
        {
            setvbuf(stream, nullptr, _IOLBF, 0);
            zoo_set_log_stream(stream);
        }
        return nullptr != stream;
    }();
    (void)installed;
}

} // namespace

DruneZooKeeperLogRoute::DruneZooKeeperLogRoute(Support::ILogger& in_log) : m_log(in_log)
{
    InstallStreamOnce();
    std::lock_guard<std::mutex> lock(s_routeMutex);
    s_routes.push_back(&m_log);
    zoo_set_debug_level(ZooKeeperLevelFor(m_log.GetLogLevel()));
}

DruneZooKeeperLogRoute::~DruneZooKeeperLogRoute()
{
    std::lock_guard<std::mutex> lock(s_routeMutex);
    s_routes.erase(std::find(s_routes.rbegin(), s_routes.rend(), &m_log).base() - 1);
    if (!s_routes.empty())
    {
        zoo_set_debug_level(ZooKeeperLevelFor(s_routes.back()->GetLogLevel()));
    }
}

void DruneZooKeeperLogRoute::LogLine(const char* in_line)
{
    std::lock_guard<std::mutex> lock(s_routeMutex);
    if (!s_routes.empty() && nullptr != in_line)
    {
        Write(*s_routes.back(), LevelOfLine(in_line), in_line);
    }
}

} // namespace Drune
} // namespace Tavro
