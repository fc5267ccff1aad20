// TextFile: line reading (line ends, long lines, bytes of any encoding),
// string, line and formatted writing, and the failures that always raise.
#include "Support/ILogger.h"
#include "Support/TextFile.h"

#include "exceptions_fakes.h"
#include "file_testing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::CaptureRaise;
using FerrowTest::ErrnoText;
using FerrowTest::FakeLogger;
using FerrowTest::Raised;

namespace {

void WriteFormatted(TextFile& io_file, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
void WriteFormatted(TextFile& io_file, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    io_file.WriteFormattedString(in_format, args);
    va_end(args);
}

// A null format through the va_list entry point (no arguments follow it).
void WriteFormattedWithoutFormat(TextFile* io_file, ...)
{
    // The argument list is empty, so WriteFormattedString has to stop at the null format before it
    // reads from the list.
    const char* noFormat = nullptr;
    va_list args;
    va_start(args, io_file);
    io_file->WriteFormattedString(noFormat, args);
    va_end(args);
}

class TextFileTest : public FerrowTest::ScratchDirTest
{
protected:
    // Picks the records of one logger operation and joins place and text with a space, so a test
    // can compare whole log lines in their order.
    std::vector<std::string> Lines(const char* in_operation) const
    {
        std::vector<std::string> lines;
        for (const FakeLogger::Record& record : m_logger.Records())
        {
            if (in_operation == record.operation)
            {
                lines.push_back(record.where + " " + record.text);
            }
        }
        return lines;
    }

    FakeLogger m_logger{LOG_ERROR};
};

// Content, then every ReadLine result until (and including) the first false.
struct LineCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    std::string content;
    std::vector<std::pair<bool, std::string>> reads;
};

// GoogleTest finds this by its name and prints the short case name in place of a dump of the
// contents, some of which are thousands of bytes or not text.
void PrintTo(const LineCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.name;
}

std::vector<LineCase> LineCases()
{
    // The lengths lie around 4096. 4095 characters and their line feed fill exactly 4096 bytes;
    // with 4096 characters the line feed falls into the next piece, where it must end the line and
    // not count as an empty one. 10000 needs more than two pieces.
    const std::string long10000(10000, 'L');
    const std::string exact4095(4095, 'e');
    const std::string exact4096(4096, 'f');
    // Contents with NUL bytes carry an explicit length, since a plain literal would end at the
    // first NUL. In the UTF-16 row the six bytes split at the third: two bytes before it, three
    // after it, among them the second half of the line feed.
    return {
        {"Empty", "", {{false, ""}}},
        {"NoFinalLineFeed", "abc", {{true, "abc"}, {false, ""}}},
        {"CarriageReturnStays", "a\r\nb", {{true, "a\r"}, {true, "b"}, {false, ""}}},
        {"EmptyLineInTheMiddle", "a\n\nb\n", {{true, "a"}, {true, ""}, {true, "b"}, {false, ""}}},
        {"OnlyLineFeeds", "\n\n", {{true, ""}, {true, ""}, {false, ""}}},
        {"LoneCarriageReturnIsNoLineEnd", "a\rb\n", {{true, "a\rb"}, {false, ""}}},
        {"LongLineInThreeChunks", long10000 + "\nz", {{true, long10000}, {true, "z"}, {false, ""}}},
        {"LongLastLineWithoutLineFeed", long10000, {{true, long10000}, {false, ""}}},
        {"ChunkBoundaryBeforeLineFeed", exact4095 + "\nx\n", {{true, exact4095}, {true, "x"}, {false, ""}}},
        {"ChunkBoundaryAfterFullChunk", exact4096 + "\n", {{true, exact4096}, {false, ""}}},
        {"NulBytesAreKept", std::string("a\0b\nc\n", 6), {{true, std::string("a\0b", 3)}, {true, "c"}, {false, ""}}},
        {"Utf8BytesUnchanged", "h\xC3\xA9llo \xE6\x97\xA5\xF0\x9F\x98\x80\n", {{true, "h\xC3\xA9llo \xE6\x97\xA5\xF0\x9F\x98\x80"}, {false, ""}}},
        {"Latin1BytesUnchanged", "caf\xE9\n\xFF\xFE\n", {{true, "caf\xE9"}, {true, "\xFF\xFE"}, {false, ""}}},
        // UTF-16 text is bytes too: it splits at every 0x0A byte.
        {"Utf16SplitsAtByte0A", std::string("a\0\n\0b\0", 6), {{true, std::string("a\0", 2)}, {true, std::string("\0b\0", 3)}, {false, ""}}},
    };
}

class ReadLineTest : public TextFileTest, public ::testing::WithParamInterface<LineCase>
{
};

} // namespace

