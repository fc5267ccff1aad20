// FileSystemUtils and FileUtils: path splitting, directory creation, removal
// and renaming, and the stdio mode strings.
#include "Support/BinaryFile.h"
#include "Support/FileSystemUtils.h"
#include "Support/FileUtils.h"

#include "file_testing.h"
#include "threads_sync.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace Tavro::Support;
using FerrowTest::CaptureRaise;
using FerrowTest::Raised;

namespace {

using FileSystemUtilsTest = FerrowTest::ScratchDirTest;

// Serves both splitting tests, so the two result fields change meaning with the table.
struct SplitCase
{
    const char* input;
    const char* first;  // directory, or name
    const char* second; // file name, or extension
};

std::string U8(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace

TEST(FileSystemUtils, SplitPathAtTheLastSlash)
{
    // The slash stays with the directory, so the two parts joined give the input again. Only the
    // last slash counts, as "a//b" shows, and a backslash does not separate, so the Windows path
    // is all file name.
    const SplitCase cases[] = {
        {"/tmp/logs/driver.log", "/tmp/logs/", "driver.log"},
        {"driver.log", "", "driver.log"},
        {"/driver.log", "/", "driver.log"},
        {"/tmp/logs/", "/tmp/logs/", ""},
        {"C:\\logs\\driver.log", "", "C:\\logs\\driver.log"},
        {"a//b", "a//", "b"},
        {"", "", ""},
        {"d\xC3\xAFr/\xE6\x97\xA5.log", "d\xC3\xAFr/", "\xE6\x97\xA5.log"},
    };
    for (const SplitCase& c : cases)
    {
        // Filled beforehand to show that both outputs are overwritten even when their part is
        // empty.
        tavro_wstring directory(L"stale");
        tavro_wstring fileName(L"stale");
        FileSystemUtils::SplitPath(FerrowTest::Utf8(c.input), directory, fileName);
        EXPECT_EQ(c.first, U8(directory)) << c.input;
        EXPECT_EQ(c.second, U8(fileName)) << c.input;
        // A missing directory part is an empty string, which is distinct from a null one.
        EXPECT_FALSE(directory.IsNull()) << c.input;
    }

    // The outputs may be the input itself.
    tavro_wstring path(L"/var/log/x.log");
    tavro_wstring name;
    // The directory output overwrites the input, so the file name would be wrong if it were taken
    // from the input after that assignment.
    FileSystemUtils::SplitPath(path, path, name);
    EXPECT_EQ("/var/log/", U8(path));
    EXPECT_EQ("x.log", U8(name));
}

TEST(FileSystemUtils, SplitFilenameExtAtTheLastDotPastIndexOne)
{
    // A dot at index 0 or 1 does not split, so ".log" and "a.b" stay whole, while "ab.c" with its
    // dot at index 2 is cut. The dot belongs to the extension, which is why "trailing." yields
    // ".".
    const SplitCase cases[] = {
        {"driver.log", "driver", ".log"}, {"driver.1.log", "driver.1", ".log"}, {"driver", "driver", ""},
        {".log", ".log", ""},             {"a.b", "a.b", ""},                   {"ab.c", "ab", ".c"},
        {"trailing.", "trailing", "."},   {"", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        tavro_wstring name(L"stale");
        tavro_wstring extension(L"stale");
        FileSystemUtils::SplitFilenameExt(tavro_wstring(c.input), name, extension);
        EXPECT_EQ(c.first, U8(name)) << c.input;
        EXPECT_EQ(c.second, U8(extension)) << c.input;
    }
}

TEST(FileSystemUtilsDeathTest, SplitFilenameExtRefusesSeparators)
{
    // This style runs the test program anew for the child instead of going on in a bare fork,
    // which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tavro_wstring name;
    tavro_wstring extension;
    // The caller has to take off the directory first. Both kinds of slash abort here, although
    // SplitPath cuts at the forward one only.
    EXPECT_DEATH(FileSystemUtils::SplitFilenameExt(tavro_wstring(L"logs/driver.log"), name, extension),
                 "Assertion Failed");
    EXPECT_DEATH(FileSystemUtils::SplitFilenameExt(tavro_wstring(L"logs\\driver.log"), name, extension),
                 "Assertion Failed");
}

TEST_F(FileSystemUtilsTest, CreateFileDirectoryMakesOnlyTheLastLevel)
{
    // Nothing to do without a directory part, or when it exists.
    FileSystemUtils::CreateFileDirectory(tavro_wstring(L"driver.log"));
    FileSystemUtils::CreateFileDirectory(W(Path("driver.log")));

    // The mask belongs to the whole process, so it is put back right after the call. 0755 without
    // the bits of 027 gives 0750.
    const mode_t previous = umask(027);
    FileSystemUtils::CreateFileDirectory(W(Path("one/driver.log")));
    umask(previous);
    struct stat status;
    ASSERT_EQ(0, stat(Path("one").c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(0750u, status.st_mode & 07777); // 0755 under the mask
    EXPECT_FALSE(Exists(Path("one/driver.log")));

    // "two" is missing, so creating "two/three" fails with ENOENT. The diagnostic names the file
    // rather than the directory and carries the error as a number, not as its text.
    const std::string deep = Path("two/three/driver.log");
    const Raised raised = CaptureRaise([&] { FileSystemUtils::CreateFileDirectory(W(deep)); });
    EXPECT_TRUE(raised.isProduct);
    EXPECT_EQ("CannotOpenFile", raised.key);
    EXPECT_EQ((std::vector<std::string>{deep, std::to_string(ENOENT)}), raised.params);
    EXPECT_FALSE(Exists(Path("two")));

    // A file in the way of the directory: mkdir answers EEXIST, which counts
    // as done; opening the file then fails on its own.
    WriteRaw(Path("plain"), "");
    FileSystemUtils::CreateFileDirectory(W(Path("plain/driver.log")));
}

TEST_F(FileSystemUtilsTest, ConcurrentCreationOfOneDirectorySucceedsEverywhere)
{
    const int threads = 8;
    // Holds the threads until all eight have arrived, so that their attempts to create the
    // directory overlap. Those who come second find it existing, and that must not raise.
    ThreadsTest::Latch start(threads);
    // Each thread writes its own element without a lock. That is sound for int, but vector<bool>
    // packs elements into shared words, and the writes would race.
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
    {
        workers.emplace_back([&, i] {
            start.ArriveAndWait();
            failures[i] = CaptureRaise([&] {
                              FileSystemUtils::CreateFileDirectory(W(Path("shared/f" + std::to_string(i))));
                          }).raised;
        });
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    EXPECT_EQ(std::vector<int>(threads, 0), failures);
    EXPECT_TRUE(Exists(Path("shared")));
}

TEST_F(FileSystemUtilsTest, RemoveAndRenameReportThroughTheirResult)
{
    WriteRaw(Path("a"), "payload");
    EXPECT_EQ(0, FileSystemUtils::RenameFile(W(Path("a")), W(Path("b"))));
    EXPECT_FALSE(Exists(Path("a")));
    EXPECT_EQ("payload", ReadRaw(Path("b")));

    // Cleared first, so that the ENOENT below must come from this call and not from an earlier
    // one.
    errno = 0;
    EXPECT_EQ(-1, FileSystemUtils::RenameFile(W(Path("a")), W(Path("c"))));
    EXPECT_EQ(ENOENT, errno);

    EXPECT_EQ(0, FileSystemUtils::RemoveFile(W(Path("b"))));
    EXPECT_FALSE(Exists(Path("b")));
    errno = 0;
    EXPECT_EQ(-1, FileSystemUtils::RemoveFile(W(Path("b"))));
    EXPECT_EQ(ENOENT, errno);

    // A non-ASCII name goes to the system as UTF-8.
    const std::string utf8 = Path("\xC3\xA9t\xC3\xA9.log");
    WriteRaw(utf8, "x");
    EXPECT_EQ(0, FileSystemUtils::RemoveFile(W(utf8)));
    EXPECT_FALSE(Exists(utf8));
}

TEST(FileUtils, ModeStringsAndNames)
{
    struct ModeRow
    {
        FileOpenMode mode;
        const char* stdio;
        const char* name;
        bool forWrite;
    };
    // OPENMODE_SWAP shares its stdio string with OPENMODE_READWRITE_NEW, so the mode cannot be
    // recovered from the string.
    const ModeRow rows[] = {
        {OPENMODE_READONLY, "rb", "OPENMODE_READONLY", false},
        {OPENMODE_WRITE_NEW, "wb", "OPENMODE_WRITE_NEW", true},
        {OPENMODE_APPEND, "ab", "OPENMODE_APPEND", true},
        {OPENMODE_READWRITE, "r+b", "OPENMODE_READWRITE", true},
        {OPENMODE_READWRITE_NEW, "w+b", "OPENMODE_READWRITE_NEW", true},
        {OPENMODE_READAPPEND, "a+b", "OPENMODE_READAPPEND", true},
        {OPENMODE_SWAP, "w+b", "OPENMODE_SWAP", true},
    };
    for (const ModeRow& row : rows)
    {
        // Four bytes are just enough for the longest string, such as "r+b" with its terminator.
        // The filling shows that the terminator is written for the short ones too.
        char buffer[4] = {'?', '?', '?', '?'};
        FileUtils::GetModeString(row.mode, buffer);
        EXPECT_STREQ(row.stdio, buffer);
        EXPECT_STREQ(row.name, FileOpenModeToString(row.mode));
        EXPECT_EQ(row.forWrite, BinaryFile::IsOpenedForWrite(row.mode));
    }

    for (const int bad : {0, 8, -1})
    {
        char buffer[4] = {'?', '?', '?', '?'};
        const Raised raised = CaptureRaise([&] { FileUtils::GetModeString(static_cast<FileOpenMode>(bad), buffer); });
        EXPECT_TRUE(raised.isProduct);
        EXPECT_EQ("UnrecognizedOpenMode", raised.key);
        EXPECT_TRUE(raised.params.empty());
        // The mode is checked before the buffer is touched, so a caller's buffer survives the
        // raise unchanged.
        EXPECT_EQ(0, std::memcmp("????", buffer, 4)) << "nothing written for " << bad;
    }
}
