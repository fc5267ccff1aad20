// Floats and doubles as narrow and wide text in buffers of every size: the
// digits, the three-digit exponent and the fit rules (whole digits must fit,
// fraction digits may be cut, an exponent is never cut).

#include "approx_num_text_testing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// These tests push floats and doubles through the writers by way of Narrow and Wide, which fill a
// buffer with marker bytes, convert once and hand back the text, the reported length and the
// outcome. Tables of hand-picked values pin the digits, the cuts and the refusals first. The last
// test then generates values and holds each capacity against ExpectFitRules, with the uncut text
// as the reference. The fixture's platform member is built before each test body, so it exists by
// the time a conversion runs.
class ApproxNumTextTest : public ::testing::Test
{
protected:
    PlatformForConversions m_platform;
};

TEST_F(ApproxNumTextTest, DigitsAndExponentsOfDoublesAndFloats)
{
    const struct
    {
        // Float cases are kept as doubles too and cast back at the call, so 0.1 goes through float
        // precision there and must still print as "0.1".
        double value;
        bool asFloat;
        const char* text;
    } cases[] = {
        {1234.5, false, "1234.5"},
        {0.1, false, "0.1"},
        {0.1, true, "0.1"},
        {-0.0, false, "0"},
        {-0.0, true, "0"},
        {3e9, false, "3000000000"},
        {123456.789012345678, false, "123456.789012346"},
        {DBL_MAX, false, "1.79769313486232e+308"},
        {-DBL_MAX, false, "-1.79769313486232e+308"},
        {1.5e300, false, "1.5e+300"},
        {1e-20, false, "1e-020"},
        {3e9, true, "3e+009"},
        {1e-8, true, "1e-008"},
        // Below 1 a float keeps its seven significant digits.
        {0.000123456789, true, "0.0001234568"},
        {12345678.9, true, "12345679"},
        {FLT_MAX, true, "3.402823e+038"},
        {-FLT_MAX, true, "-3.402823e+038"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A capacity of 64 is far above the longest text here, the 22 characters of -DBL_MAX, so
        // the fit rules play no part and digits alone are judged.
        const TextOutcome narrow = c.asFloat ? Narrow(static_cast<float>(c.value), 64, true)
                                             : Narrow(c.value, 64, true);
        EXPECT_EQ(c.text, narrow.text);
        // The reported length leaves out the terminator, although one was asked for.
        EXPECT_EQ(static_cast<int64_t>(std::string(c.text).size()), narrow.length);
        EXPECT_EQ("", narrow.outcome);
    }
}

// The cases of the fit rules, narrow: value, capacity, terminator, what is
// written, the length reported and the outcome.
TEST_F(ApproxNumTextTest, NarrowFitRules)
{
    // This is the most negative float, not the smallest positive one; its 14 characters include a
    // sign, which has to fit together with the first digit and the exponent.
    const float floatMin = -FLT_MAX;
    const struct
    {
        double value;
        bool asFloat;
        // Bytes of the buffer, terminator included when one is asked for: 1234.5678 into 6 leaves
        // room for 5, "1234." would fill it, and the bare point is dropped to give "1234".
        int64_t capacity;
        bool terminate;
        const char* written;
        // The length of the uncut text, reported even when the value is refused, so a caller can
        // size a second attempt from it.
        int64_t length;
        // A cut moves the value towards zero, hence "down" for positive and "up" for negative
        // numbers. With 10 unterminated bytes -3.402823e+038 keeps 5 for "e+038" and 5 for
        // "-3.40"; with 8 the mantissa gets "-3.", loses its point and 7 characters remain.
        const char* outcome;
    } cases[] = {
        {1234.5, false, 10, true, "1234.5", 6, ""},
        {1234.5, false, 7, true, "1234.5", 6, ""},
        {1234.5, false, 6, false, "1234.5", 6, ""},
        // A point left without digits goes with them.
        {1234.5678, false, 6, true, "1234", 9, "01S07 down"},
        {1234.5678, false, 7, true, "1234.5", 9, "01S07 down"},
        {-1234.5678, false, 8, true, "-1234.5", 10, "01S07 up"},
        {1234.5678, false, 4, false, "1234", 9, "01S07 down"},
        {-1234.5, false, 5, true, UNTOUCHED, 7, "22003 invalid"},
        {3e9, false, 10, true, UNTOUCHED, 10, "22003 invalid"},
        {3e9, false, 10, false, "3000000000", 10, ""},
        {0.5, false, 0, true, UNTOUCHED, 3, "22003 invalid"},
        {0.5, false, 0, false, UNTOUCHED, 3, "22003 invalid"},
        {0.0, false, 0, true, UNTOUCHED, 1, "22003 invalid"},
        // Exponent form: the sign, the first digit and the exponent must fit.
        {1e-8, true, 4, true, UNTOUCHED, 6, "22003 invalid"},
        {1e-8, true, 7, true, "1e-008", 6, ""},
        {1.5e-8, true, 6, true, UNTOUCHED, 8, "22003 invalid"},
        {1.5e-8, true, 7, true, "1e-008", 8, "01S07 down"},
        {1.5e-8, true, 9, true, "1.5e-008", 8, ""},
        {floatMin, true, 20, false, "-3.402823e+038", 14, ""},
        {floatMin, true, 10, false, "-3.40e+038", 14, "01S07 up"},
        {floatMin, true, 9, false, "-3.4e+038", 14, "01S07 up"},
        {floatMin, true, 8, false, "-3e+038", 14, "01S07 up"},
        {floatMin, true, 7, false, "-3e+038", 14, "01S07 up"},
        {floatMin, true, 6, false, UNTOUCHED, 14, "22003 invalid"},
        {DBL_MAX, false, 21, true, "1.7976931348623e+308", 21, "01S07 down"},
    };
    for (const auto& c : cases)
    {
        // std::to_string prints six decimals, so 1e-8 and 1.5e-8 both show as 0.000000 in a
        // failure trace; the capacity and the compared texts tell such cases apart.
        SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.capacity));
        // The cast decides the template argument of Narrow, and through it whether the REAL and
        // FLOAT or the DOUBLE writers run.
        const TextOutcome out = c.asFloat ? Narrow(static_cast<float>(c.value), c.capacity, c.terminate)
                                          : Narrow(c.value, c.capacity, c.terminate);
        EXPECT_EQ(c.written, out.text);
        EXPECT_EQ(c.length, out.length);
        EXPECT_EQ(c.outcome, out.outcome);
    }
}

