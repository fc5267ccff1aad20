// Date values: the text grammar, text form, calendar rules, arithmetic,
// order and hash. Day numbers are checked against an independent count of
// civil days.

#include "Support/TypedDataWrapper/TDWDate.h"

#include "Support/tavro_wstring.h"
#include "value_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

using Tavro::Support::GetAddYearResult;
using Tavro::Support::GetAsDouble64;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWDate;
using ValueTesting::RaisedBy;

namespace {

// The last argument asks Set to raise on bad text. With false it stores a marker value instead, as
// the test of rejected text shows.
TDWDate Parse(const std::string& in_text)
{
    TDWDate date;
    date.Set(in_text.data(), in_text.size(), true);
    return date;
}

std::string Text(const TDWDate& in_date)
{
    return in_date.ToString();
}

// Days since 1970-01-01 of a proleptic Gregorian date of an astronomical
// year, counted year by year and month by month (the oracle).
long long CivilDays(long long in_year, int in_month, int in_day)
{
    // The remainder of a negative year is zero or negative in C++, so comparing it with 0 works
    // for years before 0 too: -4 is a leap year, -100 is not and -400 is.
    auto leap = [](long long y) { return (0 == y % 4) && ((0 != y % 100) || (0 == y % 400)); };
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long days = 0;
    // Whole 400-year cycles (146097 days) first, then single years.
    long long year = 1970;
    // The calendar repeats exactly after 400 years, so the jump is right from any starting year
    // and leaves at most 399 single steps.
    while (in_year - year >= 400)
    {
        days += 146097;
        year += 400;
    }
    while (year - in_year >= 400)
    {
        days -= 146097;
        year -= 400;
    }
    for (; year < in_year; ++year)
    {
        days += leap(year) ? 366 : 365;
    }
    for (; year > in_year; --year)
    {
        // Stepping back passes over the year before, so that year's length counts: from 1970 to
        // 1969 takes off the 365 days of 1969.
        days -= leap(year - 1) ? 366 : 365;
    }
    for (int month = 1; month < in_month; ++month)
    {
        // The leap day is added only once February has been passed in full. A date in January or
        // February must not include it.
        days += monthDays[month - 1] + ((2 == month && leap(in_year)) ? 1 : 0);
    }
    // The first of a month adds nothing, so 1970-01-01 gives 0.
    return days + in_day - 1;
}

// Day number as the date type counts it, with 1899-12-30 as day 0, which lies 25569 days before
// 1970-01-01. Stored years skip 0, so year -1 is astronomical year 0 and negative years move up by
// one.
long long OracleDayNumber(const TDWDate& in_date)
{
    const long long astronomical = (in_date.Year <= 0) ? in_date.Year + 1 : in_date.Year;
    return CivilDays(astronomical, in_date.Month, in_date.Day) + 25569;
}

// Draws years from -9999 to 9999 and days up to 31 until a combination is valid. Year 0 and days
// such as April 31 are thrown away and drawn again.
TDWDate RandomDate(std::mt19937_64& io_random)
{
    for (;;)
    {
        const short year = static_cast<short>(static_cast<int>(io_random() % 19999) - 9999);
        const unsigned short month = static_cast<unsigned short>(1 + io_random() % 12);
        const unsigned short day = static_cast<unsigned short>(1 + io_random() % 31);
        if (TDWDate::Validate(year, month, day))
        {
            return TDWDate(year, month, day);
        }
    }
}

} // namespace

TEST(Date, ParsesTheFixedFormWithoutARangeTest)
{
    const TDWDate leapDay = Parse("2024-02-29");
    EXPECT_EQ(2024, leapDay.Year);
    EXPECT_EQ(2, leapDay.Month);
    EXPECT_EQ(29, leapDay.Day);
    EXPECT_TRUE(leapDay.IsValid());

    EXPECT_EQ(-44, Parse("-0044-03-15").Year);

    // Layout and digits are right, so the fields are stored as written. Only IsValid notices the
    // year 0, month 13 and day 45.
    const TDWDate loose = Parse("0000-13-45");
    EXPECT_EQ(0, loose.Year);
    EXPECT_EQ(13, loose.Month);
    EXPECT_EQ(45, loose.Day);
    EXPECT_FALSE(loose.IsValid());

    EXPECT_FALSE(Parse("2023-02-29").IsValid());
    // The second argument of this constructor asks for the range test that Set leaves out.
    EXPECT_EQ("InvalidDateValue", RaisedBy([] { TDWDate(tavro_wstring(L"2023-02-29"), true); }).key);
    const TDWDate unvalidated(tavro_wstring(L"2023-02-29"), false);
    EXPECT_EQ(29, unvalidated.Day);
    EXPECT_EQ(ValueTesting::Params({"0000-01-01"}),
              RaisedBy([] { TDWDate(tavro_wstring(L"0000-01-01"), true); }).params);
}

