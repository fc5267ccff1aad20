// The date, time and interval functions: the calendar functions against the
// C library's calendar over two centuries, TIMESTAMPADD and TIMESTAMPDIFF
// over month ends, missing year 0, carries and counts too large for the
// calendar, EXTRACT over timestamps and intervals, and the clock functions.
// The program runs with TZ=UTC and LC_ALL=C.
#include "scalar_fn_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtractFn.h"

#include "TempDirectory.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;
using Tavro::Support::TDWTimestamp;

namespace {

// The narrow parameter types are those the timestamp is built from, and a short form such as
// Stamp(2000, 1, 31) means midnight. The fraction counts billionths of a second, so 600000000 is
// 0.6 s.
TDWTimestamp Stamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour = 0,
                   unsigned short in_minute = 0, unsigned short in_second = 0, unsigned int in_fraction = 0)
{
    return TDWTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction);
}

// "key|parameter..." of the error the call raises.
template <class Call>
std::string Raised(Call in_call)
{
    // Cuts at the first bar only, so the bars between the key and its parameters stay:
    // "prefix|ScalarFnYearRangeError|10000" becomes "ScalarFnYearRangeError|10000". A text with no
    // bar comes back whole and so shows up in the failed comparison.
    const std::string text = FerrowTest::RaisedErrorText(in_call);
    const size_t bar = text.find('|');
    return (std::string::npos == bar) ? text : text.substr(bar + 1);
}

// One metadata object per argument, in argument order; the list must be as long as the list of
// argument nodes it is passed with.
std::vector<AutoPtr<SqlTypeMetadata>> MakeTypes(std::initializer_list<int16_t> in_codes)
{
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    for (const int16_t code : in_codes)
    {
        types.push_back(MetadataOf(code));
    }
    return types;
}

// A one-timestamp function read once per value, in order, from one node.
template <class Fn>
std::vector<int32_t> FieldsOf(const std::vector<TDWTimestamp>& in_values)
{
    std::vector<TestCell> cells;
    for (const TDWTimestamp& value : in_values)
    {
        cells.push_back(TestCell::Of(value));
    }
    // All values go through one node that is opened once, so a result carried over from an earlier
    // row would show as a mismatch in a later one.
    FnCall<Fn> call(MakeTypes({SQL_TYPE_TIMESTAMP}), {new ProbeValue(cells)});
    call->Open();
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_INTEGER);
    std::vector<int32_t> fields;
    for (size_t index = 0; index < in_values.size(); ++index)
    {
        // A NULL becomes -1000, which no test here expects, so an unwanted NULL fails the
        // comparison instead of passing as a field value.
        fields.push_back(ReadValue<int32_t>(*call, *result).value_or(-1000));
    }
    return fields;
}

// One day in two forms: the input given to the function under test and the broken-down time from
// which the expected number is worked out.
struct CalendarDay
{
    TDWTimestamp m_value;
    struct tm m_time;
};

// Every day of 1901 to 2099, as a timestamp and as the C library breaks it
// down (UTC, so no day is skipped or doubled).
const std::vector<CalendarDay>& CalendarDays()
{
    // Built on the first call and then shared by every calendar check, so the walk over two
    // centuries happens once per run.
    static const std::vector<CalendarDay> days = [] {
        std::vector<CalendarDay> all;
        struct tm start = {};
        // tm_year counts from 1900, so 1 is 1901. tm_mon starts at 0 for January, but tm_mday
        // starts at 1; left at 0 it would mean the last day of December 1900.
        start.tm_year = 1;
        start.tm_mday = 1;
        // The loop has no condition of its own and ends at the break, when tm_year reaches 200,
        // the year 2100. The count starts negative, below the range of 32 bits, so time_t must be
        // wider than that.
        for (time_t seconds = timegm(&start);; seconds += 86400)
        {
            CalendarDay day;
            gmtime_r(&seconds, &day.m_time);
            if (day.m_time.tm_year >= 200)
            {
                break;
            }
            // The time of day is 13:14:15 rather than midnight, so a calendar function that let
            // the time leak into its result would be caught.
            day.m_value =
                Stamp(static_cast<short>(day.m_time.tm_year + 1900), static_cast<unsigned short>(day.m_time.tm_mon + 1),
                      static_cast<unsigned short>(day.m_time.tm_mday), 13, 14, 15);
            all.push_back(day);
        }
        return all;
    }();
    return days;
}

// Keeps the order of the days, because the caller matches result and reference by index.
std::vector<TDWTimestamp> Values(const std::vector<CalendarDay>& in_days)
{
    std::vector<TDWTimestamp> values;
    for (const CalendarDay& day : in_days)
    {
        values.push_back(day.m_value);
    }
    return values;
}

// For formats that give a short number, such as "%V" and "%U". atoi reads decimal whatever the
// leading zero, so "08" gives 8; a text of no digits would give 0.
int StrftimeNumber(const char* in_format, const struct tm& in_time)
{
    char text[16];
    strftime(text, sizeof(text), in_format, &in_time);
    return std::atoi(text);
}

