// C float and double parameters into SQL values: integers, bit, REAL,
// FLOAT, DOUBLE, NUMERIC and DECIMAL, single-field intervals and text; NaN
// and the infinities into every target kind.

#include "approx_num_text_testing.h"
#include "sql_to_c_cell_testing.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumCToSqlFunctors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Converts one value and checks outcome, length and target. An empty in_outcome means success, and
// only then is in_written compared. With any other outcome the target must be untouched, so
// callers pass 0 there.
template <TDWType C, TDWType S>
void ExpectInteger(double in_value, long double in_written, const char* in_outcome)
{
    typedef NativeType<S> Integer;
    SCOPED_TRACE("C " + std::to_string(C) + " to SQL " + std::to_string(S) + ": " + std::to_string(in_value));
    // For a C float the value is narrowed before the conversion. The float limits used below are
    // powers of two and so come through the cast exactly.
    const CellOutcome out = RunCToSql<C, S>(static_cast<ApproxNativeType<C>>(in_value), sizeof(Integer));
    EXPECT_EQ(in_outcome, out.outcome);
    // The length is the integer's size even when the value is refused.
    EXPECT_EQ(static_cast<int64_t>(sizeof(Integer)), out.length);
    if (std::string(in_outcome).empty())
    {
        EXPECT_EQ(static_cast<Integer>(in_written), out.As<Integer>());
    }
    else
    {
        EXPECT_TRUE(Untouched(out));
    }
}

TEST(ApproxNumCToSqlTest, IntegersDropTheFractionSilently)
{
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SINTEGER>(3.9, 3, "");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SINTEGER>(-3.9, -3, "");
    // The range is checked before the fraction is dropped. Cut first, 2147483647.5 would become
    // 2147483647 and fit, yet it is refused. The same goes for -0.5 into an unsigned column, 127.9
    // into a signed byte and -32768.5 into a signed short.
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SINTEGER>(2147483647.5, 0, "22003 too large");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_UINTEGER>(-0.5, 0, "22003 too small");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_SINTEGER>(2147483648.0, 0, "22003 too large");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_UINTEGER>(4294967296.0, 0, "22003 too large");
    // This is 2 to the 63rd, one more than the largest signed 64-bit integer. A double cannot hold
    // that largest integer itself, so this is the nearest value that tests the upper limit. The
    // lower limit, on the next line, is exact and accepted.
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SBIGINT>(9223372036854775808.0, 0, "22003 too large");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SBIGINT>(-9223372036854775808.0, -9223372036854775808.0L, "");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_UBIGINT>(18446744073709551616.0, 0, "22003 too large");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_UBIGINT>(18446744073709551616.0, 0, "22003 too large");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_STINYINT>(-128.0, -128, "");
    ExpectInteger<TDW_C_DOUBLE, TDW_SQL_STINYINT>(127.9, 0, "22003 too large");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_UTINYINT>(255.0, 255, "");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_SSMALLINT>(-32768.5, 0, "22003 too small");
    ExpectInteger<TDW_C_FLOAT, TDW_SQL_USMALLINT>(65535.0, 65535, "");
    for (double special : {NaN, INF, -INF})
    {
        // NaN has no direction and is reported as invalid, while the infinities are reported by
        // their sign.
        const char* outcome = std::isnan(special) ? "22003 invalid" : special > 0 ? "22003 too large" : "22003 too small";
        ExpectInteger<TDW_C_DOUBLE, TDW_SQL_SINTEGER>(special, 0, outcome);
        ExpectInteger<TDW_C_FLOAT, TDW_SQL_UBIGINT>(special, 0, outcome);
        ExpectInteger<TDW_C_DOUBLE, TDW_SQL_STINYINT>(special, 0, outcome);
    }
}