TEST(Date, RejectsBadTextByKind)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    // Wrong length or misplaced hyphens are a format error. Text that has the right layout but
    // something other than a digit in a digit's place is a value error, so the plus sign and the
    // trailing blank in a text of ten characters belong there.
    const Case cases[] = {
        {"2024-2-29", "InvalidDateFormat"},
        {" 2024-02-29", "InvalidDateFormat"},
        {"2024-02-29 ", "InvalidDateFormat"},
        {"2024/02/29", "InvalidDateFormat"},
        {"", "InvalidDateFormat"},
        {"-", "InvalidDateFormat"},
        {"--2024-02-2", "InvalidDateFormat"},
        {"2024-0a-29", "InvalidDateValue"},
        {"+024-02-29", "InvalidDateValue"},
        {"2024-02-2 ", "InvalidDateValue"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ValueTesting::Raised raised = RaisedBy([&] { Parse(c.text); });
        EXPECT_EQ(c.key, raised.key);
        EXPECT_EQ(ValueTesting::Params({c.text}), raised.params);

        TDWDate quiet;
        quiet.Set(c.text, std::strlen(c.text), false);
        // A quiet failure leaves the largest value each field can hold. Such a date can't be
        // mistaken for a real one, and IsValid refuses it.
        EXPECT_EQ(32767, quiet.Year);
        EXPECT_EQ(65535, quiet.Month);
        EXPECT_EQ(65535, quiet.Day);
        EXPECT_FALSE(quiet.IsValid());
    }
    TDWDate date;
    // A null pointer counts as a format error with empty text, even though the length given is
    // that of a well-formed date.
    const ValueTesting::Raised null = RaisedBy([&] { date.Set(nullptr, 10, true); });
    EXPECT_EQ("InvalidDateFormat", null.key);
    EXPECT_EQ(ValueTesting::Params({""}), null.params);
}

TEST(Date, TextForm)
{
    // The year is padded to four digits, and a minus sign comes in front of them without using one
    // up.
    EXPECT_EQ("2024-03-05", Text(TDWDate(2024, 3, 5)));
    EXPECT_EQ("0033-01-01", Text(TDWDate(33, 1, 1)));
    EXPECT_EQ("-0044-03-15", Text(TDWDate(-44, 3, 15)));
    TDWDate marker;
    marker.Set("x", 1, false);
    // The marker's year 32767 does not fit in four digits, so the marker has no text form.
    EXPECT_EQ("NumToStrConvFailed", RaisedBy([&] { marker.ToString(); }).key);
    // A year past 9999 (the server's next day after 9999-12-31) has no
    // text; the message names the year.
    TDWDate past(9999, 12, 31);
    // The fields are set directly because the constructor refuses the year 10000.
    past.Year = 10000;
    past.Month = 1;
    past.Day = 1;
    const ValueTesting::Raised raised = RaisedBy([&] { past.ToString(); });
    EXPECT_EQ("NumToStrConvFailed", raised.key);
    EXPECT_EQ(ValueTesting::Params({"10000"}), raised.params);
}