TEST_F(ApproxNumTextTest, SpecialValuesAreWrittenWholeOrNotAtAll)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        // There are no digits to give up here: "NaN" needs 3 bytes, or 4 with a terminator, and
        // one byte less is a refusal instead of a shortened word.
        int64_t capacity;
        bool terminate;
        const char* written;
        int64_t length;
        const char* outcome;
    } cases[] = {
        {nan, 3, true, UNTOUCHED, 3, "22003 invalid"},
        {nan, 4, true, "NaN", 3, ""},
        {nan, 3, false, "NaN", 3, ""},
        {-inf, 9, false, "-INFINITY", 9, ""},
        {-inf, 8, false, UNTOUCHED, 9, "22003 invalid"},
        {inf, 9, true, "INFINITY", 8, ""},
        {inf, 8, true, UNTOUCHED, 8, "22003 invalid"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.capacity));
        const TextOutcome out = Narrow(c.value, c.capacity, c.terminate);
        EXPECT_EQ(c.written, out.text);
        EXPECT_EQ(c.length, out.length);
        EXPECT_EQ(c.outcome, out.outcome);
        // NaN and infinity survive the cast to float, so the float writers must reach the same
        // outcome in the same room.
        EXPECT_EQ(c.outcome, Narrow(static_cast<float>(c.value), c.capacity, c.terminate).outcome);
    }
}

TEST_F(ApproxNumTextTest, WithoutATargetOnlyTheLengthIsSet)
{
    for (EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        NamingConversionListener listener;
        // Four bytes could not hold the text. With a null target this must not count as a
        // capacity, or the call would report 22003.
        int64_t length = 4;
        const double value = 1234.5678;
        ApproxNumTypesConversion::ConvertToWChar<TDW_SQL_DOUBLE, true>(&value, 8, nullptr, length, encoding,
                                                                      listener);
        // "1234.5678" has nine characters, so 18 bytes in UTF-16 and 36 in UTF-32, with no
        // terminator counted.
        EXPECT_EQ(9 * EncodingInfo::GetNumBytesInCodeUnit(encoding), length);
        EXPECT_EQ("", listener.Outcome());
    }
    NamingConversionListener listener;
    int64_t length = 0;
    const float value = 3e9f;
    ApproxNumTypesConversion::ConvertToChar<TDW_SQL_REAL, true>(&value, 4, nullptr, length, listener);
    // As a float 3e9 is written "3e+009", six characters; a double would give the ten digits of
    // 3000000000.
    EXPECT_EQ(6, length);
    EXPECT_EQ("", listener.Outcome());
}

