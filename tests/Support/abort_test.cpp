// Process abort: the line naming place and reason, then the stack, on stderr
// (tracing is off here, so stderr is the only witness).
#include <gtest/gtest.h>

#include "Support/Tavro.h"

namespace
{
enum class Colour { Red, Green };

const char* colour_name(Colour colour)
{
    switch (colour) {
    case Colour::Red:
        return "red";
    case Colour::Green:
        return "green";
    }
    // Reached only by a value that names no enumerator. The switch has no default, so a compiler
    // can warn when an enumerator is left out.
    TAVRO_ABORT_INVALID_ENUM(colour);
}

// Takes even values only. An odd one aborts, and the message quotes the condition as it is written
// here.
int checked_half(int value)
{
    TAVRO_ASSERT(value % 2 == 0);
    return value / 2;
}
} // namespace

TEST(TavroAbortDeath, LineNamesFunctionPlaceAndReasonThenStack)
{
    // The statement runs in a child process and the pattern is matched against that child's
    // stderr. It is a regular expression, so literal parentheses are escaped.
    EXPECT_DEATH(Tavro::Support::tavro_abort("Connect", "/src/Conn.cpp", 42, "bad state %d", 7),
                 "tavro_abort\\(\\) called from Connect\\(\\) at /src/Conn.cpp:42 for reason: bad state 7\n"
                 "Current stack trace:\n\tat ");
}

TEST(TavroAbortDeath, NullFunctionReadsUnknownWithoutParentheses)
{
    EXPECT_DEATH(Tavro::Support::tavro_abort(nullptr, "f.cpp", 3, "%s", "why"),
                 "called from <UNKNOWN> at f.cpp:3 for reason: why\n");
}

TEST(TavroAbortDeath, LongReasonIsWrittenWhole)
{
    // Long enough to overrun a modest fixed buffer. The "|end" behind it proves that the tail was
    // not cut off.
    const std::string reason(6000, 'r');
    EXPECT_DEATH(Tavro::Support::tavro_abort("f", "f.cpp", 1, "%s|end", reason.c_str()),
                 "for reason: r{6000}\\|end\n");
}

TEST(TavroAbortDeath, AssertionsAndEnumSwitches)
{
    EXPECT_EQ(checked_half(8), 4);
    EXPECT_DEATH(checked_half(3),
                 "called from checked_half\\(\\) at .*abort_test\\.cpp:[0-9]+ for reason: "
                 "Assertion Failed: value % 2 == 0\n");
    EXPECT_STREQ(colour_name(Colour::Green), "green");
    // The cast is well defined, since a scoped enum rests on int unless told otherwise, and 9
    // fits.
    EXPECT_DEATH(colour_name(static_cast<Colour>(9)),
                 "called from colour_name\\(\\) at .*for reason: Invalid enum value 9\n");
}

TEST(TavroStrerror, SystemTextOfAnErrorNumber)
{
    EXPECT_EQ(Tavro::Support::tavro_strerror(ENOENT), "No such file or directory");
    // The wording for an unknown number depends on the platform, so the test only asks for some
    // text.
    EXPECT_FALSE(Tavro::Support::tavro_strerror(123456).empty());
}
