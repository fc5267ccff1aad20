// Hex-dump rows written straight to a stream, and error-number names.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Tools/trace.h"

namespace
{
// The four middle bytes need a length because the first is a NUL. They also stand in a literal of
// their own: a digit directly after \x80 would be read as part of the escape.
const std::string forty_bytes =
    std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + std::string("\x00\x01\x7f\x80", 4) + "0123456789";

// Holds the 26 letters, four unprintable bytes shown as dots, and "01": 32 bytes, split after the
// sixteenth in both halves.
const std::string row1 = "  ABCDEFGHIJKLMNOP QRSTUVWXYZ....01|"
                         " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 "
                         " 51 52 53 54 55 56 57 58 59 5A 00 01 7F 80 30 31";
// The eight bytes left over. Blanks fill the text half to its full width, so the bar stays in the
// same column; the hex half is not filled.
const std::string row2 = "  23456789" + std::string(8, ' ') + " " + std::string(16, ' ') +
                         "| 32 33 34 35 36 37 38 39";

// The temporary file starts empty, so the position after the dump is the length of the text. The
// rewind is also what permits reading after writing on the same stream.
std::string dump(const void* data, int count, const char* prefix)
{
    FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    hexdumpf(stream, data, count, prefix);
    std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    EXPECT_EQ(std::fread(&text[0], 1, text.size(), stream), text.size());
    std::fclose(stream);
    return text;
}
} // namespace

TEST(HexDumpF, RowsOfThirtyTwoBytesWithAndWithoutPrefix)
{
    ASSERT_EQ(forty_bytes.size(), 40u);
    EXPECT_EQ(dump(forty_bytes.data(), 40, "pfx"), "pfx\t" + row1 + "\npfx\t" + row2 + "\n");
    EXPECT_EQ(dump(forty_bytes.data(), 40, nullptr), row1 + "\n" + row2 + "\n");
    // An empty prefix acts like a null one: no tab is written either.
    EXPECT_EQ(dump(forty_bytes.data(), 40, ""), row1 + "\n" + row2 + "\n");
    EXPECT_EQ(dump(forty_bytes.data(), 0, "pfx"), "");
    EXPECT_EQ(dump(forty_bytes.data(), -5, "pfx"), "");
}

// The sign is dropped and one offset of 10000 removed, so -10002 becomes 2, ENOENT on Linux. 10000
// itself folds to 0 and gives the empty name, while 20000 stays unknown. INT_MIN is listed because
// its negation does not fit an int.
TEST(Errname, LinuxNamesWithSignAndOffsetFolded)
{
    struct Case
    {
        int number;
        const char* expected;
    } cases[] = {
        {0, ""},
        {ENOENT, "ENOENT"},
        {-ENOENT, "ENOENT"},
        {10000 + ENOENT, "ENOENT"},
        {-(10000 + ENOENT), "ENOENT"},
        {10000, ""},
        {EADDRINUSE, "EADDRINUSE"},
        {ECONNREFUSED, "ECONNREFUSED"},
        {EPROTONOSUPPORT, "EPROTONOSUPPORT"},
        {9999, "Eunknown"},
        {20000, "Eunknown"},
        {INT_MIN, "Eunknown"},
        {INT_MAX, "Eunknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(errname(c.number), c.expected);
    }
}
