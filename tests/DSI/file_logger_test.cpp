// The rotating file logger: the line it writes, the level and namespace
// filters, the settings it reads, the fall-backs to standard error and many
// threads logging at once.
#include "DSI/DSIFileLogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Thread.h"

#include "logging_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using LogTesting::LinePattern;
using LogTesting::SplitLines;

namespace {

// Gives each test the lines of a log file in its scratch folder. The file is read afresh on each
// call, and the tests call it while the logger is still alive, so a line must have reached the
// file by the time the logging call returns.
class FileLoggerTest : public LogTesting::ScratchLogTest
{
protected:
    std::vector<std::string> Lines(const std::string& in_name = "driver.log") const
    {
        return SplitLines(LogTesting::ReadText(Path(in_name)));
    }
};

TEST_F(FileLoggerTest, LineFormat)
{
    // The arguments are path, level, namespace filter, size limit and file count. With a size of 0
    // and a count of 1 the tests expect all their lines in this one file.
    DSIFileLogger logger(W(Path("driver.log")), LOG_INFO, "", 0, 1);
    logger.LogInfo("Tavro::DSI", "IStatement", "ExecuteBatch", "Executing %d of %s", 3, "batch");

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    // regex_match has to cover the whole line, so stray text before or after it fails too. Level
    // names are padded to five characters, hence the space in "INFO ".
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(LinePattern("INFO ", "Tavro::DSI::IStatement::ExecuteBatch",
                                                                  "Executing 3 of batch", true))))
        << lines[0];
    // The thread id is the kernel's.
    EXPECT_NE(std::string::npos, lines[0].find(" " + std::to_string(Thread::GetThreadId()) + " "));
}

TEST_F(FileLoggerTest, EveryLevelWithItsTextUpToTheLoggersLevel)
{
    // LOG_TRACE lets all six levels through, and the entrance marker is written as a TRACE line of
    // its own, which makes seven lines in call order.
    DSIFileLogger logger(W(Path("driver.log")), LOG_TRACE, "", 0, 1);
    logger.LogFatal("N", "C", "F", "m%d", 1);
    logger.LogError("N", "C", "F", "m%d", 2);
    logger.LogWarning("N", "C", "F", "m%d", 3);
    logger.LogInfo("N", "C", "F", "m%d", 4);
    logger.LogDebug("N", "C", "F", "m%d", 5);
    logger.LogTrace("N", "C", "F", "m%d", 6);
    logger.LogFunctionEntrance("N", "C", "F");

    // The second column becomes part of a regular expression, so the plus signs of the entrance
    // marker are escaped; bare ones would be repeat operators.
    const char* const expected[][2] = {{"FATAL", "m1"},
                                       {"ERROR", "m2"},
                                       {"WARN ", "m3"},
                                       {"INFO ", "m4"},
                                       {"DEBUG", "m5"},
                                       {"TRACE", "m6"},
                                       {"TRACE", "\\+\\+\\+\\+\\+ enter \\+\\+\\+\\+\\+"}};
    const std::vector<std::string> lines = Lines();
    // This must stop the test on a mismatch, because the loop uses the line number as an index
    // into the seven expected rows.
    ASSERT_EQ(7u, lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_TRUE(
            std::regex_match(lines[i], std::regex(LinePattern(expected[i][0], "N::C::F", expected[i][1], true))))
            << lines[i];
    }
}

TEST_F(FileLoggerTest, LevelFilterAndChanges)
{
    // Six calls follow, with the level changed twice in between. Each change must take effect from
    // the next call on the same logger, and two lines are left at the end.
    DSIFileLogger logger(W(Path("driver.log")), LOG_WARNING, "", 0, 1);
    EXPECT_EQ(LOG_WARNING, logger.GetLogLevel());
    logger.LogInfo("N", "C", "F", "suppressed info");
    logger.LogFunctionEntrance("N", "C", "F");
    logger.LogWarning("N", "C", "F", "kept warning");
    // LOG_OFF lies below every message level, so even a fatal line is dropped.
    logger.SetLogLevel(LOG_OFF);
    logger.LogFatal("N", "C", "F", "suppressed fatal");
    logger.SetLogLevel(LOG_DEBUG);
    logger.LogDebug("N", "C", "F", "kept debug");
    logger.LogTrace("N", "C", "F", "suppressed trace");

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("kept warning"));
    EXPECT_NE(std::string::npos, lines[1].find("kept debug"));
}

