// Dates, times and timestamps in both directions: results into the ODBC
// structures, text and raw images; parameters from the structures into SQL
// values and text. The zero-fraction switches stay off here (their own
// program turns them on).

#include "approx_num_text_testing.h"
#include "sql_to_c_cell_testing.h"

#include "Support/TypedDataWrapper/Conversions/DateTimeCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>
#include <string>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// Runs one value at a time through the date, time and timestamp converters and compares what comes
// out with literal expectations. Results go through RunCell or CellRunner and parameters through
// RunCToSql; each hands back a CellOutcome with the bytes, the length word and an outcome string,
// which is empty for a conversion without a diagnostic and otherwise starts with the SQLSTATE. The
// small builders and precision setters feed the tables of cases. Lost digits in a result end in a
// warning, while a parameter that would lose data is refused. The last test builds its converters
// through SqlConverterFactory instead.
TDWDate Date(short in_year, unsigned short in_month, unsigned short in_day)
{
    return DateTimeTypesConversion::MakeDate(in_year, in_month, in_day);
}

TDWTime Time(unsigned short in_hour, unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    return DateTimeTypesConversion::MakeTime(in_hour, in_minute, in_second, in_fraction);
}

TDWTimestamp Stamp(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                   unsigned short in_minute, unsigned short in_second, unsigned int in_fraction)
{
    return TDWTimestamp(Date(in_year, in_month, in_day), Time(in_hour, in_minute, in_second, in_fraction));
}

// Sets the SQL type's fractional-seconds precision.
std::function<void(CellMetadata&)> SqlPrecision(int16_t in_precision)
{
    // The precision is captured by value because the returned function runs after this call has
    // ended.
    return [in_precision](CellMetadata& io_meta) { io_meta.Sql().SetPrecision(in_precision); };
}

// The counterpart for the C side of the cell. It matters where the converter takes its digit count
// from the C type: a time read into a timestamp structure and a timestamp parameter written as
// text.
std::function<void(CellMetadata&)> CPrecision(int16_t in_precision)
{
    return [in_precision](CellMetadata& io_meta) { io_meta.C().SetPrecision(in_precision); };
}

// Folds "nothing was written" into the text, so one table column can expect either a string or
// "<untouched>". The check comes first, so Text() is not called on a buffer that was left alone.
std::string NarrowOf(const CellOutcome& in_out)
{
    return Untouched(in_out) ? "<untouched>" : in_out.Text();
}

// ---- Results as text ---------------------------------------------------------

TEST(DateTimeSqlToCTest, DatesAsText)
{
    const struct
    {
        TDWDate date;
        // The buffer counts the terminator: "2024-02-29" has 10 characters and needs 11, and a
        // year before 0 adds a sign and needs 12. A date is never shortened, so one byte less
        // means refusal.
        int64_t buffer;
        const char* text;
        // The length of the whole text without its terminator, reported even when the buffer is
        // refused. With no buffer at all the first date still reports 10.
        int64_t length;
        const char* outcome;
    } cases[] = {
        {Date(2024, 2, 29), 11, "2024-02-29", 10, ""},
        {Date(2024, 2, 29), 10, "<untouched>", 10, "22003 invalid"},
        {Date(2024, 2, 29), 0, "<untouched>", 10, "22003 invalid"},
        {Date(-44, 3, 15), 12, "-0044-03-15", 11, ""},
        {Date(-44, 3, 15), 11, "<untouched>", 11, "22003 invalid"},
        {Date(9999, 12, 31), 11, "9999-12-31", 10, ""},
        {Date(2023, 2, 29), 11, "<untouched>", 11, "22008"},
        {Date(0, 1, 1), 11, "<untouched>", 11, "22008"},
        {Date(2024, 13, 1), 11, "<untouched>", 11, "22008"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.date.Year) + "-" + std::to_string(c.date.Month) + "-" +
                     std::to_string(c.date.Day) + " into " + std::to_string(c.buffer));
        // One byte more than the length word: nothing is written past it.
        const CellOutcome out = RunCell<TDW_SQL_TYPE_DATE, TDW_C_CHAR>(c.date, c.buffer + 1, c.buffer);
        EXPECT_EQ(c.text, NarrowOf(out));
        EXPECT_EQ(c.outcome, out.outcome);
        // The length word is not compared for an invalid date, so the 11 in those rows is only a
        // filler.
        if (std::string("22008") != c.outcome)
        {
            EXPECT_EQ(c.length, out.length);
        }
    }
}