TEST(Date, FieldConstructorAndCalendarRules)
{
    // Separate fields raise another key than bad text does, and the error carries no parameters.
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWDate(2023, 2, 29); }).key);
    EXPECT_TRUE(RaisedBy([] { TDWDate(2023, 2, 29); }).params.empty());
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWDate(0, 1, 1); }).key);
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWDate(10000, 1, 1); }).key);
    EXPECT_EQ("InvalidDatetimeValue", RaisedBy([] { TDWDate(2024, 13, 1); }).key);

    // GetNumberDays takes the stored year, so the leap rule applies to a negative year plus one:
    // -5 counts as -4 and has 29 days in February, while -2 counts as -1 and has 28.
    EXPECT_EQ(29, TDWDate::GetNumberDays(2000, 2));
    EXPECT_EQ(28, TDWDate::GetNumberDays(1900, 2));
    EXPECT_EQ(29, TDWDate::GetNumberDays(-1, 2)); // astronomical year 0
    EXPECT_EQ(28, TDWDate::GetNumberDays(-2, 2));
    EXPECT_EQ(29, TDWDate::GetNumberDays(-5, 2));   // astronomical year -4
    EXPECT_EQ(29, TDWDate::GetNumberDays(-401, 2)); // astronomical year -400
    EXPECT_EQ(28, TDWDate::GetNumberDays(-101, 2)); // astronomical year -100
}

TEST(Date, DayNumbersMatchTheCivilCount)
{
    // These fixed values tie down the starting day without help from the oracle.
    EXPECT_EQ(0.0, GetAsDouble64(TDWDate(1899, 12, 30)));
    EXPECT_EQ(2.0, GetAsDouble64(TDWDate(1900, 1, 1)));
    EXPECT_EQ(36892.0, GetAsDouble64(TDWDate(2001, 1, 1)));

    // The fixed seed gives the same dates on every run, so a failure can be repeated.
    std::mt19937_64 random(1);
    for (int i = 0; i < 20000; ++i)
    {
        const TDWDate date = RandomDate(random);
        ASSERT_EQ(static_cast<double>(OracleDayNumber(date)), GetAsDouble64(date)) << Text(date);
    }
}

TEST(Date, DayArithmeticMatchesTheCivilCount)
{
    std::mt19937_64 random(2);
    const long long first = OracleDayNumber(TDWDate(-9999, 1, 1));
    const long long last = OracleDayNumber(TDWDate(9999, 12, 31));
    for (int i = 0; i < 20000; ++i)
    {
        const TDWDate date = RandomDate(random);
        const long long start = OracleDayNumber(date);
        // Offsets run from -4000000 to 3999999 days. The whole range of dates spans about 7.3
        // million days, so both results inside it and results beyond either end turn up.
        const long long days = static_cast<long long>(random() % 8000000) - 4000000;
        SCOPED_TRACE(Text(date) + " + " + std::to_string(days));
        if ((start + days < first) || (start + days > last))
        {
            // Leaving the range raises instead of wrapping or stopping at the last date.
            EXPECT_EQ("InvalidDateValue", RaisedBy([&] { date + days; }).key);
            continue;
        }
        const TDWDate moved = date + days;
        EXPECT_TRUE(moved.IsValid());
        EXPECT_EQ(start + days, OracleDayNumber(moved));
        // Subtracting the negated count must reach the same date, and the difference of the two
        // dates must give the count back.
        EXPECT_EQ(moved, date - (-days));
        EXPECT_EQ(static_cast<double>(days), moved - date);
    }
}

