// The driver-support logger on the driver-wide settings of a configuration
// file: read once per process, so the program runs in a process of its own
// (logger.cmake) with the file made before the first setting is read.
#include "DriverSupport/DSLogger.h"
#include "Support/TavroSettingReader.h"

#include "TempDirectory.h"
#include "logger_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using Tavro::DriverSupport::DSLogger;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;

TEST(DSLoggerDriverWideTest, TheDriverWideLogAndNamespaceUntilAConnectionMovesIt)
{
    TempDirectory directory("ferrow-dslog-");
    const std::string driverWide = directory / "drv";
    std::filesystem::create_directory(driverWide);
    std::ofstream(directory / "tavro.ini") << "[Driver]\nLogLevel=DEBUG\nLogPath=" << driverWide
                                           << "\nLogNamespace=Tavro::DriverSupport\nLogFileCount=3\n";
    setenv("TAVROINI", (directory / "tavro.ini").c_str(), 1);
    Tavro::Support::TavroSettingReader::InitializeInstance(tavro_wstring("tavro.ini"), tavro_wstring("TAVROINI"),
                                                           tavro_wstring("Driver"));

    DSLogger logger{tavro_wstring("conn.log")};
    EXPECT_EQ(driverWide + "/conn.log", logger.GetLogFilePath().GetAsUTF8());
    EXPECT_EQ(3u, logger.GetMaxFileCount());
    logger.LogDebug("Tavro::DriverSupport", "LoggerTest", "Namespace", "kept line");
    logger.LogDebug("Tavro::DSI", "LoggerTest", "Namespace", "dropped line");
    CallLogLine(logger, Tavro::Support::LOG_DEBUG, "DriverOAuthSupport", "dropped %s", "too");
    const std::vector<std::string> lines = FileLines(driverWide + "/conn.log");
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("kept line"));

    // Settings without a level change nothing.
    DSIConnSettingRequestMap settings;
    settings[tavro_wstring("LogPath")] = Variant(tavro_wstring(directory.Path()));
    logger.UpdateLoggingConfigs(settings);
    EXPECT_EQ(driverWide + "/conn.log", logger.GetLogFilePath().GetAsUTF8());

    // A level without a path: the working directory, not the driver-wide
    // one; the count falls back to 50, the namespace stays the driver's.
    settings.clear();
    settings[tavro_wstring("LogLevel")] = Variant(tavro_wstring("ERROR"));
    logger.UpdateLoggingConfigs(settings);
    EXPECT_EQ("./conn.log", logger.GetLogFilePath().GetAsUTF8());
    EXPECT_EQ(50u, logger.GetMaxFileCount());
    unsetenv("TAVROINI");
    Tavro::Support::TavroSettingReader::Finalize();
}