// The part up to the seconds must fit whole; behind it, digits may go. When there is a fraction to
// show, the point and the terminator need room as well, so the smallest buffer is 10: 8
// characters, the point, the terminator. Without a fraction 9 is enough.
TEST(DateTimeSqlToCTest, TimesAsTextCutOnlyFractionDigits)
{
    // The fraction counts nanoseconds, so its nine decimal digits are the nine places behind the
    // point.
    const TDWTime time = Time(12, 34, 56, 123456789);
    const struct
    {
        TDWTime time;
        int16_t precision;
        int64_t buffer;
        const char* text;
        // The length of the uncut text at the given precision. At precision 3 it stays 12 for a
        // buffer of 10, although only the 8 characters of "12:34:56" arrive; a caller can see from
        // it how much room was missing.
        int64_t length;
        // 01004 is expected when a digit other than zero is lost at a precision above 0. Cutting
        // .120 to .12 stays silent, and so does precision 0, which shows no fraction at all.
        const char* outcome;
    } cases[] = {
        // Digits beyond the precision are dropped too.
        {time, 3, 20, "12:34:56.123", 12, "01004"},
        {time, 9, 20, "12:34:56.123456789", 18, ""},
        {time, 9, 18, "12:34:56.12345678", 18, "01004"},
        {time, 3, 12, "12:34:56.12", 12, "01004"},
        {time, 3, 10, "12:34:56", 12, "01004"},
        {time, 3, 9, "<untouched>", 12, "22003 invalid"},
        {Time(12, 34, 56, 120000000), 3, 12, "12:34:56.12", 12, ""},
        {Time(12, 34, 56, 0), 6, 9, "12:34:56", 8, ""},
        {Time(12, 34, 56, 0), 6, 8, "<untouched>", 8, "22003 invalid"},
        {Time(12, 34, 56, 500000000), 0, 9, "12:34:56", 8, ""},
        // Not validated: written as it is.
        {Time(25, 0, 61, 0), 0, 9, "25:00:61", 8, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("precision " + std::to_string(c.precision) + " into " + std::to_string(c.buffer));
        // The runner gets one byte more than the length it announces, so a write past the
        // announced end can be noticed.
        const CellOutcome out =
            CellRunner<TDW_SQL_TYPE_TIME, TDW_C_CHAR>(SqlPrecision(c.precision)).Run(c.time, c.buffer + 1, c.buffer);
        EXPECT_EQ(c.text, NarrowOf(out));
        EXPECT_EQ(c.length, out.length);
        EXPECT_EQ(c.outcome, out.outcome);
    }
}

TEST(DateTimeSqlToCTest, TimestampsAsTextCutOnlyFractionDigits)
{
    // At precision 3 this reads .500. A buffer of 22 leaves 21 characters and cuts it to .5, which
    // loses only zeros and gives no warning; a buffer of 21 has room for the point but no digit,
    // so the 5 is lost and 01004 follows.
    const TDWTimestamp half = Stamp(2024, 1, 2, 3, 4, 5, 500000000);
    const struct
    {
        TDWTimestamp value;
        int16_t precision;
        // A positive year takes 19 characters up to the seconds, so 20 bytes do without a fraction
        // and 21 are the least with one. The sign of a negative year moves both limits up by one,
        // to 21 and 22.
        int64_t buffer;
        const char* text;
        // Made up of date, space, time, point and digits: 10 + 1 + 8 + 1 + 3 = 23 for precision 3,
        // and 11 + 1 + 8 + 1 + 1 = 22 for the year -44 at precision 1.
        int64_t length;
        const char* outcome;
    } cases[] = {
        {half, 3, 24, "2024-01-02 03:04:05.500", 23, ""},
        {half, 3, 22, "2024-01-02 03:04:05.5", 23, ""},
        {half, 3, 21, "2024-01-02 03:04:05", 23, "01004"},
        {half, 3, 20, "<untouched>", 23, "22003 invalid"},
        {half, 0, 20, "2024-01-02 03:04:05", 19, ""},
        {Stamp(2024, 1, 2, 3, 4, 5, 0), 6, 20, "2024-01-02 03:04:05", 19, ""},
        {Stamp(2024, 1, 2, 3, 4, 5, 0), 6, 19, "<untouched>", 19, "22003 invalid"},
        {Stamp(2024, 1, 2, 3, 4, 5, 123456789), 6, 40, "2024-01-02 03:04:05.123456", 26, "01004"},
        {Stamp(-44, 3, 15, 23, 59, 59, 100000000), 1, 23, "-0044-03-15 23:59:59.1", 22, ""},
        {Stamp(-44, 3, 15, 23, 59, 59, 100000000), 1, 22, "-0044-03-15 23:59:59", 22, "01004"},
        {Stamp(-44, 3, 15, 23, 59, 59, 100000000), 1, 21, "<untouched>", 22, "22003 invalid"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("precision " + std::to_string(c.precision) + " into " + std::to_string(c.buffer));
        const CellOutcome out = CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(SqlPrecision(c.precision))
                                    .Run(c.value, c.buffer + 1, c.buffer);
        EXPECT_EQ(c.text, NarrowOf(out));
        EXPECT_EQ(c.length, out.length);
        EXPECT_EQ(c.outcome, out.outcome);
    }
}

// Wide text: every character in one code unit, the length in bytes, the
// same cut rules counted in code units.
TEST(DateTimeSqlToCTest, WideTextInUtf16AndUtf32)
{
    PlatformForConversions platform;
    for (EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        // The encoding is shared by the whole process. It is switched only while the three runners
        // are built and put back before the first Run, so the expectations below hold only if a
        // runner keeps the encoding it was built under. Building a runner after the restore would
        // test the wrong encoding.
        const EncodingType before = tavro_wstring::s_driverManagerEncoding.exchange(encoding);
        // 2 bytes for UTF-16 and 4 for UTF-32. The sizes below are multiples of it, so the same
        // lines serve both encodings.
        const int64_t u = EncodingInfo::GetNumBytesInCodeUnit(encoding);
        CellRunner<TDW_SQL_TYPE_DATE, TDW_C_WCHAR> date;
        CellRunner<TDW_SQL_TYPE_TIME, TDW_C_WCHAR> time(SqlPrecision(3));
        CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR> stamp(SqlPrecision(3));
        tavro_wstring::s_driverManagerEncoding = before;

        // Ten characters and the terminator fill 11 units, that is 22 or 44 bytes, while the
        // length word leaves the terminator out and gives 20 or 40.
        const CellOutcome d = date.Run(Date(2024, 2, 29), 11 * u, 11 * u);
        EXPECT_EQ(10 * u, d.length);
        EXPECT_EQ("", d.outcome);
        EXPECT_EQ("2024-02-29", ReadWide(d.bytes, 11 * u, true, u));
        // One byte short costs a whole unit: 21 bytes hold only ten UTF-16 units, which leaves no
        // place for the terminator.
        EXPECT_EQ("22003 invalid", date.Run(Date(2024, 2, 29), 11 * u - 1, 11 * u - 1).outcome);
        EXPECT_EQ("22008", date.Run(Date(2023, 2, 29), 11 * u, 11 * u).outcome);

        // The full text "12:34:56.123" has 12 characters, but 12 units include the terminator, so
        // the last digit goes. The length still reports all 12.
        const CellOutcome t = time.Run(Time(12, 34, 56, 123000000), 12 * u, 12 * u);
        EXPECT_EQ(12 * u, t.length);
        EXPECT_EQ("01004", t.outcome);
        EXPECT_EQ("12:34:56.12", ReadWide(t.bytes, 12 * u, true, u));
        // Less than ten whole units remain, which is below the least room for a time with a
        // fraction.
        EXPECT_EQ("22003 invalid", time.Run(Time(12, 34, 56, 123000000), 10 * u - 1, 10 * u - 1).outcome);

        const CellOutcome s = stamp.Run(Stamp(2024, 1, 2, 3, 4, 5, 500000000), 24 * u, 24 * u);
        EXPECT_EQ(23 * u, s.length);
        EXPECT_EQ("2024-01-02 03:04:05.500", ReadWide(s.bytes, 24 * u, true, u));
        // Here the cut drops the 6 of .560, a digit that counts, so the warning appears where .500
        // would give none.
        const CellOutcome cut = stamp.Run(Stamp(2024, 1, 2, 3, 4, 5, 560000000), 22 * u, 22 * u);
        EXPECT_EQ("2024-01-02 03:04:05.5", ReadWide(cut.bytes, 22 * u, true, u));
        EXPECT_EQ("01004", cut.outcome);
    }
}

// ---- Results as structures and images ------------------------------------------

TEST(DateTimeSqlToCTest, DateTargets)
{
    // Three 16-bit fields make 6 bytes. The negative year has to survive as a signed number.
    const CellOutcome date = RunCell<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>(Date(-44, 3, 15));
    EXPECT_EQ(6, date.length);
    EXPECT_EQ(-44, date.As<SQL_DATE_STRUCT>().year);
    EXPECT_EQ(15, date.As<SQL_DATE_STRUCT>().day);

    const CellOutcome midnight = RunCell<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>(Date(2024, 2, 29));
    const SQL_TIMESTAMP_STRUCT stamp = midnight.As<SQL_TIMESTAMP_STRUCT>();
    EXPECT_EQ(16, midnight.length);
    EXPECT_EQ(2024, stamp.year);
    EXPECT_EQ(29, stamp.day);
    // The fields are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(0, stamp.hour + stamp.minute + stamp.second);
    EXPECT_EQ(0u, stamp.fraction);

    // The date structure has no place for the time of day, so the loss is reported, but the date
    // itself is still delivered.
    const CellOutcome dateOfStamp =
        RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>(Stamp(2024, 1, 2, 3, 4, 5, 500000000));
    EXPECT_EQ("01S07 down", dateOfStamp.outcome);
    EXPECT_EQ(2, dateOfStamp.As<SQL_DATE_STRUCT>().day);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the template arguments.
    EXPECT_EQ("", (RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>(Stamp(2024, 1, 2, 0, 0, 0, 0)).outcome));
    // One nanosecond after midnight is already enough for the warning.
    EXPECT_EQ("01S07 down",
              (RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>(Stamp(2024, 1, 2, 0, 0, 0, 1)).outcome));
}

TEST(DateTimeSqlToCTest, TimeTargets)
{
    const CellOutcome time = RunCell<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>(Time(23, 59, 61, 0));
    EXPECT_EQ("", time.outcome) << "second 61 is a leap second";
    EXPECT_EQ(61, time.As<SQL_TIME_STRUCT>().second);
    EXPECT_EQ(6, time.length);
    // The time structure has no fraction field, so even 4 nanoseconds count as cut off.
    EXPECT_EQ("01S07 down", (RunCell<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>(Time(1, 2, 3, 4)).outcome));
    // Minute 60 and second 62 are the first values past their ranges. The same fields are written
    // without complaint when the target is text, so the check belongs to the structure target.
    for (const TDWTime& bad : {Time(25, 0, 0, 0), Time(0, 60, 0, 0), Time(0, 0, 62, 0)})
    {
        const CellOutcome out = RunCell<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>(bad);
        EXPECT_EQ("22008", out.outcome);
        EXPECT_TRUE(Untouched(out));
    }
    const CellOutcome timeOfStamp =
        RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>(Stamp(2024, 1, 2, 3, 4, 5, 500000000));
    EXPECT_EQ("01S07 down", timeOfStamp.outcome);
    // The half second is dropped, not rounded up, so second 5 stays.
    EXPECT_EQ(5, timeOfStamp.As<SQL_TIME_STRUCT>().second);
}

TEST(DateTimeSqlToCTest, TimestampTargetsCutTheFractionToThePrecision)
{
    const TDWTimestamp value = Stamp(2024, 1, 2, 3, 4, 5, 123456789);
    const struct
    {
        int16_t precision;
        // The fraction keeps its unit of nanoseconds and loses the digits behind the precision:
        // 123456789 becomes 123456000 at precision 6. Rounding would give 123457000 instead.
        unsigned int fraction;
        const char* outcome;
    } cases[] = {{9, 123456789, ""}, {6, 123456000, "01S07 down"}, {3, 123000000, "01S07 down"}, {0, 0, "01S07 down"}};
    for (const auto& c : cases)
    {
        const CellOutcome out =
            CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>(SqlPrecision(c.precision)).Run(value);
        EXPECT_EQ(c.outcome, out.outcome) << c.precision;
        EXPECT_EQ(c.fraction, out.As<SQL_TIMESTAMP_STRUCT>().fraction) << c.precision;
        EXPECT_EQ(16, out.length);
    }
    // Timestamp to timestamp does no range check: 29 February 2023 at hour 25 comes out unchanged.
    // Precision 0 does not warn either, because the fraction is already 0.
    const CellOutcome invalid = CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>(SqlPrecision(0))
                                    .Run(Stamp(2023, 2, 29, 25, 0, 0, 0));
    EXPECT_EQ("", invalid.outcome) << "copied as it is";
    EXPECT_EQ(25, invalid.As<SQL_TIMESTAMP_STRUCT>().hour);
}

TEST(DateTimeSqlToCTest, TimesBecomeTimestampsOfToday)
{
    // Gives the local calendar date without leading zeros, the same form in which the written
    // structure is put together below. tm_year counts from 1900 and tm_mon from 0, hence the two
    // additions.
    const auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
               std::to_string(local.tm_mday);
    };
    // For this pair of types the digit count is set on the C side, unlike in the timestamp test
    // above.
    CellRunner<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP> runner(CPrecision(3));
    // The date is read before and after the conversion, because midnight may pass in between;
    // either day is then correct.
    const std::string before = today();
    const CellOutcome out = runner.Run(Time(12, 34, 56, 123456789));
    const std::string after = today();
    const SQL_TIMESTAMP_STRUCT stamp = out.As<SQL_TIMESTAMP_STRUCT>();
    const std::string written =
        std::to_string(stamp.year) + "-" + std::to_string(stamp.month) + "-" + std::to_string(stamp.day);
    EXPECT_TRUE(written == before || written == after) << written;
    EXPECT_EQ(12, stamp.hour);
    EXPECT_EQ(56, stamp.second);
    // Three digits are left of 123456789, which makes 123000000 nanoseconds and causes the warning
    // checked next.
    EXPECT_EQ(123000000u, stamp.fraction);
    EXPECT_EQ("01S07 down", out.outcome);
    EXPECT_EQ(16, out.length);

    EXPECT_EQ("", (CellRunner<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>(CPrecision(12)).Run(Time(1, 2, 3, 1)).outcome))
        << "a precision above 9 counts as 9";
    const CellOutcome bad = runner.Run(Time(25, 0, 0, 0));
    EXPECT_EQ("22008", bad.outcome);
    EXPECT_TRUE(Untouched(bad));
}

TEST(DateTimeSqlToCTest, BinaryImages)
{
    // The binary cases state the buffer size twice, once in the C metadata and once to Run. Both
    // must agree for a case to mean what it says.
    const auto bufferOf = [](uint64_t in_length) {
        return [in_length](CellMetadata& io_meta) { io_meta.C().SetOctetLength(in_length); };
    };
    const TDWTime time = Time(12, 34, 56, 123456789);
    // The image is packed: three 2-byte fields and a 4-byte fraction make 10 bytes with no gap.
    const CellOutcome image = CellRunner<TDW_SQL_TYPE_TIME, TDW_C_BINARY>(bufferOf(10)).Run(time, 10);
    EXPECT_EQ(10, image.length);
    EXPECT_EQ("", image.outcome);
    unsigned short fields[3];
    unsigned int fraction;
    std::memcpy(fields, image.bytes.data(), 6);
    // The fraction starts at offset 6, which is not a multiple of 4, so it is copied out and not
    // read through a pointer.
    std::memcpy(&fraction, image.bytes.data() + 6, 4);
    EXPECT_EQ(12, fields[0]);
    EXPECT_EQ(34, fields[1]);
    EXPECT_EQ(56, fields[2]);
    EXPECT_EQ(123456789u, fraction);
    // An image is written whole or not at all. The length word then holds the buffer's 9 bytes and
    // not the 10 that would be needed, which differs from the text conversions.
    const CellOutcome shortTime = CellRunner<TDW_SQL_TYPE_TIME, TDW_C_BINARY>(bufferOf(9)).Run(time, 9);
    EXPECT_EQ(9, shortTime.length);
    EXPECT_EQ("22003 invalid", shortTime.outcome);
    EXPECT_TRUE(Untouched(shortTime));

    // A larger buffer does not change the length: 6 of the 8 bytes are used.
    const CellOutcome date = CellRunner<TDW_SQL_TYPE_DATE, TDW_C_BINARY>(bufferOf(8)).Run(Date(2024, 2, 29), 8);
    EXPECT_EQ(6, date.length);
    EXPECT_EQ(29, date.As<SQL_DATE_STRUCT>().day);
    EXPECT_EQ("22003 invalid",
              (CellRunner<TDW_SQL_TYPE_DATE, TDW_C_BINARY>(bufferOf(5)).Run(Date(2024, 2, 29), 5).outcome));
    const TDWTimestamp stampValue = Stamp(2024, 1, 2, 3, 4, 5, 6);
    const CellOutcome stamp = CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY>(bufferOf(16)).Run(stampValue, 16);
    EXPECT_EQ(16, stamp.length);
    EXPECT_EQ(6u, stamp.As<SQL_TIMESTAMP_STRUCT>().fraction);
    const CellOutcome shortStamp =
        CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY>(bufferOf(15)).Run(stampValue, 15);
    EXPECT_EQ(15, shortStamp.length);
    EXPECT_EQ("22003 invalid", shortStamp.outcome);
}

// ---- Parameters ------------------------------------------------------------------

TEST(DateTimeCToSqlTest, DatesAreValidatedBeforeTheyAreWritten)
{
    const SQL_DATE_STRUCT leap{2024, 2, 29};
    const CellOutcome date = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE>(leap, sizeof(TDWDate));
    EXPECT_EQ("", date.outcome);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWDate)), date.length);
    EXPECT_TRUE(Date(2024, 2, 29) == date.As<TDWDate>());
    // A date turned into a timestamp gets midnight and a zero fraction.
    const CellOutcome stamp = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>(leap, sizeof(TDWTimestamp));
    EXPECT_TRUE(Stamp(2024, 2, 29, 0, 0, 0, 0) == stamp.As<TDWTimestamp>());

    // One case each for a month out of range, a leap day in a common year, the year 0 and a day
    // too many for its month.
    for (const SQL_DATE_STRUCT& bad : {SQL_DATE_STRUCT{2024, 13, 1}, SQL_DATE_STRUCT{2023, 2, 29},
                                       SQL_DATE_STRUCT{0, 1, 1}, SQL_DATE_STRUCT{2024, 4, 31}})
    {
        SCOPED_TRACE(std::to_string(bad.year) + "-" + std::to_string(bad.month) + "-" + std::to_string(bad.day));
        const CellOutcome intoDate = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_TYPE_DATE>(bad, sizeof(TDWDate));
        EXPECT_EQ("22008", intoDate.outcome);
        EXPECT_TRUE(Untouched(intoDate));
        const CellOutcome intoStamp = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>(bad, sizeof(TDWTimestamp));
        EXPECT_EQ("22008", intoStamp.outcome);
        EXPECT_TRUE(Untouched(intoStamp));
        // 20 characters are more than any of these dates needs, so the refusal comes from the date
        // and not from the room.
        EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_VARCHAR>(bad, 20).outcome));
    }
}