TEST(Date, DayArithmeticAtTheEdges)
{
    EXPECT_EQ("2024-02-01", Text(TDWDate(2024, 1, 31) + 1));
    EXPECT_EQ("2024-02-29", Text(TDWDate(2024, 3, 1) - 1));
    // The day after -0001-12-31 is 0001-01-01, as there is no year 0 between them.
    EXPECT_EQ("0001-01-01", Text(TDWDate(-1, 12, 31) + 1));
    EXPECT_EQ("-0001-12-31", Text(TDWDate(1, 1, 1) - 1));
    // Crosses the whole range in one addition and must land exactly on its last day.
    EXPECT_EQ("9999-12-31", Text(TDWDate(-9999, 1, 1) +
                                 (OracleDayNumber(TDWDate(9999, 12, 31)) - OracleDayNumber(TDWDate(-9999, 1, 1)))));

    const ValueTesting::Raised pastEnd = RaisedBy([] { TDWDate(9999, 12, 31) + 1; });
    EXPECT_EQ("InvalidDateValue", pastEnd.key);
    // The parameter is the first date past the range.
    EXPECT_EQ(ValueTesting::Params({"10000-01-01"}), pastEnd.params);
    const ValueTesting::Raised beforeStart = RaisedBy([] { TDWDate(-9999, 1, 1) - 1; });
    EXPECT_EQ(ValueTesting::Params({"-10000-12-31"}), beforeStart.params);
    // LLONG_MIN has no positive counterpart, so subtracting it can't be done by adding its
    // negation. The value 1000000000000 fits the type but lies far outside the range of dates.
    for (long long days : {LLONG_MAX, LLONG_MIN, LLONG_MIN + 1, 1000000000000LL})
    {
        EXPECT_EQ("InvalidDateValue", RaisedBy([&] { TDWDate(2000, 1, 1) + days; }).key) << days;
        EXPECT_EQ("InvalidDateValue", RaisedBy([&] { TDWDate(2000, 1, 1) - days; }).key) << days;
    }

    // The walks themselves: nothing for counts of 0 or less, the first date
    // past the range when they leave it.
    EXPECT_EQ(TDWDate(2024, 5, 5), TDWDate(2024, 5, 5).AddDays(-3));
    EXPECT_EQ(TDWDate(2024, 5, 5), TDWDate(2024, 5, 5).SubtractDays(0));
    // Unlike the plus operator, AddDays returns the date past the range instead of raising, so its
    // caller has to test the result.
    const TDWDate reached = TDWDate(9999, 12, 1).AddDays(100);
    EXPECT_EQ(10000, reached.Year);
    EXPECT_FALSE(reached.IsValid());

    // Only the year is changed; the expected text shows that a new date starts with month 1 and
    // day 1. An invalid starting date is refused even when the result might be valid.
    TDWDate invalid;
    invalid.Year = 0;
    EXPECT_EQ(ValueTesting::Params({"0000-01-01"}), RaisedBy([&] { invalid + 1; }).params);
    EXPECT_EQ("InvalidDateValue", RaisedBy([&] { invalid.AddDays(1); }).key);
}

TEST(Date, MonthAndYearArithmetic)
{
    struct Case
    {
        TDWDate date;
        long long months;
        const char* result;
    };
    // A day the target month lacks becomes that month's last day, as in January 31 plus 1 month.
    // Year 0 is skipped here too: from 0001-03-01, 2 months back is January of year 1, and 12 more
    // give January of year -1.
    const Case months[] = {
        {TDWDate(2024, 1, 31), 1, "2024-02-29"},   {TDWDate(2023, 1, 31), 1, "2023-02-28"},
        {TDWDate(2024, 3, 31), -1, "2024-02-29"},  {TDWDate(2024, 1, 15), -1, "2023-12-15"},
        {TDWDate(2024, 1, 15), -13, "2022-12-15"}, {TDWDate(2024, 1, 15), -12, "2023-01-15"},
        {TDWDate(2024, 12, 15), 1, "2025-01-15"},  {TDWDate(1, 1, 15), -1, "-0001-12-15"},
        {TDWDate(-1, 12, 15), 1, "0001-01-15"},    {TDWDate(2024, 5, 31), 0, "2024-05-31"},
        {TDWDate(2024, 6, 30), 25, "2026-07-30"},  {TDWDate(1, 3, 1), -14, "-0001-01-01"},
    };
    for (const Case& c : months)
    {
        EXPECT_EQ(c.result, Text(c.date.AddMonths(c.months))) << Text(c.date) << " " << c.months;
        // Subtracting the negated count must agree with adding it.
        EXPECT_EQ(c.result, Text(c.date.SubtractMonths(-c.months))) << Text(c.date) << " " << c.months;
    }

    EXPECT_EQ("2025-02-28", Text(TDWDate(2024, 2, 29).AddYears(1)));
    EXPECT_EQ("-0001-06-15", Text(TDWDate(1, 6, 15).SubtractYears(1)));
    // Five steps from -3 pass -2, -1, 1 and 2 and end at 3, because year 0 takes no step.
    EXPECT_EQ("0003-06-15", Text(TDWDate(-3, 6, 15).AddYears(5)));
    // Month and year arithmetic raises its own key, not the InvalidDateValue of day arithmetic.
    // The extreme counts must be caught before they overflow the sum.
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { TDWDate(9999, 1, 1).AddYears(1); }).key);
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { TDWDate(9999, 12, 1).AddMonths(1); }).key);
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { TDWDate(-9999, 1, 1).SubtractMonths(1); }).key);
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { TDWDate(2000, 1, 1).AddMonths(LLONG_MAX); }).key);
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { TDWDate(2000, 1, 1).SubtractYears(LLONG_MIN); }).key);

    EXPECT_EQ(1, GetAddYearResult(-1, 1));
    EXPECT_EQ(-1, GetAddYearResult(1, -1));
    EXPECT_EQ(3, GetAddYearResult(-3, 5));
    // The starting year is checked as well: 10000 is refused although the result, 9999, would be
    // in range.
    EXPECT_EQ("DatetimeFieldOverflow", RaisedBy([] { GetAddYearResult(10000, -1); }).key);

    // Set field by field, as the constructor would refuse day 0.
    TDWDate zeroDay;
    zeroDay.Year = 2024;
    zeroDay.Month = 2;
    zeroDay.Day = 0;
    // Clamping only lowers a day that is too high. Day 0 is below the month, so it raises.
    EXPECT_EQ(ValueTesting::Params({"2024-02-00"}), RaisedBy([&] { zeroDay.ClampToLastDayOfMonth(); }).params);
    TDWDate late;
    late.Year = 2023;
    late.Month = 2;
    late.Day = 31;
    late.ClampToLastDayOfMonth();
    EXPECT_EQ("2023-02-28", Text(late));
}

