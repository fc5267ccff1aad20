// Dates, times and timestamps among themselves, into text and from text,
// through the table, with the zero-fraction switches set per case.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <ctime>

using namespace FerrowTest;

namespace {

// A timestamp fraction that is cut on its way into text is expected under this outcome, while a
// cut time fraction expects RIGHT_TRUNC. Keep the two apart when adding cases.
const Outcome CUT_INVALID{"FractionalTrunc", CONV_TRUNCATION_INVALID};
// ExpectText looks at this key to decide that there is no text to compare.
const Outcome FIELD_OVERFLOW{"DatetimeFieldOverflow", -1};

// UTF-8 is paired with the narrow text types and the other three with the wide ones. UTF-16BE adds
// the opposite byte order to UTF-16LE.
const EncodingType TEXT_ENCODINGS[] = {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE};

// Assigns the fields one by one, so a date that does not exist, such as 2023-02-29, reaches the
// converter just as the test wrote it.
TDWDate RawDate(short in_year, unsigned short in_month, unsigned short in_day)
{
    TDWDate date;
    date.Year = in_year;
    date.Month = in_month;
    date.Day = in_day;
    return date;
}

// The fraction counts nanoseconds whatever precision the holder declares: 500000000 with precision
// 3 is half a second and reads ".500".
TDWTimestamp RawStamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                      unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    TDWTimestamp stamp;
    stamp.Year = in_year;
    stamp.Month = in_month;
    stamp.Day = in_day;
    stamp.Hour = in_hour;
    stamp.Minute = in_minute;
    stamp.Second = in_second;
    stamp.Fraction = in_fraction;
    return stamp;
}

// Callers take this date before and after a conversion that fills in the current day, because
// midnight may pass in between and either day is then right.
TDWDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 arrives as 124 and 4.
    return RawDate(static_cast<short>(local.tm_year + 1900), static_cast<unsigned short>(local.tm_mon + 1),
                   static_cast<unsigned short>(local.tm_mday));
}

/// Field by field: a time has padding between its seconds and fraction.
bool Same(const TDWTime& in_left, const TDWTime& in_right)
{
    return in_left.Hour == in_right.Hour && in_left.Minute == in_right.Minute && in_left.Second == in_right.Second &&
           in_left.Fraction == in_right.Fraction;
}

// Compares raw bytes, which serves dates and timestamps here. A TDWTime argument picks the
// overload above, because a non-template function wins over a template that matches equally well.
template <class T>
bool Same(const T& in_left, const T& in_right)
{
    return 0 == std::memcmp(&in_left, &in_right, sizeof(T));
}

class SqlToSqlDateTimeTest : public SqlToSqlTest
{
protected:
    ~SqlToSqlDateTimeTest() override
    {
        // The switches are static and outlive the fixture. Without this reset, a test that turned
        // them on would change the text expected by whichever test runs next.
        ConversionUtilities::s_keepZeroTimeFraction = false;
        ConversionUtilities::s_keepZeroTimestampFraction = false;
    }

    /// The value into text of every encoding: the outcome and the text.
    template <class T>
    void ExpectText(TDWType in_type, int16_t in_precision, const T& in_value, const Outcome& in_outcome,
                    const std::string& in_text)
    {
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            SqlData& source = PrecisionHolder(in_type, in_precision);
            Put(source, in_value);
            SqlData& target = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WLONGVARCHAR, encoding);
            EXPECT_EQ(in_outcome, OutcomeOf(Run(source, target))) << in_text << " " << encoding;
            // A field overflow is the one outcome without a text check, so a truncating conversion
            // must still leave its shortened text and a length that matches it.
            if (in_outcome.key.empty() || in_outcome.key != FIELD_OVERFLOW.key)
            {
                EXPECT_EQ(Encode(in_text, encoding), GetBytes(target)) << in_text << " " << encoding;
                EXPECT_EQ(target.GetLength(), target.GetConvertedLength());
            }
        }
    }

    /// Text of every encoding into the type: the outcome and the value.
    template <class T>
    void ExpectValue(const std::string& in_text, TDWType in_type, int16_t in_precision, const Outcome& in_outcome,
                     const T* in_value)
    {
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            SqlData& source = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_CHAR : TDW_SQL_WVARCHAR, encoding);
            PutBytes(source, Encode(in_text, encoding));
            SqlData& target = PrecisionHolder(in_type, in_precision);
            EXPECT_EQ(in_outcome, OutcomeOf(Run(source, target))) << in_text << " " << encoding;
            // The converted length is expected for refused text as well, so it is checked apart
            // from the value.
            EXPECT_EQ(sizeof(T), target.GetConvertedLength());
            // A null pointer skips the value check. Callers that pass nullptr must name T
            // themselves, as it cannot be deduced.
            if (in_value)
            {
                EXPECT_TRUE(Same(*in_value, Get<T>(target))) << in_text;
            }
        }
    }
};