// Checks one field function against a reference over every calendar day.
template <class Fn, class Reference>
void ExpectAgainstCalendar(Reference in_reference)
{
    const std::vector<CalendarDay>& days = CalendarDays();
    const std::vector<int32_t> fields = FieldsOf<Fn>(Values(days));
    int failures = 0;
    // Stops after five mismatches, so a function that is wrong everywhere does not print a line
    // for each of the tens of thousands of days.
    for (size_t index = 0; (index < days.size()) && (failures < 5); ++index)
    {
        const int expected = in_reference(days[index].m_time);
        if (expected != fields[index])
        {
            ++failures;
            ADD_FAILURE() << days[index].m_value.ToString(0, false) << ": " << fields[index] << " for " << expected;
        }
    }
}

// Each lambda turns the C library's zero-based fields or week numbers into the numbering the SQL
// function uses, and ExpectAgainstCalendar compares the two for each day.
TEST(ScalarDateTimeTest, CalendarFunctionsAgreeWithTheCLibraryFor1901To2099)
{
    // 199 years of 365 days are 72635, and the 49 leap years from 1904 to 2096 (2000 is one) add
    // 49, which makes 72684. A wrong table would make the comparisons below meaningless, so the
    // test ends here if the count is off.
    ASSERT_EQ(72684u, CalendarDays().size());
    // %V is the ISO 8601 week: it starts on Monday, and the first days of January can belong to
    // the last week of the year before.
    ExpectAgainstCalendar<ETWeekIsoFn>([](const struct tm& in_time) { return StrftimeNumber("%V", in_time); });
    ExpectAgainstCalendar<ETWeekFn>([](const struct tm& in_time) {
        // %U counts the days before the first Sunday as week 0.
        struct tm january = in_time;
        // Moves the copy to January 1 of the same year. Its tm_wday still belongs to the original
        // day, so the date goes through timegm and gmtime_r to get the weekday of January 1.
        january.tm_mday = 1;
        january.tm_mon = 0;
        const time_t seconds = timegm(&january);
        gmtime_r(&seconds, &january);
        // SQL's week 1 holds January 1 whatever its weekday. When that is a Sunday, %U already
        // gives 1 and nothing is added; otherwise every week moves up by one. In 2000, which began
        // on a Saturday, January 1 goes from 0 to 1, January 2 from 1 to 2 and December 31 from 53
        // to 54.
        return StrftimeNumber("%U", in_time) + ((0 == january.tm_wday) ? 0 : 1);
    });
    // tm_wday is 0 for Sunday, so the result runs from 1 for Sunday to 7 for Saturday.
    ExpectAgainstCalendar<ETDayOfWeekFn>([](const struct tm& in_time) { return in_time.tm_wday + 1; });
    ExpectAgainstCalendar<ETDayOfYearFn>([](const struct tm& in_time) { return in_time.tm_yday + 1; });
    // Integer division groups the zero-based months by three: March is 2 / 3 + 1 = 1 and April is
    // 3 / 3 + 1 = 2.
    ExpectAgainstCalendar<ETQuarterFn>([](const struct tm& in_time) { return in_time.tm_mon / 3 + 1; });
    ExpectAgainstCalendar<ETYearFn>([](const struct tm& in_time) { return in_time.tm_year + 1900; });
    ExpectAgainstCalendar<ETMonthFn>([](const struct tm& in_time) { return in_time.tm_mon + 1; });
    ExpectAgainstCalendar<ETDayOfMonthFn>([](const struct tm& in_time) { return in_time.tm_mday; });
}

TEST(ScalarDateTimeTest, FieldsOfOdbcDefinitionsAndEdgeDays)
{
    // 2000-01-01 is a Saturday.
    EXPECT_EQ(std::vector<int32_t>{7}, FieldsOf<ETDayOfWeekFn>({Stamp(2000, 1, 1)}));
    // Both sides of two quarter boundaries: the last day of March against the first of April, and
    // the last of September against the first of October.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}),
              FieldsOf<ETQuarterFn>({Stamp(2000, 3, 31), Stamp(2000, 4, 1), Stamp(2000, 9, 30), Stamp(2000, 10, 1)}));
    // The year 2000 reaches week 54: January 1 is a Saturday and fills week 1 alone, and December
    // 31 is a Sunday that opens one more week in a leap year.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 54}),
              FieldsOf<ETWeekFn>({Stamp(2000, 1, 1), Stamp(2000, 1, 2), Stamp(2000, 12, 31)}));
    // ISO weeks do not follow the calendar year. 2005-01-01 is a Saturday in week 53 of 2004,
    // while 2008-12-29 is a Monday that already opens week 1 of 2009.
    EXPECT_EQ((std::vector<int32_t>{53, 1, 53, 1}),
              FieldsOf<ETWeekIsoFn>({Stamp(2005, 1, 1), Stamp(2008, 12, 29), Stamp(2004, 12, 31), Stamp(2010, 1, 4)}));
    // A year before year 1 keeps its sign.
    EXPECT_EQ(std::vector<int32_t>{-44}, FieldsOf<ETYearFn>({Stamp(-44, 3, 15)}));
    // The last nanosecond of its second: a function that rounded the fraction would give 59
    // seconds instead of 58.
    const TDWTimestamp late = Stamp(2000, 1, 1, 23, 59, 58, 999999999);
    EXPECT_EQ(std::vector<int32_t>{23}, FieldsOf<ETHourFn>({late}));
    EXPECT_EQ(std::vector<int32_t>{59}, FieldsOf<ETMinuteFn>({late}));
    EXPECT_EQ(std::vector<int32_t>{58}, FieldsOf<ETSecondFn>({late}));
    // Calls the node directly because FieldsOf turns NULL into a number, and here the NULL itself
    // is what is checked.
    FnCall<ETYearFn> call(MakeTypes({SQL_TYPE_TIMESTAMP}), {new ProbeValue({TestCell::Null()})});
    call->Open();
    EXPECT_FALSE(ReadValue<int32_t>(*call, *MetadataOf(SQL_INTEGER)).has_value());
}