TEST_P(ReadLineTest, LinesComeBackAsWritten)
{
    const LineCase& c = GetParam();
    WriteRaw(Path("f.txt"), c.content);
    TextFile file(W(Path("f.txt")), OPENMODE_READONLY, nullptr, false);
    ASSERT_TRUE(file.IsOpen());
    // Holds text beforehand to show that ReadLine replaces the string, and also empties it when it
    // answers false.
    std::string line = "left over";
    for (const std::pair<bool, std::string>& expected : c.reads)
    {
        EXPECT_EQ(expected.first, file.ReadLine(line));
        EXPECT_EQ(expected.second, line);
    }
    EXPECT_FALSE(file.ReadLine(line)); // stays at the end
}

// The generator supplies the case name as the suffix; otherwise the tests would only be numbered.
INSTANTIATE_TEST_SUITE_P(TextFile, ReadLineTest, ::testing::ValuesIn(LineCases()),
                         [](const ::testing::TestParamInfo<LineCase>& in_info) { return in_info.param.name; });

TEST_F(TextFileTest, ReadLineErrorRaisesInEitherMode)
{
    // The stream is open for writing only, so fgets fails with EBADF. The error mode is left at
    // its default of return codes, and the read raises all the same, because false already means
    // the end of the file.
    TextFile file(W(Path("w.txt")), OPENMODE_WRITE_NEW, &m_logger, true);
    std::string line;
    const Raised raised = CaptureRaise([&] { file.ReadLine(line); });
    EXPECT_EQ("IOErrorWContext", raised.key);
    EXPECT_EQ((std::vector<std::string>{Path("w.txt"), "fgets", ErrnoText(EBADF)}), raised.params);
    EXPECT_EQ((std::vector<std::string>{"Tavro::Support|TextFile|ReadLine fgets() failed on \"" + Path("w.txt") +
                                        "\": " + ErrnoText(EBADF)}),
              Lines("LogError"));

    // The indicators were cleared: the file still writes.
    file.WriteLine("ok");
    file.Flush();
    EXPECT_EQ("ok\n", ReadRaw(Path("w.txt")));

    file.Close();
    // A closed file is noticed before any reading is tried, hence the different key.
    EXPECT_EQ("BinaryFileNotOpen", CaptureRaise([&] { file.ReadLine(line); }).key);
}

TEST_F(TextFileTest, WritingLinesAndStrings)
{
    const std::string path = Path("out.txt");
    {
        // The inner block closes the file through its destructor, so the final comparison sees
        // everything that was written.
        TextFile file(W(path), OPENMODE_WRITE_NEW, &m_logger, true);
        file.WriteLine("abc");
        file.Flush();
        EXPECT_EQ("abc\n", ReadRaw(path));
        EXPECT_EQ(4, file.GetSize());

        file.WriteLine(std::string());
        file.WriteLine();
        file.WriteLine(std::string("x\0y", 3));
        // The count decides, not the terminator: only "123" is written, without a line feed.
        file.WriteString("12345", 3);
        file.WriteString("ignored", 0);
        file.Flush();
    }
    // 4 bytes for "abc", 1 for each of the two empty lines, 4 for the line with the NUL and 3 for
    // the last string make 13.
    EXPECT_EQ(std::string("abc\n\n\nx\0y\n123", 13), ReadRaw(path));
    // Only the zero-length WriteString logs its size line; empty lines do not.
    EXPECT_EQ(1u, Lines("LogError").size());
}

