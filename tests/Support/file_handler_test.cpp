// The rotating log-file writer: the size and count parsers, rotation over the
// numbered files in a scratch directory, the fall-backs when the file or its
// directory cannot be used, and many writers at once.
#include "Support/FileHandler.h"

#include "Support/Exceptions/InvalidArgumentException.h"

#include "file_testing.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::Support;

namespace {

// Passed as the fall-back to the size parser; 20 * 1024 * 1024 gives this value.
const uint64_t DEFAULT_SIZE = 20971520;
const uint32_t DEFAULT_COUNT = 50;

// Writes one line through the handler from a real variadic call, and gives the
// caller's argument list back formatted afterwards, to show it is intact.
bool WriteLine(FileHandler& io_handler, std::string* out_again, const char* in_format, ...)
    __attribute__((format(printf, 3, 4)));

// The list goes to the handler first and is read a second time by vsnprintf, so the second reading
// is only right while WriteFormattedLine formats from a copy and leaves the caller's list
// unconsumed.
bool WriteLine(FileHandler& io_handler, std::string* out_again, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    bool written = false;
    // va_end has to run in this function on both ways out, so a raise is caught, the list ended,
    // and the same exception passed on to the test.
    try
    {
        written = io_handler.WriteFormattedLine(in_format, args, false);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    if (out_again)
    {
        // vsnprintf cuts at 255 characters, so out_again suits short lines only; the tests with
        // 3000-character lines pass nullptr.
        char buffer[256];
        std::vsnprintf(buffer, sizeof buffer, in_format, args);
        *out_again = buffer;
    }
    va_end(args);
    return written;
}

TEST(FileHandlerLimitsTest, SizeTexts)
{
    // Suffixes are powers of 1024 in either case, and fractions count: 1.5K is 1.5 * 1024 = 1536.
    // A parsed 0 stays 0 and is not replaced by the default. 17179869184G is 2^34 * 2^30 = 2^64,
    // one more than uint64_t holds, and is clamped to the maximum; text without a usable number or
    // with an unknown unit gives the default.
    const struct
    {
        const char* text;
        uint64_t expected;
    } cases[] = {
        {"20971520", 20971520},
        {"20MB", 20971520},
        {"20 m", 20971520},
        {"20 mb \t", 20971520},
        {"10M", 10485760},
        {"10 MB", 10485760},
        {"1.5K", 1536},
        {"1.5kb", 1536},
        {"1G", 1073741824},
        {"512b", 512},
        {"0", 0},
        {"0K", 0},
        {"", DEFAULT_SIZE},
        {"   ", DEFAULT_SIZE},
        {"MB", DEFAULT_SIZE},
        {"abc", DEFAULT_SIZE},
        {"-5", DEFAULT_SIZE},
        {"5 X", DEFAULT_SIZE},
        {"17179869184G", UINT64_MAX},
        {"1e30", UINT64_MAX},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.expected, FileHandler::ConvertStringToMaxFileSize(entry.text, DEFAULT_SIZE))
            << '"' << entry.text << '"';
    }
}

TEST(FileHandlerLimitsTest, CountTexts)
{
    // Unlike the sizes, a count beyond the range is not clamped: 4294967295 is the last accepted
    // value and 4294967296 gives the default. So does "0", since the constructor refuses a count
    // of zero, and so does trailing text as in "3x".
    const struct
    {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"7", 7},
        {"1", 1},
        {"4294967295", 4294967295u},
        {"", DEFAULT_COUNT},
        {"0", DEFAULT_COUNT},
        {"x", DEFAULT_COUNT},
        {"3x", DEFAULT_COUNT},
        {"-1", DEFAULT_COUNT},
        {"4294967296", DEFAULT_COUNT},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.expected, FileHandler::ConvertStringToMaxFileCount(entry.text, DEFAULT_COUNT))
            << '"' << entry.text << '"';
    }
}

TEST(FileHandlerLimitsTest, ZeroCountIsAnInvalidArgument)
{
    // The size of 100 is one the handler accepts, so the count of 0 alone causes the raise.
    EXPECT_THROW(FileHandler(tavro_wstring("unused.log"), 100, 0), InvalidArgumentException);
}

class FileHandlerTest : public FerrowTest::ScratchDirTest
{
protected:
    // Every file of the directory with its content.
    std::map<std::string, std::string> Files() const
    {
        // Keyed by bare file name, so comparing the whole map with an expected one also proves
        // that no further file was left behind.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        {
            files[entry.path().filename().string()] = ReadRaw(entry.path().string());
        }
        return files;
    }

    tavro_wstring Log() const { return W(Path("driver.log")); }
};