// The optional keeps NULL apart from an empty name, a difference the test of over-long names
// relies on.
template <class Fn>
std::optional<std::string> NameOf(const TDWTimestamp& in_value)
{
    FnCall<Fn> call(MakeTypes({SQL_TYPE_TIMESTAMP}), {new ProbeValue({TestCell::Of(in_value)})});
    call->Open();
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_VARCHAR);
    return ReadText(*call, *result);
}

// The English names hold only while LC_TIME is the C locale, so a test that changes the locale
// must set it back.
TEST(ScalarDateTimeTest, NamesComeFromTheLocale)
{
    EXPECT_EQ("Saturday", NameOf<ETDayNameFn>(Stamp(2000, 1, 1)));
    EXPECT_EQ("Wednesday", NameOf<ETDayNameFn>(Stamp(2025, 12, 31)));
    EXPECT_EQ("January", NameOf<ETMonthNameFn>(Stamp(2000, 1, 1)));
    EXPECT_EQ("December", NameOf<ETMonthNameFn>(Stamp(2025, 12, 31)));
}

// A locale of the C library's own tools, in a temporary LOCPATH: English
// with a Saturday and a January whose names in UTF-8 (77 bytes) do not fit
// the name buffer, and a Friday (62 bytes) that just does. localedef of the
// system's en_US source builds it; glibc's localedef fails on names of more
// than about 57 letters, so the names are long in bytes, not in letters.
class LongNameLocale
{
public:
    // Each step that fails returns early and leaves m_isSet false, so the caller can skip its
    // test. The steps depend on each other: edit the source text, write it, compile it, then point
    // the C library at the result.
    LongNameLocale() : m_directory("ferrow-long-names-")
    {
        std::ifstream source("/usr/share/i18n/locales/en_US");
        std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        // U+4E2D takes three bytes in UTF-8, so 25 of them between two ASCII letters make 77
        // bytes, and 20 make 62. The quotes are part of the search so that only a whole name
        // matches. A name that is not found gives up the build, since the test needs all three.
        if (text.empty() || !Replace(text, "\"Saturday\"", "\"S" + Repeat("<U4E2D>", 25) + "y\"") ||
            !Replace(text, "\"January\"", "\"J" + Repeat("<U4E2D>", 25) + "y\"") ||
            !Replace(text, "\"Friday\"", "\"F" + Repeat("<U4E2D>", 20) + "y\""))
        {
            return;
        }
        const std::string input = m_directory / "en_LONG";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before localedef reads it.
        std::ofstream(input) << text;
        // The output name holds a slash, which makes localedef write the locale to that directory
        // instead of the system's own archive.
        const std::string command = "localedef -i '" + input + "' -f UTF-8 '" + (m_directory / "en_LONG.UTF-8") +
                                    "' >/dev/null 2>&1";
        // Any status but 0 counts as failure, including that of a shell that does not find
        // localedef.
        if (0 != std::system(command.c_str()))
        {
            return;
        }
        // Must come before setlocale, which looks for the compiled locale under LOCPATH.
        setenv("LOCPATH", m_directory.Path().c_str(), 1);
        // setlocale returns null when it cannot load the locale. Only LC_TIME changes, so number
        // and character handling stay as they were.
        m_isSet = nullptr != std::setlocale(LC_TIME, "en_LONG.UTF-8");
    }

    // Runs on every way out of the test, a skip included, and before m_directory is destroyed.
    // Without it the later tests in this program would still see the long names.
    ~LongNameLocale()
    {
        std::setlocale(LC_TIME, "C");
        unsetenv("LOCPATH");
    }

    bool IsSet() const { return m_isSet; }

private:
    static std::string Repeat(const std::string& in_text, size_t in_count)
    {
        std::string text;
        for (size_t index = 0; index < in_count; ++index)
        {
            text += in_text;
        }
        return text;
    }

