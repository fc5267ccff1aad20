// Every failing operation of BinaryFile under both error modes, driven by real
// I/O errors: /dev/full for writes and flushes, a pipe for positioning, a
// directory stream for reads, streams used against their open mode.
#include "Support/BinaryFile.h"
#include "Support/ILogger.h"

#include "exceptions_fakes.h"
#include "file_testing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavro::Support;
using FerrowTest::CaptureRaise;
using FerrowTest::ErrnoText;
using FerrowTest::FakeLogger;
using FerrowTest::Raised;

namespace {

// The length matters: the sizes and positions of 10 in the table come from it, as does the count
// of 3 bytes left after position 7.
const std::string TEN_BYTES = "0123456789";
// The first two parameters of several messages, compared as whole strings, so they have to match
// what BinaryFile passes.
const char NS[] = "Tavro::Support";
const char CLS[] = "BinaryFile";

// Declared early because Maker takes the fixture as a parameter, while the table row that holds a
// Maker is defined before the fixture.
class MatrixTest;
using FilePtr = std::unique_ptr<BinaryFile>;
using Maker = std::function<FilePtr(MatrixTest&, ILogger*)>;

// One operation on a file in a given state, with what is expected in both error modes. The same
// row is run once for each mode, and the test works out from key, logged and alwaysRaises which of
// the expectations apply.
struct MatrixCase
{
    const char* name;
    Maker make;
    // Results share one type: bool results are converted, and operations without a result return 0
    // from their lambda.
    std::function<int64_t(BinaryFile&)> operation;
    // Result in ERRORMODE_RETURN_CODES (and in both modes when nothing is raised).
    int64_t returnCodeResult;
    // Raised in ERRORMODE_EXCEPTIONS; null when the operation never raises.
    const char* key;
    // "{name}" stands for the file name, "*" for any text.
    std::vector<std::string> params;
    // Substring of the single error line logged when the failure is reported.
    const char* logged;
    // Raises in ERRORMODE_RETURN_CODES as well.
    bool alwaysRaises;
    // Extra checks on the file afterwards.
    std::function<void(BinaryFile&)> after;
};

// The parameter is an index into Cases() plus the error mode. The fixture supplies the scratch
// directory, so the files can only be created while a test is running.
class MatrixTest : public FerrowTest::ScratchDirTest,
                   public ::testing::WithParamInterface<std::tuple<size_t, IFile::ErrorMode>>
{
public:
    FilePtr DataFile(FileOpenMode in_mode, ILogger* in_logger)
    {
        // Written before opening, because the modes that read need an existing file. Each call
        // restores the ten bytes.
        WriteRaw(Path("data"), TEN_BYTES);
        return FilePtr(new BinaryFile(W(Path("data")), in_mode, in_logger, true));
    }

    FilePtr ClosedFile(ILogger* in_logger)
    {
        FilePtr file = DataFile(OPENMODE_READONLY, in_logger);
        // Leaves an object that still knows its name but has no stream, which is the state the
        // "Closed" rows need.
        file->Close();
        return file;
    }

    FilePtr DeviceFull(ILogger* in_logger)
    {
        // Linux lets /dev/full be opened for writing but refuses the data with ENOSPC, which gives
        // a real write error without filling a disk.
        return FilePtr(new BinaryFile(W("/dev/full"), OPENMODE_WRITE_NEW, in_logger, true));
    }

    // The read end of a pipe whose writer is gone: reads see the end at once,
    // positioning fails with ESPIPE.
    FilePtr PipeReadEnd(ILogger* in_logger)
    {
        int fds[2];
        EXPECT_EQ(0, pipe(fds));
        // With the write end still open, a read would wait for data instead of seeing the end.
        close(fds[1]);
        return FilePtr(new BinaryFile(std::make_pair(W("pipe"), fdopen(fds[0], "rb")), in_logger));
    }

    // A stream on a directory (the adopting constructor does not check):
    // reads fail with EISDIR.
    FilePtr DirectoryStream(ILogger* in_logger)
    {
        // Opening a directory for reading succeeds with glibc and the error appears at the first
        // read. That gives a failing read on a stream whose mode does permit reading.
        EXPECT_EQ(0, mkdir(Path("dir").c_str(), 0755));
        return FilePtr(new BinaryFile(std::make_pair(W(Path("dir")), std::fopen(Path("dir").c_str(), "rb")),
                                      in_logger));
    }

    FilePtr SwapFile(ILogger* in_logger)
    {
        return FilePtr(new BinaryFile(W(Path("swap")), OPENMODE_SWAP, in_logger, true));
    }

    FilePtr VanishedFile(ILogger* in_logger)
    {
        FilePtr file = DataFile(OPENMODE_READONLY, in_logger);
        // The open stream stays usable after unlink, as the data lives on until it is closed.
        // Opening it again by name is what fails, with ENOENT.
        EXPECT_EQ(0, unlink(Path("data").c_str()));
        return file;
    }
};

// The size counts for the write to the full device: 65536 bytes are too much to be held back in
// the stream's buffer, so fwrite itself reports the error. A single byte would stay buffered until
// the flush. The rows share this buffer, and none of them checks its contents.
char g_buffer[65536];

// This and the following functions return a recipe instead of a file. The table is built before a
// fixture exists, so creating the file has to wait until the test passes itself in.
Maker ReadOnlyData()
{
    return [](MatrixTest& t, ILogger* l) { return t.DataFile(OPENMODE_READONLY, l); };
}
Maker ReadWriteData()
{
    return [](MatrixTest& t, ILogger* l) { return t.DataFile(OPENMODE_READWRITE, l); };
}
Maker WriteOnlyData()
{
    return [](MatrixTest& t, ILogger* l) { return t.DataFile(OPENMODE_WRITE_NEW, l); };
}
Maker Closed()
{
    return [](MatrixTest& t, ILogger* l) { return t.ClosedFile(l); };
}
Maker DevFull()
{
    return [](MatrixTest& t, ILogger* l) { return t.DeviceFull(l); };
}
Maker Pipe()
{
    return [](MatrixTest& t, ILogger* l) { return t.PipeReadEnd(l); };
}
Maker DirStream()
{
    return [](MatrixTest& t, ILogger* l) { return t.DirectoryStream(l); };
}
Maker Swap()
{
    return [](MatrixTest& t, ILogger* l) { return t.SwapFile(l); };
}
Maker Vanished()
{
    return [](MatrixTest& t, ILogger* l) { return t.VanishedFile(l); };
}

// The order in the "not open" message: namespace, class, operation, file name. The operation is
// the one that noticed the closed file, which need not be the one the caller used.
std::vector<std::string> NotOpenParams(const char* in_operation)
{
    return {NS, CLS, in_operation, "{name}"};
}

const std::vector<MatrixCase>& Cases()
{
    // Built on the first call and then reused, so it is ready for the instantiation as well as for
    // the tests, whoever asks first. The rows also fix the order of checks: zero bytes on a closed
    // file return 0, so the size is examined before the open state. Extend on a pipe fails in a
    // seek to the end, which shows that it determines the current size first.
    static const std::vector<MatrixCase> cases = {
        // Reads.
        {"ReadClosed", Closed(), [](BinaryFile& f) { return f.Read(g_buffer, 4); }, -1, "BinaryFileNotOpen",
         NotOpenParams("Read"), "is not open!", false, nullptr},
        {"ReadNullBuffer", ReadOnlyData(), [](BinaryFile& f) { return f.Read(nullptr, 4); }, -1,
         "BinaryFileRWNullBuffer", {NS, CLS, "Read", "{name}"}, "!in_buffer on", false, nullptr},
        {"ReadNegativeSize", ReadOnlyData(), [](BinaryFile& f) { return f.Read(g_buffer, -3); }, -1,
         "BinaryFileNegSize", {NS, CLS, "Read", "{name}", "-3"}, "in_size(-3) <= 0 on", false, nullptr},
        {"ReadWriteOnlyStream", WriteOnlyData(), [](BinaryFile& f) { return f.Read(g_buffer, 4); }, -1,
         "BinaryFileRWError", {"Read", "4", "{name}", ErrnoText(EBADF)}, "fread(4) returned 0 on", false,
         [](BinaryFile& f) { EXPECT_TRUE(f.IsOpen()); }},
        {"ReadDirectoryStream", DirStream(), [](BinaryFile& f) { return f.Read(g_buffer, 4); }, -1,
         "BinaryFileRWError", {"Read", "4", "{name}", ErrnoText(EISDIR)}, "fread(4) returned 0 on", false, nullptr},
        {"ReadAtEnd", ReadOnlyData(),
         [](BinaryFile& f) {
             // Reading at the end gives 0 without an error, which callers must keep apart from the
             // -1 of a failed read.
             f.Seek(0, IFile::DIRECTION_FROM_END);
             return f.Read(g_buffer, 4);
         },
         0, nullptr, {}, nullptr, false, nullptr},
        {"ReadSpanningEnd", ReadOnlyData(),
         [](BinaryFile& f) {
             // From position 7 of 10 only 3 bytes are left, so asking for 100 returns 3. A short
             // read is not a failure, and the position ends at 10.
             f.Seek(7, IFile::DIRECTION_FROM_START);
             return f.Read(g_buffer, 100);
         },
         3, nullptr, {}, nullptr, false, [](BinaryFile& f) { EXPECT_EQ(10, f.GetPosition()); }},
        {"ReadZeroBytesClosed", Closed(), [](BinaryFile& f) { return f.Read(g_buffer, 0); }, 0, nullptr, {},
         "in_size(0) <= 0 on", false, nullptr},
        // Writes.
        {"WriteClosed", Closed(), [](BinaryFile& f) { return f.Write("abcd", 4); }, -1, "BinaryFileNotOpen",
         NotOpenParams("Write"), "is not open!", false, nullptr},
        {"WriteNullBuffer", ReadWriteData(), [](BinaryFile& f) { return f.Write(nullptr, 4); }, -1,
         "BinaryFileRWNullBuffer", {NS, CLS, "Write", "{name}"}, "!in_buffer on", false, nullptr},
        {"WriteReadOnlyStream", ReadOnlyData(), [](BinaryFile& f) { return f.Write("abcd", 4); }, -1,
         "BinaryFileRWError", {"Write", "4", "{name}", ErrnoText(EBADF)}, "fwrite(4) returned 0 on", false,
         nullptr},
        {"WriteDeviceFull", DevFull(), [](BinaryFile& f) { return f.Write(g_buffer, sizeof(g_buffer)); }, -1,
         "BinaryFileRWError", {"Write", "65536", "{name}", ErrnoText(ENOSPC)}, "fwrite(65536) returned", false,
         nullptr},
        {"WriteZeroBytesClosed", Closed(), [](BinaryFile& f) { return f.Write("x", 0); }, 0, nullptr, {},
         "in_size(0) <= 0 on", false, nullptr},
        // Positioning.
        {"SeekClosed", Closed(), [](BinaryFile& f) { return f.Seek(0, IFile::DIRECTION_FROM_START); }, -1,
         "BinaryFileNotOpen", NotOpenParams("Seek"), "is not open!", false, nullptr},
        {"SeekBeforeStart", ReadOnlyData(), [](BinaryFile& f) { return f.Seek(-5, IFile::DIRECTION_FROM_START); },
         -1, "BinaryFileSeekError", {"Seek", "{name}", "-5", "SEEK_SET", ErrnoText(EINVAL)},
         "fseeko(-5, SEEK_SET) on", false, [](BinaryFile& f) { EXPECT_EQ(0, f.GetPosition()); }},
        {"SeekPipe", Pipe(), [](BinaryFile& f) { return f.Seek(1, IFile::DIRECTION_FORWARD); }, -1,
         "BinaryFileSeekError", {"Seek", "{name}", "1", "SEEK_CUR", ErrnoText(ESPIPE)}, "fseeko( 1, SEEK_CUR) on",
         false, nullptr},
        {"SeekBackwardInt64Min", ReadOnlyData(),
         [](BinaryFile& f) {
             // Moving to 4 first makes it visible afterwards that the refused seek left the
             // position alone.
             f.Seek(4, IFile::DIRECTION_FROM_START);
             // Going backward means negating the offset, and the negation of -9223372036854775808
             // does not fit in 64 bits. The call has to be refused before that is attempted.
             return f.Seek(LLONG_MIN, IFile::DIRECTION_BACKWARD);
         },
         -1, "BinaryFileSeekCannotNegateINT64MIN", {"Tavro::Support::BinaryFile", "-9223372036854775808"},
         "is not supported, as the negation of -9223372036854775808", false,
         [](BinaryFile& f) { EXPECT_EQ(4, f.GetPosition()); }},
        {"GetPositionClosed", Closed(), [](BinaryFile& f) { return f.GetPosition(); }, -1, "BinaryFileNotOpen",
         NotOpenParams("GetPosition"), "is not open!", false, nullptr},
        {"GetPositionPipe", Pipe(), [](BinaryFile& f) { return f.GetPosition(); }, -1, "BinaryFileGetPosError",
         {"{name}", ErrnoText(ESPIPE)}, "ftello() failed on", false, nullptr},
        // Flushing: always raises.
        {"FlushClosed", Closed(),
         [](BinaryFile& f) {
             f.Flush();
             return int64_t(0);
         },
         0, "BinaryFileNotOpen", NotOpenParams("Flush"), nullptr, true, nullptr},
        {"FlushDeviceFull", DevFull(),
         [](BinaryFile& f) {
             EXPECT_EQ(1, f.Write("x", 1)); // buffered: the device refuses it on flush
             // Flush has no result that could carry an error code, so it raises even in
             // ERRORMODE_RETURN_CODES. The failure is also logged, in both modes.
             f.Flush();
             return int64_t(0);
         },
         0, "IOErrorWContext", {"{name}", "fflush", ErrnoText(ENOSPC)}, "fflush failed on", true, nullptr},
        // Extending.
        {"ExtendClosed", Closed(), [](BinaryFile& f) { return f.Extend(10); }, -1, "BinaryFileNotOpen",
         NotOpenParams("Extend"), "is not open!", false, nullptr},
        {"ExtendNegative", ReadWriteData(), [](BinaryFile& f) { return f.Extend(-1); }, -1, "BinaryFileNegSize",
         {NS, CLS, "Extend", "{name}", "-1"}, "in_size = -1 < 0 on", false, nullptr},
        {"ExtendShrinking", ReadWriteData(), [](BinaryFile& f) { return f.Extend(3); }, -1,
         "BinaryFileExtendTooSmall", {"Tavro::Support::BinaryFile", "3", "{name}", "10"},
         "in_size(3) < size(10) for file", false, [](BinaryFile& f) { EXPECT_EQ(10, f.GetSize()); }},
        {"ExtendReadOnly", ReadOnlyData(), [](BinaryFile& f) { return f.Extend(20); }, -1,
         "BinaryFileFTruncateError", {"{name}", "20", "Extend", "*"}, "ftruncate(20) (called by Extend) failed on",
         false, [](BinaryFile& f) { EXPECT_EQ(10, f.GetSize()); }},
        {"ExtendPipe", Pipe(), [](BinaryFile& f) { return f.Extend(20); }, -1, "BinaryFileSeekError",
         {"Extend", "{name}", "0", "SEEK_END", ErrnoText(ESPIPE)}, "fseeko( 0, SEEK_END) on", false, nullptr},
        // Reopening. A failed freopen leaves the file closed.
        {"ReOpenClosed", Closed(), [](BinaryFile& f) { return int64_t(f.ReOpen(OPENMODE_READONLY)); }, 0,
         "BinaryFileNotOpen", NotOpenParams("ReOpen"), "is not open!", false, nullptr},
        {"ReOpenSwapFile", Swap(), [](BinaryFile& f) { return int64_t(f.ReOpen(OPENMODE_READWRITE)); }, 0,
         "BinaryFileReOpenSwapFile", {"{name}"}, "m_shouldDeleteOnClose on", false,
         [](BinaryFile& f) { EXPECT_TRUE(f.IsOpen()); }},
        {"ReOpenVanishedFile", Vanished(), [](BinaryFile& f) { return int64_t(f.ReOpen(OPENMODE_READWRITE)); }, 0,
         "FreopenFailed", {"{name}", "r+b", ErrnoText(ENOENT)}, "failed: ", false,
         [](BinaryFile& f) {
             // Closed for good: later calls see a closed file, not the
             // stream freopen released.
             EXPECT_FALSE(f.IsOpen());
             // The row also runs in ERRORMODE_EXCEPTIONS, where the calls below would raise.
             // Switching the mode lets both runs check for -1.
             f.SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
             char byte;
             EXPECT_EQ(-1, f.Read(&byte, 1));
             EXPECT_EQ(-1, f.GetPosition());
             // Closing once more after the failed reopen must have no bad effect, as the stream is
             // already gone.
             f.Close();
         }},
        // Clearing and reading fully force raising.
        {"ClearClosed", Closed(),
         [](BinaryFile& f) {
             // Clear begins with a seek, so on a closed file the error names "Seek" as the
             // operation and not "Clear".
             f.Clear();
             return int64_t(0);
         },
         0, "BinaryFileNotOpen", NotOpenParams("Seek"), nullptr, true, nullptr},
        {"ClearReadOnly", ReadOnlyData(),
         [](BinaryFile& f) {
             // The seek works on a read-only stream, so this row gets as far as truncating to 0.
             // That step fails and the file keeps its 10 bytes.
             f.Clear();
             return int64_t(0);
         },
         0, "BinaryFileFTruncateError", {"{name}", "0", "TruncateAtCurrent", "*"}, nullptr, true,
         [](BinaryFile& f) { EXPECT_EQ(10, f.GetSize()); }},
        {"ReadFullyPastEnd", ReadOnlyData(),
         [](BinaryFile& f) {
             f.Seek(7, IFile::DIRECTION_FROM_START);
             // Asks for 8 bytes where 3 are left. The message gives the requested size, the name,
             // the starting position 7 and the 3 bytes that were read. Unlike Read, a short result
             // is an error here, and the position has still moved to the end.
             f.ReadFully(g_buffer, 8);
             return int64_t(0);
         },
         0, "ReadFullyEOF", {"8", "{name}", "7", "3"}, nullptr, true,
         [](BinaryFile& f) { EXPECT_EQ(10, f.GetPosition()); }},
        {"ReadFullyClosed", Closed(),
         [](BinaryFile& f) {
             // The starting position is needed for the message about a short read and is fetched
             // first, so a closed file is reported by GetPosition.
             f.ReadFully(g_buffer, 4);
             return int64_t(0);
         },
         0, "BinaryFileNotOpen", NotOpenParams("GetPosition"), nullptr, true, nullptr},
    };
    return cases;
}

// Counts the plain error lines and ignores records of other operations. out_last receives the text
// of the last one and keeps its old value when there is none.
size_t CountLogErrors(const FakeLogger& in_logger, std::string* out_last)
{
    size_t count = 0;
    for (const FakeLogger::Record& record : in_logger.Records())
    {
        if ("LogError" == record.operation)
        {
            ++count;
            *out_last = record.text;
        }
    }
    return count;
}

void ExpectParams(const std::vector<std::string>& in_expected, const std::vector<std::string>& in_actual,
                  const std::string& in_name)
{
    // Ends this helper on a different count, so the loop cannot index past the end of in_actual.
    // The calling test goes on after it.
    ASSERT_EQ(in_expected.size(), in_actual.size());
    for (size_t i = 0; i < in_expected.size(); ++i)
    {
        if ("*" == in_expected[i])
        {
            // Used where the system's wording is not fixed by the test. The parameter must still
            // contain some text.
            EXPECT_FALSE(in_actual[i].empty()) << "parameter " << i;
            continue;
        }
        EXPECT_EQ("{name}" == in_expected[i] ? in_name : in_expected[i], in_actual[i]) << "parameter " << i;
    }
}

} // namespace