TEST(DateTimeCToSqlTest, DatesAsText)
{
    // Text for the SQL side has no terminator, so the 11 characters fit a capacity of exactly 11.
    // As a result the same text needs a buffer of 12.
    const CellOutcome text = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_VARCHAR>(SQL_DATE_STRUCT{-44, 3, 15}, 11);
    EXPECT_EQ(11, text.length);
    EXPECT_EQ("-0044-03-15", std::string(text.bytes.begin(), text.bytes.end()));
    const CellOutcome exact = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_CHAR>(SQL_DATE_STRUCT{2024, 2, 29}, 10);
    EXPECT_EQ("2024-02-29", std::string(exact.bytes.begin(), exact.bytes.end()));
    // One character short is refused as a whole, with nothing written.
    const CellOutcome tooShort = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_CHAR>(SQL_DATE_STRUCT{2024, 2, 29}, 9);
    EXPECT_EQ("22003 invalid", tooShort.outcome);
    EXPECT_TRUE(Untouched(tooShort));

    PlatformForConversions platform;
    const auto utf16 = [](CellMetadata& io_meta) { io_meta.Sql().SetEncoding(ENC_UTF_16LE); };
    // The capacity of wide text is given in bytes: ten UTF-16 units take 20, and 19 are refused
    // below.
    const CellOutcome wide = RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_WVARCHAR>(SQL_DATE_STRUCT{2024, 2, 29}, 20, utf16);
    EXPECT_EQ(20, wide.length);
    EXPECT_EQ("2024-02-29", ReadWide(wide.bytes, 20, false, 2));
    EXPECT_EQ("22003 invalid",
              (RunCToSql<TDW_C_TYPE_DATE, TDW_SQL_WCHAR>(SQL_DATE_STRUCT{2024, 2, 29}, 19, utf16).outcome));
}