    // Replaces the first occurrence only. When the old text is missing it returns false and leaves
    // the text as it was.
    static bool Replace(std::string& io_text, const std::string& in_old, const std::string& in_new)
    {
        const size_t at = io_text.find(in_old);
        if (std::string::npos == at)
        {
            return false;
        }
        io_text.replace(at, in_old.size(), in_new);
        return true;
    }

    FerrowTest::TempDirectory m_directory;
    // Becomes true only in the constructor's last step, so true means that the long names are in
    // force.
    bool m_isSet = false;
};

TEST(ScalarDateTimeTest, ANameTooLongForItsBufferIsEmptyAndOneThatFitsIsWhole)
{
    LongNameLocale locale;
    if (!locale.IsSet())
    {
        // A machine without localedef or the en_US source is no failure of the functions, so the
        // test is skipped rather than failed.
        GTEST_SKIP() << "localedef could not build a locale from /usr/share/i18n/locales/en_US";
    }
    // The expected value is an empty string and not NULL: a result without a value would not
    // compare equal to "".
    EXPECT_EQ("", NameOf<ETDayNameFn>(Stamp(2000, 1, 1)));   // a Saturday
    EXPECT_EQ("", NameOf<ETMonthNameFn>(Stamp(2000, 1, 1))); // January
    // 2000-01-07 is a Friday, six days after the Saturday above.
    const std::optional<std::string> friday = NameOf<ETDayNameFn>(Stamp(2000, 1, 7));
    ASSERT_TRUE(friday.has_value());
    ASSERT_FALSE(friday->empty());
    EXPECT_EQ('F', friday->front());
    EXPECT_EQ('y', friday->back());
    // F, twenty letters and y make 22 letters, and no letter takes less than one byte. With the
    // checks of the first and last byte this tells a whole name from one that was cut.
    EXPECT_LE(22u, friday->size());
    // A name that was not replaced still comes out in full under the same locale.
    EXPECT_EQ("February", NameOf<ETMonthNameFn>(Stamp(2000, 2, 7)));
}

// TIMESTAMPADD(keyword, count, value), or the error it raises.
struct Addition
{
    // The fields stand in the order of the SQL arguments, so a braced list reads like the call.
    // The count has 64 bits because the tests go up to its limits.
    const char* m_keyword;
    long long m_count;
    TDWTimestamp m_value;
};

// Wide keywords as UTF-16 code units.
TestCell WideText(const char* in_text)
{
    std::string bytes;
    for (const char* next = in_text; *next; ++next)
    {
        // Low byte first and then a zero: 'S' becomes 53 00. This is right for ASCII only, which
        // is all the keywords use.
        bytes.push_back(*next);
        bytes.push_back('\0');
    }
    return TestCell::Text(bytes);
}

std::optional<TDWTimestamp> Add(const Addition& in_addition, bool in_isWide = false)
{
    // The argument's type and the bytes of its cell must switch together, or the node would read
    // one encoding as the other. The int16_t casts keep the conditional from becoming an int,
    // which a braced list of int16_t does not accept when the value is chosen at run time.
    FnCall<ETTimestampAddFn> call(MakeTypes({in_isWide ? int16_t(SQL_WVARCHAR) : int16_t(SQL_VARCHAR), SQL_BIGINT,
                                             SQL_TYPE_TIMESTAMP}),
                                  {new ProbeValue({in_isWide ? WideText(in_addition.m_keyword)
                                                             : TestCell::Text(in_addition.m_keyword)}),
                                   new ProbeValue({TestCell::Of(in_addition.m_count)}),
                                   new ProbeValue({TestCell::Of(in_addition.m_value)})});
    call->Open();
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_TYPE_TIMESTAMP);
    return ReadValue<TDWTimestamp>(*call, *result);
}

