// The prefix of the driver log's file name is made once per process: this
// program runs in a process of its own, with "UseLogPrefix" on.
#include "DSI/DSIDriver.h"
#include "Support/Platform.h"

#include "TestDSIDriver.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

class DriverLogPrefixTest : public LogTesting::ScratchLogTest
{
};

TEST_F(DriverLogPrefixTest, UserAndProcessInFrontOfTheDriverLog)
{
    UseSettings("UseLogPrefix=1\nLogLevel=2\nLogPath=" + m_dir + "\n");
    const std::string expected =
        Platform::GetCurrentUserName().GetAsUTF8() + "_" + Platform::GetDriverProcessId().GetAsUTF8() + "_";
    EXPECT_EQ(expected, DSIDriver::GetDriverLogPrefix().GetAsUTF8());

    {
        FerrowTest::TestDSIDriver driver;
        driver.GetDriverLog()->LogError("N", "C", "F", "prefixed");
    }
    EXPECT_TRUE(std::filesystem::exists(Path(expected + "driver.log")));

    // Made once: switching the setting off later keeps it.
    UseSettings("UseLogPrefix=0\n");
    EXPECT_EQ(expected, DSIDriver::GetDriverLogPrefix().GetAsUTF8());
}

TEST(DriverLogPrefixOffTest, NoPrefixWhileTheSettingIsOff)
{
    // Runs first in its own process (see the registration).
    EXPECT_EQ("", DSIDriver::GetDriverLogPrefix().GetAsUTF8());
}

} // namespace