TEST_P(MatrixTest, FailsAsTheErrorModeSays)
{
    const MatrixCase& c = Cases()[std::get<0>(GetParam())];
    const IFile::ErrorMode mode = std::get<1>(GetParam());
    const bool raisingMode = IFile::ERRORMODE_EXCEPTIONS == mode;

    FakeLogger logger(LOG_ERROR);
    // The maker runs before the mode is set, so creating the file works the same way in both runs.
    // The logger is declared earlier and therefore outlives the file that uses it.
    FilePtr file = c.make(*this, &logger);
    ASSERT_TRUE(file);
    file->SetErrorMode(mode);
    const std::string name = file->GetName().GetAsUTF8();

    // A value that no row expects, so an operation that did not return would not pass for one that
    // did.
    int64_t result = 12345;
    const Raised raised = CaptureRaise([&] { result = c.operation(*file); });

    // A row without a key expects no raise in either mode. With a key it raises in
    // ERRORMODE_EXCEPTIONS, and in the other mode only if alwaysRaises is set.
    const bool expectRaise = nullptr != c.key && (raisingMode || c.alwaysRaises);
    if (expectRaise)
    {
        ASSERT_TRUE(raised.raised) << "result " << result;
        EXPECT_TRUE(raised.isProduct);
        EXPECT_EQ(c.key, raised.key);
        ExpectParams(c.params, raised.params, name);
    }
    else
    {
        ASSERT_FALSE(raised.raised) << raised.key;
        EXPECT_EQ(c.returnCodeResult, result);
    }

    // A reported failure is logged once; a raised one only when the operation
    // reports before raising whatever the mode.
    const bool expectLine = nullptr != c.logged && (!raisingMode || c.alwaysRaises || nullptr == c.key);
    std::string line;
    EXPECT_EQ(expectLine ? 1u : 0u, CountLogErrors(logger, &line)) << line;
    if (expectLine)
    {
        EXPECT_NE(std::string::npos, line.find(c.logged)) << line;
    }
    // Clear and ReadFully switch to raising for their inner calls, and this shows that the
    // caller's mode is back even after an exception. The check has to come before the extra
    // checks, one of which changes the mode itself.
    EXPECT_EQ(mode, file->GetErrorMode());
    if (c.after)
    {
        c.after(*file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BinaryFile,
    MatrixTest,
    ::testing::Combine(::testing::Range<size_t>(0, Cases().size()),
                       ::testing::Values(IFile::ERRORMODE_RETURN_CODES, IFile::ERRORMODE_EXCEPTIONS)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, IFile::ErrorMode>>& in_info) {
        // Gives names such as ReadClosed_Exceptions. GoogleTest requires them to be unique and
        // free of spaces and punctuation other than the underscore, which limits what a new row
        // may use as its name.
        return std::string(Cases()[std::get<0>(in_info.param)].name) +
               (IFile::ERRORMODE_EXCEPTIONS == std::get<1>(in_info.param) ? "_Exceptions" : "_ReturnCodes");
    });