TEST(ScalarDateTimeTest, TimestampAddCarriesClampsAndSkipsYearZero)
{
    // Months move first and the day is then cut to the new month's length: five quarters back from
    // 2000-05-31 is fifteen months, so February 1999 and day 28. Smaller units carry upwards: 59.6
    // s plus 1.5 s is 61.1 s, so one minute and 1.1 s. Year -1 is followed directly by year 1, in
    // both directions.
    const struct
    {
        Addition m_addition;
        TDWTimestamp m_expected;
    } cases[] = {
        {{"SQL_TSI_MONTH", 1, Stamp(2000, 1, 31)}, Stamp(2000, 2, 29)},
        {{"SQL_TSI_MONTH", 13, Stamp(2000, 1, 31)}, Stamp(2001, 2, 28)},
        {{"SQL_TSI_MONTH", 12, Stamp(2000, 12, 15)}, Stamp(2001, 12, 15)},
        {{"SQL_TSI_MONTH", -1, Stamp(2000, 1, 15)}, Stamp(1999, 12, 15)},
        {{"SQL_TSI_QUARTER", -5, Stamp(2000, 5, 31)}, Stamp(1999, 2, 28)},
        {{"SQL_TSI_YEAR", 1, Stamp(2000, 2, 29)}, Stamp(2001, 2, 28)},
        {{"SQL_TSI_YEAR", -1, Stamp(1, 6, 1)}, Stamp(-1, 6, 1)},
        {{"SQL_TSI_YEAR", 1, Stamp(-1, 6, 1)}, Stamp(1, 6, 1)},
        {{"SQL_TSI_HOUR", -1, Stamp(2000, 1, 1, 0, 30)}, Stamp(1999, 12, 31, 23, 30)},
        {{"SQL_TSI_FRAC_SECOND", 1500000000, Stamp(2000, 1, 1, 0, 0, 59, 600000000)},
         Stamp(2000, 1, 1, 0, 1, 1, 100000000)},
        {{"SQL_TSI_SECOND", -61, Stamp(2000, 3, 1)}, Stamp(2000, 2, 29, 23, 58, 59)},
        {{"SQL_TSI_MINUTE", 1440, Stamp(2000, 12, 31, 0, 1)}, Stamp(2001, 1, 1, 0, 1)},
        {{"SQL_TSI_DAY", 45, Stamp(2000, 1, 31)}, Stamp(2000, 3, 16)},
        {{"SQL_TSI_DAY", -366, Stamp(2000, 12, 31)}, Stamp(1999, 12, 31)},
        {{"SQL_TSI_WEEK", 1, Stamp(2000, 2, 26)}, Stamp(2000, 3, 4)},
        {{"sql_tsi_day", 1, Stamp(2000, 2, 28)}, Stamp(2000, 2, 29)},
    };
    for (const auto& row : cases)
    {
        const std::optional<TDWTimestamp> sum = Add(row.m_addition);
        // Ends the test on a NULL, since the next line reads through the optional.
        ASSERT_TRUE(sum.has_value()) << row.m_addition.m_keyword;
        EXPECT_EQ(row.m_expected, *sum) << row.m_addition.m_keyword << " " << row.m_addition.m_count << ": "
                                        << sum->ToString(9, false);
    }
}

TEST(ScalarDateTimeTest, TimestampAddRefusesKeywordsAndYearsOutOfRange)
{
    // The keyword must match whole: a trailing blank, an extra letter and a missing letter are
    // each refused. Letter case is free, for narrow and wide text alike.
    EXPECT_EQ("InvalidFirstArgForTSAddFn", Raised([] { Add({"SQL_TSI_DAY ", 1, Stamp(2000, 1, 1)}); }));
    EXPECT_EQ("InvalidFirstArgForTSAddFn", Raised([] { Add({"SQL_TSI_DAYS", 1, Stamp(2000, 1, 1)}); }));
    EXPECT_EQ("InvalidFirstArgForTSAddFn", Raised([] { Add({"SQL_TSI_DA", 1, Stamp(2000, 1, 1)}); }));
    EXPECT_EQ("InvalidFirstArgForTSAddFn", Raised([] { Add({"SQL_TSI_DAY ", 1, Stamp(2000, 1, 1)}, true); }));
    EXPECT_EQ(Stamp(2000, 1, 2), Add({"Sql_Tsi_Day", 1, Stamp(2000, 1, 1)}, true));
    // The years run from -9999 to 9999, and the error carries the year that was reached.
    EXPECT_EQ("ScalarFnYearRangeError|10000", Raised([] { Add({"SQL_TSI_YEAR", 1, Stamp(9999, 1, 1)}); }));
    EXPECT_EQ("ScalarFnYearRangeError|-10000", Raised([] { Add({"SQL_TSI_YEAR", -1, Stamp(-9999, 1, 1)}); }));
    // Counts whose products or sums leave 64 bits end at the year range, with
    // the year reached written out whole.
    const long long most = std::numeric_limits<long long>::max();
    const long long least = std::numeric_limits<long long>::min();
    // 2^62 weeks times seven days does not fit in 64 bits, yet the call must report a year out of
    // range and not wrap round to a plausible date. For weeks, days and hours the year reported is
    // the first one past the limit.
    EXPECT_EQ("ScalarFnYearRangeError|10000", Raised([] { Add({"SQL_TSI_WEEK", 1LL << 62, Stamp(2000, 1, 1)}); }));
    EXPECT_EQ("ScalarFnYearRangeError|10000", Raised([&] { Add({"SQL_TSI_DAY", most, Stamp(2000, 1, 1)}); }));
    EXPECT_EQ("ScalarFnYearRangeError|-10000", Raised([&] { Add({"SQL_TSI_DAY", least, Stamp(2000, 1, 1)}); }));
    // 9223372036854775807 + 2000 is itself past the signed 64-bit range, so the year in the
    // message has to come from wider arithmetic.
    EXPECT_EQ("ScalarFnYearRangeError|9223372036854777807", Raised([&] {
                  Add({"SQL_TSI_YEAR", most, Stamp(2000, 1, 1)});
              }));
    // The largest count divided by four is 2305843009213693951 whole years; adding 2000 gives the
    // year expected here.
    EXPECT_EQ("ScalarFnYearRangeError|2305843009213695951", Raised([&] {
                  Add({"SQL_TSI_QUARTER", most, Stamp(2000, 1, 1)});
              }));
    EXPECT_EQ("ScalarFnYearRangeError|10000", Raised([&] { Add({"SQL_TSI_HOUR", most, Stamp(2000, 1, 1)}); }));
}

