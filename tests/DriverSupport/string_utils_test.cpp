// Splitting text at a separator and reading size values with unit suffixes.
#include "DriverSupport/DSStringUtils.h"

#include "ds_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using Tavro::DriverSupport::DSMultiplierMap;
using Tavro::DriverSupport::DSStringUtils;
using Strings = std::vector<std::string>;

TEST(DSStringUtilsTest, SplitAppendsThePiecesWithOrWithoutTheEmptyOnes)
{
    struct Case
    {
        const char* text;
        Strings withoutEmpty;
        Strings withEmpty;
    };
    const Case cases[] = {
        {"a,,b", {"a", "b"}, {"a", "", "b"}},
        {"", {}, {""}},
        {"a,", {"a"}, {"a", ""}},
        {",a", {"a"}, {"", "a"}},
        {",", {}, {"", ""}},
        {"abc", {"abc"}, {"abc"}},
        {"a;b,c", {"a;b", "c"}, {"a;b", "c"}},
    };
    for (const Case& c : cases)
    {
        Strings pieces;
        DSStringUtils::Split(c.text, ',', pieces, false);
        EXPECT_EQ(c.withoutEmpty, pieces) << "'" << c.text << "'";
        pieces.clear();
        DSStringUtils::Split(c.text, ',', pieces, true);
        EXPECT_EQ(c.withEmpty, pieces) << "'" << c.text << "' with empty pieces";
    }

    // What is there already stays.
    Strings pieces{"before"};
    DSStringUtils::Split("x,y", ',', pieces, false);
    EXPECT_EQ((Strings{"before", "x", "y"}), pieces);
}

TEST(DSStringUtilsTest, SizeValuesWithUnits)
{
    const uint64_t UNTOUCHED = 4242;
    struct Case
    {
        std::string text;
        uint64_t defaultMultiplier;
        bool parsed;
        uint64_t value;
        std::string warning; // "" for none
    };
    const std::string maxText = std::to_string(std::numeric_limits<uint64_t>::max());
    const Case cases[] = {
        {"300M", 1, true, 300ull * 1048576, ""},
        {" 10 k", 1, true, 10240, ""},
        {"\t\n\v\f\r 7g", 1, true, 7ull * 1073741824, ""},
        {"5", 1, true, 5, ""},
        {"5", 1024, true, 5120, ""},
        {"5 b", 1024, true, 5, ""},
        {"10KB", 1, true, 10240, ""},
        {"10X", 1, true, 10, "WARNING|No matching multiplier found for 10X, using default multiplier 1."},
        {"10X", 8589934592ull, true, 85899345920ull,
         "WARNING|No matching multiplier found for 10X, using default multiplier 8589934592."},
        {"-5", 1, false, UNTOUCHED, "WARNING|Malformed value string: -5"},
        {"abc", 1, false, UNTOUCHED, "WARNING|Malformed value string: abc"},
        {"   ", 1, false, UNTOUCHED, "WARNING|Malformed value string: "},
        {"", 1, false, UNTOUCHED, "WARNING|Empty value string."},
        {maxText, 1, true, std::numeric_limits<uint64_t>::max(), ""},
        {"17179869184G", 1, false, UNTOUCHED, "WARNING|Value too large: 17179869184G"},
        {"17179869183G", 1, true, 17179869183ull * 1073741824, ""},
        {"99999999999999999999", 1, false, UNTOUCHED, "WARNING|Malformed value string: 99999999999999999999"},
    };
    for (const Case& c : cases)
    {
        FerrowTest::RecordingLogger logger(Tavro::Support::LOG_WARNING);
        uint64_t value = UNTOUCHED;
        EXPECT_EQ(c.parsed, DSStringUtils::ParseNumericValueStrWithMiltiplier(c.text, c.defaultMultiplier, value,
                                                                              nullptr, &logger))
            << "'" << c.text << "'";
        EXPECT_EQ(c.value, value) << "'" << c.text << "'";
        EXPECT_EQ(c.warning.empty() ? Strings{} : Strings{c.warning}, logger.Texts()) << "'" << c.text << "'";
    }
}

TEST(DSStringUtilsTest, SizeValuesWithTheCallersUnitsAndNoLogger)
{
    const DSMultiplierMap units{{'s', 1}, {'h', 3600}};
    uint64_t value = 0;
    EXPECT_TRUE(DSStringUtils::ParseNumericValueStrWithMiltiplier("2h", 1, value, &units, nullptr));
    EXPECT_EQ(7200u, value);
    // K is no unit of this map: the default multiplier stays.
    EXPECT_TRUE(DSStringUtils::ParseNumericValueStrWithMiltiplier("2K", 60, value, &units, nullptr));
    EXPECT_EQ(120u, value);
    EXPECT_FALSE(DSStringUtils::ParseNumericValueStrWithMiltiplier("x", 1, value, &units, nullptr));
    EXPECT_EQ(120u, value);

    // A logger below the warning level gets nothing.
    FerrowTest::RecordingLogger quiet(Tavro::Support::LOG_ERROR);
    EXPECT_FALSE(DSStringUtils::ParseNumericValueStrWithMiltiplier("", 1, value, nullptr, &quiet));
    EXPECT_TRUE(quiet.Texts().empty());
}
