// The process-wide memory of the round-robin order over the servers that
// each ZooKeeper ensemble registers: one ordered list of server URIs per
// ensemble (keyed by its host-list text), the least recently used list
// evicted first once "MaxNumServerLists" lists are held.
#pragma once

#include "Support/CriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneServerListsManager
{
public:
    DruneServerListsManager();

    DruneServerListsManager(const DruneServerListsManager&) = delete;
    DruneServerListsManager& operator=(const DruneServerListsManager&) = delete;

    // The process's one instance.
    static DruneServerListsManager& GetInstance();

    // One of the candidates (not empty), under the manager's mutex: the
    // next in the ensemble's round-robin list, or one at random.
    std::string SelectServer(const std::string& in_ensemble, const std::vector<std::string>& in_candidates,
                             bool in_roundRobin, Support::ILogger& in_log);

    // An index below in_count (at least 1), from the manager's own
    // generator: the host application's rand() sequence is left alone.
    size_t RandomlySelectOneServerIdx(size_t in_count, Support::ILogger& in_log);

private:
    typedef std::vector<std::string> ServerList;

    const std::string& SelectRoundRobin(const std::string& in_ensemble, const ServerList& in_candidates,
                                        Support::ILogger& in_log);
    void ConsolidateServerList(ServerList& io_list, const ServerList& in_candidates, Support::ILogger& in_log);
    void UpdateServerListRanking(const std::string& in_ensemble, Support::ILogger& in_log);
    ServerList& AddToServerLists(const std::string& in_ensemble, const ServerList& in_candidates,
                                 Support::ILogger& in_log);
    uint32_t GetMaxNumServerLists(Support::ILogger& in_log);

    Support::CriticalSection m_mutex;
    std::map<std::string, ServerList> m_serverLists;
    // The keys of m_serverLists, most recently used first.
    std::list<std::string> m_serverListRanking;
    // 0 until read.
    uint32_t m_maxNumServerLists;
    std::mt19937 m_generator;
};

// A debug line of the header, then "\nList Values: [", the entries joined by
// ", " and "]".
void LogStringList(const char* in_function, const std::vector<std::string>& in_list, const char* in_header,
                   Support::ILogger& in_log);

} // namespace Drune
} // namespace Tavro