TEST_F(SqlToSqlDateTimeTest, DatesAreValidatedBeforeText)
{
    ExpectText(TDW_SQL_TYPE_DATE, 0, RawDate(2024, 2, 29), CLEAN, "2024-02-29");
    // 2023 has no 29 February, so the day that was valid for 2024 is refused here.
    ExpectText(TDW_SQL_TYPE_DATE, 0, RawDate(2023, 2, 29), FIELD_OVERFLOW, "");
    // The sign stands before four digits: year -44 takes five characters, and year 5 below is
    // padded to 0005.
    ExpectText(TDW_SQL_TYPE_DATE, 0, RawDate(-44, 3, 15), CLEAN, "-0044-03-15");
    ExpectText(TDW_SQL_TYPE_DATE, 0, RawDate(5, 1, 2), CLEAN, "0005-01-02");
}

TEST_F(SqlToSqlDateTimeTest, TimesAndTimestampsAsTextKeepTheirPrecision)
{
    ExpectText(TDW_SQL_TYPE_TIMESTAMP, 3, RawStamp(2024, 5, 6, 12, 0, 0, 500000000), CLEAN,
               "2024-05-06 12:00:00.500");
    // With the switch off, a zero fraction vanishes together with its point, although the
    // precision is 3.
    ExpectText(TDW_SQL_TYPE_TIMESTAMP, 3, RawStamp(2024, 5, 6, 12, 0, 0, 0), CLEAN, "2024-05-06 12:00:00");
    // The fraction is cut, not rounded: 123456789 nanoseconds at precision 3 leave 123.
    ExpectText(TDW_SQL_TYPE_TIMESTAMP, 3, RawStamp(2024, 5, 6, 12, 0, 0, 123456789), CUT_INVALID,
               "2024-05-06 12:00:00.123");
    ExpectText(TDW_SQL_TYPE_TIMESTAMP, 0, RawStamp(-1, 1, 1, 0, 0, 0, 0), CLEAN, "-0001-01-01 00:00:00");
    // Precision 0 drops the 5 nanoseconds without a report.
    ExpectText(TDW_SQL_TYPE_TIME, 0, TDWTime(13, 45, 30, 5), CLEAN, "13:45:30");
    // One nanosecond cut down to microseconds leaves six zeros. They are still written because the
    // fraction itself is not zero, and the loss is reported.
    ExpectText(TDW_SQL_TYPE_TIME, 6, TDWTime(13, 45, 30, 1), RIGHT_TRUNC, "13:45:30.000000");
    ExpectText(TDW_SQL_TYPE_TIME, 9, TDWTime(1, 2, 3, 123456789), CLEAN, "01:02:03.123456789");
    ExpectText(TDW_SQL_TYPE_TIME, 2, TDWTime(1, 2, 3, 0), CLEAN, "01:02:03");

    // The switches go on one after the other, so the first time value below shows that the
    // timestamp switch does not rule times.
    ConversionUtilities::s_keepZeroTimestampFraction = true;
    ExpectText(TDW_SQL_TYPE_TIMESTAMP, 3, RawStamp(2024, 5, 6, 12, 0, 0, 0), CLEAN, "2024-05-06 12:00:00.000");
    ExpectText(TDW_SQL_TYPE_TIME, 2, TDWTime(1, 2, 3, 0), CLEAN, "01:02:03");
    ConversionUtilities::s_keepZeroTimeFraction = true;
    ExpectText(TDW_SQL_TYPE_TIME, 2, TDWTime(1, 2, 3, 0), CLEAN, "01:02:03.00");
}

TEST_F(SqlToSqlDateTimeTest, AYearTooWideForItsTextRaises)
{
    // Timestamps are not validated: the number formatter refuses the field.
    SqlData& source = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 0);
    // 12345 fits the short field but needs five digits where the text has room for four.
    Put(source, RawStamp(12345, 1, 1, 0, 0, 0, 0));
    // The failure is expected as a raised error, so RaisedKey wraps the conversion and no outcome
    // is compared.
    EXPECT_EQ("NumToStrConvFailed", RaisedKey([&] { Run(source, TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8)); }));
}