TEST_F(FileHandlerTest, ContinuesAnExistingFileAndKeepsTheCallersArguments)
{
    WriteRaw(Path("driver.log"), "old\n");
    // A size of 0 means no limit, so rotation cannot interfere with the check that "old" is kept
    // and appended to.
    FileHandler handler(Log(), 0, 3);
    ASSERT_TRUE(handler.CanWrite());
    std::string again;
    ASSERT_TRUE(WriteLine(handler, &again, "%s=%d", "first", 1));
    EXPECT_EQ("first=1", again);
    ASSERT_TRUE(WriteLine(handler, nullptr, "%s", "second"));
    EXPECT_EQ("old\nfirst=1\nsecond\n", ReadRaw(Path("driver.log")));
}

TEST_F(FileHandlerTest, LongLinesAndTheSizeTheyCount)
{
    const std::string longText(3000, 'x');
    // Each line takes 3000 + 1 bytes. The first leaves 3001, below 6000; the second brings 6002
    // and triggers the rotation. That happens after the write, so both lines end up in
    // driver.1.log and driver.log is already new and empty.
    FileHandler handler(Log(), 6000, 2);
    ASSERT_TRUE(WriteLine(handler, nullptr, "%s", longText.c_str()));
    EXPECT_EQ(longText + "\n", ReadRaw(Path("driver.log")));
    ASSERT_TRUE(WriteLine(handler, nullptr, "%s", longText.c_str()));
    EXPECT_EQ("", ReadRaw(Path("driver.log")));
    EXPECT_EQ(longText + "\n" + longText + "\n", ReadRaw(Path("driver.1.log")));
}

TEST_F(FileHandlerTest, SizeOfAContinuedFileCounts)
{
    WriteRaw(Path("driver.log"), "0123456789\n");
    // The 11 bytes already there plus the 3 of "ab\n" make exactly 14. Reaching the limit is
    // enough to rotate, and if the count started at zero on opening, no second file would appear.
    FileHandler handler(Log(), 14, 2);
    ASSERT_TRUE(WriteLine(handler, nullptr, "ab"));
    EXPECT_EQ(2u, Files().size());
    EXPECT_EQ("0123456789\nab\n", ReadRaw(Path("driver.1.log")));
}

