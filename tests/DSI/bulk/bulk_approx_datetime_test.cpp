// The bulk rows of REAL, FLOAT, DOUBLE, DATE, TIME and TIMESTAMP, switched
// on and checked cell by cell against the per-value converters: boundary
// and special values, seeded random bit patterns, dates and times at their
// limits, every text length with its terminator and one less, fractional
// precisions on both sides, both keep-zero switches, numeric precisions and
// scales and interval leading precisions, in UTF-16LE, UTF-32LE and a
// big-endian buffer encoding, in both layouts.
#include "bulk_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkSourceValue;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// The ODBC code of each SQL TDWType from TDW_SQL_REAL on.
constexpr int16_t SOURCE_CODES[] = {SQL_REAL, SQL_FLOAT, SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP};

// The offset from TDW_SQL_REAL indexes the six-entry table directly, so in_sql must lie between
// TDW_SQL_REAL and TDW_SQL_TYPE_TIMESTAMP, and SOURCE_CODES must keep the order of those
// constants.
BulkCellSpec SpecOf(int32_t in_sql, int32_t in_c)
{
    return FerrowTest::BulkSpec(SOURCE_CODES[in_sql - TDW_SQL_REAL], in_c);
}

// Stores the parts as given and checks none of them, which lets DateTimeValues hand over a month
// 13 or a 30 February.
BulkSourceValue DateValue(short in_year, unsigned short in_month, unsigned short in_day)
{
    TDWDate date;
    date.Year = in_year;
    date.Month = in_month;
    date.Day = in_day;
    return BulkSourceValue::Of(date);
}

BulkSourceValue TimeValue(unsigned short in_hour, unsigned short in_minute, unsigned short in_second,
                          unsigned int in_fraction)
{
    TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return BulkSourceValue::Of(time);
}

// The minute is not a parameter: it is fixed at 34, so a call with hour 0 and second 0 gives
// 00:34:00, not midnight.
BulkSourceValue TimestampValue(short in_year, unsigned short in_month, unsigned short in_day, unsigned short in_hour,
                               unsigned short in_second, unsigned int in_fraction)
{
    TDWTimestamp timestamp;
    timestamp.Year = in_year;
    timestamp.Month = in_month;
    timestamp.Day = in_day;
    timestamp.Hour = in_hour;
    timestamp.Minute = 34;
    timestamp.Second = in_second;
    timestamp.Fraction = in_fraction;
    return BulkSourceValue::Of(timestamp);
}

// NULL in the first, a middle and the last row.
std::vector<BulkSourceValue> WithNulls(std::vector<BulkSourceValue> in_values)
{
    in_values.insert(in_values.begin(), BulkSourceValue::Null());
    // The size already counts the NULL put in front. Eight dates make nine entries here, so this
    // NULL lands at index 4, behind the third date, and the finished list has eleven rows.
    in_values.insert(in_values.begin() + static_cast<std::ptrdiff_t>(in_values.size() / 2), BulkSourceValue::Null());
    in_values.push_back(BulkSourceValue::Null());
    return in_values;
}

// Read as billionths of a second: 789000000 survives a cut to three digits, 789123456 needs all
// nine, 999999999 is the largest below a full second, and 1 is lost at every precision under nine.
constexpr unsigned int FRACTIONS[] = {0, 789000000, 789123456, 999999999, 1};

