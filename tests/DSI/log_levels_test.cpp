// Level names and their parser, the time stamp of a line and the namespace
// filter.
#include "DSI/DSILog.h"
#include "DSI/DSILogger.h"

#include "LogLineFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

using namespace Tavro::DSI;
using Tavro::Support::LogLevel;

namespace {

// Pins down the small text rules of the logger: level numbers to names and back, the time stamp in
// front of a line, and the namespace filter. Each test calls static functions with a fixed list of
// inputs and compares the results. Nothing is kept between the tests, so they can run in any
// order.
TEST(LogLevelTest, LevelTexts)
{
    // The index is the level number, so the order matters. Shorter names are padded with a blank
    // to five characters, which keeps the columns of a log aligned.
    const char* const expected[] = {"OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_STREQ(expected[level], DSILogger::ConvertLogLevelToCString(static_cast<LogLevel>(level)));
    }
    // Values just outside 0 to 6, on either side, give a text of the same width instead of reading
    // past a table.
    EXPECT_STREQ("UNKWN", DSILogger::ConvertLogLevelToCString(static_cast<LogLevel>(7)));
    EXPECT_STREQ("UNKWN", DSILogger::ConvertLogLevelToCString(static_cast<LogLevel>(-1)));
}

TEST(LogLevelTest, ParsesNamesNumbersAndPrefixes)
{
    // The "LOG_" prefix and the case of a name don't matter. A bare number above 6 is cut to 6
    // ("9" gives 6), but "LOG_9" gives 0. Text that doesn't parse gives 0, and so does 2147483648,
    // one more than a 32-bit int holds.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"log_debug", 5}, {"DEBUG", 5},      {"Debug", 5}, {"5", 5},     {"LOG_TRACE", 6},  {"Log_Warning", 3},
        {"warning", 3},   {"off", 0},        {"FATAL", 1}, {"error", 2}, {"info", 4},       {"LOG_3", 3},
        {"9", 6},         {"2147483647", 6}, {"06", 6},    {"-2", 0},    {"verbose", 0},    {"", 0},
        {"LOG_", 0},      {"LOG_9", 0},      {"warn", 0},  {" 5", 0},    {"2147483648", 0}, {"LOG_LOG_INFO", 0},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.expected, DSILogger::ConvertStringToLogLevel(std::string(entry.text))) << entry.text;
        EXPECT_EQ(entry.expected, DSILog::ConvertStringToLogLevel(std::string(entry.text))) << entry.text;
    }
    EXPECT_EQ(4, DSILogger::ConvertStringToLogLevel(Tavro::Support::tavro_wstring(L"Log_Info")));
    EXPECT_EQ(6, DSILog::ConvertStringToLogLevel(Tavro::Support::tavro_wstring(L"12")));
}

// Months count from 0, so LocalTime(2, 2, ...) is the second of March.
struct tm LocalTime(int in_month, int in_day, int in_hour, int in_minute, int in_second)
{
    struct tm time;
    std::memset(&time, 0, sizeof time);
    time.tm_year = 126;
    time.tm_mon = in_month;
    time.tm_mday = in_day;
    time.tm_hour = in_hour;
    time.tm_min = in_minute;
    time.tm_sec = in_second;
    return time;
}

TEST(LogTimestampTest, FixedEnglishMonthsAndPaddedFields)
{
    char buffer[LogLineFormat::TIMESTAMP_BUFFER_SIZE];
    // A millisecond value of -1 leaves the fraction out, while 0 still prints ".000". Second 60 is
    // a legal leap second and is printed as it is.
    const struct
    {
        struct tm time;
        int millis;
        const char* expected;
    } cases[] = {
        {LocalTime(2, 2, 9, 5, 3), -1, "Mar 02 09:05:03"},
        {LocalTime(2, 2, 9, 5, 3), 1, "Mar 02 09:05:03.001"},
        {LocalTime(11, 16, 16, 30, 4), 123, "Dec 16 16:30:04.123"},
        {LocalTime(0, 31, 23, 59, 60), 999, "Jan 31 23:59:60.999"},
        {LocalTime(4, 1, 0, 0, 0), 70, "May 01 00:00:00.070"},
        {LocalTime(9, 9, 12, 0, 0), 0, "Oct 09 12:00:00.000"},
    };
    for (const auto& entry : cases)
    {
        const size_t length = LogLineFormat::FormatTimestamp(entry.time, entry.millis, buffer);
        EXPECT_STREQ(entry.expected, buffer);
        EXPECT_EQ(std::strlen(entry.expected), length);
    }
}

TEST(LogNamespaceFilterTest, PrefixOfTheCallersNamespace)
{
    EXPECT_TRUE(LogLineFormat::PassesNamespace("Tavro::DSI", "Tavro::DSI"));
    // The comparison is by characters, not by whole namespace parts, so "Tavro::DSIExt" passes
    // too.
    EXPECT_TRUE(LogLineFormat::PassesNamespace("Tavro::DSI", "Tavro::DSIExt"));
    EXPECT_FALSE(LogLineFormat::PassesNamespace("Tavro::DSI", "Tavro::ODBC"));
    EXPECT_FALSE(LogLineFormat::PassesNamespace("Tavro::DSI", "Tavro::DS"));
    // A caller without a namespace passes only the empty filter.
    EXPECT_FALSE(LogLineFormat::PassesNamespace("Tavro::DSI", nullptr));
    EXPECT_TRUE(LogLineFormat::PassesNamespace("", "anything"));
    EXPECT_TRUE(LogLineFormat::PassesNamespace("", nullptr));
}

} // namespace
