// REAL, FLOAT and DOUBLE results into every kind of application buffer:
// range tests on the untruncated value, fraction warnings, the float
// rounding, exact values, raw bytes, intervals and text; NaN and the
// infinities into every target kind.

#include "sql_to_c_cell_testing.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
// Both powers of two are exact doubles and lie one above the largest signed and unsigned 64-bit
// integers, so they are the first whole values that must be refused.
const double TWO_63 = 9223372036854775808.0;
const double TWO_64 = 18446744073709551616.0;

// One value into one integer target: the integer written (when the buffer
// was touched) and the outcome.
template <TDWType S, TDWType C>
void ExpectInteger(double in_value, long double in_written, const char* in_outcome)
{
    typedef NativeType<C> Integer;
    SCOPED_TRACE("SQL " + std::to_string(S) + " to C " + std::to_string(C) + ": " + std::to_string(in_value));
    CellRunner<S, C> runner;
    // For a REAL source the cast rounds the value to float first, so rows meant for REAL need
    // values that survive that rounding or still fall on the same side of the bound.
    const CellOutcome out = runner.Run(static_cast<ApproxNativeType<S>>(in_value));
    EXPECT_EQ(in_outcome, out.outcome);
    // The length is the size of the target type even when the value is refused, so it is checked
    // before the early return.
    EXPECT_EQ(static_cast<int64_t>(sizeof(Integer)), out.length);
    // A prefix match covers the too large, too small and invalid forms alike. Such rows pass 0 as
    // the written value, which is never compared.
    if (std::string(in_outcome).rfind("22003", 0) == 0)
    {
        EXPECT_TRUE(Untouched(out)) << "nothing is written out of range";
        return;
    }
    EXPECT_EQ(static_cast<Integer>(in_written), out.As<Integer>());
}

TEST(ApproxNumSqlToCTest, IntegerRangesAreTestedOnTheUntruncatedValue)
{
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SLONG>(3.7, 3, "01S07 down");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SLONG>(-3.7, -3, "01S07 up");
    // The bound is compared before the fraction is dropped: -0.5 is below the unsigned minimum 0
    // and fails, though truncation would give 0. In the signed target on the next line it is in
    // range and becomes 0, reported as "up" because 0 is greater than -0.5.
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_ULONG>(-0.5, 0, "22003 too small");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_STINYINT>(-0.5, 0, "01S07 up");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_STINYINT>(127.5, 0, "22003 too large");
    // Negative zero compares equal to 0, so it passes the lower bound of an unsigned target and
    // raises no warning.
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_UTINYINT>(-0.0, 0, "");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SLONG>(2147483647.5, 0, "22003 too large");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SLONG>(2147483647.0, 2147483647, "");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SLONG>(-2147483648.5, 0, "22003 too small");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_LONG>(-2147483648.0, -2147483648.0L, "");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SBIGINT>(TWO_63, 0, "22003 too large");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SBIGINT>(-TWO_63, -TWO_63, "");
    // Doubles just beyond 2^63 are 2048 apart, so this is -2^63 - 2048, the nearest double below
    // the smallest 64-bit integer.
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_SBIGINT>(std::nextafter(-TWO_63, -INF), 0, "22003 too small");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_UBIGINT>(TWO_64, 0, "22003 too large");
    // The largest double below 2^64 is 2^64 - 2048. It has no fraction, so it converts without a
    // warning.
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_UBIGINT>(std::nextafter(TWO_64, 0.0), std::nextafter(TWO_64, 0.0), "");
    ExpectInteger<TDW_SQL_REAL, TDW_C_SLONG>(2147483648.0, 0, "22003 too large");
    ExpectInteger<TDW_SQL_REAL, TDW_C_ULONG>(4294967296.0, 0, "22003 too large");
    // Floats just below 2^31 are 128 apart, so 2147483520 is the largest float that fits. The next
    // one up is 2^31 itself, refused two rows above.
    ExpectInteger<TDW_SQL_REAL, TDW_C_SLONG>(2147483520.0, 2147483520.0L, "");
    ExpectInteger<TDW_SQL_REAL, TDW_C_SBIGINT>(TWO_63, 0, "22003 too large");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_UTINYINT>(300, 0, "22003 too large");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_UTINYINT>(255.9, 0, "22003 too large");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_UTINYINT>(254.9, 254, "01S07 down");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_TINYINT>(-127.9, -127, "01S07 up");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_TINYINT>(-128.1, 0, "22003 too small");
    ExpectInteger<TDW_SQL_FLOAT, TDW_C_TINYINT>(-129, 0, "22003 too small");
    ExpectInteger<TDW_SQL_REAL, TDW_C_USHORT>(65534.5, 65534, "01S07 down");
    ExpectInteger<TDW_SQL_REAL, TDW_C_USHORT>(65535.5, 0, "22003 too large");
    ExpectInteger<TDW_SQL_REAL, TDW_C_SHORT>(32768, 0, "22003 too large");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SSHORT>(-32767.25, -32767, "01S07 up");
    ExpectInteger<TDW_SQL_DOUBLE, TDW_C_SSHORT>(-32768.25, 0, "22003 too small");
}