TEST_F(SqlToSqlDateTimeTest, ValuesBetweenTheThreeTypes)
{
    SqlData& date = Holder(TDW_SQL_TYPE_DATE);
    Put(date, TDWDate(2024, 5, 6));
    SqlData& stamp = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 9);
    EXPECT_EQ(CLEAN, OutcomeOf(Run(date, stamp)));
    const TDWTimestamp midnight = RawStamp(2024, 5, 6, 0, 0, 0, 0);
    EXPECT_EQ(0, std::memcmp(&midnight, stamp.GetBuffer(), sizeof(TDWTimestamp)));
    EXPECT_EQ(sizeof(TDWTimestamp), stamp.GetConvertedLength());

    SqlData& time = PrecisionHolder(TDW_SQL_TYPE_TIME, 9);
    Put(time, TDWTime(13, 45, 30, 123456789));
    SqlData& milli = PrecisionHolder(TDW_SQL_TYPE_TIME, 3);
    // 123456789 nanoseconds at precision 3 become 123000000. The lower digits turn to zero and the
    // unit stays nanoseconds, so converting that shortened value below is clean.
    EXPECT_EQ(CUT_DOWN, OutcomeOf(Run(time, milli)));
    EXPECT_EQ(123000000u, Get<TDWTime>(milli).Fraction);
    Put(time, TDWTime(13, 45, 30, 123000000));
    EXPECT_EQ(CLEAN, OutcomeOf(Run(time, milli)));

    // A time becomes a timestamp on today's local date.
    Put(time, TDWTime(8, 0, 0, 0));
    const TDWDate before = Today();
    EXPECT_EQ(CLEAN, OutcomeOf(Run(time, stamp)));
    const TDWDate after = Today();
    const TDWTimestamp onToday = Get<TDWTimestamp>(stamp);
    const bool isToday = (onToday.Year == before.Year && onToday.Month == before.Month && onToday.Day == before.Day) ||
                         (onToday.Year == after.Year && onToday.Month == after.Month && onToday.Day == after.Day);
    EXPECT_TRUE(isToday);
    EXPECT_EQ(8, onToday.Hour);
    EXPECT_EQ(0, onToday.Minute);

    SqlData& day = Holder(TDW_SQL_TYPE_DATE);
    Put(stamp, RawStamp(2024, 5, 6, 0, 0, 0, 0));
    EXPECT_EQ(CLEAN, OutcomeOf(Run(stamp, day)));
    // One second past midnight is enough to report a loss, and the date is stored all the same.
    Put(stamp, RawStamp(2024, 5, 6, 0, 0, 1, 0));
    EXPECT_EQ(CUT_DOWN, OutcomeOf(Run(stamp, day)));
    const TDWDate may6 = RawDate(2024, 5, 6);
    EXPECT_EQ(0, std::memcmp(&may6, day.GetBuffer(), sizeof(TDWDate)));

    // A fraction of nines tells cutting from rounding: 01:02:03.999999999 stays 01:02:03 at
    // precision 0 and keeps 999999000 at precision 6.
    Put(stamp, RawStamp(2024, 5, 6, 1, 2, 3, 999999999));
    SqlData& seconds = PrecisionHolder(TDW_SQL_TYPE_TIME, 0);
    EXPECT_EQ(CUT_DOWN, OutcomeOf(Run(stamp, seconds)));
    const TDWTime wholeSeconds(1, 2, 3, 0);
    EXPECT_TRUE(Same(wholeSeconds, Get<TDWTime>(seconds)));
    SqlData& micro = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 6);
    EXPECT_EQ(CUT_DOWN, OutcomeOf(Run(stamp, micro)));
    EXPECT_EQ(999999000u, Get<TDWTimestamp>(micro).Fraction);
}

TEST_F(SqlToSqlDateTimeTest, TextIntoDates)
{
    const TDWDate may6 = RawDate(2024, 5, 6);
    ExpectValue("2024-05-06", TDW_SQL_TYPE_DATE, 0, CLEAN, &may6);
    ExpectValue("{d '2024-05-06'}", TDW_SQL_TYPE_DATE, 0, CLEAN, &may6);
    // A timestamp escape is clean for a date because its time is midnight; the 10:00:00 on the
    // next line is lost and reported.
    ExpectValue("{ts '2024-05-06 00:00:00'}", TDW_SQL_TYPE_DATE, 0, CLEAN, &may6);
    ExpectValue("2024-05-06 10:00:00", TDW_SQL_TYPE_DATE, 0, CUT_DOWN, &may6);
    // The escape letter is case-sensitive: an upper-case D is refused.
    ExpectValue<TDWDate>("{D '2024-05-06'}", TDW_SQL_TYPE_DATE, 0, OUT_INVALID, nullptr);
    ExpectValue<TDWDate>("   ", TDW_SQL_TYPE_DATE, 0, OUT_INVALID, nullptr);
    // A blank before the brace: no escape.
    for (const char* text : {"2024-5-6", "06/05/2024", "10:00:00", "2023-02-29", " {d '2024-05-06'}"})
    {
        // These give BAD_TEXT, unlike the blank text above: a one-digit month, day-first order, a
        // time alone, a day that does not exist and an escape after a blank.
        ExpectValue<TDWDate>(text, TDW_SQL_TYPE_DATE, 0, BAD_TEXT, nullptr);
    }
}

