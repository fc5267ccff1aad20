// BinaryFile: opening in each mode, swap and adopted files, positioning,
// extending and clearing, the raising guard and the programming-error aborts.
#include "Support/BinaryFile.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/ILogger.h"

#include "exceptions_fakes.h"
#include "file_testing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tavro::Support;
using FerrowTest::CaptureRaise;
using FerrowTest::ErrnoText;
using FerrowTest::FakeLogger;
using FerrowTest::Raised;

namespace {

// Shared fixture for the tests here. The base supplies the scratch directory and its path helpers,
// and this class adds a recording logger and two helpers. GoogleTest builds a new fixture object
// for each test, so the log starts empty and exact line counts can be checked.
class BinaryFileTest : public FerrowTest::ScratchDirTest
{
protected:
    // Filters the logger's records down to the text of the error calls, in the order they were
    // logged. The list is rebuilt on each call, so it also shows lines logged since the last one.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> lines;
        for (const FakeLogger::Record& record : m_logger.Records())
        {
            if ("LogError" == record.operation)
            {
                lines.push_back(record.text);
            }
        }
        return lines;
    }

    // Reads from the current position, not from the start, so callers that have just written must
    // seek back first. The loop stops on end of file (0) and on failure (-1) alike, and the check
    // after it tells the two apart.
    std::string ReadAll(IFile& in_file)
    {
        std::string bytes;
        char chunk[256];
        int64_t count;
        while ((count = in_file.Read(chunk, sizeof(chunk))) > 0)
        {
            bytes.append(chunk, static_cast<size_t>(count));
        }
        EXPECT_EQ(0, count);
        return bytes;
    }

    // Being a fixture member, the logger outlives the BinaryFile objects local to a test body,
    // which hold a pointer to it.
    FakeLogger m_logger{LOG_ERROR};
};

// The sign test matters: fcntl returns -1 on a bad descriptor, and -1 has every bit set, so the
// mask alone would report the flag as present.
bool IsCloseOnExec(const BinaryFile& in_file)
{
    const int flags = fcntl(in_file.GetFD(), F_GETFD);
    return flags >= 0 && 0 != (flags & FD_CLOEXEC);
}

} // namespace

// Opening ------------------------------------------------------------------------------------------

TEST_F(BinaryFileTest, EmptyNameRaisesWhateverTheFlagSays)
{
    // An empty name raises under both values of the flag, unlike a failed open, which raises only
    // when the flag is true.
    for (const bool throwOnFailure : {false, true})
    {
        const Raised raised = CaptureRaise([&] { BinaryFile file(W(""), OPENMODE_READONLY, &m_logger, throwOnFailure); });
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ("InvalidFileName", raised.key);
        EXPECT_TRUE(raised.params.empty());
    }
}

TEST_F(BinaryFileTest, MissingFileGivesClosedObjectOrRaisesWithTheSystemText)
{
    const std::string missing = Path("missing");
    {
        BinaryFile file(W(missing), OPENMODE_READONLY, &m_logger, false);
        EXPECT_FALSE(file.IsOpen());
        // Asserted rather than expected, because the next line indexes the first entry and would
        // read past an empty vector.
        ASSERT_EQ(1u, ErrorLines().size());
        EXPECT_EQ("Failed to open file \"" + missing + "\": " + ErrnoText(ENOENT), ErrorLines()[0]);
    }
    // The same failure with the flag on: the name and the system text now travel as message
    // parameters instead of being joined into one log line.
    const Raised raised = CaptureRaise([&] { BinaryFile file(W(missing), OPENMODE_READONLY, &m_logger, true); });
    EXPECT_EQ("CannotOpenFile", raised.key);
    EXPECT_EQ((std::vector<std::string>{missing, ErrnoText(ENOENT)}), raised.params);

    // A file standing where a directory should be.
    WriteRaw(Path("plain"), "x");
    const Raised notDir =
        CaptureRaise([&] { BinaryFile file(W(Path("plain/inner")), OPENMODE_READONLY, &m_logger, true); });
    EXPECT_EQ("CannotOpenFile", notDir.key);
    EXPECT_EQ((std::vector<std::string>{Path("plain/inner"), ErrnoText(ENOTDIR)}), notDir.params);
}