// Positive when the end is later than the start. A NULL becomes -999, which no case expects.
long long Diff(const char* in_keyword, const TDWTimestamp& in_start, const TDWTimestamp& in_end)
{
    FnCall<ETTimestampDiffFn> call(MakeTypes({SQL_VARCHAR, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP}),
                                   {new ProbeValue({TestCell::Text(in_keyword)}),
                                    new ProbeValue({TestCell::Of(in_start)}), new ProbeValue({TestCell::Of(in_end)})});
    call->Open();
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_BIGINT);
    return ReadValue<long long>(*call, *result).value_or(-999);
}

TEST(ScalarDateTimeTest, TimestampDiffCountsWholeUnits)
{
    // Partial units are dropped towards zero in both directions: from 01:00 back to 23:30 the day
    // before is -1.5 hours, so -1. A month counts only once the day is reached, so January 31 to
    // February 29 is 0 and to March 31 is 2. Eleven months hold three whole quarters. From year -1
    // to year 1 is a single year, as there is no year 0.
    const struct
    {
        const char* m_keyword;
        TDWTimestamp m_start;
        TDWTimestamp m_end;
        long long m_expected;
    } cases[] = {
        {"SQL_TSI_DAY", Stamp(2000, 1, 1, 12), Stamp(2000, 1, 2, 11, 59), 0},
        {"SQL_TSI_DAY", Stamp(2000, 1, 2, 11, 59), Stamp(2000, 1, 1, 12), 0},
        {"SQL_TSI_DAY", Stamp(2000, 1, 1, 12), Stamp(2000, 1, 2, 12), 1},
        {"SQL_TSI_WEEK", Stamp(2000, 1, 1), Stamp(2000, 1, 15), 2},
        // A fifth of a second crosses a second's boundary but is no whole second.
        {"SQL_TSI_SECOND", Stamp(2000, 1, 1, 10, 0, 0, 900000000), Stamp(2000, 1, 1, 10, 0, 1, 100000000), 0},
        {"SQL_TSI_SECOND", Stamp(2000, 1, 1, 10, 0, 1, 100000000), Stamp(2000, 1, 1, 10, 0, 0, 900000000), 0},
        {"SQL_TSI_HOUR", Stamp(2000, 1, 1, 10, 0, 0, 500000000), Stamp(2000, 1, 1, 11, 0, 0, 400000000), 0},
        {"SQL_TSI_FRAC_SECOND", Stamp(2000, 1, 1, 10, 0, 0, 900000000), Stamp(2000, 1, 1, 10, 0, 1, 100000000),
         200000000},
        {"SQL_TSI_HOUR", Stamp(2000, 1, 2, 1), Stamp(2000, 1, 1, 23, 30), -1},
        {"SQL_TSI_MINUTE", Stamp(2000, 1, 1), Stamp(2000, 1, 1, 0, 59, 59), 59},
        {"SQL_TSI_MONTH", Stamp(2000, 1, 31), Stamp(2000, 2, 29), 0},
        {"SQL_TSI_MONTH", Stamp(2000, 1, 31), Stamp(2000, 3, 31), 2},
        {"SQL_TSI_QUARTER", Stamp(2000, 1, 31), Stamp(2000, 12, 31), 3},
        {"SQL_TSI_YEAR", Stamp(-1, 6, 1), Stamp(1, 6, 1), 1},
        {"SQL_TSI_YEAR", Stamp(2001, 6, 1), Stamp(2000, 6, 2), 0},
        {"sql_tsi_year", Stamp(2000, 6, 1), Stamp(2003, 6, 1), 3},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_expected, Diff(row.m_keyword, row.m_start, row.m_end))
            << row.m_keyword << " " << row.m_start.ToString(9, false) << " " << row.m_end.ToString(9, false);
    }
    EXPECT_EQ("InvalidFirstArgForTSDiffFn", Raised([] { Diff("SQL_TSI_DAY ", Stamp(2000, 1, 1), Stamp(2000, 1, 2)); }));
    // About 292 years of nanoseconds fill 64 bits.
    EXPECT_EQ(9151574400000000000LL, Diff("SQL_TSI_FRAC_SECOND", Stamp(1800, 1, 1), Stamp(2090, 1, 1)));
    // 300 years are about 9.47e18 nanoseconds, more than the 9.22e18 a signed 64-bit count can
    // hold. The call raises an error in both directions instead of wrapping.
    EXPECT_EQ("ScalarFnRangeError|TIMESTAMPDIFF",
              Raised([] { Diff("SQL_TSI_FRAC_SECOND", Stamp(1700, 1, 1), Stamp(2000, 1, 1)); }));
    EXPECT_EQ("ScalarFnRangeError|TIMESTAMPDIFF",
              Raised([] { Diff("SQL_TSI_FRAC_SECOND", Stamp(2000, 1, 1), Stamp(1700, 1, 1)); }));
}

