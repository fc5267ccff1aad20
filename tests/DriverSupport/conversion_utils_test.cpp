// Day and microsecond counts as dates and timestamps (checked against the C
// library's gmtime_r), hexadecimal text and the millisecond clock.
#include "DriverSupport/DSConversionUtils.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "ds_testing.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

using Tavro::DriverSupport::DSConversionUtils;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWTimestamp;

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t MICROSECONDS_PER_SECOND = 1000000;

// The broken-down UTC time of the C library, its year cut to 16 bits as the
// value classes store it.
struct Expected
{
    short year;
    unsigned short month, day, hour, minute, second;
};

Expected FromGmtime(int64_t in_seconds)
{
    const time_t seconds = static_cast<time_t>(in_seconds);
    tm broken{};
    EXPECT_NE(nullptr, gmtime_r(&seconds, &broken)) << in_seconds;
    const int64_t year = static_cast<int64_t>(broken.tm_year) + 1900;
    return Expected{static_cast<short>(static_cast<uint16_t>(year)), static_cast<unsigned short>(broken.tm_mon + 1),
                    static_cast<unsigned short>(broken.tm_mday),     static_cast<unsigned short>(broken.tm_hour),
                    static_cast<unsigned short>(broken.tm_min),      static_cast<unsigned short>(broken.tm_sec)};
}

TDWDate DateOf(int64_t in_days)
{
    TDWDate date;
    DSConversionUtils::ConvertDaysToDate(in_days, date);
    return date;
}

TDWTimestamp TimestampOf(int64_t in_microseconds)
{
    TDWTimestamp timestamp;
    DSConversionUtils::ConvertMicroSecondToTimestamp(in_microseconds, timestamp);
    return timestamp;
}

::testing::AssertionResult DateMatchesGmtime(int64_t in_days)
{
    const TDWDate date = DateOf(in_days);
    const Expected expected = FromGmtime(in_days * SECONDS_PER_DAY);
    if ((expected.year == date.Year) && (expected.month == date.Month) && (expected.day == date.Day))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "day " << in_days << ": " << date.Year << "-" << date.Month << "-"
                                         << date.Day << ", gmtime_r " << expected.year << "-" << expected.month << "-"
                                         << expected.day;
}

::testing::AssertionResult TimestampMatchesGmtime(int64_t in_microseconds)
{
    const TDWTimestamp value = TimestampOf(in_microseconds);
    // gmtime_r of the second the count lies in, floored toward the past.
    int64_t seconds = in_microseconds / MICROSECONDS_PER_SECOND;
    int64_t micros = in_microseconds % MICROSECONDS_PER_SECOND;
    if (micros < 0)
    {
        --seconds;
        micros += MICROSECONDS_PER_SECOND;
    }
    const Expected e = FromGmtime(seconds);
    if ((e.year == value.Year) && (e.month == value.Month) && (e.day == value.Day) && (e.hour == value.Hour) &&
        (e.minute == value.Minute) && (e.second == value.Second) && (micros * 1000 == value.Fraction))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "count " << in_microseconds << ": " << value.Year << "-" << value.Month
                                         << "-" << value.Day << " " << value.Hour << ":" << value.Minute << ":"
                                         << value.Second << "." << value.Fraction;
}

} // namespace

TEST(DSConversionUtilsTest, DaysAgreeWithGmtimeOverTheWholeYearRangeAndBeyond)
{
    // Every day from year -9999 to 9999 and past both ends.
    for (int64_t days = -3700000; days <= 3000000; ++days)
    {
        ASSERT_TRUE(DateMatchesGmtime(days));
    }
    // Far beyond: years past 16 bits are cut as the value class stores them.
    for (int64_t days = -400000000; days <= 400000000; days += 99991)
    {
        ASSERT_TRUE(DateMatchesGmtime(days));
    }
}

TEST(DSConversionUtilsTest, DaysOfTheCalendarsLandmarks)
{
    struct Case
    {
        int64_t days;
        short year;
        unsigned short month, day;
    };
    const Case cases[] = {
        {0, 1970, 1, 1},         {-1, 1969, 12, 31},      {11016, 2000, 2, 29}, {11017, 2000, 3, 1},
        {-719468, 0, 3, 1},      {-719469, 0, 2, 29},     {-719528, 0, 1, 1},   {-719529, -1, 12, 31},
        {2932896, 9999, 12, 31}, {-4371587, -9999, 1, 1}, {-25567, 1900, 1, 1}, {-25508, 1900, 3, 1},
    };
    for (const Case& c : cases)
    {
        const TDWDate date = DateOf(c.days);
        EXPECT_EQ(c.year, date.Year) << c.days;
        EXPECT_EQ(c.month, date.Month) << c.days;
        EXPECT_EQ(c.day, date.Day) << c.days;
    }
}