TEST(ApproxNumCToSqlTest, Bit)
{
    // A written value of -1 means that the target stays untouched. Values from 0 up to but not
    // including 2 are accepted, and a lost fraction is reported, so 1.5 gives 1 with a warning. A
    // negative value is refused, not cut to 0: -0.5 is too small.
    const struct
    {
        double value;
        int written;
        const char* outcome;
    } cases[] = {
        {0, 0, ""},          {1, 1, ""},
        {0.5, 0, "01S07 down"}, {1.5, 1, "01S07 down"},
        {2, -1, "22003 too large"}, {-0.5, -1, "22003 too small"},
        {NaN, -1, "22003 invalid"}, {-INF, -1, "22003 too small"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each finite value in the table is exact as a float, so both C types must give the same
        // outcome.
        for (const CellOutcome& out :
             {RunCToSql<TDW_C_DOUBLE, TDW_SQL_BIT>(c.value, 1), RunCToSql<TDW_C_FLOAT, TDW_SQL_BIT>(static_cast<float>(c.value), 1)})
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

TEST(ApproxNumCToSqlTest, FloatingPointColumns)
{
    // 1e39 is beyond the largest float, about 3.4e38. Unlike the integer targets, a REAL target is
    // still written when the value is refused: it receives infinity, and the length is set to 4.
    const CellOutcome huge = RunCToSql<TDW_C_DOUBLE, TDW_SQL_REAL>(1e39, 4);
    EXPECT_EQ("22003 too large", huge.outcome);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), huge.As<float>());
    EXPECT_EQ(4, huge.length);
    EXPECT_EQ("22003 too small", (RunCToSql<TDW_C_DOUBLE, TDW_SQL_REAL>(-1e39, 4).outcome));
    // The infinities and NaN are floats as they are: nothing is lost.
    for (const double special : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        const CellOutcome infinite = RunCToSql<TDW_C_DOUBLE, TDW_SQL_REAL>(special, 4);
        EXPECT_EQ("", infinite.outcome) << special;
        EXPECT_EQ(static_cast<float>(special), infinite.As<float>());
        EXPECT_EQ(4, infinite.length);
    }
    const CellOutcome notANumber = RunCToSql<TDW_C_DOUBLE, TDW_SQL_REAL>(std::numeric_limits<double>::quiet_NaN(), 4);
    EXPECT_EQ("", notANumber.outcome);
    EXPECT_TRUE(std::isnan(notANumber.As<float>()));
    // Narrowing the double 0.1 must give the nearest float, which is what the literal 0.1f is.
    EXPECT_EQ(0.1f, (RunCToSql<TDW_C_DOUBLE, TDW_SQL_REAL>(0.1, 4).As<float>()));
    EXPECT_EQ(0.1f, (RunCToSql<TDW_C_FLOAT, TDW_SQL_REAL>(0.1f, 4).As<float>()));

    for (const CellOutcome& widened :
         {RunCToSql<TDW_C_FLOAT, TDW_SQL_FLOAT>(0.1f, 8), RunCToSql<TDW_C_FLOAT, TDW_SQL_DOUBLE>(0.1f, 8)})
    {
        // Widening keeps the float's own value, about 0.100000001, and does not turn it into the
        // double 0.1.
        EXPECT_EQ(static_cast<double>(0.1f), widened.As<double>());
        EXPECT_EQ(8, widened.length);
        EXPECT_EQ("", widened.outcome);
    }
    EXPECT_EQ(DBL_MAX, (RunCToSql<TDW_C_DOUBLE, TDW_SQL_DOUBLE>(DBL_MAX, 8).As<double>()));
    EXPECT_TRUE((std::isnan(RunCToSql<TDW_C_DOUBLE, TDW_SQL_FLOAT>(NaN, 8).As<double>())));
}

// asFloat picks the route: a C float into NUMERIC, or else a C double into DECIMAL. The text is
// not looked at when the outcome is a 22003 refusal.
struct NumericCase
{
    double value;
    bool asFloat;
    int16_t precision;
    int16_t scale;
    const char* text;
    const char* outcome;
};

TEST(ApproxNumCToSqlTest, ExactColumnsCutToTheScaleAndCheckThePrecision)
{
    // Digits below the scale are cut toward zero, and the warning tells which way the value moved:
    // -0.129 at scale 2 becomes -0.12, which is larger, hence "up". Precision less scale bounds
    // the whole part: (5, 2) leaves three digits, so 12345.6 is refused. Too small a value is no
    // refusal: 5e-324 becomes 0.000000 with a warning.
    const NumericCase cases[] = {
        // A binary value is taken as its shortest digits: 0.1, 0.3 and 0.7
        // are what the application gave, not 0.1000000000000000055,
        // 0.2999999999999999889 and 0.6999999999999999556 cut below them.
        {0.1, false, 10, 2, "0.10", ""},
        {0.3, false, 28, 6, "0.300000", ""},
        {0.3, false, 10, 2, "0.30", ""},
        {0.7, false, 10, 2, "0.70", ""},
        {1.005, false, 28, 6, "1.005000", ""},
        {0.000001, false, 28, 6, "0.000001", ""},
        {-1234567.890123, false, 28, 6, "-1234567.890123", ""},
        {1.0 / 3.0, false, 28, 6, "0.333333", "01S07 down"},
        {5e-324, false, 38, 6, "0.000000", "01S07 down"},
        {1.7976931348623157e308, false, 38, 0, "", "22003 too large"},
        {0.5, false, 10, 2, "0.50", ""},
        {123.456, false, 10, 3, "123.456", ""},
        {-123.456, false, 10, 3, "-123.456", ""},
        {12345.6, false, 5, 2, "", "22003 too large"},
        {-12345.6, false, 5, 2, "", "22003 too small"},
        {-0.129, false, 10, 2, "-0.12", "01S07 up"},
        {0.1, true, 10, 9, "0.100000000", ""},
        {0.1, true, 10, 2, "0.10", ""},
        {0.3, true, 28, 6, "0.300000", ""},
        {1e20, false, 38, 0, "100000000000000000000", ""},
        {NaN, false, 38, 0, "", "22003 invalid"},
        {INF, false, 38, 0, "", "22003 too large"},
        {-INF, true, 38, 0, "", "22003 too small"},
    };
    for (const NumericCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " into (" + std::to_string(c.precision) + ", " +
                     std::to_string(c.scale) + ")");
        // Holds the case by reference, which is fine because it is used only within this turn of
        // the loop.
        const auto column = [&c](CellMetadata& io_meta) {
            io_meta.Sql().SetPrecision(c.precision);
            io_meta.Sql().SetScale(c.scale);
        };
        const CellOutcome out =
            c.asFloat ? RunCToSql<TDW_C_FLOAT, TDW_SQL_NUMERIC>(static_cast<float>(c.value), 68, column)
                      : RunCToSql<TDW_C_DOUBLE, TDW_SQL_DECIMAL>(c.value, 68, column);
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(68, out.length);
        // Tests for a prefix. Refusals leave the target as it was, so there is no number to read
        // from it. The 01S07 warnings go on to the text comparison.
        if (std::string(c.outcome).rfind("22003", 0) == 0)
        {
            EXPECT_TRUE(Untouched(out));
            continue;
        }
        EXPECT_EQ(c.text, out.As<TDWExactNumericType>().ToString(true));
    }
}