TEST(DateTimeCToSqlTest, TimesIntoTimesTimestampsAndText)
{
    // Second 61 is accepted for parameters too, while hour 24 and second 62 are refused in the
    // next checks.
    const CellOutcome time = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME>(SQL_TIME_STRUCT{23, 59, 61}, 12);
    EXPECT_EQ("", time.outcome);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWTime)), time.length);
    EXPECT_TRUE(Time(23, 59, 61, 0) == time.As<TDWTime>());
    EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIME>(SQL_TIME_STRUCT{24, 0, 0}, 12).outcome));
    EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>(SQL_TIME_STRUCT{0, 0, 62}, 16).outcome));

    // As there is no date in the source, the current one is filled in. Reading it on both sides of
    // the call covers a change of day.
    const TDWDate before = DateTimeTypesConversion::GetCurrentDate();
    const CellOutcome stamp = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>(SQL_TIME_STRUCT{1, 2, 3}, 16);
    const TDWDate after = DateTimeTypesConversion::GetCurrentDate();
    const TDWTimestamp written = stamp.As<TDWTimestamp>();
    EXPECT_TRUE(written.GetDate() == before || written.GetDate() == after);
    EXPECT_TRUE(Time(1, 2, 3, 0) == written.GetTime());

    const CellOutcome text = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(SQL_TIME_STRUCT{1, 2, 3}, 20);
    EXPECT_EQ(8, text.length);
    // Only the first 8 bytes are compared, because the capacity is 20 and the length says that the
    // text ends there.
    EXPECT_EQ("01:02:03", std::string(text.bytes.begin(), text.bytes.begin() + 8));
    const CellOutcome tooShort = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(SQL_TIME_STRUCT{1, 2, 3}, 7);
    EXPECT_EQ("22003 invalid", tooShort.outcome);
    EXPECT_TRUE(Untouched(tooShort));
    // Parameters are checked before they become text, so minute 60 fails here, whereas the result
    // direction writes such a time as it is.
    EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(SQL_TIME_STRUCT{1, 60, 3}, 20).outcome));
}

