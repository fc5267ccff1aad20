// The trace lines of the file classes. Runs in its own process with
// "HK7FZ=4f:<file>" (see files.cmake): the setting is read once at load.
#include "Support/BinaryFile.h"
#include "Support/TextFile.h"

#include "TraceFileTesting.h"
#include "Tools/trace.h"
#include "file_testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;

namespace {

// Checks which lines the file classes add to the trace file while they open, read, write, flush
// and close. SetUp notes the size of the trace file, and NewLines returns the text added since
// then, so lines from earlier tests do not count. A test acts on a file first and then searches
// that text for fragments, leaving the rest of each line open.
class FileTracedTest : public FerrowTest::ScratchDirTest
{
protected:
    void SetUp() override
    {
        FerrowTest::ScratchDirTest::SetUp();
        // A fatal failure here keeps the test body from running, so a process without the setting
        // reports the cause once.
        ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=4f:<file>";
        m_tracePath = FerrowTest::TraceFilePath();
        ASSERT_FALSE(m_tracePath.empty());
        m_start = FerrowTest::ReadFileFrom(m_tracePath).size();
    }

    // substr throws std::out_of_range when the trace file is shorter than m_start, so the file may
    // only grow during a test.
    std::string NewLines() const { return FerrowTest::ReadFileFrom(m_tracePath).substr(m_start); }

    static bool Has(const std::string& in_text, const std::string& in_part)
    {
        return std::string::npos != in_text.find(in_part);
    }

    std::string m_tracePath;
    size_t m_start = 0;
};

} // namespace

TEST_F(FileTracedTest, RoutineLinesOfAReadOnlyFile)
{
    const std::string path = Path("f");
    WriteRaw(path, "abc");
    {
        // The inner scope destroys the file before NewLines is called; without it the closing line
        // would not be there yet.
        BinaryFile file(W(path), OPENMODE_READONLY, nullptr, true);
        char buffer[8];
        // Asking for 8 bytes of a 3-byte file makes one call produce both the EOF line and ret=3.
        EXPECT_EQ(3, file.Read(buffer, 8));
        file.Flush();
    }
    const std::string lines = NewLines();
    EXPECT_TRUE(Has(lines, "opening file \"" + path + "\" with openmode=OPENMODE_READONLY")) << lines;
    EXPECT_TRUE(Has(lines, "Caller is Tavro::Support::BinaryFile")) << lines;
    EXPECT_TRUE(Has(lines, " in_size=8 on \"" + path + "\"")) << lines;
    EXPECT_TRUE(Has(lines, "EOF on \"" + path + "\"")) << lines;
    EXPECT_TRUE(Has(lines, "ret=3 on \"" + path + "\"")) << lines;
    EXPECT_TRUE(Has(lines, "No need to flush read-only file...")) << lines;
    EXPECT_TRUE(Has(lines, "Closing file \"" + path + "\"")) << lines;
}

TEST_F(FileTracedTest, SuppressedRoutineLinesKeepFailureReports)
{
    const std::string path = Path("quiet");
    WriteRaw(path, "abc");
    BinaryFile file(W(path), OPENMODE_READONLY, nullptr, true);
    file.SuppressRoutineLogging();
    // Moves the start past the lines written by the opening, which came before the suppression.
    m_start = FerrowTest::ReadFileFrom(m_tracePath).size();
    char buffer[8];
    EXPECT_EQ(3, file.Read(buffer, 8));
    EXPECT_EQ(-1, file.Write("x", 1));
    const std::string lines = NewLines();
    EXPECT_FALSE(Has(lines, "Caller is")) << lines;
    EXPECT_FALSE(Has(lines, "ret=")) << lines;
    EXPECT_FALSE(Has(lines, "EOF on")) << lines;
    EXPECT_TRUE(Has(lines, "fwrite(1) returned 0 on \"" + path + "\"")) << lines;
}

TEST_F(FileTracedTest, TextFileChunkLines)
{
    const std::string path = Path("t.txt");
    WriteRaw(path, "one\n");
    TextFile file(W(path), OPENMODE_READONLY, nullptr, true);
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    // The first call consumed all 4 bytes, so this one meets the end of the file and returns
    // false.
    EXPECT_FALSE(file.ReadLine(line));
    const std::string lines = NewLines();
    EXPECT_TRUE(Has(lines, "Read 4 bytes on \"" + path + "\", but no error.")) << lines;
    EXPECT_TRUE(Has(lines, "Nothing was read on \"" + path + "\", but no error.")) << lines;
    EXPECT_TRUE(Has(lines, "Read 0 bytes on \"" + path + "\", but no error.")) << lines;
}