TEST(Date, DifferencesNegationOrderAndHash)
{
    // The year 2000 has a leap day, which makes 366, while 1900 has none, so March 1 follows
    // February 28 directly.
    EXPECT_EQ(366.0, TDWDate(2001, 1, 1) - TDWDate(2000, 1, 1));
    EXPECT_EQ(1.0, TDWDate(1900, 3, 1) - TDWDate(1900, 2, 28));
    EXPECT_EQ(1.0, TDWDate(1, 1, 1) - TDWDate(-1, 12, 31));
    EXPECT_EQ(-366.0, TDWDate(2000, 1, 1) - TDWDate(2001, 1, 1));

    TDWDate date(2021, 6, 30);
    EXPECT_EQ("-2021-06-30", Text(-date));
    // Negation changes the date itself as well as returning it, so the second check sees the
    // negative year too.
    EXPECT_EQ("-2021-06-30", Text(date));

    TDWDate leapDay(2000, 2, 29);
    // Year -2000 is astronomical year -1999, which has no February 29. The date must keep its old
    // year when the negation fails.
    const ValueTesting::Raised raised = RaisedBy([&] { -leapDay; });
    EXPECT_EQ("InvalidDateValue", raised.key);
    EXPECT_EQ(ValueTesting::Params({"-2000-02-29"}), raised.params);
    EXPECT_EQ(-2000, leapDay.Year);
    // The reverse case: year -1 is a leap year but year 1 is not.
    TDWDate yearZeroLeapDay(-1, 2, 29);
    EXPECT_EQ("InvalidDateValue", RaisedBy([&] { -yearZeroLeapDay; }).key);

    EXPECT_TRUE(TDWDate(-1, 12, 31) < TDWDate(1, 1, 1));
    EXPECT_TRUE(TDWDate(2024, 2, 1) > TDWDate(2024, 1, 31));
    EXPECT_TRUE(TDWDate(2024, 2, 1) >= TDWDate(2024, 2, 1));
    EXPECT_TRUE(TDWDate(2024, 2, 1) <= TDWDate(2024, 2, 2));
    EXPECT_TRUE(TDWDate(2024, 2, 1) != TDWDate(2024, 2, 2));

    const TDWDate one(2024, 5, 6);
    const TDWDate same(2024, 5, 6);
    const TDWDate next(2024, 5, 7);
    const TDWDate unrelated(1, 1, 1);
    // Hash is given the raw bytes of a date, so the object it is called on can be an unrelated
    // one.
    const auto bytes = [](const TDWDate& in_date) { return reinterpret_cast<const unsigned char*>(&in_date); };
    EXPECT_EQ(unrelated.Hash(bytes(one), 4), unrelated.Hash(bytes(same), 4));
    // The two dates differ only in the day, so that field has to enter the hash.
    EXPECT_NE(unrelated.Hash(bytes(one), 4), unrelated.Hash(bytes(next), 4));
    // The second argument also enters the result: the same bytes with 4 and with 5 give different
    // hashes.
    EXPECT_NE(unrelated.Hash(bytes(one), 4), unrelated.Hash(bytes(one), 5));
}
