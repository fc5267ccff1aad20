// The trace lines of the raising convention, the swallowing handler and the
// checked casts. Runs in its own process with "HK7FZ=2f:<file>" (see
// exceptions.cmake): the setting is read once at load.
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"

#include "exceptions_fakes.h"

#include "TraceFileTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace Tavro::Support;
using FerrowTest::FakeLogger;

namespace {

// The lines written to the trace while the test runs.
class TracedTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp keeps the test body from running, so a missing setting gives one
    // clear message instead of a row of failed searches.
    void SetUp() override
    {
        ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=2f:<file>";
        m_path = FerrowTest::TraceFilePath();
        ASSERT_FALSE(m_path.empty());
        // The trace file is shared by the tests of the process. Remembering its current size hides
        // what was written earlier.
        m_start = FerrowTest::ReadFileFrom(m_path).size();
    }

    // Reads the file again on each call and returns what lies behind m_start, so calling it twice
    // gives the earlier lines again unless m_start is moved.
    std::string NewLines() const { return FerrowTest::ReadFileFrom(m_path).substr(m_start); }

    std::string m_path;
    size_t m_start = 0;
};

void CleanUp(ILogger* in_logger)
{
    // The catch part comes from the macro after the block.
    try
    {
        throw std::runtime_error("cleanup failed");
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_logger, "Tavro::Support", "Tester", "CleanUp")
}

} // namespace

TEST_F(TracedTest, RaiseSiteWritesTheExpressionAndTheStack)
{
    try
    {
        TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"Traced"));
    }
    catch (const ErrorException&)
    {
    }
    const std::string lines = NewLines();
    EXPECT_NE(std::string::npos,
              lines.find("Throwing: ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L\"Traced\")"))
        << lines;
    EXPECT_NE(std::string::npos, lines.find("Current stack trace:")) << lines;
    EXPECT_NE(std::string::npos, lines.find("ErrorException::ctor")) << lines;
    EXPECT_NE(std::string::npos, lines.find("ErrorException::dtor")) << lines;
    // The site is traced before the exception object is built, so the expression is in the trace
    // even if its constructor were to fail.
    EXPECT_LT(lines.find("Throwing:"), lines.find("ErrorException::ctor")) << lines;
}

TEST_F(TracedTest, SwallowingHandlerTracesTheErrorOrItsOwnFailure)
{
    FakeLogger logger(LOG_ERROR);
    CleanUp(&logger);
    std::string lines = NewLines();
    // Logged as text, then traced as the ErrorException it converts to (no component).
    EXPECT_NE(std::string::npos, lines.find("\tcleanup failed")) << lines;
    const std::string converted = "Exception: Unformatted ErrorException: {Message=\"LocalizableDiagnostic("
                                  "MessageKey=\\\"cleanup failed\\\" ComponentID=0)\" ComponentID=0'";
    EXPECT_NE(std::string::npos, lines.find(converted)) << lines;
    EXPECT_EQ(std::string::npos, lines.find("Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.")) << lines;

    // Skips exactly the text just read, so that the search below sees what the second clean-up
    // wrote and not the lines of the first.
    m_start += lines.size();
    FakeLogger broken(LOG_ERROR);
    // The failure now comes from the logger inside the handler, which leaves a fixed line in the
    // trace instead of an exception.
    broken.ThrowOnLog(true);
    CleanUp(&broken);
    lines = NewLines();
    EXPECT_NE(std::string::npos, lines.find("Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.")) << lines;
}

TEST_F(TracedTest, FailedCastIsTracedBeforeItRaises)
{
    EXPECT_THROW(tavro_number_cast_throw<short>(40000, "Caller", "file.cpp", 3), ErrorException);
    const std::string lines = NewLines();
    // The type names come from typeid because they differ between compilers. They belong in the
    // trace but are kept out of the exception's message.
    const std::string expected = std::string("The cast failed: source value: (40000), source type: (") +
                                 typeid(int).name() + "), destination type: (" + typeid(short).name() +
                                 "). Failed Check: (due to being outside the maximum bound of the new type.).";
    EXPECT_NE(std::string::npos, lines.find(expected)) << lines;
}
