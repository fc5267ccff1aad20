// The driver-support logger moved by a connection's logging keys, on the
// driver-wide defaults (no configuration file).
#include "DriverSupport/DSLogger.h"
#include "DriverSupport/DSLoggerFactory.h"
#include "Support/AutoPtr.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Platform.h"

#include "TempDirectory.h"
#include "ds_testing.h"
#include "logger_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Tavro::DriverSupport::DSLogger;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;

namespace {

// The expected paths in the parameterized cases spell this name out, so changing it means changing
// those literals too.
const char* const LOG_NAME = "ferrow_connection_0.log";


// One row of the table: the keys handed to a fresh logger in a single update, and the four values
// its getters must then report.
struct UpdateCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // "%d" in a value stands for the temporary directory.
    std::vector<std::pair<std::string, std::string>> settings;
    // Relative to the temporary directory unless it begins with ".".
    std::string path;
    // LOG_OFF is expected both when no level is given and when the level's text is unknown.
    Tavro::Support::LogLevel level;
    // In bytes, whatever unit the setting used.
    uint64_t size;
    uint32_t count;
};

class UpdateLoggingConfigsTest : public ::testing::TestWithParam<UpdateCase>
{
};

// Replaces the first "%d" only: with "/tmp/x" as the directory, "%d/logs/" becomes "/tmp/x/logs/".
// A text without the placeholder comes back unchanged, which lets the same call serve sizes,
// levels and paths.
std::string Expand(const std::string& in_text, const std::string& in_directory)
{
    const size_t at = in_text.find("%d");
    return (std::string::npos == at) ? in_text : in_text.substr(0, at) + in_directory + in_text.substr(at + 2);
}

// 20 * 1024 * 1024, the size expected when LogFileSize is absent or unusable, as with "-5" or "K".
constexpr uint64_t MIB_20 = 20971520;

} // namespace

TEST_P(UpdateLoggingConfigsTest, LevelDirectoryAndRotationFollowTheKeys)
{
    // Declared before the logger, so it is destroyed after it.
    TempDirectory directory("ferrow-dslog-");
    AutoPtr<DSLogger> logger(Tavro::DriverSupport::DSLoggerFactory::CreateLogger(tavro_wstring(LOG_NAME)));
    std::vector<std::pair<std::string, std::string>> entries;
    // Only the values are expanded. The keys pass through as written, so "loglevel" and "LOGPATH"
    // really test that case does not matter.
    for (const auto& entry : GetParam().settings)
    {
        entries.emplace_back(entry.first, Expand(entry.second, directory.Path()));
    }
    logger->UpdateLoggingConfigs(Settings(entries));
    // Expected paths that begin with "./" hold no placeholder and stay relative to the working
    // directory.
    const std::string path = Expand(GetParam().path, directory.Path());
    EXPECT_EQ(path, logger->GetLogFilePath().GetAsUTF8());
    EXPECT_EQ(GetParam().level, logger->GetLogLevel());
    EXPECT_EQ(GetParam().size, logger->GetMaxFileSize());
    EXPECT_EQ(GetParam().count, logger->GetMaxFileCount());
}

// Size units count in steps of 1024: "10M" is 10 * 1048576 = 10485760 and "1.5G" is 1.5 *
// 1073741824 = 1610612736, while a bare "10" is bytes. A count of "0" or "abc" gives 50, the same
// as no count. An unknown level still moves the file to the given path, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(
    Keys, UpdateLoggingConfigsTest,
    ::testing::Values(
        // Without a level nothing changes: the driver-wide log stays.
        UpdateCase{"NoLevel", {{"LogPath", "%d"}, {"LogFileSize", "10"}}, "./ferrow_connection_0.log",
                   Tavro::Support::LOG_OFF, MIB_20, 50},
        UpdateCase{"PathWithoutSlash", {{"LogLevel", "DEBUG"}, {"LogPath", "%d/logs"}}, "%d/logs/ferrow_connection_0.log",
                   Tavro::Support::LOG_DEBUG, MIB_20, 50},
        UpdateCase{"PathWithSlash", {{"loglevel", "4"}, {"LOGPATH", "%d/logs/"}}, "%d/logs/ferrow_connection_0.log",
                   Tavro::Support::LOG_INFO, MIB_20, 50},
        // Below debug level, so that nothing is written into the working
        // directory.
        UpdateCase{"NoPath", {{"LogLevel", "LOG_INFO"}}, "./ferrow_connection_0.log", Tavro::Support::LOG_INFO,
                   MIB_20, 50},
        UpdateCase{"EmptyPath", {{"LogLevel", "warning"}, {"LogPath", ""}}, "./ferrow_connection_0.log",
                   Tavro::Support::LOG_WARNING, MIB_20, 50},
        UpdateCase{"UnknownLevel", {{"LogLevel", "loud"}, {"LogPath", "%d"}}, "%d/ferrow_connection_0.log",
                   Tavro::Support::LOG_OFF, MIB_20, 50},
        UpdateCase{"Bytes", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "10"}, {"LogFileCount", "7"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, 10, 7},
        UpdateCase{"Mebibytes", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "10M"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, 10485760, 50},
        UpdateCase{"MebibytesSpelledOut", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "10 mb"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, 10485760, 50},
        UpdateCase{"FractionOfGibibytes", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "1.5G"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, 1610612736, 50},
        UpdateCase{"UnknownUnit", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "20MiB"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, MIB_20, 50},
        UpdateCase{"NegativeSize", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "-5"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, MIB_20, 50},
        UpdateCase{"UnitAlone", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileSize", "K"}, {"LogFileCount", "0"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, MIB_20, 50},
        UpdateCase{"UnreadableCount", {{"LogLevel", "5"}, {"LogPath", "%d"}, {"LogFileCount", "abc"}},
                   "%d/ferrow_connection_0.log", Tavro::Support::LOG_DEBUG, MIB_20, 50}),
    [](const ::testing::TestParamInfo<UpdateCase>& in_info) { return std::string(in_info.param.name); });