TEST_F(BinaryFileTest, DirectoryIsRefused)
{
    {
        BinaryFile file(W(m_dir), OPENMODE_READONLY, &m_logger, false);
        EXPECT_FALSE(file.IsOpen());
        ASSERT_EQ(1u, ErrorLines().size());
        // Only the start of the line and the presence of the key are pinned, so the wording
        // between and after them may change without breaking the test.
        EXPECT_EQ(0u, ErrorLines()[0].find("Failed to open file \"" + m_dir + "\": ")) << ErrorLines()[0];
        EXPECT_NE(std::string::npos, ErrorLines()[0].find("CannotOpenFileIsDir")) << ErrorLines()[0];
    }
    const Raised raised = CaptureRaise([&] { BinaryFile file(W(m_dir), OPENMODE_READONLY, &m_logger, true); });
    EXPECT_EQ("CannotOpenFileIsDir", raised.key);
    // The directory case carries the name alone, with no system error text as second parameter.
    EXPECT_EQ((std::vector<std::string>{m_dir}), raised.params);
}

TEST_F(BinaryFileTest, WritingCreatesOneMissingDirectoryLevel)
{
    // The permissions of a created directory depend on the process umask, so it is pinned here.
    // Under 022, group and others lose write access, which gives the 0755 expected below.
    const mode_t previous = umask(022);
    {
        BinaryFile file(W(Path("logs/driver.log")), OPENMODE_WRITE_NEW, &m_logger, false);
        EXPECT_TRUE(file.IsOpen());
        struct stat status;
        ASSERT_EQ(0, stat(Path("logs").c_str(), &status));
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask drops the file type bits but keeps setuid, setgid and sticky, so a stray
        // special bit would fail the check too.
        EXPECT_EQ(0755u, status.st_mode & 07777);
    }
    // The umask belongs to the whole process, so it is put back for the code that runs afterwards.
    umask(previous);

    // Two missing levels: the directory step raises even without the flag,
    // with the errno number as text.
    const std::string deep = Path("a/b/driver.log");
    const Raised raised = CaptureRaise([&] { BinaryFile file(W(deep), OPENMODE_APPEND, &m_logger, false); });
    EXPECT_EQ("CannotOpenFile", raised.key);
    EXPECT_EQ((std::vector<std::string>{deep, std::to_string(ENOENT)}), raised.params);

    // Reading never creates anything.
    BinaryFile reader(W(Path("c/driver.log")), OPENMODE_READONLY, &m_logger, false);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(Exists(Path("c")));
}

TEST_F(BinaryFileTest, NonAsciiNamesReachTheSystemAsUtf8)
{
    // Multi-byte UTF-8 sequences appear in both the directory and the file name, and the directory
    // does not exist yet, so its creation is covered as well. A hex escape swallows every hex
    // digit after it, so the character following each one must not be 0-9 or a-f.
    const std::string name = Path("d\xC3\xAFr/f\xC3\xAFl\xC3\xA9-\xE6\x97\xA5.bin");
    {
        // The inner block closes the file before the raw read below, which is what gets the
        // buffered bytes to disk without a Flush.
        BinaryFile file(W(name), OPENMODE_WRITE_NEW, &m_logger, true);
        EXPECT_EQ(3, file.Write("abc", 3));
    }
    EXPECT_EQ("abc", ReadRaw(name));
    BinaryFile reader(W(name), OPENMODE_READONLY, &m_logger, true);
    EXPECT_EQ(name, reader.GetName().GetAsUTF8());
    EXPECT_EQ("abc", ReadAll(reader));
}