TEST(DateTimeCToSqlTest, TimestampsIntoDatesAndTimes)
{
    // Only a timestamp at exactly midnight becomes a date. One second more is an error here, where
    // the result direction cuts the time and warns.
    const SQL_TIMESTAMP_STRUCT midnight{2024, 1, 2, 0, 0, 0, 0};
    const CellOutcome date = RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>(midnight, sizeof(TDWDate));
    EXPECT_EQ("", date.outcome);
    EXPECT_TRUE(Date(2024, 1, 2) == date.As<TDWDate>());
    EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 0, 0, 1, 0},
                                                                            sizeof(TDWDate))
                            .outcome));
    // The time is midnight, so this refusal can only come from the day, 30 February.
    EXPECT_EQ("22008", (RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>(SQL_TIMESTAMP_STRUCT{2024, 2, 30, 0, 0, 0, 0},
                                                                            sizeof(TDWDate))
                            .outcome));

    const SQL_TIMESTAMP_STRUCT withFraction{2024, 1, 2, 3, 4, 5, 123000000};
    const CellOutcome time =
        RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>(withFraction, sizeof(TDWTime), SqlPrecision(3));
    EXPECT_EQ("", time.outcome);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWTime)), time.length);
    EXPECT_TRUE(Time(3, 4, 5, 123000000) == time.As<TDWTime>());
    // .123 needs three places. With two, the 3 would be lost, and the value is refused instead of
    // cut to .12.
    const CellOutcome tooFine =
        RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>(withFraction, sizeof(TDWTime), SqlPrecision(2));
    EXPECT_EQ("22008", tooFine.outcome);
    EXPECT_TRUE(Untouched(tooFine));
}