TEST(DSConversionUtilsTest, TheEndsOfTheCountRangeGiveACalendarDate)
{
    // No overflow on the way (the sanitizer build checks), and a real date.
    for (const int64_t days : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max() - 719468})
    {
        const TDWDate date = DateOf(days);
        EXPECT_GE(date.Month, 1) << days;
        EXPECT_LE(date.Month, 12) << days;
        EXPECT_GE(date.Day, 1) << days;
        EXPECT_LE(date.Day, 31) << days;
    }
    for (const int64_t count : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
    {
        EXPECT_TRUE(TimestampMatchesGmtime(count));
    }
}

TEST(DSConversionUtilsTest, MicrosecondsAroundTheEpochAndOnWholeSeconds)
{
    struct Case
    {
        int64_t microseconds;
        short year;
        unsigned short month, day, hour, minute, second;
        unsigned int fraction;
    };
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 0},
        {1, 1970, 1, 1, 0, 0, 0, 1000},
        {999999, 1970, 1, 1, 0, 0, 0, 999999000},
        {1000000, 1970, 1, 1, 0, 0, 1, 0},
        {-1, 1969, 12, 31, 23, 59, 59, 999999000},
        {-999999, 1969, 12, 31, 23, 59, 59, 1000},
        {-1000000, 1969, 12, 31, 23, 59, 59, 0},
        {-1000001, 1969, 12, 31, 23, 59, 58, 999999000},
        {-86400000000, 1969, 12, 31, 0, 0, 0, 0},
        {-86400000001, 1969, 12, 30, 23, 59, 59, 999999000},
        {951782400000000, 2000, 2, 29, 0, 0, 0, 0},
        {253402300799999999, 9999, 12, 31, 23, 59, 59, 999999000},
    };
    for (const Case& c : cases)
    {
        const TDWTimestamp value = TimestampOf(c.microseconds);
        EXPECT_EQ(c.year, value.Year) << c.microseconds;
        EXPECT_EQ(c.month, value.Month) << c.microseconds;
        EXPECT_EQ(c.day, value.Day) << c.microseconds;
        EXPECT_EQ(c.hour, value.Hour) << c.microseconds;
        EXPECT_EQ(c.minute, value.Minute) << c.microseconds;
        EXPECT_EQ(c.second, value.Second) << c.microseconds;
        EXPECT_EQ(c.fraction, value.Fraction) << c.microseconds;
    }
}

TEST(DSConversionUtilsTest, MicrosecondsAgreeWithGmtimeOnBothSidesOfTheEpoch)
{
    // Whole seconds, one microsecond after and one before, over some
    // thousand years either way.
    for (int64_t seconds = -40000000000; seconds <= 40000000000; seconds += 7919993)
    {
        for (const int64_t offset : {int64_t(0), int64_t(1), int64_t(-1), int64_t(500000)})
        {
            ASSERT_TRUE(TimestampMatchesGmtime(seconds * MICROSECONDS_PER_SECOND + offset));
        }
    }
    for (int64_t seconds = -2 * SECONDS_PER_DAY; seconds <= 2 * SECONDS_PER_DAY; ++seconds)
    {
        ASSERT_TRUE(TimestampMatchesGmtime(seconds * MICROSECONDS_PER_SECOND));
        ASSERT_TRUE(TimestampMatchesGmtime(seconds * MICROSECONDS_PER_SECOND - 1));
    }
}

TEST(DSConversionUtilsTest, HexTextOfBytes)
{
    std::string hex = "kept";
    DSConversionUtils::EncodeToHex(std::string(), hex);
    EXPECT_EQ("kept", hex);

    DSConversionUtils::EncodeToHex(std::string("\x00\xAB", 2), hex);
    EXPECT_EQ("00ab", hex);

    std::string all;
    std::string expected;
    for (int byte = 0; byte < 256; ++byte)
    {
        all.push_back(static_cast<char>(byte));
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        expected += digits;
    }
    DSConversionUtils::EncodeToHex(all, hex);
    EXPECT_EQ(expected, hex);
}

TEST(DSConversionUtilsTest, TheClockReadsTheSystemTimeInMilliseconds)
{
    FerrowTest::RecordingLogger logger(Tavro::Support::LOG_DEBUG);
    timeval before;
    timeval after;
    gettimeofday(&before, nullptr);
    const uint64_t now = DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(&logger);
    gettimeofday(&after, nullptr);
    EXPECT_LE(static_cast<uint64_t>(before.tv_sec) * 1000 + static_cast<uint64_t>(before.tv_usec) / 1000, now);
    EXPECT_GE(static_cast<uint64_t>(after.tv_sec) * 1000 + static_cast<uint64_t>(after.tv_usec) / 1000, now);
    EXPECT_EQ(std::vector<std::string>{"DEBUG|The current time in number of milliseconds since Jan 1, 1970 (UTC) is: " +
                                       std::to_string(now)},
              logger.Texts());

    // Without a logger, the same without a line.
    EXPECT_LE(now, DSConversionUtils::GetCurrTimeAsNumMsSinceEpochUTC(nullptr));
}