// What each open mode does to existing content, and where reads and writes go.
struct ModeCase
{
    FileOpenMode mode;
    // False means that opening an absent name gives a closed object.
    bool createsMissing;
    const char* contentAfterOpen; // what a read from the start finds (null: reads fail)
    // Null means that the write fails and the original content must survive.
    const char* afterWrite;       // file content after Seek(0) and Write("XY")
    // False when opening removes the directory entry, so the content can be reached only through
    // the open object.
    bool nameKept;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ModeCase. Without it, failure messages would show the raw bytes of the struct.
void PrintTo(const ModeCase& in_case, std::ostream* out_stream)
{
    *out_stream << FileOpenModeToString(in_case.mode);
}

class OpenModeTest : public BinaryFileTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(OpenModeTest, ContentReadsAndWritesFollowTheMode)
{
    const ModeCase& c = GetParam();
    const std::string path = Path("f");

    {
        // The flag is off so that modes which do not create files give a closed object here
        // instead of raising. A separate name keeps this step away from the file used below.
        BinaryFile missing(W(Path("absent")), c.mode, &m_logger, false);
        EXPECT_EQ(c.createsMissing, missing.IsOpen());
    }

    WriteRaw(path, "abcdef");
    BinaryFile file(W(path), c.mode, &m_logger, true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(IsCloseOnExec(file));
    EXPECT_EQ(c.nameKept, Exists(path));

    char buffer[16];
    const int64_t got = file.Read(buffer, sizeof(buffer));
    if (nullptr == c.contentAfterOpen)
    {
        EXPECT_EQ(-1, got);
    }
    else
    {
        // A failed read returns -1, which would become a huge length once cast to size_t. Clamping
        // it to 0 turns that into an ordinary mismatch.
        EXPECT_EQ(std::string(c.contentAfterOpen), std::string(buffer, static_cast<size_t>(std::max<int64_t>(got, 0))));
    }

    // C streams opened for update need a positioning call between reading and writing. The seek
    // also shows where writes land: plain read-write mode overwrites the start, giving "XYcdef",
    // while the append modes still write at the end, giving "abcdefXY".
    EXPECT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    const int64_t written = file.Write("XY", 2);
    EXPECT_EQ(nullptr == c.afterWrite ? -1 : 2, written);
    file.Flush();
    if (c.nameKept)
    {
        EXPECT_EQ(std::string(c.afterWrite ? c.afterWrite : "abcdef"), ReadRaw(path));
    }
    else
    {
        // With no name left to open, the content is read back through the object itself.
        EXPECT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
        EXPECT_EQ(c.afterWrite, ReadAll(file));
    }
}

// One row per mode, with the fields in declaration order: mode, creates missing, content after
// open, content after write, name kept. The mode's text becomes the test name suffix, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BinaryFile, OpenModeTest,
                         ::testing::Values(ModeCase{OPENMODE_READONLY, false, "abcdef", nullptr, true},
                                           ModeCase{OPENMODE_WRITE_NEW, true, nullptr, "XY", true},
                                           ModeCase{OPENMODE_APPEND, true, nullptr, "abcdefXY", true},
                                           ModeCase{OPENMODE_READWRITE, false, "abcdef", "XYcdef", true},
                                           ModeCase{OPENMODE_READWRITE_NEW, true, "", "XY", true},
                                           ModeCase{OPENMODE_READAPPEND, true, "abcdef", "abcdefXY", true},
                                           ModeCase{OPENMODE_SWAP, true, "", "XY", false}),
                         [](const ::testing::TestParamInfo<ModeCase>& in_info) {
                             return std::string(FileOpenModeToString(in_info.param.mode));
                         });

// Swap files and adopted streams ------------------------------------------------------------------

TEST_F(BinaryFileTest, SwapFileHasNoNameButWorksUntilClosed)
{
    const std::string path = Path("swap");
    BinaryFile file(W(path), OPENMODE_SWAP, &m_logger, true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_FALSE(Exists(path));

    // Far larger than the 256-byte chunk in ReadAll. With full chunks, reading it back takes 390
    // of them and a last one of 160 bytes.
    std::string big(100000, 'q');
    EXPECT_EQ(static_cast<int64_t>(big.size()), file.Write(big.data(), static_cast<int64_t>(big.size())));
    EXPECT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    EXPECT_EQ(big, ReadAll(file));
    file.Flush();
    EXPECT_EQ(static_cast<int64_t>(big.size()), file.GetSize());

    // Another file may take the name; deleting the swap file leaves it alone.
    WriteRaw(path, "other");
    file.Delete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ("other", ReadRaw(path));
}

TEST_F(BinaryFileTest, AdoptedStreamIsOwnedAndNeverUnlinkedAgain)
{
    const std::string path = Path("adopted");
    WriteRaw(path, "payload");
    FILE* stream = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, stream);
    // On POSIX an unlinked file stays usable until its last descriptor is closed, so the stream
    // can still deliver its payload.
    ASSERT_EQ(0, unlink(path.c_str()));
    {
        BinaryFile file(std::make_pair(W(path), stream), &m_logger);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());
        EXPECT_EQ("payload", ReadAll(file));
        // The name no longer leads to this stream's file, and reopening is refused with false. It
        // logs no error, since the count checked after Delete is still one.
        EXPECT_FALSE(file.ReOpen(OPENMODE_READONLY));
        // A new file takes the old name so that a deletion by path would show. Its content is
        // checked again after the object has been destroyed.
        WriteRaw(path, "new owner");
        file.Delete();
        EXPECT_TRUE(ErrorLines().size() == 1u && ErrorLines()[0].find("m_shouldDeleteOnClose") != std::string::npos);
    }
    EXPECT_EQ("new owner", ReadRaw(path));