// Impossible values may sit beside valid ones because no expected result is stated here: the
// per-value converter's answer is the reference. Any type other than DATE and TIME takes the last
// branch, where 3 years by 5 fractions, 3 further values and 3 NULLs make 21 rows.
std::vector<BulkSourceValue> DateTimeValues(int32_t in_sql)
{
    std::vector<BulkSourceValue> values;
    if (TDW_SQL_TYPE_DATE == in_sql)
    {
        for (const short year : {-44, 1, 2024, 9999, 0})
        {
            values.push_back(DateValue(year, 3, 15));
        }
        // Month 13 is out of range by itself, while 30 February has each part in range and is
        // wrong only as a combination.
        values.push_back(DateValue(2024, 13, 1));
        values.push_back(DateValue(2024, 2, 30));
        values.push_back(DateValue(9999, 12, 31));
    }
    else if (TDW_SQL_TYPE_TIME == in_sql)
    {
        for (const unsigned int fraction : FRACTIONS)
        {
            values.push_back(TimeValue(12, 34, 56, fraction));
        }
        values.push_back(TimeValue(0, 0, 0, 0));
        values.push_back(TimeValue(23, 59, 59, 999999999));
        // One past the last hour, right after 23:59:59.999999999 as the last time of a day.
        values.push_back(TimeValue(24, 0, 0, 0));
    }
    else
    {
        for (const short year : {-44, 1, 9999})
        {
            for (const unsigned int fraction : FRACTIONS)
            {
                values.push_back(TimestampValue(year, 5, 6, 12, 56, fraction));
            }
        }
        values.push_back(TimestampValue(2024, 13, 6, 12, 56, 0));
        // This value and the next differ by a single billionth of a second, which a precision
        // under nine digits cannot show.
        values.push_back(TimestampValue(2024, 5, 6, 0, 0, 0));
        values.push_back(TimestampValue(2024, 5, 6, 0, 0, 1));
    }
    return WithNulls(values);
}

// A power of two is exact in a double, so limits built from it carry no rounding of their own.
double Pow2(int in_exponent)
{
    return std::ldexp(1.0, in_exponent);
}

std::vector<double> SpecialDoubles()
{
    const double infinity = std::numeric_limits<double>::infinity();
    // The offsets are the spacing of the type at that size: 2^63 - 1024 is the largest double
    // below 2^63, 2^31 - 128 the largest float below 2^31, and 2^53 + 2 the next double after
    // 2^53. As a float, 2^31 + 128 lies halfway between two neighbours and rounds to 2^31.
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            0.5,
            1.5,
            -1.5,
            99.75,
            127.5,
            -128.5,
            255.9,
            123.456,
            -123.456,
            1.0 / 3,
            Pow2(31),
            Pow2(31) + 128,
            Pow2(31) - 128,
            Pow2(32),
            Pow2(53) + 2,
            Pow2(63),
            Pow2(63) - 1024,
            -Pow2(63),
            Pow2(64),
            1e9,
            999999999.5,
            1e15,
            1e-15,
            1e-16,
            1e20,
            -1e20,
            1e300,
            -1e300,
            1e-300,
            DBL_MAX,
            FLT_MAX,
            std::numeric_limits<double>::denorm_min(),
            DBL_MIN / 4,
            std::numeric_limits<double>::quiet_NaN(),
            infinity,
            -infinity};
}

std::vector<BulkSourceValue> ApproximateValues(int32_t in_sql)
{
    std::vector<BulkSourceValue> values;
    for (const double value : SpecialDoubles())
    {
        values.push_back(TDW_SQL_REAL == in_sql ? BulkSourceValue::Of(static_cast<float>(value))
                                                : BulkSourceValue::Of(value));
    }
    // The double subnormals of the shared list round to zero as floats, so REAL needs subnormals
    // of its own.
    if (TDW_SQL_REAL == in_sql)
    {
        values.push_back(BulkSourceValue::Of(std::numeric_limits<float>::denorm_min()));
        values.push_back(BulkSourceValue::Of(FLT_MIN / 4));
    }
    return WithNulls(values);
}

