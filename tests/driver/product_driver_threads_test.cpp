// Concurrent first calls of the driver's heartbeat manager getter start one
// manager, which every caller receives.
#include "product_driver_testing.h"

#include "DriverSupport/DSHeartbeatManager.h"

#include <thread>
#include <vector>

using namespace FerrowTest;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

} // namespace

TEST_F(ProductDriverTest, ConcurrentFirstHeartbeatManagerCallsShareOneManager)
{
    constexpr size_t THREADS = 8;
    // Both vectors get their full size before any thread starts. Each thread then writes only its
    // own element, so no lock is needed and nothing is reallocated underneath it.
    std::vector<Tavro::DriverSupport::DSHeartbeatManager*> managers(THREADS, nullptr);
    std::vector<Tavro::DriverSupport::DSHeartbeatManager*> tokenManagers(THREADS, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < THREADS; ++i)
    {
        // The index is captured by value, because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([this, i, &managers, &tokenManagers] {
            managers[i] = m_driver.GetHeartbeatManager();
            tokenManagers[i] = m_driver.GetOCITokenRefreshManager();
        });
    }
    // All threads are joined before the first assertion: the results are then complete, and a
    // failing ASSERT cannot return past a joinable thread, which would terminate the program.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    ASSERT_NE(nullptr, managers[0]);
    for (size_t i = 0; i < THREADS; ++i)
    {
        EXPECT_EQ(managers[0], managers[i]);
        EXPECT_EQ(tokenManagers[0], tokenManagers[i]);
    }
    EXPECT_NE(managers[0], tokenManagers[0]);
}