    const Raised raised = CaptureRaise([&] {
        // This constructor has no flag to choose the outcome, so a null stream raises. The cast
        // gives make_pair a FILE pointer type, which a bare nullptr would not.
        BinaryFile file(std::make_pair(W(path), static_cast<FILE*>(nullptr)), &m_logger);
    });
    EXPECT_EQ("CannotOpenFile", raised.key);
    EXPECT_EQ((std::vector<std::string>{path, "in_fileNameAndHandle.second was NULL."}), raised.params);
}

TEST_F(BinaryFileTest, AdoptedReadOnlyStreamLearnsItCannotWrite)
{
    // This test looks for a warning, so it uses its own logger with a lower threshold than the
    // fixture's.
    FakeLogger logger(LOG_WARNING);
    const std::string path = Path("ro");
    WriteRaw(path, "abc");
    // An adopted stream comes without an open mode, so the object cannot know beforehand that
    // writing will fail.
    BinaryFile file(std::make_pair(W(path), std::fopen(path.c_str(), "rb")), &logger);

    EXPECT_EQ(-1, file.Write("x", 1));
    std::vector<std::string> warnings;
    for (const FakeLogger::Record& record : logger.Records())
    {
        if ("LogWarning" == record.operation)
        {
            warnings.push_back(record.text);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Assume error was simply due to stream being read-only."}), warnings);
    // Now known to be read-only: flushing is skipped.
    file.Flush();
    // The failed write must not disturb reading: the content still arrives in full from the first
    // byte.
    EXPECT_EQ("abc", ReadAll(file));
}

TEST_F(BinaryFileTest, DeleteRemovesTheNameWhileTheStreamIsOpen)
{
    const std::string path = Path("doomed");
    BinaryFile file(W(path), OPENMODE_WRITE_NEW, &m_logger, true);
    file.Delete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(Exists(path));

    // Deleting a name that is gone already is reported, never raised.
    BinaryFile again(W(Path("again")), OPENMODE_WRITE_NEW, &m_logger, true);
    again.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    // Removing the name behind the object's back makes its own unlink fail with ENOENT. Even in
    // exception mode this is only logged, and the count of one also shows that the first Delete
    // logged no error.
    ASSERT_EQ(0, unlink(Path("again").c_str()));
    again.Delete();
    ASSERT_EQ(1u, ErrorLines().size());
    EXPECT_EQ("unlink(\"" + Path("again") + "\") failed: " + ErrnoText(ENOENT), ErrorLines()[0]);
}

// Reopening --------------------------------------------------------------------------------------------

TEST_F(BinaryFileTest, ReOpenChangesTheModeOfTheSameObject)
{
    const std::string path = Path("f");
    WriteRaw(path, "abcdef");
    BinaryFile file(W(path), OPENMODE_READONLY, &m_logger, true);
    EXPECT_EQ(-1, file.Write("Z", 1));

    ASSERT_TRUE(file.ReOpen(OPENMODE_READWRITE));
    // Reopening may replace the descriptor, so the close-on-exec flag has to hold again and not
    // just after the first open.
    EXPECT_TRUE(IsCloseOnExec(file));
    // The new stream starts at offset 0, so "Z" replaces the "a" of "abcdef".
    EXPECT_EQ(1, file.Write("Z", 1));
    file.Flush();
    EXPECT_EQ("Zbcdef", ReadRaw(path));

    // The new-file variant empties the existing content at once, before anything is written.
    ASSERT_TRUE(file.ReOpen(OPENMODE_READWRITE_NEW));
    EXPECT_EQ("", ReadRaw(path));
}

TEST_F(BinaryFileTest, FailedReOpenLeavesAClosedFileThatCanBeUsedSafely)
{
    const std::string path = Path("f");
    WriteRaw(path, "abcdef");
    // Held by pointer so that the destructor can be run at a chosen point inside the test.
    auto file = std::make_unique<BinaryFile>(W(path), OPENMODE_READONLY, &m_logger, true);
    ASSERT_EQ(0, unlink(path.c_str()));
    // Read-write mode does not create missing files, so with the name gone the reopen fails. The
    // old stream is already given up by then, which leaves the object closed.
    EXPECT_FALSE(file->ReOpen(OPENMODE_READWRITE));
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(file->ReOpen(OPENMODE_READONLY)); // nothing to reopen
    EXPECT_EQ(-1, file->Seek(0, IFile::DIRECTION_FROM_START));
    // Flush has no return value to carry a failure, and it raises here although the object is in
    // return-code mode, while Seek reports -1.
    EXPECT_EQ("BinaryFileNotOpen", CaptureRaise([&] { file->Flush(); }).key);
    file->Close();
    file.reset(); // the destructor must not touch the released stream either
}

// Positioning, extending, clearing -------------------------------------------------------------------

TEST_F(BinaryFileTest, SeekDirections)
{
    WriteRaw(Path("f"), "0123456789");
    BinaryFile file(W(Path("f")), OPENMODE_READONLY, &m_logger, true);
    struct Step
    {
        int64_t offset;
        IFile::SeekDirection direction;
        int64_t expected;
    };
    // The steps build on each other, so their order matters. In the ten-byte file: 4, 4+3=7,
    // 7-5=2, 2+3=5 (a negative backward offset moves forward), 10-2=8, 10, 10+5=15, 15-15=0.
    // Seeking past the end is allowed and logs no error.
    const Step steps[] = {
        {4, IFile::DIRECTION_FROM_START, 4}, {3, IFile::DIRECTION_FORWARD, 7},  {5, IFile::DIRECTION_BACKWARD, 2},
        {-3, IFile::DIRECTION_BACKWARD, 5},  {-2, IFile::DIRECTION_FROM_END, 8}, {0, IFile::DIRECTION_FROM_END, 10},
        {5, IFile::DIRECTION_FROM_END, 15},  {-15, IFile::DIRECTION_FORWARD, 0},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.expected, file.Seek(step.offset, step.direction)) << step.offset << " " << step.direction;
        EXPECT_EQ(step.expected, file.GetPosition());
    }
    char byte;
    file.Seek(6, IFile::DIRECTION_FROM_START);
    ASSERT_EQ(1, file.Read(&byte, 1));
    EXPECT_EQ('6', byte);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(BinaryFileTest, ExtendPadsWithZerosAndRewinds)
{
    WriteRaw(Path("f"), "abcd");
    BinaryFile file(W(Path("f")), OPENMODE_READWRITE, &m_logger, true);
    // Starting away from offset 0 makes the rewind visible.
    file.Seek(2, IFile::DIRECTION_FROM_START);
    EXPECT_EQ(10, file.Extend(10));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(10, file.GetSize());
    // The explicit length is needed because a string built from the literal alone would stop at
    // the first zero byte. Four bytes extended to ten gain six zeros, and they are on disk without
    // a Flush.
    EXPECT_EQ(std::string("abcd\0\0\0\0\0\0", 10), ReadRaw(Path("f")));

    file.Seek(5, IFile::DIRECTION_FROM_START);
    // Extending to the present size succeeds without growing the file, and still rewinds.
    EXPECT_EQ(10, file.Extend(10));
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(10, file.GetSize());

    // Bytes written but not yet flushed count toward the current size.
    file.Seek(0, IFile::DIRECTION_FROM_END);
    EXPECT_EQ(2, file.Write("zz", 2));
    // Ten bytes plus the two just written make twelve, so a target of 11 would shrink the file and
    // is refused. Counting only the flushed ten would wrongly let it through.
    EXPECT_EQ(-1, file.Extend(11));
    EXPECT_EQ(12, file.GetSize());
}

TEST_F(BinaryFileTest, ClearEmptiesAndRewinds)
{
    WriteRaw(Path("f"), "abcdef");
    BinaryFile file(W(Path("f")), OPENMODE_READWRITE, &m_logger, true);
    file.Seek(3, IFile::DIRECTION_FROM_START);
    // Left unflushed on purpose: Clear has to deal with the pending byte so that it does not turn
    // up in the emptied file later.
    EXPECT_EQ(1, file.Write("X", 1));
    file.Clear();
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(0, file.GetSize());
    EXPECT_EQ("", ReadRaw(Path("f")));
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());
    EXPECT_EQ(2, file.Write("hi", 2));
    file.Flush();
    EXPECT_EQ("hi", ReadRaw(Path("f")));

    file.Seek(1, IFile::DIRECTION_FROM_START);
    // The position is the new length: cutting "hi" at offset 1 leaves "h", which is on disk
    // without a Flush.
    file.TruncateAtCurrent();
    EXPECT_EQ("h", ReadRaw(Path("f")));
}

TEST_F(BinaryFileTest, ReadFullyReadsExactlyOrRaisesAndRestoresTheMode)
{
    WriteRaw(Path("f"), "0123456789");
    BinaryFile file(W(Path("f")), OPENMODE_READONLY, &m_logger, true);
    char buffer[8];
    // A zero-byte request succeeds and moves nothing, as the next read still starts at "0".
    file.ReadFully(buffer, 0);
    file.ReadFully(buffer, 5);
    EXPECT_EQ("01234", std::string(buffer, 5));
    // Five of the ten bytes are already consumed, so a request for eight meets the end after five.
    // Those five stay consumed, which puts the position at 10, and the error mode is restored even
    // though the call raised.
    const Raised raised = CaptureRaise([&] { file.ReadFully(buffer, 8); });
    EXPECT_EQ("ReadFullyEOF", raised.key);
    EXPECT_EQ((std::vector<std::string>{"8", Path("f"), "5", "5"}), raised.params);
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());
}

