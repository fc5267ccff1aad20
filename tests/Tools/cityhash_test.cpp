// CityHash32 must match the published function bit for bit: the row-block
// compressor's hashes are compared across processes and builds.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Tools/tools.h"

namespace
{
// Bytes (i * 131 + 7) mod 256: covers bytes above 0x7F, which the short path
// widens as signed characters.
std::string pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}
} // namespace

TEST(CityHash32, MatchesPublishedValues)
{
    // Values published with CityHash 1.1 and its ports.
    EXPECT_EQ(CityHash32("", 0), 0xdc56d17aU);
    EXPECT_EQ(CityHash32("hello", 5), 2039911270U);
}

TEST(CityHash32, MatchesReferenceOnEveryCodePath)
{
    // Reference values from an independent transcription of the published
    // algorithm; lengths chosen at the edges of each of the four code paths
    // and of the 20-byte block loop.
    struct Case
    {
        size_t length;
        uint32_t expected;
    } cases[] = {
        {1, 0xca8f538a},  {3, 0xb0620718},  {4, 0x67094be0},   // 0 to 4
        {5, 0xe143da72},  {8, 0x91ae9a8f},  {12, 0xa848c836},  // 5 to 12
        {13, 0x64bf5213}, {17, 0xad9b18e2}, {24, 0x65ce9526},  // 13 to 24
        {25, 0x447ae4d3}, {40, 0xe55cb484}, {44, 0xe1279f45},  // above 24
        {45, 0xac8ea7ad}, {64, 0x78cdbd43}, {100, 0x7a1be64c}, {1000, 0xdd40e93b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string bytes = pattern(c.length);
        EXPECT_EQ(CityHash32(bytes.data(), bytes.size()), c.expected);
    }
    const std::string text = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(CityHash32(text.data(), text.size()), 0xa339c810U);
}

TEST(CityHash32, ReadsOnlyTheGivenBytes)
{
    // Unaligned start and a length that ends mid-word: the sanitizer build
    // catches any read outside [start, start + length).
    const std::string bytes = pattern(64);
    for (size_t start = 1; start < 4; ++start) {
        const std::string copy(bytes.substr(start, 37));
        EXPECT_EQ(CityHash32(bytes.data() + start, 37), CityHash32(copy.data(), copy.size()));
    }
}