// The generator is taken by reference and moves on by 2000 draws, so the next call gives other
// patterns. With the three NULLs a call returns 2003 rows.
std::vector<BulkSourceValue> RandomBitPatterns(int32_t in_sql, std::mt19937_64& io_random)
{
    std::vector<BulkSourceValue> values;
    for (int i = 0; i < 2000; ++i)
    {
        const uint64_t bits = io_random();
        BulkSourceValue value;
        // The bytes are copied raw instead of going through a floating-point value, so NaN
        // payloads and subnormals arrive bit for bit. REAL uses the first four bytes of the draw
        // and drops the rest.
        value.m_bytes.assign(reinterpret_cast<const char*>(&bits), TDW_SQL_REAL == in_sql ? 4 : 8);
        values.push_back(value);
    }
    return WithNulls(values);
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

// Every text length these values can need, with its terminator and one
// less, in code units of the buffer's encoding for WCHAR, odd byte counts
// between them and a large one; the binary images' sizes and one less; for
// fixed-size targets a few declared lengths, which their size overrides.
std::vector<int64_t> BufferLengths(int32_t in_c, int64_t in_unit)
{
    if (IsTextTarget(in_c))
    {
        // The wide unit counts for WCHAR alone; CHAR lengths go in steps of one byte, whatever
        // wide encoding the test runs in.
        return FerrowTest::TextBufferLengths(TDW_C_WCHAR == in_c ? in_unit : 1, 32, 4096);
    }
    if (TDW_C_BINARY == in_c)
    {
        return {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 4096};
    }
    return {0, 3, 64};
}

// The parameter carries two encodings: m_driverManager is put in force for the fixture's lifetime
// through m_wide, and m_buffer is written into the spec of WCHAR targets by Spec().
class BulkApproxDateTimeRowsTest : public ::testing::TestWithParam<FerrowTest::BulkWideForm>
{
protected:
    BulkApproxDateTimeRowsTest() : m_wide(GetParam().m_driverManager) {}

    // The two switches are process-wide statics that CheckDateTimeCell overwrites and leaves at
    // true. Restoring them here also covers a test that ends early; otherwise later tests would
    // run with the changed setting.
    ~BulkApproxDateTimeRowsTest() override
    {
        ConversionUtilities::s_keepZeroTimeFraction = m_savedTimeSwitch;
        ConversionUtilities::s_keepZeroTimestampFraction = m_savedTimestampSwitch;
    }

    // A time into a timestamp takes today's local date: the zone is fixed,
    // and the checks stay clear of midnight so both paths read one date.
    static void SetUpTestSuite()
    {
        // The C library takes up the new TZ when tzset runs, so the two calls belong together and
        // come before any conversion.
        setenv("TZ", "UTC", 1);
        tzset();
        // Waits while fewer than 120 seconds of the UTC day are left. At 23:59:00 the remainder is
        // 86340, above 86280, so the loop sleeps until the new day begins.
        while (std::time(nullptr) % 86400 > 86400 - 120)
        {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }

    // Starts from the plain spec of the cell and sets the buffer's encoding for WCHAR; the other
    // targets get -1 in its place.
    BulkCellSpec Spec(int32_t in_sql, int32_t in_c)
    {
        BulkCellSpec spec = SpecOf(in_sql, in_c);
        spec.m_cEncoding = TDW_C_WCHAR == in_c ? GetParam().m_buffer : -1;
        return spec;
    }

    // Bytes in one code unit of the buffer, 2 for UTF-16 and 4 for UTF-32. It follows m_buffer,
    // not the driver manager's encoding, because the lengths describe the buffer.
    int64_t WideUnit() const { return EncodingInfo::GetNumBytesInCodeUnit(GetParam().m_buffer); }

    // Callers pass a running counter, so neighbouring configurations alternate between the layouts
    // instead of each one running in both.
    static BulkLayout LayoutOf(int in_configuration)
    {
        return 0 == in_configuration % 2 ? BulkLayout::COLUMN_WISE : BulkLayout::ROW_WISE;
    }

    // Runs the cell through the full product of switches, precisions and lengths and returns the
    // rows compared. TIMESTAMP into a C timestamp takes 2 x 4 x 5 x 3 = 120 configurations over
    // the same values.
    size_t CheckDateTimeCell(int32_t in_sql, int32_t in_c)
    {
        const std::vector<BulkSourceValue> values = DateTimeValues(in_sql);
        const bool sqlFraction = TDW_SQL_TYPE_DATE != in_sql;
        const bool cFraction = TDW_C_TYPE_TIME == in_c || TDW_C_TYPE_TIMESTAMP == in_c;
        const std::vector<int16_t> sqlPrecisions =
            sqlFraction ? std::vector<int16_t>{0, 3, 6, 9} : std::vector<int16_t>{-1};
        // Twelve asks for more digits than the nine a fraction in billionths has. Targets without
        // a fraction get the single entry -1, so the loop below still runs once.
        const std::vector<int16_t> cPrecisions =
            cFraction ? std::vector<int16_t>{0, 3, 6, 9, 12} : std::vector<int16_t>{-1};
        size_t compared = 0;
        int configuration = 0;
        for (const bool keepZero : {false, true})
        {
            // Both switches move together, so a value that passes through a time or a timestamp
            // meets the same setting.
            ConversionUtilities::s_keepZeroTimeFraction = keepZero;
            ConversionUtilities::s_keepZeroTimestampFraction = keepZero;
            for (const int16_t sqlPrecision : sqlPrecisions)
            {
                for (const int16_t cPrecision : cPrecisions)
                {
                    for (const int64_t length : BufferLengths(in_c, WideUnit()))
                    {
                        BulkCellSpec spec = Spec(in_sql, in_c);
                        spec.m_octetLength = length;
                        spec.m_sqlPrecision = sqlPrecision;
                        spec.m_cPrecision = cPrecision;
                        // The counter runs on across the outer loops. Fixed-size targets have
                        // three lengths, an odd number, so a given length changes layout from one
                        // precision to the next.
                        compared += m_check.Check(spec, values, LayoutOf(configuration++));
                    }
                }
            }
        }
        return compared;
    }

    // The numeric buffers' precision and scale, or the interval buffers'
    // leading precision with, for seconds, the fractional digits.
    struct Declared
    {
        int64_t m_leading;
        int16_t m_precision;
        int16_t m_scale;
    };

    static std::vector<Declared> DeclaredFor(int32_t in_c)
    {
        if (TDW_C_NUMERIC == in_c)
        {
            // Precision 10 with scale 2 leaves eight whole digits, so 1e9 with its ten digits is
            // too large and 123.456 has a digit too many behind the point. Precision 0 is the
            // degenerate case.
            return {{-1, 10, 2}, {-1, 38, 17}, {-1, 38, 0}, {-1, 0, 0}, {-1, 38, 9}};
        }
        constexpr int16_t KEEP = BulkCellSpec::KEEP_SCALE;
        // SECOND is an interval type too, so it has to be tested before the general interval
        // branch, which would give it no fractional precision.
        if (TDW_C_INTERVAL_SECOND == in_c)
        {
            return {{0, 6, KEEP}, {2, 0, KEEP}, {2, 6, KEEP}, {9, 9, KEEP}, {12, 6, KEEP}};
        }
        if (IsCIntervalType(in_c))
        {
            // A leading precision of 2 holds the 99 of 99.75 but not the 127 of 127.5; 0 and 12
            // lie outside the usual range of field widths.
            return {{0, -1, KEEP}, {2, -1, KEEP}, {9, -1, KEEP}, {12, -1, KEEP}};
        }
        return {{-1, -1, KEEP}};
    }

    // The special values run at every buffer length, the random patterns once for each declared
    // shape. DOUBLE into SLONG therefore compares 3 x 43 rows of special values and 2003 random
    // ones, 2132 in total.
    size_t CheckApproximateCell(int32_t in_sql, int32_t in_c, std::mt19937_64& io_random)
    {
        const std::vector<BulkSourceValue> values = ApproximateValues(in_sql);
        size_t compared = 0;
        int configuration = 0;
        for (const Declared& declared : DeclaredFor(in_c))
        {
            for (const int64_t length : BufferLengths(in_c, WideUnit()))
            {
                BulkCellSpec spec = Spec(in_sql, in_c);
                spec.m_octetLength = length;
                spec.m_cLeadingPrecision = declared.m_leading;
                spec.m_cPrecision = declared.m_precision;
                spec.m_cScale = declared.m_scale;
                compared += m_check.Check(spec, values, LayoutOf(configuration++));
            }
            BulkCellSpec spec = Spec(in_sql, in_c);
            spec.m_octetLength = 64;
            spec.m_cLeadingPrecision = declared.m_leading;
            spec.m_cPrecision = declared.m_precision;
            spec.m_cScale = declared.m_scale;
            // Fresh patterns are drawn for each declared shape, so two shapes of one cell do not
            // see the same random rows.
            compared += m_check.Check(spec, RandomBitPatterns(in_sql, io_random), LayoutOf(configuration++));
        }
        return compared;
    }

    // Members are built in this order: the encoding is in force before m_check exists and lasts
    // until after it is gone, and the switches are saved before a test body can change them.
    ScopedDriverManagerEncoding m_wide;
    bool m_savedTimeSwitch = ConversionUtilities::s_keepZeroTimeFraction;
    bool m_savedTimestampSwitch = ConversionUtilities::s_keepZeroTimestampFraction;
    BulkCrossCheck m_check;
};

TEST_P(BulkApproxDateTimeRowsTest, EveryDateTimeCellMatchesThePerValueConverter)
{
    // The count is pinned so that a cell dropping out of the table fails the test instead of just
    // shortening the loop.
    EXPECT_EQ(
        16, FerrowTest::CheckEveryCell(TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP,
                                       [&](int32_t in_sql, int32_t in_c) { return CheckDateTimeCell(in_sql, in_c); }));
}

TEST_P(BulkApproxDateTimeRowsTest, EveryApproximateCellMatchesThePerValueConverter)
{
    // One generator with a fixed seed serves all cells in turn, so the patterns a cell sees depend
    // on the cells and shapes before it. Adding a shape changes the random rows of everything
    // after it.
    std::mt19937_64 random(20261228);
    EXPECT_EQ(93, FerrowTest::CheckEveryCell(TDW_SQL_REAL, TDW_SQL_DOUBLE, [&](int32_t in_sql, int32_t in_c) {
                  return CheckApproximateCell(in_sql, in_c, random);
              }));
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkApproxDateTimeRowsTest, FerrowTest::BulkWideForms(),
                         FerrowTest::BulkWideFormName);

TEST(BulkApproxDateTimeRowsSwitchTest, TheRowsAreSwitchedOnWithTheirCellsOnly)
{
    // The sum of the two counts above: 16 cells from the date and time rows and 93 from the
    // approximate ones.
    EXPECT_EQ(109, FerrowTest::CountSwitchedOnCells(TDW_SQL_REAL, TDW_SQL_TYPE_TIMESTAMP));
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    // The empty cells the rows keep.
    for (const int32_t c : {TDW_C_BIT, TDW_C_NUMERIC, TDW_C_SLONG, TDW_C_DOUBLE, TDW_C_GUID, TDW_C_INTERVAL_DAY})
    {
        EXPECT_EQ(nullptr, table[TDW_SQL_TYPE_TIMESTAMP][c]) << c;
    }
    EXPECT_EQ(nullptr, table[TDW_SQL_TYPE_TIME][TDW_C_TYPE_DATE]);
    EXPECT_EQ(nullptr, table[TDW_SQL_TYPE_DATE][TDW_C_TYPE_TIME]);
    for (const int32_t c : {TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP, TDW_C_GUID})
    {
        EXPECT_EQ(nullptr, table[TDW_SQL_DOUBLE][c]) << c;
    }
}

} // namespace