TEST_F(FileLoggerTest, NamespaceFilter)
{
    // The filter is a plain prefix of the namespace text. "Tavro::DSI" therefore also lets
    // "Tavro::DSIExt" through, while "Tavro::ODBC" differs after "Tavro::" and is dropped, its
    // entrance marker included.
    DSIFileLogger logger(W(Path("driver.log")), LOG_TRACE, "Tavro::DSI", 0, 1);
    logger.LogInfo("Tavro::DSI", "C", "F", "dsi");
    logger.LogInfo("Tavro::DSIExt", "C", "F", "ext");
    logger.LogInfo("Tavro::ODBC", "C", "F", "odbc");
    logger.LogFunctionEntrance("Tavro::ODBC", "C", "F");

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Tavro::DSI::C::F: dsi"));
    EXPECT_NE(std::string::npos, lines[1].find("Tavro::DSIExt::C::F: ext"));
}

TEST_F(FileLoggerTest, ExceptionTextWithoutDriver)
{
    DSIFileLogger logger(W(Path("driver.log")), LOG_ERROR, "", 0, 1);
    // The exception carries finished text, not a message key. The "% f" inside it would be a
    // conversion in a printf format, so the match below proves that the text is written as it
    // stands.
    const ErrorException preformatted(true, DIAG_GENERAL_ERROR, 7, tavro_wstring(L"Disk 100% full"));
    logger.LogError("N", "C", "F", preformatted);

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(LinePattern("ERROR", "N::C::F", "Disk 100% full", true))))
        << lines[0];
}

TEST_F(FileLoggerTest, SettingsGiveLevelNamespacePathSizeAndCount)
{
    // The settings have to be in place before the logger is built, since the constructor that
    // takes only a file name reads them. The level is given by its name in lower case and the size
    // with a unit.
    UseSettings("LogLevel=log_info\nLogNamespace=Tavro::\nLogPath=" + Path("logs") +
                "\nLogFileSize=1 KB\nLogFileCount=2\nDriverLocale=de-DE\n");
    DSIFileLogger logger(W("driver.log"));
    EXPECT_EQ(LOG_INFO, logger.GetLogLevel());
    EXPECT_EQ("Tavro::", logger.GetLogNamespace());
    EXPECT_EQ("de-DE", logger.GetLocale());
    EXPECT_EQ(Path("logs/driver.log"), logger.GetFilePath().GetAsUTF8());

    // Each kept line has 42 characters of message, 18 of "Tavro::DSI::C::F: " and 5 of level, so
    // 40 lines need at least 2600 bytes. Two files of at most 1224 bytes hold 2448, so the first
    // line must have been dropped by the end.
    for (int i = 0; i < 40; ++i)
    {
        logger.LogInfo("Tavro::DSI", "C", "F", "line %02d with some padding to fill the file", i);
        logger.LogInfo("Other", "C", "F", "filtered");
        logger.LogDebug("Tavro::DSI", "C", "F", "too detailed");
    }

    std::vector<std::string> names;
    // Listing the folder, instead of opening the expected names, also catches a file that rotation
    // should have removed.
    for (const auto& entry : std::filesystem::directory_iterator(Path("logs")))
    {
        names.push_back(entry.path().filename().string());
        // The line that reaches the limit still goes into the file being closed, so a file may
        // exceed 1024 bytes by part of a line; 200 bytes leave room for that.
        EXPECT_LE(std::filesystem::file_size(entry.path()), 1024u + 200u);
    }
    // A directory iterator has no defined order. After sorting, "driver.1.log" comes first because
    // '1' is less than 'l'.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.log"}), names);
    // Two files of at most 1 KiB keep the latest lines only.
    const std::string kept =
        LogTesting::ReadText(Path("logs/driver.1.log")) + LogTesting::ReadText(Path("logs/driver.log"));
    EXPECT_EQ(std::string::npos, kept.find("line 00"));
    EXPECT_NE(std::string::npos, kept.find("line 39"));
    EXPECT_EQ(std::string::npos, kept.find("filtered"));
    EXPECT_EQ(std::string::npos, kept.find("too detailed"));
}

TEST_F(FileLoggerTest, DefaultsWithoutSettings)
{
    // Without settings logging is off, no namespace is filtered, and the file name is placed under
    // the working directory.
    DSIFileLogger logger(W("driver.log"));
    EXPECT_EQ(LOG_OFF, logger.GetLogLevel());
    EXPECT_EQ("", logger.GetLogNamespace());
    EXPECT_EQ("en-US", logger.GetLocale());
    EXPECT_EQ("./driver.log", logger.GetFilePath().GetAsUTF8());
    logger.LogFatal("N", "C", "F", "nothing is written at level 0");
}