TEST_F(TextFileTest, FormattedTextAndLineFeedArriveInOrder)
{
    // The log-file handler's use: append, raising, quiet, flush per line.
    const std::string path = Path("logs/driver.log");
    WriteRaw(Path("seed"), "");
    // Nothing before this creates the directory "logs", so opening for append has to do it.
    TextFile file(W(path), OPENMODE_APPEND, nullptr, true);
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    file.GetBinaryFile().SuppressRoutineLogging();
    std::string expected;
    for (int i = 0; i < 3; ++i)
    {
        WriteFormatted(file, "%s %d|%5.2f|%c", "line", i, 1.5, 'z');
        file.WriteLine();
        file.Flush();
        // "%5.2f" pads 1.5 to five characters, hence the space before 1.50. Each line has 15
        // bytes, so the size goes 15, 30, 45.
        expected += "line " + std::to_string(i) + "| 1.50|z\n";
        EXPECT_EQ(static_cast<int64_t>(expected.size()), file.GetSize());
    }
    EXPECT_EQ(expected, ReadRaw(path));

    // Long enough to show that formatted text is not cut at some fixed buffer length.
    const std::string big(20000, 'B');
    WriteFormatted(file, "%s", big.c_str());
    file.Flush();
    EXPECT_EQ(expected + big, ReadRaw(path));
}

TEST_F(TextFileTest, FormattedWriteFailureRaisesWithEscapedTexts)
{
    // A name holding every character the message must escape.
    const std::string name = Path("q\"b\\s\nn\rr.txt");
    WriteRaw(name, "x");
    // The file is open for reading only, so formatting into it fails with EBADF. Both modes must
    // raise alike, and each round takes a new logger so that exactly one record is expected.
    for (const IFile::ErrorMode mode : {IFile::ERRORMODE_RETURN_CODES, IFile::ERRORMODE_EXCEPTIONS})
    {
        FakeLogger logger(LOG_ERROR);
        TextFile file(W(name), OPENMODE_READONLY, &logger, true);
        file.SetErrorMode(mode);
        const Raised raised = CaptureRaise([&] { WriteFormatted(file, "%d", 7); });
        // Quote, backslash, line feed and carriage return each come out as a backslash and one
        // character, which keeps the message on a single line.
        const std::string escaped = m_dir + "/q\\\"b\\\\s\\nn\\rr.txt";
        EXPECT_EQ("VFPrintFError", raised.key);
        EXPECT_EQ((std::vector<std::string>{escaped, ErrnoText(EBADF)}), raised.params);
        ASSERT_EQ(1u, logger.Records().size());
        EXPECT_EQ("vfprintf(\"" + escaped + "\", \"%d\", in_varArgs) failed: " + ErrnoText(EBADF),
                  logger.Records()[0].text);
        // The mode that was set has to survive the raise.
        EXPECT_EQ(mode, file.GetErrorMode());
    }
}

TEST_F(TextFileTest, DeviceFullFailuresRaiseInEitherMode)
{
    // Linux lets this device be opened, but every write that reaches it fails with ENOSPC.
    TextFile file(W("/dev/full"), OPENMODE_WRITE_NEW, nullptr, true);
    // Larger than the usual stdio buffer, so the failure shows in the writing call itself. The
    // short line further down fits into the buffer and fails only when flushed.
    const std::string big(20000, 'B');

    const Raised formatted = CaptureRaise([&] { WriteFormatted(file, "%s", big.c_str()); });
    EXPECT_EQ("VFPrintFError", formatted.key);
    EXPECT_EQ((std::vector<std::string>{"/dev/full", ErrnoText(ENOSPC)}), formatted.params);

    const Raised written = CaptureRaise([&] { file.WriteString(big.data(), big.size()); });
    EXPECT_EQ("BinaryFileRWError", written.key);
    EXPECT_EQ((std::vector<std::string>{"Write", "20000", "/dev/full", ErrnoText(ENOSPC)}), written.params);
    // WriteString raised although the file is set to return codes, and afterwards that setting is
    // still in force.
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());

    file.WriteLine("short"); // buffered
    const Raised flushed = CaptureRaise([&] { file.Flush(); });
    EXPECT_EQ("IOErrorWContext", flushed.key);
}

