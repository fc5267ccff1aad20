// Plain ZooKeeper registrations and the round-robin server lists, without
// a ZooKeeper server. FERROW_TEST_MAX_SERVER_LISTS, when set, is the
// driver-wide "MaxNumServerLists" of the process (read once per process).
#include "discovery_testing.h"

#include "driver/HiveClient/DruneServerListsManager.h"
#include "driver/HiveClient/DruneZooKeeperClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace FerrowTest;
using Tavro::Drune::DruneServerListsManager;
using Tavro::Drune::DruneZooKeeperClient;

namespace {

std::string DriverWideExtra()
{
    const char* limit = std::getenv("FERROW_TEST_MAX_SERVER_LISTS");
    return (nullptr == limit) ? std::string() : std::string("MaxNumServerLists=") + limit + "\n";
}

::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new ProductConfiguration(DriverWideExtra()));

class ServerListsTest : public DiscoveryTest
{
protected:
    std::string Select(DruneServerListsManager& io_manager, const std::string& in_ensemble,
                       const std::vector<std::string>& in_candidates)
    {
        return io_manager.SelectServer(in_ensemble, in_candidates, true, m_log);
    }
};

TEST_F(ServerListsTest, PlainChildNames)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"serverUri=h1:10000;version=3.1.2;sequence=0000000001", "serverUri", "h1:10000"},
        // The key is found anywhere, here inside "serverUri".
        {"serverUri=h1:10000;version=3.1.2;sequence=0000000001", "Uri", "h1:10000"},
        {"version=1;serverUri=h2:+443", "serverUri", "h2:+443"},
        {"serverUri=", "serverUri", nullptr},
        {"serverUri=:10000", "serverUri", nullptr},
        {"serverUri=h1", "serverUri", nullptr},
        {"serverUri=h1:", "serverUri", nullptr},
        {"serverUri=h1:abc", "serverUri", nullptr},
        {"serverUri=h1:70000", "serverUri", nullptr},
        {"serverUri=h1:10000:extra", "serverUri", nullptr},
        {"version=1", "serverUri", nullptr},
        {"serverUri", "serverUri", nullptr},
        // Only the first occurrence counts.
        {"xserverUriy;serverUri=h1:10000", "serverUri", nullptr},
        // Case-sensitive.
        {"serveruri=h1:10000", "serverUri", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::get<0>(c));
        std::string uri = "untouched";
        const bool found = DruneZooKeeperClient::ExtractServerUri(std::get<0>(c), std::get<1>(c), uri);
        EXPECT_EQ(nullptr != std::get<2>(c), found);
        EXPECT_EQ(found ? std::get<2>(c) : "untouched", uri);
    }
}

TEST_F(ServerListsTest, RoundRobinWalksTheListFromARandomStart)
{
    DruneServerListsManager manager;
    const std::vector<std::string> abc = {"a", "b", "c"};
    const std::string first = Select(manager, "zk1:2181", abc);
    // The list is the random first, then the others in ZooKeeper order;
    // each selection moves the first entry to the end.
    std::vector<std::string> list(1, first);
    for (const std::string& server : abc)
    {
        if (server != first)
        {
            list.push_back(server);
        }
    }
    for (int round = 0; round < 7; ++round)
    {
        std::rotate(list.begin(), list.begin() + 1, list.end());
        EXPECT_EQ(list.front(), Select(manager, "zk1:2181", abc)) << round;
    }
    // Another ensemble has a list of its own.
    const std::string other = Select(manager, "zk2:2181", {"x", "y"});
    EXPECT_TRUE("x" == other || "y" == other);
    std::rotate(list.begin(), list.begin() + 1, list.end());
    EXPECT_EQ(list.front(), Select(manager, "zk1:2181", abc));
    EXPECT_NE(std::string::npos, LogText().find("Finalized server list:\nList Values: ["));
}

TEST_F(ServerListsTest, NewServersComeFirstAndDepartedOnesAreDropped)
{
    DruneServerListsManager manager;
    // A list of one candidate has a known order to grow from.
    EXPECT_EQ("c", Select(manager, "zk", {"c"}));
    // c rotated stays c; b and a are new and go in front in descending order.
    EXPECT_EQ("b", Select(manager, "zk", {"a", "b", "c"}));
    // The stored list is now b, a, c; rotated a, c, b.
    EXPECT_EQ("a", Select(manager, "zk", {"a", "b", "c"}));
    // Stored a, c, b; rotated c, b, a; a leaves, d and e arrive: e, d, c, b.
    EXPECT_EQ("e", Select(manager, "zk", {"b", "c", "d", "e"}));
    EXPECT_EQ("d", Select(manager, "zk", {"b", "c", "d", "e"}));
    EXPECT_EQ("c", Select(manager, "zk", {"b", "c", "d", "e"}));
    // A list of one is not rotated: the same server while it stays.
    EXPECT_EQ("q", Select(manager, "one", {"q"}));
    EXPECT_EQ("q", Select(manager, "one", {"q"}));
}

TEST_F(ServerListsTest, ARandomChoiceTakesAnyCandidate)
{
    DruneServerListsManager manager;
    std::set<std::string> seen;
    for (int i = 0; i < 200 && seen.size() < 3; ++i)
    {
        seen.insert(manager.SelectServer("zk", {"a", "b", "c"}, false, m_log));
    }
    EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), seen);
    EXPECT_NE(std::string::npos, LogText().find("The randomly selected server index from 3 servers is "));
}

// Discovery never reseeds the host application's random sequence.
TEST_F(ServerListsTest, TheHostsRandomSequenceIsUnchanged)
{
    std::srand(4242);
    const int expectedFirst = std::rand();
    const int expectedSecond = std::rand();
    std::srand(4242);
    const int first = std::rand();
    DruneServerListsManager manager;
    for (int i = 0; i < 5; ++i)
    {
        (void)manager.SelectServer("zk", {"a", "b", "c"}, false, m_log);
        (void)Select(manager, "zk" + std::to_string(i), {"a", "b"});
    }
    EXPECT_EQ(expectedFirst, first);
    EXPECT_EQ(expectedSecond, std::rand());
}

// Run in a process of its own with "MaxNumServerLists" 2.
TEST_F(ServerListsTest, LimitedListsEvictTheLeastRecentlyUsed)
{
    ASSERT_STREQ("2", std::getenv("FERROW_TEST_MAX_SERVER_LISTS"));
    DruneServerListsManager manager;
    const std::vector<std::string> two = {"a", "b"};
    const std::string first = Select(manager, "zk1", two);
    (void)Select(manager, "zk2", two);
    // zk1 used again: zk2 becomes the oldest.
    const std::string second = Select(manager, "zk1", two);
    EXPECT_NE(first, second);
    (void)Select(manager, "zk3", two);
    // zk1 kept its list: its round robin goes on.
    EXPECT_EQ(first, Select(manager, "zk1", two));
    EXPECT_NE(std::string::npos, LogText().find("Max number of server lists: 2"));
    // zk2's list was evicted: a new one starts (its ranking entry is new).
    const size_t mark = m_log.Records().size();
    (void)Select(manager, "zk2", two);
    EXPECT_NE(std::string::npos, LogText(mark).find("m_serverListRanking before adding new server list:"))
        << LogText(mark);
}

} // namespace