TEST(DSLoggerTest, UseLogPrefixAddsTheUserAndProcessUntilAnUpdateWithoutIt)
{
    TempDirectory directory("ferrow-dslog-");
    DSLogger logger{tavro_wstring(LOG_NAME)};
    // For a user "ann" and process 42 the file would be "ann_42_ferrow_connection_0.log".
    const std::string prefix = Tavro::Support::Platform::GetCurrentUserName().GetAsUTF8() + "_" +
                               Tavro::Support::Platform::GetDriverProcessId().GetAsUTF8() + "_";
    // Each call is a complete update. The level is always included because an update without one
    // changes nothing, and the path would then stay at its previous value.
    const auto update = [&](const std::vector<std::pair<std::string, std::string>>& in_extra) {
        std::vector<std::pair<std::string, std::string>> entries{{"LogLevel", "INFO"}, {"LogPath", directory.Path()}};
        entries.insert(entries.end(), in_extra.begin(), in_extra.end());
        logger.UpdateLoggingConfigs(Settings(entries));
        return logger.GetLogFilePath().GetAsUTF8();
    };
    EXPECT_EQ(directory / (prefix + LOG_NAME), update({{"UseLogPrefix", "1"}}));
    EXPECT_EQ(directory / (prefix + LOG_NAME), update({{"UseLogPrefix", "true"}}));
    // The previous update had the prefix on; leaving the key out drops it, so the setting does not
    // carry over between updates.
    EXPECT_EQ(directory / LOG_NAME, update({}));
    EXPECT_EQ(directory / LOG_NAME, update({{"UseLogPrefix", "no"}}));
}

// Of the five calls at debug level, two reach the file: the debug line and the error line. The
// trace line is above the level, and LOG_OFF and 7 are not levels a line can have.
TEST(DSLoggerTest, LinesAboveTheLevelOrOutsideTheLevelsAreNotWritten)
{
    TempDirectory directory("ferrow-dslog-");
    DSLogger logger{tavro_wstring(LOG_NAME)};
    logger.UpdateLoggingConfigs(Settings({{"LogLevel", "DEBUG"}, {"LogPath", directory.Path()}}));
    logger.LogDebug("Tavro::DriverSupport", "LoggerTest", "Lines", "debug line %d", 1);
    logger.LogTrace("Tavro::DriverSupport", "LoggerTest", "Lines", "trace line %d", 2);
    CallLogLine(logger, Tavro::Support::LOG_OFF, "Tavro::DriverSupport", "level %d line", 0);
    CallLogLine(logger, static_cast<Tavro::Support::LogLevel>(7), "Tavro::DriverSupport", "level %d line", 7);
    // Goes through the same helper as the two dropped lines before it, which shows that their
    // level is what stopped them.
    CallLogLine(logger, Tavro::Support::LOG_ERROR, "Tavro::DriverSupport", "level %d line", 2);

    // Read while the logger still exists, so a line must be in the file once its call has
    // returned.
    const std::vector<std::string> lines = FileLines(directory / LOG_NAME);
    // The product information first: the new file is at debug level.
    ASSERT_EQ(7u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("DSProductHelper::LogProductInfo: Vendor name: "));
    // Five lines precede the test's own, so those sit at indexes 5 and 6, seven in all.
    EXPECT_NE(std::string::npos, lines[5].find("DEBUG") );
    EXPECT_NE(std::string::npos, lines[5].find("LoggerTest::Lines: debug line 1"));
    EXPECT_NE(std::string::npos, lines[6].find("LoggerTest::CallLogLine: level 2 line"));

    // At info level the product lines are not written.
    TempDirectory other("ferrow-dslog-");
    logger.UpdateLoggingConfigs(Settings({{"LogLevel", "INFO"}, {"LogPath", other.Path()}}));
    logger.LogInfo("Tavro::DriverSupport", "LoggerTest", "Lines", "info line");
    EXPECT_EQ(1u, FileLines(other / LOG_NAME).size());
    // The first file keeps its seven lines: after the move nothing more is added to it.
    EXPECT_EQ(7u, FileLines(directory / LOG_NAME).size());
}

TEST(DSLoggerTest, ErrorMessagesInEnglishNeedADriver)
{
    // Only the exception is built, with a message key and no parameters. The test sets up no
    // driver, and the lookup must still return normally instead of throwing.
    Tavro::Support::ErrorException error(Tavro::Support::DIAG_GENERAL_ERROR, 110, tavro_wstring("DSInvalidPortError"));
    EXPECT_EQ("", Tavro::DriverSupport::DSLoggerFactory::GetErrorMessageEnUS(error).GetAsUTF8());
}