TEST(ApproxNumCToSqlTest, RoundingIsAvailableToTheBase)
{
    PlatformForConversions platform;
    CellMetadata metadata(TDW_SQL_NUMERIC, TDW_C_DOUBLE);
    metadata.Sql().SetPrecision(10);
    metadata.Sql().SetScale(2);
    // The last argument turns rounding on, so the functor is built directly here with that flag
    // set.
    CToSqlFunctor<TDW_C_DOUBLE, TDW_SQL_NUMERIC> rounding(metadata.C(), metadata.Sql(), true);
    EXPECT_TRUE(rounding.IsRounding());
    // 0.125 is exact in binary and lies right between 0.12 and 0.13. The result 0.13 shows that
    // the half goes away from zero, where rounding to even would give 0.12. No warning is raised,
    // although a digit was lost.
    const double value = 0.125;
    TDWExactNumericType target;
    int64_t length = 68;
    NamingConversionListener listener;
    rounding(&value, 8, &target, length, listener);
    EXPECT_EQ("0.13", target.ToString(true));
    EXPECT_EQ("", listener.Outcome());
}

// The sign is kept apart from the field, which holds a magnitude. The fraction counts units of the
// last fractional digit: .125 at precision 6 is 125000, and .5 at precision 9 is 500000000.
struct IntervalParameterCase
{
    double value;
    uint64_t leadingPrecision;
    int16_t fractionalPrecision;
    bool negative;
    uint32_t field;
    uint32_t fraction;
    const char* outcome;
};

// Sets the leading precision through the length property and the fractional one through the
// precision property. The expected members of the case are left for the caller to compare.
template <TDWType C, TDWType S>
CellOutcome RunInterval(const IntervalParameterCase& in_case)
{
    return RunCToSql<C, S>(static_cast<ApproxNativeType<C>>(in_case.value), 12, [&in_case](CellMetadata& io_meta) {
        io_meta.Sql().SetLengthOrIntervalPrecision(in_case.leadingPrecision);
        io_meta.Sql().SetPrecision(in_case.fractionalPrecision);
    });
}