TEST_F(FileHandlerTest, UnformattableLineRaises)
{
    // A wide character the C locale cannot convert.
    FileHandler handler(Log(), 0, 2);
    // A program runs in the C locale until it calls setlocale, and there "%ls" fails on this
    // character, so the formatting itself reports the error rather than the disk.
    const FerrowTest::Raised raised = FerrowTest::CaptureRaise([&] { WriteLine(handler, nullptr, "%ls", L"\u20ac"); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ("VFPrintFError", raised.key);
}

TEST_F(FileHandlerTest, NoLimitNeverRotates)
{
    // With 0 taken as a real limit, the very first line would rotate.
    FileHandler handler(Log(), 0, 3);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(WriteLine(handler, nullptr, "line %d", i));
    }
    EXPECT_EQ(1u, Files().size());
}

TEST_F(FileHandlerTest, FullSetDropsTheOldest)
{
    WriteRaw(Path("driver.log"), "current\n");
    WriteRaw(Path("driver.1.log"), "one\n");
    WriteRaw(Path("driver.2.log"), "two\n");
    // The count includes the current file, so 3 means driver.log, .1 and .2. The 8 bytes present
    // plus 6 for "reach\n" pass the limit of 10: "two" is dropped, "one" moves to .2 and the
    // current file to .1.
    FileHandler handler(Log(), 10, 3);
    ASSERT_TRUE(WriteLine(handler, nullptr, "reach"));

    const std::map<std::string, std::string> expected = {
        {"driver.log", ""}, {"driver.1.log", "current\nreach\n"}, {"driver.2.log", "one\n"}};
    EXPECT_EQ(expected, Files());
}

TEST_F(FileHandlerTest, FreshSetGrowsThenShifts)
{
    // One letter and its line feed are 2 bytes, so every write rotates. After "a" and "b" the set
    // holds .1 = b and .2 = a; from "c" on, the oldest is dropped each time, which leaves .1 = d
    // and .2 = c before "e".
    FileHandler handler(Log(), 2, 3);
    for (const char* line : {"a", "b", "c", "d"})
    {
        ASSERT_TRUE(WriteLine(handler, nullptr, "%s", line));
    }
    ASSERT_TRUE(WriteLine(handler, nullptr, "e"));
    ASSERT_TRUE(handler.CanWrite());

    const std::map<std::string, std::string> expected = {
        {"driver.log", ""}, {"driver.1.log", "e\n"}, {"driver.2.log", "d\n"}};
    EXPECT_EQ(expected, Files());
}

TEST_F(FileHandlerTest, LeftoversOfALargerCountAreNeverTouched)
{
    WriteRaw(Path("driver.log"), "current\n");
    WriteRaw(Path("driver.7.log"), "seven\n");
    // With a count of 5 the numbered files run from 1 to 4, so index 7 lies outside the set and is
    // neither renamed nor removed.
    FileHandler handler(Log(), 10, 5);
    ASSERT_TRUE(WriteLine(handler, nullptr, "reach"));

    // The highest index is taken as 4 (the set is full), so the absent lower
    // files are renamed without effect and the current one becomes 1.
    const std::map<std::string, std::string> expected = {
        {"driver.log", ""}, {"driver.1.log", "current\nreach\n"}, {"driver.7.log", "seven\n"}};
    EXPECT_EQ(expected, Files());

    // The scan is not repeated: the next rotation trusts the full set.
    ASSERT_TRUE(WriteLine(handler, nullptr, "again reach"));
    // "again reach\n" is 12 bytes and passes the limit of 10 by itself, so this write rotates once
    // more and shifts the earlier file from 1 to 2.
    EXPECT_EQ("current\nreach\n", Files()["driver.2.log"]);
    EXPECT_EQ("again reach\n", Files()["driver.1.log"]);
    EXPECT_EQ("seven\n", Files()["driver.7.log"]);
}

TEST_F(FileHandlerTest, OtherFilesOfTheDirectoryAreIgnored)
{
    // Each name misses the pattern in one respect: another extension, another stem, a longer stem,
    // an index that is no number, and a stem containing a backslash.
    for (const char* name : {"driver.9.txt", "other.5.log", "driverx.8.log", "driver.x.log", "a\\b.6.log"})
    {
        WriteRaw(Path(name), "keep\n");
    }
    FileHandler handler(Log(), 2, 4);
    ASSERT_TRUE(WriteLine(handler, nullptr, "r"));

    const std::map<std::string, std::string> files = Files();
    EXPECT_EQ("r\n", files.at("driver.1.log"));
    EXPECT_EQ(0u, files.count("driver.2.log"));
    // The five foreign files plus driver.log and driver.1.log.
    EXPECT_EQ(7u, files.size());
}

TEST_F(FileHandlerTest, CountOneTruncates)
{
    // With a count of 1 there is no numbered name to move to, so reaching the limit empties the
    // file. "12345\n" has 6 bytes and is discarded that way; "ab\n" has 3, stays below 5 and
    // remains.
    FileHandler handler(Log(), 5, 1);
    ASSERT_TRUE(WriteLine(handler, nullptr, "12345"));
    ASSERT_TRUE(WriteLine(handler, nullptr, "ab"));

    const std::map<std::string, std::string> expected = {{"driver.log", "ab\n"}};
    EXPECT_EQ(expected, Files());
}

TEST_F(FileHandlerTest, NameWithoutExtensionAndWithBackslash)
{
    // Backslash is an ordinary character in a file name here, so no directory DOMAIN is looked
    // for. Without an extension the index goes at the very end of the name.
    const tavro_wstring path = W(Path("DOMAIN\\bob_1_driver"));
    FileHandler handler(path, 1, 2);
    ASSERT_TRUE(WriteLine(handler, nullptr, "x"));
    const std::map<std::string, std::string> expected = {{"DOMAIN\\bob_1_driver", ""},
                                                         {"DOMAIN\\bob_1_driver.1", "x\n"}};
    EXPECT_EQ(expected, Files());
}

TEST_F(FileHandlerTest, UnopenableFileCannotWrite)
{
    // A plain file stands where the directory should be, so the open fails whatever the user's
    // rights. The constructor does not raise for it; CanWrite and the write answer false.
    WriteRaw(Path("plain"), "");
    FileHandler handler(W(Path("plain/driver.log")), 0, 3);
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_FALSE(WriteLine(handler, nullptr, "lost"));
    EXPECT_FALSE(handler.CanWrite());
}

TEST_F(FileHandlerTest, FileAppearingLaterIsOpenedThen)
{
    // The constructor must leave the directory uncreated, or the fopen in WriteRaw would fail on
    // it. Opening is tried again on demand: once the obstacle is gone, CanWrite creates the
    // directory and opens the file.
    FileHandler handler(W(Path("later/driver.log")), 0, 3);
    WriteRaw(Path("later"), "");
    EXPECT_FALSE(handler.CanWrite());
    std::filesystem::remove(Path("later"));
    EXPECT_TRUE(handler.CanWrite());
    EXPECT_TRUE(WriteLine(handler, nullptr, "now"));
    EXPECT_EQ("now\n", ReadRaw(Path("later/driver.log")));
}

TEST_F(FileHandlerTest, UnlistableDirectoryLeavesTheHandlerWithoutFile)
{
    std::filesystem::create_directory(Path("logs"));
    // "one\n" takes 4 bytes, and "reach\n" brings 10, past the limit of 8, so only the second
    // write needs to list the directory.
    FileHandler handler(W(Path("logs/driver.log")), 8, 3);
    ASSERT_TRUE(WriteLine(handler, nullptr, "one"));

    // The open stream keeps writing into the moved directory; the path's
    // directory is now a plain file, which cannot be listed (even by root).
    std::filesystem::rename(Path("logs"), Path("moved"));
    WriteRaw(Path("logs"), "");

    const FerrowTest::Raised raised = FerrowTest::CaptureRaise([&] { WriteLine(handler, nullptr, "reach"); });
    EXPECT_TRUE(raised.raised);
    EXPECT_TRUE(raised.isProduct);
    EXPECT_EQ("GetFileErr", raised.key);
    ASSERT_EQ(2u, raised.params.size());
    EXPECT_EQ(Path("logs/driver.log"), raised.params[0]);
    EXPECT_EQ(FerrowTest::ErrnoText(ENOTDIR), raised.params[1]);

    // The line was stored before the rotation failed, so it is not lost although the call raised.
    EXPECT_EQ("one\nreach\n", ReadRaw(Path("moved/driver.log")));
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_FALSE(WriteLine(handler, nullptr, "after"));
}

TEST_F(FileHandlerTest, FailedReopenAfterRotationLeavesNoFile)
{
    std::filesystem::create_directory(Path("logs"));
    // 4 bytes, then 10 against a limit of 6: the second write rotates, and with a count of 1 that
    // means reopening the same path.
    FileHandler handler(W(Path("logs/driver.log")), 6, 1);
    ASSERT_TRUE(WriteLine(handler, nullptr, "one"));
    // A directory in the file's place: the reopen of the rotation fails.
    std::filesystem::rename(Path("logs/driver.log"), Path("kept.log"));
    std::filesystem::create_directory(Path("logs/driver.log"));

    // The write still reports success, because the line reached the open stream; only the
    // reopening failed.
    ASSERT_TRUE(WriteLine(handler, nullptr, "reach"));
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_FALSE(WriteLine(handler, nullptr, "after"));
    EXPECT_EQ("one\nreach\n", ReadRaw(Path("kept.log")));
}

TEST_F(FileHandlerTest, ConcurrentWritersKeepEveryLineWhole)
{
    const int threads = 8;
    const int lines = 400;
    // The 3200 lines make 133520 bytes, roughly 32 rotations at 4096. A count of 10000 is far
    // above that, so no file is dropped and every line can be looked for afterwards.
    FileHandler handler(Log(), 4096, 10000);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
    {
        writers.emplace_back([&handler, t] {
            for (int i = 0; i < lines; ++i)
            {
                WriteLine(handler, nullptr, "thread %d line %d %s", t, i, "payload-payload-payload");
            }
        });
    }
    for (std::thread& writer : writers)
    {
        writer.join();
    }

    // Whole-line matching catches text of two threads mixed in one line, which a mere search for
    // the payload would miss.
    const std::regex whole("thread (\\d+) line (\\d+) payload-payload-payload");
    std::vector<std::vector<bool>> seen(threads, std::vector<bool>(lines, false));
    int total = 0;
    for (const auto& file : Files())
    {
        size_t start = 0;
        const std::string& text = file.second;
        while (start < text.size())
        {
            const size_t end = text.find('\n', start);
            // Every file has to end in a line feed, so a rotation never cuts a line in two.
            ASSERT_NE(std::string::npos, end) << file.first;
            const std::string line = text.substr(start, end - start);
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
            seen[std::stoi(match[1])][std::stoi(match[2])] = true;
            ++total;
            start = end + 1;
        }
    }
    // The right total together with every pair seen also excludes duplicates.
    EXPECT_EQ(threads * lines, total);
    for (int t = 0; t < threads; ++t)
    {
        for (int i = 0; i < lines; ++i)
        {
            EXPECT_TRUE(seen[t][i]) << t << " " << i;
        }
    }
    // Guards the test itself: without several rotations it would prove nothing about writers
    // meeting one.
    EXPECT_GT(Files().size(), 2u);
}

} // namespace