// EXTRACT of the field from a source of type T and metadata.
template <class T, class R>
std::optional<R> Extract(SEExtractType in_field, const T& in_source, AutoPtr<SqlTypeMetadata> in_sourceType,
                         AutoPtr<SqlTypeMetadata> in_resultType)
{
    std::vector<AutoPtr<SqlTypeMetadata>> types = MakeTypes({SQL_VARCHAR});
    types.push_back(std::move(in_sourceType));
    // The field word is never read.
    FnCall<ETExtractFn<T>> call(std::move(types),
                                {new ProbeValue({TestCell::Failure()}), new ProbeValue({TestCell::Of(in_source)})});
    // The field reaches the node here, before Open, and not through the first argument.
    call->SetExtractType(in_field);
    call->Open();
    return ReadValue<R>(*call, *in_resultType);
}

// A leading precision of 0 leaves the metadata's own value in place, as for a timestamp. The
// fraction argument is the number of decimal digits of the seconds: 3 for 56.789.
AutoPtr<SqlTypeMetadata> Precise(int16_t in_sqlType, uint64_t in_leading, int16_t in_fraction)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(in_sqlType);
    if (0 != in_leading)
    {
        type->SetLengthOrIntervalPrecision(in_leading);
    }
    type->SetPrecision(in_fraction);
    return type;
}

TEST(ScalarDateTimeTest, ExtractGivesFieldsAndExactSeconds)
{
    const TDWTimestamp moment = Stamp(2000, 1, 2, 12, 34, 56, 789000000);
    const std::optional<TDWExactNumericType> seconds = Extract<TDWTimestamp, TDWExactNumericType>(
        SE_EXTRACT_SECOND, moment, Precise(SQL_TYPE_TIMESTAMP, 0, 3), ExactType(SQL_NUMERIC, 5, 3));
    ASSERT_TRUE(seconds.has_value());
    EXPECT_EQ(Exact("56.789"), *seconds);
    EXPECT_EQ(3, seconds->GetScale());
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(34, (Extract<TDWTimestamp, int32_t>(SE_EXTRACT_MINUTE, moment, MetadataOf(SQL_TYPE_TIMESTAMP),
                                                  MetadataOf(SQL_INTEGER))));

    // The fields hold magnitudes and one flag gives the sign of the whole interval, so both the
    // hour and the day must come out negative.
    Tavro::Support::TDWDayHourInterval dayHour;
    dayHour.Day = 1;
    dayHour.Hour = 5;
    dayHour.IsNegative = true;
    EXPECT_EQ(-5, (Extract<Tavro::Support::TDWDayHourInterval, int32_t>(
                      SE_EXTRACT_HOUR, dayHour, MetadataOf(SQL_INTERVAL_DAY_TO_HOUR), MetadataOf(SQL_INTEGER))));
    EXPECT_EQ(-1, (Extract<Tavro::Support::TDWDayHourInterval, int32_t>(
                      SE_EXTRACT_DAY, dayHour, MetadataOf(SQL_INTERVAL_DAY_TO_HOUR), MetadataOf(SQL_INTEGER))));

    // Nine digits of seconds and nine of fraction fill NUMERIC(18, 9) exactly. A DOUBLE could not
    // carry all eighteen, so this fails if the value passes through one.
    Tavro::Support::TDWSecondInterval second;
    second.Second = 123456789;
    second.Fraction = 987654321;
    second.IsNegative = true;
    const std::optional<TDWExactNumericType> whole = Extract<Tavro::Support::TDWSecondInterval, TDWExactNumericType>(
        SE_EXTRACT_SECOND, second, Precise(SQL_INTERVAL_SECOND, 9, 9), ExactType(SQL_NUMERIC, 18, 9));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(Exact("-123456789.987654321"), *whole);

    // 40000 is more than a 16-bit integer holds, and the second argument makes the interval
    // negative.
    Tavro::Support::TDWSingleFieldInterval days(40000, true);
    EXPECT_EQ(-40000, (Extract<Tavro::Support::TDWSingleFieldInterval, int32_t>(
                          SE_EXTRACT_DAY, days, MetadataOf(SQL_INTERVAL_DAY), MetadataOf(SQL_INTEGER))));
}

