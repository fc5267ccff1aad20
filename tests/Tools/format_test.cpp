// Bounded copies, bounded formatting and the runtime wrappers.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Tools/tools.h"

namespace
{
using SprintfEntry = int (*)(char*, size_t, const char*, ...);

// Lets the tests pass plain arguments to a function that takes a va_list. The numbers in the
// attribute are the positions of format and of the first variadic argument, so they must change
// with the parameter list.
int call_vsnprintf(char* buffer, size_t size, size_t count, const char* format, ...)
    TOOLS_PRINTF(4, 5);
int call_vsnprintf(char* buffer, size_t size, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held in a variable because va_end has to run before the function returns.
    const int ret = Tavro::tavro_vsnprintf(buffer, size, count, format, args);
    va_end(args);
    return ret;
}
} // namespace

// The buffer is refilled with '#' before each copy into dst, so a byte written past the count,
// such as an extra NUL, shows up in the comparison of all eight bytes.
TEST(ToolsCopy, CopiesExactlyCountBytesAndAddsNothing)
{
    char dst[8];
    std::memset(dst, '#', sizeof dst);
    EXPECT_EQ(tavrocopy(dst, sizeof dst, "abcdef", 3), dst);
    EXPECT_EQ(std::string(dst, 8), "abc#####");

    std::memset(dst, '#', sizeof dst);
    tavrocopy(dst, sizeof dst, "abc", -1); // the text and its NUL
    // The expected text needs its explicit length of 8: built from the literal alone, the string
    // would end at the embedded NUL.
    EXPECT_EQ(std::string(dst, 8), std::string("abc\0####", 8));

    std::memset(dst, '#', sizeof dst);
    EXPECT_EQ(Tavro::tavro_strncpy(dst, sizeof dst, "xyz", 2), dst);
    EXPECT_EQ(std::string(dst, 8), "xy######");

    unsigned char bytes[4] = {};
    // The zero in the middle shows that bytecopy goes by the count and does not stop at a NUL.
    const unsigned char source[4] = {1, 2, 0, 4};
    EXPECT_EQ(bytecopy(bytes, sizeof bytes, source, 4), bytes);
    EXPECT_EQ(std::memcmp(bytes, source, 4), 0);
}

TEST(ToolsCopyDeath, CopyLargerThanDestinationAborts)
{
    char dst[3];
    // "abc" plus its NUL is one byte too many; the check sits in bytecopy.
    EXPECT_DEATH(tavrocopy(dst, sizeof dst, "abc", -1), "bytecopy:[0-9]+: failed: srclen <= dstsize");
    EXPECT_DEATH(Tavro::tavro_strncpy(dst, sizeof dst, "abcd", 4),
                 "bytecopy:[0-9]+: failed: srclen <= dstsize");
}

// The format yields the ten characters 0123456789, so 11 bytes is the smallest size that succeeds.
// With size 10 the result is -1, yet nine characters and a NUL are stored.
TEST(ToolsFormat, SprintfReportsCutTextAndStillTerminates)
{
    struct Case
    {
        size_t size;
        int expectedReturn;
        const char* expectedText; // null: buffer untouched
    } cases[] = {
        {0, -1, nullptr},
        {1, -1, ""},
        {4, -1, "012"},
        {10, -1, "012345678"},
        {11, 10, "0123456789"},
        {32, 10, "0123456789"},
    };
    // The global function and the one in the namespace must behave alike, so both run through the
    // same table.
    const SprintfEntry entries[] = {&tavro_sprintf, &Tavro::tavro_sprintf};
    for (SprintfEntry entry : entries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.size);
            char buffer[32];
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(entry(buffer, c.size, "%s%d", "012345678", 9), c.expectedReturn);
            // Size 0 has no place even for a NUL, so the first byte must still be the filler.
            if (c.expectedText == nullptr)
                EXPECT_EQ(buffer[0], '#');
            else
                EXPECT_STREQ(buffer, c.expectedText);
        }
    }
}

// Here size is the room in the buffer and count the most characters to store. A count of 10 in a
// size of 10 is refused before any output, although "abc" itself would fit.
TEST(ToolsFormat, VsnprintfHonoursCountWithinTheBuffer)
{
    struct Case
    {
        size_t size;
        size_t count;
        const char* text;
        int expectedReturn;
        const char* expectedText; // null: buffer untouched
    } cases[] = {
        {10, 10, "abc", -1, nullptr},        // count must leave room for the NUL
        {10, 20, "abc", -1, nullptr},
        {10, 5, "abc", 3, "abc"},
        {10, 5, "0123456789", -1, "01234"}, // at most count characters
        {10, 9, "012345678", 9, "012345678"},
        {10, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " count " + std::to_string(c.count));
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(call_vsnprintf(buffer, c.size, c.count, "%s", c.text), c.expectedReturn);
        if (c.expectedText == nullptr)
            EXPECT_EQ(buffer[0], '#');
        else
            EXPECT_STREQ(buffer, c.expectedText);
    }
}

TEST(ToolsWrappers, GetenvGivesTheEnvironmentsOwnText)
{
    // Stale values show that a failed lookup resets both outputs and does not merely leave them
    // alone.
    const char* value = "stale";
    size_t length = 99;
    EXPECT_EQ(Tavro::tavro_getenv(&value, &length, "FERROW_TOOLS_TEST_ABSENT_VARIABLE"), nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(length, 0u);

    ASSERT_EQ(setenv("FERROW_TOOLS_TEST_VARIABLE", "some value", 1), 0);
    // On two char pointers EXPECT_EQ compares addresses, so this demands the environment's own
    // storage and not an equal copy.
    EXPECT_EQ(Tavro::tavro_getenv(&value, &length, "FERROW_TOOLS_TEST_VARIABLE"),
              std::getenv("FERROW_TOOLS_TEST_VARIABLE"));
    EXPECT_STREQ(value, "some value");
    EXPECT_EQ(length, 10u);
    EXPECT_STREQ(Tavro::tavro_getenv(&value, nullptr, "FERROW_TOOLS_TEST_VARIABLE"), "some value");
    // The environment is shared by the whole process, so the variable is removed for the tests
    // that follow.
    unsetenv("FERROW_TOOLS_TEST_VARIABLE");
}

TEST(ToolsWrappers, FopenStoresTheStreamItReturns)
{
    // Starting from a non-null stream proves that a failed open stores null.
    FILE* stream = stdout;
    EXPECT_EQ(Tavro::tavro_fopen(&stream, "/nonexistent-dir/file", "r"), nullptr);
    EXPECT_EQ(stream, nullptr);

    FILE* opened = Tavro::tavro_fopen(&stream, "/dev/null", "r");
    // Has to stop the test on failure, because fclose must not be given a null stream.
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(stream, opened);
    std::fclose(opened);
}
