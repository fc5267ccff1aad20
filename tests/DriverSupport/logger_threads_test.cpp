// Threads log through one driver-support logger while another moves its log
// between two directories: every line reaches one file whole.
#include "DriverSupport/DSLogger.h"

#include "TempDirectory.h"
#include "logger_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using Tavro::DriverSupport::DSLogger;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;
using namespace FerrowTest;

// Four threads each log 300 debug lines through one logger while the main thread keeps switching
// its log path between two temporary directories. Once the writers are joined, the payload lines
// of both directories are pooled, counted and matched against a whole-line pattern, so a line that
// was lost, doubled or torn apart shows up.
TEST(DSLoggerThreadsTest, LinesStayWholeWhileTheLogMoves)
{
    TempDirectory first("ferrow-dslog-");
    TempDirectory second("ferrow-dslog-");
    DSLogger logger{tavro_wstring("moving.log")};
    const auto moveTo = [&](const std::string& in_directory) {
        DSIConnSettingRequestMap settings;
        settings[tavro_wstring("LogLevel")] = Variant(tavro_wstring("DEBUG"));
        settings[tavro_wstring("LogPath")] = Variant(tavro_wstring(in_directory));
        logger.UpdateLoggingConfigs(settings);
    };
    // Sets the level and a first directory before any writer starts, so the earliest lines already
    // have a place to go.
    moveTo(first.Path());

    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t)
    {
        writers.emplace_back([&logger, &done, t] {
            for (int i = 0; i < LINES; ++i)
            {
                logger.LogDebug("Tavro::DriverSupport", "LoggerTest", "Writer", "payload thread=%d line=%d %s", t, i,
                                "0123456789abcdefghijklmnopqrstuvwxyz");
            }
            ++done;
        });
    }
    int moves = 0;
    // Moves at least twice even when the writers finish early, so the log has gone to the second
    // directory and come back.
    while (done < THREADS || moves < 2)
    {
        moveTo((0 == moves % 2) ? second.Path() : first.Path());
        ++moves;
    }
    for (std::thread& writer : writers)
    {
        writer.join();
    }

    std::vector<std::string> lines = LinesWith(first.Path(), "payload");
    const std::vector<std::string> more = LinesWith(second.Path(), "payload");
    lines.insert(lines.end(), more.begin(), more.end());
    // 4 * 300 = 1200. Timing decides which directory gets a line, so only the sum is fixed.
    EXPECT_EQ(static_cast<size_t>(THREADS * LINES), lines.size());
    const std::regex whole(".*DEBUG .*LoggerTest::Writer: payload thread=[0-9] line=[0-9]+ "
                           "0123456789abcdefghijklmnopqrstuvwxyz$");
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
    }
    EXPECT_LE(2, moves);
}