TEST(ScalarDateTimeTest, ExtractRefusesFieldsTheSourceHasNot)
{
    // The parameters are the source's type and the field's name. For an unknown field and for WEEK
    // the name is empty, so the text ends in a bar. The older code SQL_TIMESTAMP is reported as
    // SQL_TYPE_TIMESTAMP.
    EXPECT_EQ("InvalidExtractType|SQL_TYPE_TIMESTAMP|", Raised([] {
                  Extract<TDWTimestamp, int32_t>(SE_EXTRACT_UNKNOWN, Stamp(2000, 1, 1), MetadataOf(SQL_TIMESTAMP),
                                                 MetadataOf(SQL_INTEGER));
              }));
    EXPECT_EQ("InvalidExtractType|SQL_TYPE_TIMESTAMP|", Raised([] {
                  Extract<TDWTimestamp, int32_t>(SE_EXTRACT_WEEK, Stamp(2000, 1, 1), MetadataOf(SQL_TYPE_TIMESTAMP),
                                                 MetadataOf(SQL_INTEGER));
              }));
    // The refusal depends on the interval's type and not on its value: a default-built interval is
    // enough to raise it.
    EXPECT_EQ("InvalidExtractType|SQL_INTERVAL_HOUR_TO_MINUTE|SECOND", Raised([] {
                  Extract<Tavro::Support::TDWHourMinuteInterval, int32_t>(
                      SE_EXTRACT_SECOND, Tavro::Support::TDWHourMinuteInterval(),
                      MetadataOf(SQL_INTERVAL_HOUR_TO_MINUTE), MetadataOf(SQL_INTEGER));
              }));
    EXPECT_EQ("InvalidExtractType|SQL_INTERVAL_YEAR_TO_MONTH|DAY", Raised([] {
                  Extract<Tavro::Support::TDWYearMonthInterval, int32_t>(
                      SE_EXTRACT_DAY, Tavro::Support::TDWYearMonthInterval(), MetadataOf(SQL_INTERVAL_YEAR_TO_MONTH),
                      MetadataOf(SQL_INTEGER));
              }));
}

// Reads the timestamp as UTC, which matches the functions' local time only because the program
// runs with TZ=UTC. The fraction is left out, so the result is the whole second.
time_t SecondsOf(const TDWTimestamp& in_value)
{
    struct tm broken = {};
    broken.tm_year = in_value.Year - 1900;
    broken.tm_mon = in_value.Month - 1;
    broken.tm_mday = in_value.Day;
    broken.tm_hour = in_value.Hour;
    broken.tm_min = in_value.Minute;
    broken.tm_sec = in_value.Second;
    return timegm(&broken);
}

TEST(ScalarDateTimeTest, ClockIsReadOncePerOpenAndCutToThePrecision)
{
    // Each cell is the precision asked for by one read: 3 twice, then one below the range, one
    // above it and NULL. The reads below must keep this order.
    FnCall<ETCurTimestamp1Fn> call(MakeTypes({SQL_INTEGER}),
                                   {new ProbeValue({TestCell::Int32(3), TestCell::Int32(3), TestCell::Int32(-2),
                                                    TestCell::Int32(12), TestCell::Null()})});
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_TYPE_TIMESTAMP);
    // The two clock readings enclose Open alone, so the bounds checked below hold only if the node
    // takes its time there and not at a read.
    const time_t before = time(nullptr);
    call->Open();
    const time_t after = time(nullptr);
    const std::optional<TDWTimestamp> first = ReadValue<TDWTimestamp>(*call, *result);
    const std::optional<TDWTimestamp> second = ReadValue<TDWTimestamp>(*call, *result);
    const std::optional<TDWTimestamp> noDigits = ReadValue<TDWTimestamp>(*call, *result);
    const std::optional<TDWTimestamp> allDigits = ReadValue<TDWTimestamp>(*call, *result);
    ASSERT_TRUE(first && second && noDigits && allDigits);
    EXPECT_EQ(*first, *second);
    // Three digits leave whole milliseconds, which are multiples of 1000000 nanoseconds.
    EXPECT_EQ(0u, first->Fraction % 1000000);
    EXPECT_LE(before, SecondsOf(*first));
    EXPECT_GE(after, SecondsOf(*first));
    // A negative precision gives no fraction at all, and one of 12 gives no more than the clock's
    // microseconds; neither raises an error.
    EXPECT_EQ(0u, noDigits->Fraction);
    EXPECT_EQ(0u, allDigits->Fraction % 1000);
    // Shows that digits are cut and not rounded: a clock at .123987 s gives 123987000, less 987000
    // is 123000000, the value read with three digits. It also shows that all the reads share one
    // moment.
    EXPECT_EQ(first->Fraction, allDigits->Fraction - allDigits->Fraction % 1000000);
    EXPECT_FALSE(ReadValue<TDWTimestamp>(*call, *result).has_value());

    ETNowFn now;
    ETCurTimestampFn current;
    now.Open();
    current.Open();
    const std::optional<TDWTimestamp> nowValue = ReadValue<TDWTimestamp>(now, *result);
    ASSERT_TRUE(nowValue.has_value());
    // NOW gives whole seconds, so its value can be compared with the earlier time() directly.
    EXPECT_EQ(0u, nowValue->Fraction);
    EXPECT_LE(before, SecondsOf(*nowValue));
    ETCurDateFn date;
    date.Open();
    AutoPtr<SqlTypeMetadata> dateType = MetadataOf(SQL_TYPE_DATE);
    const std::optional<Tavro::Support::TDWDate> today = ReadValue<Tavro::Support::TDWDate>(date, *dateType);
    ASSERT_TRUE(today.has_value());
    // The date function reads the clock in an Open of its own, so the check compares just the year
    // of the two values.
    EXPECT_EQ(nowValue->GetDate().Year, today->Year);
}

} // namespace