// The bounds of each of the eleven integer targets from a double: the
// smallest value and the largest that a double holds exactly fit, one step
// beyond does not; NaN and the infinities never reach the buffer.
template <TDWType C>
void ExpectBoundsAndSpecials()
{
    typedef NativeType<C> Integer;
    const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    // This is the maximum plus one, built without overflowing the integer type. For a signed byte,
    // 127 / 2 + 1 is 64 and doubling gives 128; for a signed 64-bit type, 2^62 doubles to exactly
    // 2^63.
    const double upper = 2.0 * static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1);
    ExpectInteger<TDW_SQL_DOUBLE, C>(lowest, lowest, "");
    // The largest double not above the largest value fits; the next one up
    // does not, fraction or not.
    const double largest = (sizeof(Integer) < 8) ? static_cast<double>(std::numeric_limits<Integer>::max())
                                                 : std::nextafter(upper, 0.0);
    ExpectInteger<TDW_SQL_DOUBLE, C>(largest, largest, "");
    // For a signed byte this is the first double above 127, refused although it would truncate to
    // 127. For the 64-bit types the step lands on the upper value itself, so this line and the
    // next test the same number.
    ExpectInteger<TDW_SQL_DOUBLE, C>(std::nextafter(largest, INF), 0, "22003 too large");
    ExpectInteger<TDW_SQL_DOUBLE, C>(upper, 0, "22003 too large");
    // For an unsigned target the lowest value is 0, and the step below it is the smallest negative
    // denormal. Even that tiny fraction counts as out of range.
    ExpectInteger<TDW_SQL_DOUBLE, C>(std::nextafter(lowest, -INF), 0, "22003 too small");
    ExpectInteger<TDW_SQL_DOUBLE, C>(NaN, 0, "22003 invalid");
    ExpectInteger<TDW_SQL_REAL, C>(NaN, 0, "22003 invalid");
    ExpectInteger<TDW_SQL_DOUBLE, C>(INF, 0, "22003 too large");
    ExpectInteger<TDW_SQL_REAL, C>(-INF, 0, "22003 too small");
}

TEST(ApproxNumSqlToCTest, EveryIntegerTargetAtItsBounds)
{
    ExpectBoundsAndSpecials<TDW_C_STINYINT>();
    ExpectBoundsAndSpecials<TDW_C_UTINYINT>();
    ExpectBoundsAndSpecials<TDW_C_TINYINT>();
    ExpectBoundsAndSpecials<TDW_C_SSHORT>();
    ExpectBoundsAndSpecials<TDW_C_USHORT>();
    ExpectBoundsAndSpecials<TDW_C_SHORT>();
    ExpectBoundsAndSpecials<TDW_C_SLONG>();
    ExpectBoundsAndSpecials<TDW_C_ULONG>();
    ExpectBoundsAndSpecials<TDW_C_LONG>();
    ExpectBoundsAndSpecials<TDW_C_SBIGINT>();
    ExpectBoundsAndSpecials<TDW_C_UBIGINT>();
}