TEST_F(TextFileTest, ExtendIsRefusedInEitherMode)
{
    const std::string path = Path("f.txt");
    WriteRaw(path, "abcd");
    TextFile file(W(path), OPENMODE_READWRITE, &m_logger, true);
    // Unlike the writing calls, Extend never raises here: it answers -1 in both modes, logs one
    // error per call and leaves the content as it was.
    EXPECT_EQ(-1, file.Extend(100));
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EXPECT_EQ(-1, file.Extend(100));
    EXPECT_EQ("abcd", ReadRaw(path));
    const std::vector<std::string> lines = Lines("LogError");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Tavro::Support|TextFile|Extend ")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(path)) << lines[0];
}

TEST_F(TextFileTest, BinaryOperationsAreThoseOfTheEmbeddedFile)
{
    const std::string path = Path("f.txt");
    WriteRaw(path, "one\ntwo\nthree\n");
    TextFile file(W(path), OPENMODE_READWRITE, &m_logger, true);
    EXPECT_EQ(path, file.GetName().GetAsUTF8());
    // Offset 4 is the start of "two". Reading that line moves on by 4 bytes to 8, and ReadFully
    // continues there with "thr", so line reading and binary reading share one position and
    // nothing read ahead gets lost.
    EXPECT_EQ(4, file.Seek(4, IFile::DIRECTION_FROM_START));
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("two", line);
    EXPECT_EQ(8, file.GetPosition());
    char buffer[3];
    file.ReadFully(buffer, 3);
    EXPECT_EQ("thr", std::string(buffer, 3));

    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, file.GetBinaryFile().GetErrorMode());
    // Set back so that the Write on the closed file at the end answers with -1, the way failures
    // are reported under return codes.
    file.SetErrorMode(IFile::ERRORMODE_RETURN_CODES);

    file.Clear();
    EXPECT_EQ(0, file.GetSize());
    // Clear has emptied the file, so appending starts at offset 0 and the final content is the new
    // line alone.
    EXPECT_TRUE(file.ReOpen(OPENMODE_APPEND));
    file.WriteLine("appended");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Closing twice is allowed and does nothing the second time.
    file.Close();
    EXPECT_EQ("appended\n", ReadRaw(path));
    EXPECT_EQ(-1, file.Write("x", 1));
}

TEST_F(TextFileTest, OpenFailuresFollowTheFlag)
{
    // With the last argument false a failed open is only visible through IsOpen, so such a caller
    // must ask before reading; with true the constructor raises and no object comes into being.
    TextFile quiet(W(Path("missing.ini")), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(quiet.IsOpen());
    const Raised raised =
        CaptureRaise([&] { TextFile loud(W(Path("missing.ini")), OPENMODE_READONLY, nullptr, true); });
    EXPECT_EQ("CannotOpenFile", raised.key);
}

using TextFileDeathTest = TextFileTest;

TEST_F(TextFileDeathTest, NullFormatAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The file is opened inside the statement, so this happens in the child process. The child
    // must die with "in_format" in its error output; ending in any other way fails the test.
    EXPECT_DEATH(
        {
            TextFile file(W(Path("f.txt")), OPENMODE_WRITE_NEW, nullptr, true);
            WriteFormattedWithoutFormat(&file);
        },
        "in_format");
}
