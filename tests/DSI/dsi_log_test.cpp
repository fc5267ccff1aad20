// The single-file log: its line, the settings it reads, switching the level
// and the file, and standard error when the file cannot be opened.
#include "DSI/DSILog.h"

#include "logging_testing.h"

#include <gtest/gtest.h>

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

// Logs through DSILog into a scratch directory and reads the written text back. SetUp supplies the
// level, directory and locale that a log picks up when it is constructed, and some tests replace
// these settings before they make their log. From there the tests change level, file name or
// namespace filter on a live log and check which lines arrive, where, and whether they stay whole
// under concurrent writers.
class DSILogTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        // The settings below use m_dir of the base fixture, so the base set-up goes first.
        LogTesting::ScratchLogTest::SetUp();
        UseSettings("LogLevel=Info\nLogPath=" + m_dir + "\nDriverLocale=fr-FR\n");
    }

    std::string Text(const std::string& in_name = "tree.log") const { return LogTesting::ReadText(Path(in_name)); }
};

TEST_F(DSILogTest, LineWithSecondsAndLineFeed)
{
    DSILog log(W("tree.log"));
    EXPECT_EQ(LOG_INFO, log.GetLogLevel());
    EXPECT_EQ("fr-FR", log.GetLocale());
    log.LogInfo("Tavro::SQLEngine", "AETreeLog", "Log", "node %d: %s", 4, "join");
    // Debug and trace are more detailed than the Info level in force, so of these three calls only
    // the first leaves a line.
    log.LogDebug("Tavro::SQLEngine", "AETreeLog", "Log", "suppressed");
    log.LogFunctionEntrance("Tavro::SQLEngine", "AETreeLog", "Log");

    const std::string text = Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\n', text.back());
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(LinePattern("INFO ", "Tavro::SQLEngine::AETreeLog::Log", "node 4: join", false))))
        << lines[0];
}

TEST_F(DSILogTest, AppendsToAnExistingFile)
{
    std::ofstream(Path("tree.log")) << "earlier\n";
    {
        // The inner scope destroys the log before the file is read.
        DSILog log(W("tree.log"));
        log.LogWarning("N", "C", "F", "later");
    }
    const std::vector<std::string> lines = SplitLines(Text());
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("earlier", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("WARN  "));
}

TEST_F(DSILogTest, LevelZeroClosesAndDropsThenReopens)
{
    DSILog log(W("tree.log"));
    log.LogInfo("N", "C", "F", "one");
    log.SetLogLevel(LOG_OFF);
    log.LogFatal("N", "C", "F", "dropped");
    // Closed: the file may go away meanwhile and comes back at the next open.
    std::filesystem::remove(Path("tree.log"));
    // Raising the level opens a new file, so only the entrance line is in it: the first message
    // went with the removed file and the fatal one was dropped while the log was off.
    log.SetLogLevel(LOG_TRACE);
    log.LogFunctionEntrance("N", "C", "F");

    const std::vector<std::string> lines = SplitLines(Text());
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("TRACE"));
    EXPECT_NE(std::string::npos, lines[0].find("N::C::F: +++++ enter +++++"));
}

TEST_F(DSILogTest, OffFromTheSettingsOpensNothing)
{
    // These settings name no log level, which means off: even a fatal message is dropped and no
    // file is created.
    UseSettings("LogPath=" + m_dir + "\n");
    DSILog log(W("tree.log"));
    log.LogFatal("N", "C", "F", "dropped");
    EXPECT_FALSE(std::filesystem::exists(Path("tree.log")));
}

TEST_F(DSILogTest, SetFilenameSwitchesFiles)
{
    DSILog log(W("tree.log"));
    log.LogInfo("N", "C", "F", "first");
    // A full path is given here, whereas the constructor's bare name is placed in the LogPath
    // directory.
    log.SetFilename(W(Path("other.log")));
    log.LogInfo("N", "C", "F", "second");

    EXPECT_NE(std::string::npos, Text("tree.log").find("first"));
    EXPECT_EQ(std::string::npos, Text("tree.log").find("second"));
    EXPECT_NE(std::string::npos, Text("other.log").find("second"));
}

TEST_F(DSILogTest, NamespaceFilterCanBeReplaced)
{
    UseSettings("LogLevel=6\nLogNamespace=Tavro::ETree\nLogPath=" + m_dir + "\n");
    DSILog log(W("tree.log"));
    log.LogInfo("Tavro::ETree", "C", "F", "kept");
    log.LogInfo("Tavro::AETree", "C", "F", "filtered");
    // Part of a namespace is enough for the filter: Tavro::AE lets Tavro::AETree through and now
    // shuts out Tavro::ETree.
    log.SetLogNamespace("Tavro::AE");
    log.LogInfo("Tavro::ETree", "C", "F", "filtered now");
    log.LogInfo("Tavro::AETree", "C", "F", "kept now");

    const std::vector<std::string> lines = SplitLines(Text());
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(": kept"));
    EXPECT_NE(std::string::npos, lines[1].find(": kept now"));
}

TEST_F(DSILogTest, UnopenableFileGoesToStandardError)
{
    std::ofstream(Path("plain")) << "";
    // LogPath names an ordinary file, so no log file can be created beneath it.
    UseSettings("LogLevel=2\nLogPath=" + Path("plain") + "\n");
    DSILog log(W("tree.log"));
    testing::internal::CaptureStderr();
    log.LogError("N", "C", "F", "code %d", 17);
    const std::vector<std::string> lines = SplitLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(LinePattern("ERROR", "N::C::F", "code 17", false)))) << lines[0];
}

TEST_F(DSILogTest, ConcurrentLinesStayWholeWhileTheFilterChanges)
{
    DSILog log(W("tree.log"));
    const int threads = 6;
    // A constant initialized this way can be used in the lambda without being captured.
    const int lines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&log, t] {
            for (int i = 0; i < lines; ++i)
            {
                log.LogInfo("Tavro::ETree", "Worker", "Run", "thread %d line %d end", t, i);
            }
        });
    }
    // Filters that all let the workers' namespace through.
    for (int i = 0; i < 100; ++i)
    {
        log.SetLogNamespace(0 == i % 2 ? "Tavro::" : "");
    }
    // Every worker must be done before the file is read, and a thread still joinable at its
    // destruction would end the process.
    for (std::thread& worker : workers)
    {
        worker.join();
    }

    const std::regex whole(LinePattern("INFO ", "Tavro::ETree::Worker::Run", "thread [0-9]+ line [0-9]+ end", false));
    const std::vector<std::string> written = SplitLines(Text());
    // 6 threads times 200 lines make 1200. The count reveals lost lines, the pattern below reveals
    // mixed ones.
    EXPECT_EQ(static_cast<size_t>(threads * lines), written.size());
    for (const std::string& line : written)
    {
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    }
}

TEST(DSILogDeathTest, EmptyFileNameEndsTheProcess)
{
    // The expected text is a regular expression, so the parentheses of the failed condition are
    // escaped.
    EXPECT_DEATH(DSILog(tavro_wstring(L"")), "0 < in_fileName.GetLength\\(\\)");
}

} // namespace