TEST(DateTimeCToSqlTest, TimestampsKeepTheirFractionOrAreRefused)
{
    const struct
    {
        SQL_TIMESTAMP_STRUCT value;
        // Says how many digits the column keeps, and anything finer must be zero. At precision 6
        // the unit is 1000 nanoseconds: 123000 is 123 whole units and passes, while 1500 leaves a
        // rest of 500 and fails. At precision 9 the same 1500 passes.
        int16_t precision;
        const char* outcome;
    } cases[] = {
        {{2024, 1, 2, 3, 4, 5, 1500}, 6, "22008"},
        {{2024, 1, 2, 3, 4, 5, 1500}, 9, ""},
        {{2024, 1, 2, 3, 4, 5, 123000}, 6, ""},
        {{2024, 2, 29, 23, 59, 61, 0}, 0, ""},
        {{2023, 2, 29, 0, 0, 0, 0}, 6, "22008"},
        {{2024, 1, 2, 24, 0, 0, 0}, 6, "22008"},
        {{2024, 1, 2, 0, 0, 0, 1000000000}, 9, "22008"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value.fraction) + " at precision " + std::to_string(c.precision));
        const CellOutcome out = RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>(c.value, sizeof(TDWTimestamp),
                                                                                        SqlPrecision(c.precision));
        EXPECT_EQ(c.outcome, out.outcome);
        // The length word is 16 in the refused rows as well, so it does not tell success from
        // failure.
        EXPECT_EQ(16, out.length);
        // The accepted values must arrive with the fraction and the second unchanged, which
        // includes second 61.
        if (std::string("") == c.outcome)
        {
            EXPECT_EQ(c.value.fraction, out.As<TDWTimestamp>().Fraction);
            EXPECT_EQ(c.value.second, out.As<TDWTimestamp>().Second);
        }
        else
        {
            EXPECT_TRUE(Untouched(out));
        }
    }
}