// Wide text: the same rules counted in code units; the length is the whole
// text's bytes whether or not it was cut, as for narrow text.
TEST_F(ApproxNumTextTest, WideFitRulesInUtf16AndUtf32)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        // Capacity in code units, turned into bytes at the call, so one table serves both
        // encodings. For 1.25e-20 in 8 units the exponent takes 5 and leaves "1.2".
        int64_t units;
        bool terminate;
        const char* written;
        int64_t lengthInUnits;
        const char* outcome;
    } cases[] = {
        {1234.5678, 6, true, "1234", 9, "01S07 down"},
        {1234.5678, 10, true, "1234.5678", 9, ""},
        {1234.5678, 9, false, "1234.5678", 9, ""},
        {-1234.5, 5, true, UNTOUCHED, 7, "22003 invalid"},
        {1e-20, 7, true, "1e-020", 6, ""},
        {1e-20, 6, true, UNTOUCHED, 6, "22003 invalid"},
        {1.25e-20, 8, false, "1.2e-020", 9, "01S07 down"},
        {inf, 9, true, "INFINITY", 8, ""},
        {inf, 8, true, UNTOUCHED, 8, "22003 invalid"},
        {0.5, 0, true, UNTOUCHED, 3, "22003 invalid"},
    };
    // Both encodings are little-endian because ReadWide takes the character from the first byte of
    // each unit and expects zeros in the rest.
    for (EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(encoding);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.units) + " units of " +
                         std::to_string(unit));
            const TextOutcome out = Wide(c.value, c.units * unit, c.terminate, encoding);
            EXPECT_EQ(c.written, out.text);
            EXPECT_EQ(c.lengthInUnits * unit, out.length);
            EXPECT_EQ(c.outcome, out.outcome);
        }
    }
}

// Thirteen bytes hold six whole UTF-16 units and an odd byte. One unit goes to the terminator, and
// of the remaining five the fifth would be a bare point, which is dropped.
TEST_F(ApproxNumTextTest, AWideCapacityBetweenUnitsCountsWholeUnitsOnly)
{
    // 13 bytes of UTF-16 with a terminator: room for 5 characters.
    const TextOutcome out = Wide(1234.5678, 13, true, ENC_UTF_16LE);
    EXPECT_EQ("1234", out.text);
    EXPECT_EQ("01S07 down", out.outcome);
    // One byte is less than a single unit, so not even the terminator has a place and the value is
    // refused.
    EXPECT_EQ("22003 invalid", Wide(1.0, 1, true, ENC_UTF_16LE).outcome);
}

// Random values over the whole range of magnitudes, through every capacity
// from 0 to one past the text: the rules hold for every cut.
TEST_F(ApproxNumTextTest, EveryCapacityObeysTheFitRules)
{
    // A fixed seed repeats the same engine sequence on each run, so a failing value can be met
    // again.
    std::mt19937_64 random(20250125);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // The upper end keeps products below 1e308, hence finite as doubles; the lower end reaches
    // into the subnormal range.
    std::uniform_int_distribution<int> exponent(-320, 307);
    for (int i = 0; i < 600; ++i)
    {
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        value = (i % 2) ? -value : value;
        // Signs alternate by two and types by three, so any six successive rounds contain both
        // signs for floats and for doubles.
        const bool asFloat = (i % 3) == 0;
        if (asFloat)
        {
            // The checks must see the value that is really written: a magnitude such as 1e-60
            // becomes zero as a float, and its text is then "0".
            value = static_cast<double>(static_cast<float>(value));
        }
        const std::string full = asFloat ? Narrow(static_cast<float>(value), 64, false).text
                                         : Narrow(value, 64, false).text;
        SCOPED_TRACE(full);
        ExpectWellFormed(full);
        // One past the text is the first capacity at which a terminated text fits whole, so both
        // sides of that edge are reached.
        for (int64_t capacity = 0; capacity <= static_cast<int64_t>(full.size()) + 1; ++capacity)
        {
            for (bool terminate : {true, false})
            {
                const TextOutcome narrow = asFloat ? Narrow(static_cast<float>(value), capacity, terminate)
                                                   : Narrow(value, capacity, terminate);
                // The terminator's place is taken off first. Capacity 0 with a terminator gives a
                // room of -1, which is below any need and therefore expects a refusal.
                ExpectFitRules(full, capacity - (terminate ? 1 : 0), value, narrow);
                const TextOutcome wide = asFloat ? Wide(static_cast<float>(value), capacity * 2, terminate,
                                                        ENC_UTF_16LE)
                                                 : Wide(value, capacity * 2, terminate, ENC_UTF_16LE);
                // The narrow result, already checked, serves as the model for UTF-16: same
                // characters, same outcome and twice the length.
                EXPECT_EQ(narrow.text, wide.text);
                EXPECT_EQ(narrow.outcome, wide.outcome);
                EXPECT_EQ(narrow.length * 2, wide.length);
            }
        }
    }
}

} // namespace