// Error modes ------------------------------------------------------------------------------------------

TEST_F(BinaryFileTest, SetErrorModeRefusesUnknownModes)
{
    WriteRaw(Path("f"), "x");
    BinaryFile file(W(Path("f")), OPENMODE_READONLY, &m_logger, true);
    // Set to something other than the initial mode, so the last check can show that the refused
    // call left the setting alone.
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    bool raised = false;
    try
    {
        file.SetErrorMode(static_cast<IFile::ErrorMode>(2));
    }
    catch (const InvalidArgumentException& e)
    {
        raised = true;
        EXPECT_EQ("InvalidArgument", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("BinaryFile", e.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, file.GetErrorMode());
}

TEST_F(BinaryFileTest, ExceptionEnablerRaisesForItsScopeOnly)
{
    BinaryFile file(W(Path("f")), OPENMODE_WRITE_NEW, &m_logger, true);
    // A closed file is a simple way to make every Read fail, so the same call can be compared
    // inside and outside the guard.
    file.Close();
    char byte;
    {
        IFile::ExceptionEnabler raising(file);
        EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, file.GetErrorMode());
        EXPECT_EQ("BinaryFileNotOpen", CaptureRaise([&] { file.Read(&byte, 1); }).key);
    }
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());
    EXPECT_EQ(-1, file.Read(&byte, 1));

    // With exceptions already on, leaving the guard must keep them on: it restores the earlier
    // mode rather than switching to return codes.
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    {
        IFile::ExceptionEnabler raising(file);
    }
    EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, file.GetErrorMode());
}

