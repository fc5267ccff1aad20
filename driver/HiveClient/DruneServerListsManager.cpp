/*
 * Chooses one server out of the candidates ZooKeeper reports for an ensemble, either at random or
 * in turn. For the round robin it remembers an ordered list per ensemble, whose front is the
 * server just chosen; each later request rotates that list and merges in the current candidates. A
 * ranking of ensembles by recent use decides which list is dropped when the configured limit is
 * reached. The lists, the ranking and the random generator belong to one process-wide instance and
 * are used under its mutex.
 */
#include "driver/HiveClient/DruneServerListsManager.h"

#include "driver/Core/DruneConstants.h"
#include "DruneClientLog.h"

#include "DriverSupport/DSODBCSemantics.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NumberConverter.h"

#include <algorithm>
#include <set>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "DruneServerListsManager";
const uint32_t DEFAULT_MAX_NUM_SERVER_LISTS = 65536;

DruneServerListsManager s_serverListsManager;

void Debug(Support::ILogger& in_log, const char* in_function, const std::string& in_text)
{
    ClientLog::DebugIfOn(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, in_text);
}

void LogRanking(const char* in_function, const std::list<std::string>& in_ranking, const char* in_header,
                Support::ILogger& in_log)
{
    if (ClientLog::IsDebug(in_log))
    {
        LogStringList(in_function, std::vector<std::string>(in_ranking.begin(), in_ranking.end()), in_header, in_log);
    }
}

} // namespace

void LogStringList(const char* in_function, const std::vector<std::string>& in_list, const char* in_header,
                   Support::ILogger& in_log)
{
    if (!ClientLog::IsDebug(in_log))
    {
        return;
    }
    std::string text = std::string(in_header) + "\nList Values: [";
    for (size_t i = 0; i < in_list.size(); ++i)
    {
        text += (0 == i ? "" : ", ") + in_list[i];
    }
    ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function, text + "]");
}

// Seeded once: reseeding the C library's generator on every choice would
// change the host application's random sequence.
DruneServerListsManager::DruneServerListsManager() : m_maxNumServerLists(0), m_generator(std::random_device()())
{
}

DruneServerListsManager& DruneServerListsManager::GetInstance()
{
    return s_serverListsManager;
}

// in_candidates must not be empty, since both ways of choosing index into it. The chosen name is
// copied into the result while the lock is still held, which matters because SelectRoundRobin
// returns a reference into the stored list.
std::string DruneServerListsManager::SelectServer(const std::string& in_ensemble,
                                                  const std::vector<std::string>& in_candidates, bool in_roundRobin,
                                                  Support::ILogger& in_log)
{
    Support::CriticalSectionLock lock(m_mutex);
    if (in_roundRobin)
    {
        return SelectRoundRobin(in_ensemble, in_candidates, in_log);
    }
    return in_candidates[RandomlySelectOneServerIdx(in_candidates.size(), in_log)];
}

size_t DruneServerListsManager::RandomlySelectOneServerIdx(size_t in_count, Support::ILogger& in_log)
{
    // SelectServer already holds this mutex when it calls here, so the critical section has to
    // allow a second entry by the same thread.
    Support::CriticalSectionLock lock(m_mutex);
    // Both bounds are inclusive, hence the minus one; a count of zero would wrap around.
    std::uniform_int_distribution<size_t> distribution(0, in_count - 1);
    const size_t index = distribution(m_generator);
    Debug(in_log, "RandomlySelectOneServerIdx",
          "The randomly selected server index from " + std::to_string(in_count) + " servers is " +
              std::to_string(index));
    return index;
}

const std::string& DruneServerListsManager::SelectRoundRobin(const std::string& in_ensemble,
                                                             const ServerList& in_candidates, Support::ILogger& in_log)
{
    std::map<std::string, ServerList>::iterator found = m_serverLists.find(in_ensemble);
    ServerList* list = nullptr;
    if (found != m_serverLists.end())
    {
        list = &found->second;
        ConsolidateServerList(*list, in_candidates, in_log);
        UpdateServerListRanking(in_ensemble, in_log);
    }
    else
    {
        list = &AddToServerLists(in_ensemble, in_candidates, in_log);
    }
    LogStringList("SelectRoundRobin", *list, "Finalized server list:", in_log);
    return list->front();
}