TEST_F(SqlToSqlDateTimeTest, TextIntoTimes)
{
    const TDWTime ten(10, 0, 0, 0);
    ExpectValue("10:00:00", TDW_SQL_TYPE_TIME, 0, CLEAN, &ten);
    // Blanks before the brace are accepted for a time target, whereas a date target refuses them.
    ExpectValue("   {t '10:00:00'}", TDW_SQL_TYPE_TIME, 0, CLEAN, &ten);
    // The date part is dropped without a report, while a date target reports the time it drops.
    ExpectValue("2024-05-06 10:00:00", TDW_SQL_TYPE_TIME, 0, CLEAN, &ten);
    // Seconds may run past 59, which leaves room for leap seconds.
    const TDWTime leap(23, 59, 61, 0);
    ExpectValue("23:59:61", TDW_SQL_TYPE_TIME, 0, CLEAN, &leap);
    const TDWTime hundredths(10, 0, 0, 120000000);
    ExpectValue("10:00:00.1234", TDW_SQL_TYPE_TIME, 2, CUT_DOWN, &hundredths);
    // The cut digits are zeros, so nothing is lost; in the line above, 34 is cut off and reported.
    ExpectValue("10:00:00.1200", TDW_SQL_TYPE_TIME, 2, CLEAN, &hundredths);
    for (const char* text : {"2024-05-06", "24:00:00", "", "{T '10:00:00'}"})
    {
        // The upper-case escape is BAD_TEXT here but OUT_INVALID for a date target, so the lists
        // cannot be shared.
        ExpectValue<TDWTime>(text, TDW_SQL_TYPE_TIME, 0, BAD_TEXT, nullptr);
    }
}

TEST_F(SqlToSqlDateTimeTest, TextIntoTimestamps)
{
    const TDWTimestamp midnight = RawStamp(2024, 5, 6, 0, 0, 0, 0);
    ExpectValue("2024-05-06", TDW_SQL_TYPE_TIMESTAMP, 0, CLEAN, &midnight);
    const TDWTimestamp cut = RawStamp(2024, 5, 6, 1, 2, 3, 123000000);
    ExpectValue("2024-05-06 01:02:03.123456", TDW_SQL_TYPE_TIMESTAMP, 3, CUT_DOWN, &cut);
    // A blank has to separate date and time; the letter T is refused.
    ExpectValue<TDWTimestamp>("2024-05-06T10:00:00", TDW_SQL_TYPE_TIMESTAMP, 0, BAD_TEXT, nullptr);
    ExpectValue<TDWTimestamp>(" ", TDW_SQL_TYPE_TIMESTAMP, 0, OUT_INVALID, nullptr);

    SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    PutBytes(source, "10:00:00");
    SqlData& target = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 0);
    const TDWDate before = Today();
    EXPECT_EQ(CLEAN, OutcomeOf(Run(source, target)));
    const TDWTimestamp stamp = Get<TDWTimestamp>(target);
    EXPECT_EQ(10, stamp.Hour);
    // A time alone takes the current date, so the day is compared with the one read before the
    // conversion and the one read after it.
    EXPECT_TRUE(stamp.Day == before.Day || stamp.Day == Today().Day);

    // A wide character beyond one byte is no part of a date.
    SqlData& wide = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    // Dropping two bytes removes the first "2", and the bytes 00 20 append the single character
    // U+2000, which keeps ten characters. The length 2 is needed because the literal starts with a
    // zero byte.
    PutBytes(wide, Encode("2024-05-06", ENC_UTF_16LE).substr(2) + std::string("\x00\x20", 2));
    EXPECT_EQ(BAD_TEXT, OutcomeOf(Run(wide, PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 0))));
}

TEST_F(SqlToSqlDateTimeTest, TimestampsComeBackFromTheirText)
{
    // The fractions are whole milliseconds, so precision 3 loses nothing, and years 1 and 9999 try
    // the ends of the four-digit range.
    const TDWTimestamp stamps[] = {RawStamp(2024, 5, 6, 12, 34, 56, 789000000), RawStamp(1, 1, 1, 0, 0, 0, 0),
                                   RawStamp(9999, 12, 31, 23, 59, 59, 999000000)};
    for (const TDWTimestamp& stamp : stamps)
    {
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            SqlData& source = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 3);
            Put(source, stamp);
            SqlData& text = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR, encoding);
            EXPECT_EQ(CLEAN, OutcomeOf(Run(source, text)));
            SqlData& back = PrecisionHolder(TDW_SQL_TYPE_TIMESTAMP, 3);
            EXPECT_EQ(CLEAN, OutcomeOf(Run(text, back)));
            EXPECT_EQ(0, std::memcmp(&stamp, back.GetBuffer(), sizeof(TDWTimestamp))) << encoding;
        }
    }
}

} // namespace