TEST_F(BinaryFileTest, FailingLoggerDoesNotChangeTheOutcome)
{
    // At trace level the routine lines are logged too, so the throwing logger is exercised by
    // successful operations as well as by failures.
    FakeLogger logger(LOG_TRACE);
    logger.ThrowOnLog(true);
    WriteRaw(Path("f"), "abc");
    BinaryFile file(W(Path("f")), OPENMODE_READONLY, &logger, true);
    file.Close();
    char byte;
    EXPECT_EQ(-1, file.Read(&byte, 1));
    EXPECT_EQ(-1, file.Seek(1, IFile::DIRECTION_FORWARD));
}

TEST_F(BinaryFileTest, RoutineLinesGoToTheLoggerOnlyAtTraceLevel)
{
    FakeLogger logger(LOG_TRACE);
    WriteRaw(Path("f"), "abc");
    BinaryFile file(W(Path("f")), OPENMODE_READONLY, &logger, true);
    char buffer[4];
    EXPECT_EQ(3, file.Read(buffer, 4));
    file.SuppressRoutineLogging();
    // The file is exhausted after three bytes, so this returns 0. It leaves no record, because
    // routine logging is now off.
    EXPECT_EQ(0, file.Read(buffer, 4));
    EXPECT_EQ(-1, file.Read(nullptr, 4)); // failures are still reported

    std::vector<std::string> lines;
    for (const FakeLogger::Record& record : logger.Records())
    {
        lines.push_back(record.operation + " " + record.where + " " + record.text);
    }
    // Three records for four operations: the open, the first read and the null-buffer failure.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("LogDebug Tavro::Support|BinaryFile|BinaryFile opening file \"" + Path("f") +
                  "\" with openmode=OPENMODE_READONLY",
              lines[0]);
    // The logged buffer address differs from run to run, so only the text on either side of it is
    // compared.
    EXPECT_EQ(0u, lines[1].find("LogTrace Tavro::Support|BinaryFile|Read io_buffer=")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(" in_size=4 on \"" + Path("f") + "\"")) << lines[1];
    EXPECT_EQ("LogError Tavro::Support|BinaryFile|Read !in_buffer on \"" + Path("f") + "\"", lines[2]);
}