void DruneServerListsManager::ConsolidateServerList(ServerList& io_list, const ServerList& in_candidates,
                                                    Support::ILogger& in_log)
{
    LogStringList("ConsolidateServerList", io_list,
                  "Current server list before consolidating with new server list from ZooKeeper:", in_log);
    if (io_list.size() >= 2)
    {
        // Moves the server chosen last time to the back: A, B, C becomes B, C, A, and B is next in
        // turn.
        std::rotate(io_list.begin(), io_list.begin() + 1, io_list.end());
    }
    std::set<std::string> remaining(in_candidates.begin(), in_candidates.end());
    ServerList consolidated;
    for (const std::string& server : io_list)
    {
        // The erase both tests whether the server is still registered and strikes it off, so what
        // remains afterwards is new. Servers that ZooKeeper no longer reports are dropped here.
        if (remaining.erase(server) > 0)
        {
            consolidated.push_back(server);
        }
    }
    // Newly registered servers go first, so that the next one is chosen next.
    for (const std::string& server : remaining)
    {
        // With A, B, C stored and B, C, D, E reported, the rotation gives B, C, A, the filter
        // leaves B, C, and inserting D and then E in front gives E, D, B, C. E is chosen.
        consolidated.insert(consolidated.begin(), server);
    }
    io_list.swap(consolidated);
}

// Keeps the most recently used ensemble at the front, so the back is the one to evict. The splice
// relinks the node without copying the name.
void DruneServerListsManager::UpdateServerListRanking(const std::string& in_ensemble, Support::ILogger& in_log)
{
    LogRanking("UpdateServerListRanking", m_serverListRanking,
               "m_serverListRanking before updating server list ranking:", in_log);
    std::list<std::string>::iterator found =
        std::find(m_serverListRanking.begin(), m_serverListRanking.end(), in_ensemble);
    if (found != m_serverListRanking.end())
    {
        m_serverListRanking.splice(m_serverListRanking.begin(), m_serverListRanking, found);
    }
    LogRanking("UpdateServerListRanking", m_serverListRanking,
               "m_serverListRanking after updating server list ranking:", in_log);
}

DruneServerListsManager::ServerList& DruneServerListsManager::AddToServerLists(const std::string& in_ensemble,
                                                                               const ServerList& in_candidates,
                                                                               Support::ILogger& in_log)
{
    LogRanking("AddToServerLists", m_serverListRanking, "m_serverListRanking before adding new server list:", in_log);
    const uint32_t limit = GetMaxNumServerLists(in_log);
    // Makes room for one more list: with a limit of 2 and two lists stored, one goes before the
    // new one is added. The name at the back is needed as the map key, so the map entry is erased
    // before the ranking entry.
    while (!m_serverListRanking.empty() && m_serverLists.size() >= limit)
    {
        m_serverLists.erase(m_serverListRanking.back());
        m_serverListRanking.pop_back();
    }
    // A random start keeps separate processes from all beginning with the first reported server.
    // The others follow in reported order: A, B, C with index 1 becomes B, A, C.
    const size_t first = RandomlySelectOneServerIdx(in_candidates.size(), in_log);
    ServerList list(1, in_candidates[first]);
    for (size_t i = 0; i < in_candidates.size(); ++i)
    {
        if (i != first)
        {
            list.push_back(in_candidates[i]);
        }
    }
    // References to std::map elements survive later insertions, so the returned one stays good
    // until this entry is erased.
    ServerList& stored = m_serverLists[in_ensemble];
    stored.swap(list);
    m_serverListRanking.push_front(in_ensemble);
    LogRanking("AddToServerLists", m_serverListRanking, "m_serverListRanking after adding new server list:", in_log);
    return stored;
}

uint32_t DruneServerListsManager::GetMaxNumServerLists(Support::ILogger& in_log)
{
    // Zero stands for "not read yet"; the configuration is looked up once and the result kept.
    if (0 != m_maxNumServerLists)
    {
        return m_maxNumServerLists;
    }
    const Support::tavro_wstring value = DriverSupport::DSProductHelper::GetDriverConfiguration(
        Support::tavro_wstring("MaxNumServerLists"), DriverSupport::DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    uint64_t limit = 0;
    if (!value.IsEmpty())
    {
        try
        {
            limit = Support::NumberConverter::ConvertWStringToUIntNative(value, true);
        }
        catch (...)
        {
            Debug(in_log, "GetMaxNumServerLists",
                  "Error occurred while converting MaxNumServerLists configuration value " + value.GetAsUTF8() +
                      " to a number.");
        }
    }
    // An absent, unreadable or zero setting, or one too large for 32 bits, gives the default. A
    // failed conversion arrives here as zero.
    m_maxNumServerLists =
        (0 == limit || limit > UINT32_MAX) ? DEFAULT_MAX_NUM_SERVER_LISTS : static_cast<uint32_t>(limit);
    Debug(in_log, "GetMaxNumServerLists", "Max number of server lists: " + std::to_string(m_maxNumServerLists));
    return m_maxNumServerLists;
}

} // namespace Drune
} // namespace Tavro