TEST(ApproxNumCToSqlTest, SingleFieldIntervals)
{
    // The leading precision counts digits: 100 needs three where two are allowed, and 1e9 needs
    // ten where nine are. Such an overflow, 22015, still writes an interval with field 0 and the
    // value's sign. NaN and infinity, 22003, write nothing. A lost fraction only warns: -7.25
    // becomes minus 7 days, reported as "up".
    const IntervalParameterCase days[] = {
        {-7.25, 2, 0, true, 7, 0, "01S07 up"},
        {7, 2, 0, false, 7, 0, ""},
        {100.0, 2, 0, false, 0, 0, "22015 too large"},
        {-100.0, 2, 0, true, 0, 0, "22015 too small"},
        {1e9, 9, 0, false, 0, 0, "22015 too large"},
        {NaN, 2, 0, false, 0, 0, "22003 invalid"},
        {INF, 2, 0, false, 0, 0, "22003 too large"},
    };
    for (const IntervalParameterCase& c : days)
    {
        SCOPED_TRACE(c.value);
        const CellOutcome out = RunInterval<TDW_C_DOUBLE, TDW_SQL_INTERVAL_DAY>(c);
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(static_cast<int64_t>(sizeof(TDWSingleFieldInterval)), out.length);
        const TDWSingleFieldInterval interval = out.As<TDWSingleFieldInterval>();
        // Only the 22003 cases stop here. After a 22015 the sign and the zero field are checked as
        // well.
        if (std::string(c.outcome).rfind("22003", 0) == 0)
        {
            EXPECT_TRUE(Untouched(out));
            continue;
        }
        EXPECT_EQ(c.negative, interval.IsNegative);
        EXPECT_EQ(c.field, interval.Value);
    }
    // The same overflow from a C float and for years. 1e9 is exact as a float, so the cast does
    // not move it.
    EXPECT_EQ("22015 too large", (RunInterval<TDW_C_FLOAT, TDW_SQL_INTERVAL_YEAR>({1e9, 9, 0, false, 0, 0, ""}).outcome));

    // The seconds keep as many fraction digits as the precision allows, and the rest are cut:
    // 1.1234567 at precision 6 gives 123456. At precision 0 the .25 is lost altogether, with a
    // warning.
    const IntervalParameterCase seconds[] = {
        {90.125, 2, 6, false, 90, 125000, ""},
        {-90.125, 2, 6, true, 90, 125000, ""},
        // Fraction digits beyond the precision are reported, as for the
        // other single-field intervals.
        {1.1234567, 2, 6, false, 1, 123456, "01S07 down"},
        {0.25, 2, 0, false, 0, 0, "01S07 down"},
        // The finest fraction an interval column takes: nine digits.
        {0.5, 2, 9, false, 0, 500000000, ""},
    };
    for (const IntervalParameterCase& c : seconds)
    {
        SCOPED_TRACE(c.value);
        const CellOutcome out = RunInterval<TDW_C_DOUBLE, TDW_SQL_INTERVAL_SECOND>(c);
        EXPECT_EQ(c.outcome, out.outcome);
        EXPECT_EQ(static_cast<int64_t>(sizeof(TDWSecondInterval)), out.length);
        const TDWSecondInterval interval = out.As<TDWSecondInterval>();
        EXPECT_EQ(c.negative, interval.IsNegative);
        EXPECT_EQ(c.field, interval.Second);
        EXPECT_EQ(c.fraction, interval.Fraction);
    }
}

TEST(ApproxNumCToSqlTest, TextColumnsTakeTheTextWithoutTerminator)
{
    PlatformForConversions platform;
    // Builds a setter for the column length. The inner lambda copies in_length, because it
    // outlives the call that made it.
    const auto length = [](uint64_t in_length) {
        return [in_length](CellMetadata& io_meta) { io_meta.Sql().SetLengthOrIntervalPrecision(in_length); };
    };
    const float floatMin = -FLT_MAX;
    // The text is exactly 14 characters and the buffer is 14 bytes, so a terminator would not fit.
    const CellOutcome whole = RunCToSql<TDW_C_FLOAT, TDW_SQL_VARCHAR>(floatMin, 14, length(20));
    EXPECT_EQ("-3.4028235e+38", whole.Text());
    EXPECT_EQ(14, whole.length);
    EXPECT_EQ("", whole.outcome);
    // With ten characters the mantissa gives way and the exponent stays: -3.4028235e+38 becomes
    // -3.402e+38. The cut value is nearer zero, so this negative number went up.
    const CellOutcome cut = RunCToSql<TDW_C_FLOAT, TDW_SQL_VARCHAR>(floatMin, 10, length(10));
    EXPECT_EQ("-3.402e+38", cut.Text());
    EXPECT_EQ("01S07 up", cut.outcome);
    // The whole part, -1234, already needs five characters. Only fraction digits may be given up,
    // so the value is refused.
    const CellOutcome noRoom = RunCToSql<TDW_C_DOUBLE, TDW_SQL_CHAR>(-1234.5, 4, length(4));
    EXPECT_EQ("22003 invalid", noRoom.outcome);
    EXPECT_TRUE(Untouched(noRoom));
    // A sign, 17 digits with a point, and the five characters of e+308 make 24.
    const CellOutcome longest = RunCToSql<TDW_C_DOUBLE, TDW_SQL_LONGVARCHAR>(-DBL_MAX, 24, length(100));
    EXPECT_EQ("-1.7976931348623157e+308", longest.Text());
    EXPECT_EQ(24, longest.length);
    // A column of length 0 leaves no room: the parameter layer passes the
    // length it means.
    const CellOutcome noLength = RunCToSql<TDW_C_DOUBLE, TDW_SQL_LONGVARCHAR>(-DBL_MAX, 24, length(0));
    EXPECT_EQ("22003 invalid", noLength.outcome);
    EXPECT_TRUE(Untouched(noLength));

    const auto wideColumn = [](CellMetadata& io_meta) {
        io_meta.Sql().SetEncoding(ENC_UTF_16LE);
        io_meta.Sql().SetLengthOrIntervalPrecision(30);
    };
    const CellOutcome wide = RunCToSql<TDW_C_DOUBLE, TDW_SQL_WVARCHAR>(0.1, 48, wideColumn);
    // The length counts bytes, not characters: three characters of two bytes each.
    EXPECT_EQ(6, wide.length);
    EXPECT_EQ("0.1", ReadWide(wide.bytes, 48, false, 2));
    // Text has a form for NaN, so it is written here, while the integer, bit and exact numeric
    // columns refuse it.
    const CellOutcome nan = RunCToSql<TDW_C_DOUBLE, TDW_SQL_WCHAR>(NaN, 48, wideColumn);
    EXPECT_EQ("NaN", ReadWide(nan.bytes, 48, false, 2));
}