// Programming errors end the process ---------------------------------------------------------------

using BinaryFileDeathTest = BinaryFileTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why these cases
// use an alias of the fixture.
TEST_F(BinaryFileDeathTest, InvalidEnumsAndBrokenPreconditionsAbort)
{
    // In this style the child process re-executes the test binary and runs this test again up to
    // the statement that should die, so the setup above each check must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteRaw(Path("f"), "abc");
    EXPECT_DEATH(BinaryFile::IsOpenedForWrite(static_cast<FileOpenMode>(8)), "Invalid enum value 8");
    EXPECT_DEATH(FileOpenModeToString(static_cast<FileOpenMode>(0)), "Invalid enum value 0");
    // The file is built inside the statement, so it exists only in the child that aborts. These
    // cases pass no logger, and the expected text is matched against the child's stderr.
    EXPECT_DEATH(
        {
            BinaryFile file(W(Path("f")), OPENMODE_READONLY, nullptr, true);
            file.Seek(0, static_cast<IFile::SeekDirection>(5));
        },
        "Invalid enum value 5");
    EXPECT_DEATH(
        {
            BinaryFile file(W(Path("f")), OPENMODE_READONLY, nullptr, true);
            char byte;
            file.ReadFully(&byte, -1);
        },
        "in_size >= 0");
    // The expected text is a regular expression, so the parentheses need escaping to match
    // literally.
    EXPECT_DEATH(
        {
            BinaryFile file(W(Path("f")), OPENMODE_READONLY, nullptr, true);
            file.Close();
            file.TruncateAtCurrent();
        },
        "IsOpen\\(\\)");
}