TEST(DateTimeCToSqlTest, TimestampsAsText)
{
    const SQL_TIMESTAMP_STRUCT value{2024, 1, 2, 3, 4, 5, 123400000};
    const struct
    {
        SQL_TIMESTAMP_STRUCT value;
        // The number of digits written, padded with zeros: .1234 becomes .123400 at precision 6. A
        // precision below the digits in use, such as 3, is refused. A zero fraction is left out
        // together with its point.
        int16_t precision;
        // Room in characters without a terminator. 19 + 1 + 4 = 24 just fits at precision 4, and
        // 23 gives 22001, since parameter text is not shortened even when only fraction digits are
        // missing.
        int64_t capacity;
        const char* text;
        const char* outcome;
    } cases[] = {
        {value, 3, 40, "<untouched>", "22015 fractional precision"},
        {value, 4, 40, "2024-01-02 03:04:05.1234", ""},
        {value, 6, 40, "2024-01-02 03:04:05.123400", ""},
        {value, 9, 40, "2024-01-02 03:04:05.123400000", ""},
        {value, 4, 24, "2024-01-02 03:04:05.1234", ""},
        {value, 4, 23, "<untouched>", "22001"},
        // A fraction into a column without fraction digits would be lost.
        {{2024, 1, 2, 3, 4, 5, 5}, 0, 40, "<untouched>", "22015 fractional precision"},
        {{2024, 1, 2, 3, 4, 5, 0}, 6, 40, "2024-01-02 03:04:05", ""},
        {{-44, 3, 15, 0, 0, 0, 0}, 0, 20, "-0044-03-15 00:00:00", ""},
        {{-44, 3, 15, 0, 0, 0, 0}, 0, 19, "<untouched>", "22001"},
        {{2024, 13, 2, 3, 4, 5, 0}, 0, 40, "<untouched>", "22008"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at precision " + std::to_string(c.precision));
        const CellOutcome out = RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_VARCHAR>(c.value, c.capacity, CPrecision(c.precision));
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(c.text, NarrowOf(out));
        // The length is compared only where text was written.
        if (std::string("") == c.outcome)
        {
            EXPECT_EQ(static_cast<int64_t>(std::string(c.text).size()), out.length);
        }
    }

    PlatformForConversions platform;
    const auto utf32 = [](CellMetadata& io_meta) {
        io_meta.Sql().SetEncoding(ENC_UTF_32LE);
        io_meta.C().SetPrecision(1);
    };
    const SQL_TIMESTAMP_STRUCT tenth{2024, 1, 2, 3, 4, 5, 100000000};
    // 21 characters of 4 bytes each fill the 84 bytes exactly; one byte less is refused.
    const CellOutcome wide = RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_WCHAR>(tenth, 21 * 4, utf32);
    EXPECT_EQ("", wide.outcome);
    EXPECT_EQ(21 * 4, wide.length);
    EXPECT_EQ("2024-01-02 03:04:05.1", ReadWide(wide.bytes, 21 * 4, false, 4));
    EXPECT_EQ("22001", (RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_WCHAR>(tenth, 21 * 4 - 1, utf32).outcome));
}

// The parameter converters the factory builds for the date-time cells: the
// column's length, at most the longest text, is the text's room.
TEST(DateTimeCToSqlTest, ParametersThroughTheFactory)
{
    SqlToCHolders holders;
    SqlConverterFactory factory;
    // The factory and the info refer to each other, so the info is built with the factory's
    // address first and then handed to the factory. Both steps come before the first converter is
    // requested.
    TypeConversionInfo info(&holders.m_cUtilities, &holders.m_utilities, &factory);
    factory.AssociateTypeConversionInfo(info);
    QuietWarningListener listener;
    const auto bytesOf = [](const auto& in_value) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&in_value);
        return std::vector<unsigned char>(bytes, bytes + sizeof in_value);
    };

    std::vector<unsigned char> stamp = bytesOf(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 123000000});
    SqlCData& stampParameter = holders.Parameter(SQL_C_TYPE_TIMESTAMP, stamp);
    // The precision is set before the converter is created and has to cover .123, or the
    // conversion would be refused for its fraction.
    stampParameter.GetMetadata()->SetPrecision(3);
    SqlData& column = holders.Column(SQL_VARCHAR, 30);
    AutoPtr<ICToSqlConverter> converter = factory.CreateNewCToSqlConverter(stampParameter, column, &listener);
    // A null result stands for success; a problem comes back as a ConversionResult.
    EXPECT_TRUE(converter->Convert(stampParameter, column).IsNull());
    EXPECT_EQ(23u, column.GetLength());
    // The length is passed along, so the comparison does not depend on a terminator in the
    // column's buffer.
    EXPECT_EQ("2024-01-02 03:04:05.123", std::string(static_cast<const char*>(column.GetBuffer()), column.GetLength()));
    // A column of length 0 leaves no room.
    for (uint64_t columnLength : {20u, 0u})
    {
        SqlData& shortColumn = holders.Column(SQL_VARCHAR, columnLength);
        // The converter is a temporary that ends with this statement, while the AutoPtr keeps the
        // result for the checks below.
        AutoPtr<ConversionResult> refused = factory.CreateNewCToSqlConverter(stampParameter, shortColumn, &listener)
                                                ->Convert(stampParameter, shortColumn);
        // An assertion that stops the test, because the next line dereferences the pointer.
        ASSERT_FALSE(refused.IsNull());
        EXPECT_EQ(CONV_STRING_TRUNCATION_ERR, refused->GetConversionState());
    }

    std::vector<unsigned char> badDate = bytesOf(SQL_DATE_STRUCT{2024, 13, 1});
    SqlCData& dateParameter = holders.Parameter(SQL_C_TYPE_DATE, badDate);
    SqlData& dateColumn = holders.Column(SQL_TYPE_DATE);
    AutoPtr<ConversionResult> overflow =
        factory.CreateNewCToSqlConverter(dateParameter, dateColumn, &listener)->Convert(dateParameter, dateColumn);
    ASSERT_FALSE(overflow.IsNull());
    EXPECT_EQ(CONV_DATETIME_FIELD_OVERFLOW, overflow->GetConversionState());

    std::vector<unsigned char> time = bytesOf(SQL_TIME_STRUCT{23, 59, 59});
    SqlCData& timeParameter = holders.Parameter(SQL_C_TYPE_TIME, time);
    SqlData& timeColumn = holders.Column(SQL_TYPE_TIME);
    EXPECT_TRUE(factory.CreateNewCToSqlConverter(timeParameter, timeColumn, &listener)
                    ->Convert(timeParameter, timeColumn)
                    .IsNull());
    // The column's buffer holds a TDWTime. The C structure carries no fraction, so 0 is expected
    // in its place.
    EXPECT_TRUE(Time(23, 59, 59, 0) == *static_cast<const TDWTime*>(timeColumn.GetBuffer()));
}

} // namespace