// The text of a parameter value reads back as the value itself: two
// neighbours never share a text, and the largest double stays finite.
TEST(ApproxNumCToSqlTest, TextColumnsTakeTheShortestTextThatReadsBack)
{
    PlatformForConversions platform;
    const auto length = [](CellMetadata& io_meta) { io_meta.Sql().SetLengthOrIntervalPrecision(100); };
    // Picked for their edges: both ends of the range, the smallest subnormal and the smallest
    // normal magnitude, and two neighbours at 0.1. 9007199254740993 is 2 to the 53rd plus 1, which
    // no double can hold, so the literal itself is already rounded to an even neighbour.
    const double doubles[] = {DBL_MAX,
                              -DBL_MAX,
                              0.1,
                              std::nextafter(0.1, 1.0),
                              5e-324,
                              -2.2250738585072014e-308,
                              1e22,
                              123456789012345678.0,
                              9007199254740993.0,
                              -5.441901234567891e-13,
                              1.0 / 3.0};
    for (const double value : doubles)
    {
        // 24 bytes are just enough for the longest of these texts, that of the largest negative
        // double.
        const CellOutcome out = RunCToSql<TDW_C_DOUBLE, TDW_SQL_VARCHAR>(value, 24, length);
        EXPECT_EQ("", out.outcome) << out.Text();
        const std::string text = out.Text();
        // Compared for exact equality on purpose: a text that is merely close would have lost the
        // value.
        EXPECT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
    EXPECT_EQ("0.1", (RunCToSql<TDW_C_DOUBLE, TDW_SQL_VARCHAR>(0.1, 24, length).Text()));
    EXPECT_NE((RunCToSql<TDW_C_DOUBLE, TDW_SQL_VARCHAR>(0.1, 24, length).Text()),
              (RunCToSql<TDW_C_DOUBLE, TDW_SQL_VARCHAR>(std::nextafter(0.1, 1.0), 24, length).Text()));

    // Every float, whatever its digits, in the fifteen characters a float's
    // text is given.
    uint32_t bits = 0x9E3779B9u;
    for (int i = 0; i < 2000; ++i)
    {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which serves as the generator's modulus.
        // The start value is fixed, so each run tries the same bit patterns and a failure can be
        // repeated.
        bits = bits * 1664525u + 1013904223u;
        float value = 0;
        // Copying the bytes reads the pattern as a float without breaking the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // Some patterns are NaN or an infinity. NaN equals nothing, itself included, so the
        // comparison below could not hold for it.
        if (!std::isfinite(value))
        {
            continue;
        }
        // A sign, nine digits with a point, and a four-character exponent such as e-38 make 15.
        const CellOutcome out = RunCToSql<TDW_C_FLOAT, TDW_SQL_VARCHAR>(value, 15, length);
        const std::string text = out.Text();
        // These assertions stop at the first bad value, so that one fault does not report
        // thousands of times.
        ASSERT_EQ("", out.outcome) << text;
        ASSERT_EQ(value, std::strtof(text.c_str(), nullptr)) << text;
    }
}

} // namespace