TEST_F(FileLoggerTest, UnopenableFileGoesToStandardError)
{
    // A regular file stands where the path needs a folder, so opening the log fails whatever
    // rights the user running the test has.
    std::ofstream(Path("plain")) << "";
    DSIFileLogger logger(W(Path("plain/driver.log")), LOG_INFO, "", 0, 1);
    // The capture starts after construction, so the single line counted below comes from the
    // logging call.
    testing::internal::CaptureStderr();
    logger.LogInfo("N", "C", "F", "value %d of %s", 42, "answer");
    const std::vector<std::string> lines = SplitLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(LinePattern("INFO ", "N::C::F", "value 42 of answer", true))))
        << lines[0];
}

TEST_F(FileLoggerTest, UnlistableDirectoryAtRotationContinuesOnStandardError)
{
    std::filesystem::create_directory(Path("logs"));
    // The limit of 100 bytes is chosen so that the first line stays below it and the second one
    // reaches it and starts the rotation.
    DSIFileLogger logger(W(Path("logs/driver.log")), LOG_INFO, "", 100, 3);
    logger.LogInfo("N", "C", "F", "first");
    // The log file is open by now. On POSIX systems an open file follows the rename, so the next
    // line still lands in it, under "moved".
    std::filesystem::rename(Path("logs"), Path("moved"));
    // A plain file now has the folder's name, so rotation can neither list the folder nor open a
    // new log in it.
    std::ofstream(Path("logs")) << "";

    testing::internal::CaptureStderr();
    // This line is written to both outputs. The string and the number come out right twice only if
    // the second formatting starts again from the first argument.
    logger.LogInfo("N", "C", "F", "reaching %s %d", "the limit", 100);
    logger.LogInfo("N", "C", "F", "after %d", 1);
    const std::vector<std::string> errLines = SplitLines(testing::internal::GetCapturedStderr());

    // The line that led to the rotation is in the closed file and, formatted
    // from the same arguments again, on standard error.
    const std::vector<std::string> fileLines = SplitLines(LogTesting::ReadText(Path("moved/driver.log")));
    // The line "after 1" must not be here: once rotation has failed, logging stays on standard
    // error.
    ASSERT_EQ(2u, fileLines.size());
    EXPECT_NE(std::string::npos, fileLines[1].find("reaching the limit 100"));
    ASSERT_EQ(2u, errLines.size());
    EXPECT_NE(std::string::npos, errLines[0].find("N::C::F: reaching the limit 100"));
    EXPECT_NE(std::string::npos, errLines[1].find("N::C::F: after 1"));
}

TEST_F(FileLoggerTest, ConcurrentLinesStayWhole)
{
    const int threads = 8;
    // Both counts must stay const with constant values, because the lambda below uses this one
    // without capturing it.
    const int lines = 300;
    // The file count is high enough that rotation deletes nothing. Even at 200 bytes a line, 8 *
    // 300 = 2400 lines fill about 59 files of 8192 bytes, so the totals can be checked exactly.
    DSIFileLogger logger(W(Path("driver.log")), LOG_INFO, "", 8192, 1000);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        // The logger is shared by reference, while t is copied because the loop changes it as the
        // threads run.
        workers.emplace_back([&logger, t] {
            for (int i = 0; i < lines; ++i)
            {
                logger.LogInfo("Tavro::DSI", "Worker", "Run", "thread %d line %d %s", t, i, "end");
            }
        });
    }
    // Joining first ensures that no thread is still writing when the files are read.
    for (std::thread& worker : workers)
    {
        worker.join();
    }

    const std::regex whole(LinePattern("INFO ", "Tavro::DSI::Worker::Run", "thread ([0-9]+) line ([0-9]+) end", true));
    std::vector<int> perThread(threads, 0);
    int total = 0;
    for (const auto& file : LogFiles())
    {
        for (const std::string& line : SplitLines(file.second))
        {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, whole)) << file.first << ": " << line;
            // Group 2 has to be the thread number, so LinePattern must open exactly one group
            // ahead of the message. Group 3 is the line number, which would run far past the 8
            // counters.
            ++perThread[std::stoi(match[2])];
            ++total;
        }
    }
    EXPECT_EQ(threads * lines, total);
    for (int t = 0; t < threads; ++t)
    {
        // Torn or mixed lines already failed the match; the counts add that no line was lost or
        // written twice.
        EXPECT_EQ(lines, perThread[t]);
    }
}

// A suite whose name ends in DeathTest is run by GoogleTest before the others, ahead of tests that
// start threads.
TEST(DSILoggerDeathTest, LevelOutsideTheRangeEndsTheProcess)
{
    // The statement runs in a child process, and the text is searched for in what that child
    // writes to standard error.
    EXPECT_DEATH(DSIFileLogger(tavro_wstring("unused.log"), static_cast<LogLevel>(7), "", 0, 1), "Invalid Log Level");
}

} // namespace