TEST(ApproxNumSqlToCTest, BitIsZeroOrOneWithFractionAndRangeChecks)
{
    // A written value of -1 marks the rows where the buffer must stay untouched. Range is tested
    // before truncation here too: 1.999 becomes 1 with a warning and 2 is refused, while -0.1 is
    // refused rather than cut to 0.
    const struct
    {
        double value;
        int written;
        const char* outcome;
    } cases[] = {
        {0, 0, ""},
        {1, 1, ""},
        {-0.0, 0, ""},
        {0.4, 0, "01S07 down"},
        {1.5, 1, "01S07 down"},
        {1.999, 1, "01S07 down"},
        {2, -1, "22003 too large"},
        {-0.1, -1, "22003 too small"},
        {NaN, -1, "22003 invalid"},
        {INF, -1, "22003 too large"},
        {-INF, -1, "22003 too small"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each value also runs as a float. Rounding 0.4, 1.999 or -0.1 to float does not move it
        // across 0, 1 or 2, so one expected outcome serves both sources.
        for (const CellOutcome& out : {RunCell<TDW_SQL_DOUBLE, TDW_C_BIT>(c.value),
                                       RunCell<TDW_SQL_REAL, TDW_C_BIT>(static_cast<float>(c.value))})
        {
            EXPECT_EQ(c.outcome, out.outcome);
            EXPECT_EQ(1, out.length);
            if (c.written < 0)
            {
                EXPECT_TRUE(Untouched(out));
            }
            else
            {
                EXPECT_EQ(c.written, out.bytes[0]);
            }
        }
    }
}

TEST(ApproxNumSqlToCTest, DoublesRoundToTheNearestFloat)
{
    const float fmax = FLT_MAX;
    // Unlike the integer targets, an out-of-range value is still written, rounded to the nearest
    // float. FLT_MAX * (1 + 2^-25) is just under half a step above FLT_MAX, so it rounds back to
    // FLT_MAX yet is reported too large, since the test reads the double. FLT_MAX + 2^103 is
    // exactly half a step above and ties to infinity. Lost precision and underflow give no
    // warning: 0.1 and 1e-50 both have an empty outcome.
    const struct
    {
        double value;
        float written;
        const char* outcome;
    } cases[] = {
        {0.1, 0.1f, ""},
        {1e-50, 0.0f, ""},
        {-1e-50, -0.0f, ""},
        {FLT_MAX, fmax, ""},
        {static_cast<double>(FLT_MAX) * (1 + 0x1p-25), fmax, "22003 too large"},
        {-static_cast<double>(FLT_MAX) * (1 + 0x1p-25), -fmax, "22003 too small"},
        {static_cast<double>(FLT_MAX) + 0x1p103, std::numeric_limits<float>::infinity(), "22003 too large"},
        {1e39, std::numeric_limits<float>::infinity(), "22003 too large"},
        {-1e39, -std::numeric_limits<float>::infinity(), "22003 too small"},
        // Greater than the largest float, as the range test reads it.
        {INF, std::numeric_limits<float>::infinity(), "22003 too large"},
        {DBL_MAX, std::numeric_limits<float>::infinity(), "22003 too large"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const CellOutcome out = RunCell<TDW_SQL_DOUBLE, TDW_C_FLOAT>(c.value);
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(4, out.length);
        EXPECT_EQ(c.written, out.As<float>());
        // 0.0 and -0.0 compare equal, so the sign bit is checked apart; without it -1e-50 could
        // lose its sign unnoticed.
        EXPECT_EQ(std::signbit(c.written), std::signbit(out.As<float>()));
    }
    EXPECT_EQ("", (RunCell<TDW_SQL_FLOAT, TDW_C_FLOAT>(NaN).outcome));
    // NaN is unequal to itself, so it cannot be a row of the table above and needs its own test.
    EXPECT_TRUE((std::isnan(RunCell<TDW_SQL_FLOAT, TDW_C_FLOAT>(NaN).As<float>()))) << "NaN stays NaN";
    EXPECT_EQ(0.1f, (RunCell<TDW_SQL_REAL, TDW_C_FLOAT>(0.1f).As<float>()));
}

TEST(ApproxNumSqlToCTest, DoubleTargetsTakeTheExactValue)
{
    const CellOutcome widened = RunCell<TDW_SQL_REAL, TDW_C_DOUBLE>(0.1f);
    // Widening keeps the float's own value, about 0.10000000149, and not the double nearest to
    // 0.1.
    EXPECT_EQ(static_cast<double>(0.1f), widened.As<double>());
    EXPECT_EQ(8, widened.length);
    EXPECT_EQ("", widened.outcome);
    EXPECT_EQ(DBL_MAX, (RunCell<TDW_SQL_DOUBLE, TDW_C_DOUBLE>(DBL_MAX).As<double>()));
    EXPECT_EQ(-INF, (RunCell<TDW_SQL_FLOAT, TDW_C_DOUBLE>(-INF).As<double>()));
    const CellOutcome measured = RunCell<TDW_SQL_DOUBLE, TDW_C_DOUBLE>(1.0, -1);
    EXPECT_EQ(8, measured.length);
}

TEST(ApproxNumSqlToCTest, NumericStructuresHoldTheExactValueAtTheCScale)
{
    // The magnitude is the value times ten to the scale, with the rest cut off: 12.375 at scale 3
    // is 12375. A double 0.1 has 17 digits, 0.10000000000000001, so scale 2 gives 10 and a
    // warning. The float 0.1 counts as nine digits, 0.100000001, and at scale 9 nothing is left
    // over. The sign is 1 for positive and 0 for negative; 1234 needs four digits and fails at
    // precision 3.
    const struct
    {
        double value;
        bool asFloat;
        int16_t precision;
        int16_t scale;
        uint64_t magnitude;
        int sign;
        const char* outcome;
    } cases[] = {
        {12.375, false, 38, 3, 12375, 1, ""},
        {-12.375, false, 38, 3, 12375, 0, ""},
        // 12.345000000000001 at 17 digits.
        {12.345, false, 38, 3, 12345, 1, "01S07 down"},
        {0.1, false, 10, 2, 10, 1, "01S07 down"},
        {-0.1, false, 10, 2, 10, 0, "01S07 up"},
        {0.1, true, 10, 9, 100000001, 1, ""},
        {1234.0, false, 3, 0, 0, 0, "22003 too large"},
        {-1234.0, false, 3, 0, 0, 0, "22003 too small"},
        {NaN, false, 38, 0, 0, 0, "22003 invalid"},
        {INF, false, 38, 0, 0, 0, "22003 too large"},
        {-INF, true, 38, 0, 0, 0, "22003 too small"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " at (" + std::to_string(c.precision) + ", " +
                     std::to_string(c.scale) + ")");
        // The precision and scale belong to the application side of the cell and are handed to the
        // runner's constructor, so they are set before the value is converted.
        const auto configure = [&c](CellMetadata& io_meta) {
            io_meta.C().SetPrecision(c.precision);
            io_meta.C().SetScale(c.scale);
        };
        const CellOutcome out = c.asFloat
                                    ? CellRunner<TDW_SQL_REAL, TDW_C_NUMERIC>(configure).Run(static_cast<float>(c.value))
                                    : CellRunner<TDW_SQL_DOUBLE, TDW_C_NUMERIC>(configure).Run(c.value);
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(19, out.length);
        if (std::string(c.outcome).rfind("22003", 0) == 0)
        {
            continue;
        }
        const SQL_NUMERIC_STRUCT numeric = out.As<SQL_NUMERIC_STRUCT>();
        uint64_t magnitude = 0;
        // The structure keeps its magnitude as 16 little-endian bytes. The low eight are enough
        // for the values in the table.
        std::memcpy(&magnitude, numeric.val, sizeof magnitude);
        EXPECT_EQ(c.magnitude, magnitude);
        EXPECT_EQ(c.sign, numeric.sign);
        EXPECT_EQ(c.scale, numeric.scale);
        EXPECT_EQ(c.precision, numeric.precision);
    }
    for (double special : {NaN, INF})
    {
        EXPECT_TRUE((Untouched(RunCell<TDW_SQL_DOUBLE, TDW_C_NUMERIC>(special))));
    }
}

TEST(ApproxNumSqlToCTest, BinaryBuffersTakeTheStoredBytes)
{
    // The buffer size is given twice, here as the octet length in the metadata and again as an
    // argument to Run, and the two must agree in each case below.
    const auto bufferOf = [](uint64_t in_length) {
        return [in_length](CellMetadata& io_meta) { io_meta.C().SetOctetLength(in_length); };
    };
    const double value = -1234.5;
    const CellOutcome fits = CellRunner<TDW_SQL_DOUBLE, TDW_C_BINARY>(bufferOf(8)).Run(value, 8);
    EXPECT_EQ(8, fits.length);
    EXPECT_EQ("", fits.outcome);
    EXPECT_EQ(value, fits.As<double>());
    // One byte short of a double is refused outright: raw bytes are never cut, since part of a
    // double would be meaningless. The length reads 7, not the 8 bytes needed.
    const CellOutcome tooShort = CellRunner<TDW_SQL_DOUBLE, TDW_C_BINARY>(bufferOf(7)).Run(value, 7);
    EXPECT_EQ(7, tooShort.length);
    EXPECT_EQ("22003 invalid", tooShort.outcome);
    EXPECT_TRUE(Untouched(tooShort));
    // A larger buffer does not widen the value: a REAL stays a four-byte float, and the length
    // says 4 and not 16.
    const CellOutcome real = CellRunner<TDW_SQL_REAL, TDW_C_BINARY>(bufferOf(16)).Run(2.5f, 16);
    EXPECT_EQ(4, real.length);
    EXPECT_EQ(2.5f, real.As<float>());
}

// One row for a single-field interval. The leading precision is the number of digits allowed in
// the field, and the fraction is counted in units of the fractional precision, so half a second at
// precision 6 is 500000. A sign of 1 means negative, and the field itself holds the absolute
// value.
struct IntervalCase
{
    double value;
    uint64_t leadingPrecision;
    int16_t fractionalPrecision;
    int sign;
    SQLUINTEGER field;
    SQLUINTEGER fraction;
    const char* outcome;
};

// Converts one row and checks the structure. A 22003 outcome must leave the buffer untouched, but
// a 22015 outcome goes on to the field checks: the type and sign are still written, with a leading
// field of 0. So -123 at two digits expects sign 1 and field 0.
template <TDWType S, TDWType C>
void ExpectInterval(const IntervalCase& in_case, int in_code)
{
    SCOPED_TRACE(std::to_string(in_case.value) + " with leading precision " +
                 std::to_string(in_case.leadingPrecision));
    CellRunner<S, C> runner([&in_case](CellMetadata& io_meta) {
        io_meta.C().SetLengthOrIntervalPrecision(in_case.leadingPrecision);
        io_meta.C().SetPrecision(in_case.fractionalPrecision);
    });
    const CellOutcome out = runner.Run(static_cast<ApproxNativeType<S>>(in_case.value));
    EXPECT_EQ(in_case.outcome, out.outcome);
    EXPECT_EQ(28, out.length);
    if (std::string(in_case.outcome).rfind("22003", 0) == 0)
    {
        EXPECT_TRUE(Untouched(out));
        return;
    }
    SQL_INTERVAL_STRUCT interval = out.As<SQL_INTERVAL_STRUCT>();
    EXPECT_EQ(in_code, interval.interval_type);
    EXPECT_EQ(in_case.sign, interval.interval_sign);
    EXPECT_EQ(in_case.field, ApproxNumImpl::LeadingField(interval));
    // The fraction is part of the day-second member of the union, so it is compared just for the
    // seconds target.
    if (SQL_IS_SECOND == in_code)
    {
        EXPECT_EQ(in_case.fraction, interval.intval.day_second.fraction);
    }
}

TEST(ApproxNumSqlToCTest, SingleFieldIntervals)
{
    // These rows run as double and as float, so their finite values are exact in both; 16777215 is
    // 2^24 - 1. A leading precision of 0 refuses even 0.5, whose whole part is 0, and 1e9 has ten
    // digits against the nine allowed.
    const IntervalCase hours[] = {
        {-12.75, 2, 6, 1, 12, 0, "01S07 up"},
        {12.75, 2, 6, 0, 12, 0, "01S07 down"},
        {99, 2, 6, 0, 99, 0, ""},
        {123.0, 2, 6, 0, 0, 0, "22015 too large"},
        {-123.0, 2, 6, 1, 0, 0, "22015 too small"},
        {0.5, 0, 6, 0, 0, 0, "22015 too large"},
        {16777215, 8, 6, 0, 16777215, 0, ""},
        {1e9, 9, 6, 0, 0, 0, "22015 too large"},
        {NaN, 2, 6, 0, 0, 0, "22003 invalid"},
        {INF, 9, 6, 0, 0, 0, "22003 too large"},
        {-INF, 9, 6, 0, 0, 0, "22003 too small"},
    };
    for (const IntervalCase& c : hours)
    {
        ExpectInterval<TDW_SQL_DOUBLE, TDW_C_INTERVAL_HOUR>(c, SQL_IS_HOUR);
        ExpectInterval<TDW_SQL_REAL, TDW_C_INTERVAL_HOUR>(c, SQL_IS_HOUR);
    }
    ExpectInterval<TDW_SQL_FLOAT, TDW_C_INTERVAL_YEAR>({7, 2, 0, 0, 7, 0, ""}, SQL_IS_YEAR);
    ExpectInterval<TDW_SQL_FLOAT, TDW_C_INTERVAL_MONTH>({-7, 2, 0, 1, 7, 0, ""}, SQL_IS_MONTH);
    ExpectInterval<TDW_SQL_FLOAT, TDW_C_INTERVAL_DAY>({7.5, 1, 0, 0, 7, 0, "01S07 down"}, SQL_IS_DAY);
    ExpectInterval<TDW_SQL_FLOAT, TDW_C_INTERVAL_MINUTE>({59, 2, 0, 0, 59, 0, ""}, SQL_IS_MINUTE);

    // Digits beyond the fractional precision are cut, not rounded: 1.1234567 gives 123456 with a
    // warning. At precision 0 the whole fraction of 0.25 is lost. A precision of 12 acts as nine,
    // so 0.5 is 500000000.
    const IntervalCase seconds[] = {
        {1.5, 2, 6, 0, 1, 500000, ""},
        {1.1234567, 2, 6, 0, 1, 123456, "01S07 down"},
        {-1.1234567, 2, 6, 1, 1, 123456, "01S07 up"},
        {0.25, 2, 0, 0, 0, 0, "01S07 down"},
        {90.125, 2, 6, 0, 90, 125000, ""},
        {0.5, 2, 12, 0, 0, 500000000, ""},
        {100.0, 2, 6, 0, 0, 0, "22015 too large"},
    };
    // Nine nines fill the leading precision exactly. The source must be a double, because a float
    // would round this to 1e9, which has ten digits.
    ExpectInterval<TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND>({999999999, 9, 6, 0, 999999999, 0, ""}, SQL_IS_SECOND);
    for (const IntervalCase& c : seconds)
    {
        ExpectInterval<TDW_SQL_DOUBLE, TDW_C_INTERVAL_SECOND>(c, SQL_IS_SECOND);
    }
}

TEST(ApproxNumSqlToCTest, MultiFieldIntervalsNeverConvert)
{
    // The target kind decides the outcome, not the value: even NaN gives 22015 here, where the
    // single-field intervals report 22003.
    for (double value : {1.0, 0.0, NaN})
    {
        const CellOutcome out = RunCell<TDW_SQL_DOUBLE, TDW_C_INTERVAL_DAY_TO_SECOND>(value);
        EXPECT_EQ("22015 invalid", out.outcome);
        EXPECT_TRUE(Untouched(out));
        EXPECT_EQ(28, out.length) << "the length word is left as the converter set it";
    }
    EXPECT_EQ("22015 invalid", (RunCell<TDW_SQL_REAL, TDW_C_INTERVAL_YEAR_TO_MONTH>(1.0f).outcome));
}

TEST(ApproxNumSqlToCTest, TextTargetsAreTerminated)
{
    PlatformForConversions platform;
    // Six bytes hold five characters and the terminator. Five would end in a bare point, so 1234
    // is written, while the length reports the nine characters of the full 1234.5678.
    const CellOutcome narrow = RunCell<TDW_SQL_DOUBLE, TDW_C_CHAR>(1234.5678, 6, 6);
    EXPECT_EQ("1234", narrow.Text());
    EXPECT_EQ(9, narrow.length);
    EXPECT_EQ("01S07 down", narrow.outcome);
    EXPECT_EQ("3e+009", (RunCell<TDW_SQL_REAL, TDW_C_CHAR>(3e9f, 32, 32).Text()));

    // The encoding is shared static state. The runner must be built between the exchange and the
    // restore, because its functor takes the encoding at construction and keeps it, as the check
    // after the restore shows.
    const EncodingType before = tavro_wstring::s_driverManagerEncoding.exchange(ENC_UTF_16LE);
    CellRunner<TDW_SQL_FLOAT, TDW_C_WCHAR> wide;
    tavro_wstring::s_driverManagerEncoding = before;
    EXPECT_EQ(ENC_UTF_16LE, wide.GetFunctor().GetEncoding());
    // Four characters take eight bytes and the terminator two, so ten bytes fit exactly. The
    // length leaves the terminator out.
    const CellOutcome utf16 = wide.Run(-0.5, 10, 10);
    EXPECT_EQ(8, utf16.length);
    EXPECT_EQ("", utf16.outcome);
    const unsigned char expected[] = {'-', 0, '0', 0, '.', 0, '5', 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(expected, expected + 10), utf16.bytes);
}

} // namespace
