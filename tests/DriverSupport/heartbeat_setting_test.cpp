// "HeartBeatManagerMaxSleepInterval" read from the driver-wide configuration,
// which is read once per process: this program runs in a process of its own
// (heartbeat.cmake) and writes the file before anything reads it.
#include "DriverSupport/DSHeartbeatManager.h"
#include "DriverSupport/DSProductHelper.h"
#include "DriverSupport/DriverID.h"
#include "Support/ThreadPool.h"

#include "TempDirectory.h"
#include "ds_testing.h"
#include "heartbeat_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace FerrowTest;
using Tavro::DriverSupport::DriverID;
using Tavro::DriverSupport::DSHeartbeatHandler;
using Tavro::DriverSupport::DSHeartbeatManager;
using Tavro::DriverSupport::DSProductHelper;
using Tavro::Support::tavro_wstring;

// Checks that a maximum of 5 seconds set in an ini file reaches the heartbeat loop and bounds its
// sleeps, in virtual time on a real pool thread. The order matters: the file and the environment
// variable come first, then the product information, and only then the manager, which already
// reports the value once constructed. At the end the manager stops before its pool.
TEST(HeartbeatSettingTest, TheLoopWakesAtTheConfiguredMaximumUntilAHandlerIsDue)
{
    TempDirectory directory("ferrow-heartbeat-");
    DriverID::InitializeGlobalDriverID(tavro_wstring(directory / "absent.did"));
    // The temporary stream closes with the statement, so the setting is on disk before it is
    // looked up.
    std::ofstream(directory / "tavro.ferrowodbc.ini") << "[Driver]\nHeartBeatManagerMaxSleepInterval=5\n";
    setenv("TAVROFERROWINI", (directory / "tavro.ferrowodbc.ini").c_str(), 1);
    // "FERROWINI" and ".ferrowodbc.ini" are the endings of the variable and the file name used
    // above.
    DSProductHelper::SetProductInfo(tavro_wstring("FerrowODBC.did"), tavro_wstring("Tavro Ferrow ODBC Driver"),
                                    tavro_wstring("1.0.0.1"), "Ferrow ODBC", L"FERROWINI", L".ferrowodbc.ini",
                                    tavro_wstring("Tavro"));

    const uint64_t start = 1000000;
    VirtualClock clock(start);
    RecordingLogger logger(Tavro::Support::LOG_DEBUG);
    Events events;
    Tavro::Support::ThreadPool pool;
    pool.Start();
    {
        DSHeartbeatManager manager(logger, clock);
        // 5 seconds from the file, held in milliseconds.
        EXPECT_EQ(5000u, manager.GetMaxSleepInterval());
        manager.RegisterHeartbeatHandler(
            Tavro::Support::AutoPtr<DSHeartbeatHandler>(new RecordingHandler("M", 60, logger, clock, events)));
        manager.PostTo(pool);
        clock.RunUntil(start + 60000);
        EXPECT_EQ((std::vector<std::string>{"M@" + std::to_string(start + 60000)}), events.Get());
        // Twelve sleeps of 5 s up to the send, then the next.
        EXPECT_EQ(std::vector<uint32_t>(13, 5000), clock.SleepLengths());
        manager.Stop();
    }
    pool.Stop();
    unsetenv("TAVROFERROWINI");
}
