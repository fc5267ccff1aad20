// Intervals through the table: numbers into intervals, text into every kind,
// intervals into text and numbers, and intervals into intervals checked
// against totals of fraction units or months.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <limits>
#include <random>

using namespace FerrowTest;

namespace {

// The key is shared by the next three outcomes and the code tells them apart: too large for
// positive values, too small for negative ones, and invalid where a field would be dropped or the
// input is no number.
const Outcome IFO_LARGE{"IntervalFieldOverflow", CONV_OVERFLOW_TOO_LARGE};
const Outcome IFO_SMALL{"IntervalFieldOverflow", CONV_OVERFLOW_TOO_SMALL};
const Outcome IFO_INVALID{"IntervalFieldOverflow", CONV_OVERFLOW_INVALID};
// Expected when an interval on its way into text has a leading field wider than its own declared
// precision.
const Outcome LEADING{"InvalidLeadingPrecision", CONV_OVERFLOW_INVALID};
// Expected when an interval of more than one field is converted into a number.
const Outcome MULTI{"InvalidMultiFieldIntervalConversion", -1};

const EncodingType TEXT_ENCODINGS[] = {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE};

/// The words of a value of the kind: its fields, the fraction, then the sign.
size_t Words(IntervalKind in_kind)
{
    // Each word takes four bytes, and the sign byte follows at offset 4 * Words. A day to second
    // interval has four fields and a fraction, so its sign is at byte 20.
    return static_cast<size_t>(in_kind.FieldCount()) + (in_kind.HasSeconds() ? 1 : 0);
}

/// Fields by unit, the fraction, the sign: "D H MI S .F -" for messages.
std::string Show(const IntervalFields& in_fields)
{
    std::string text;
    // Prints all units, including those the kind does not have, so two texts match only if the
    // units outside the kind agree too.
    for (const uint32_t unit : in_fields.units)
    {
        text += std::to_string(unit) + " ";
    }
    return text + "." + std::to_string(in_fields.fraction) + (in_fields.isNegative ? " -" : " +");
}

class SqlToSqlIntervalTest : public SqlToSqlTest
{
protected:
    // Builds a holder with the declared precisions and writes the value into it as raw bytes.
    // Fields reads the same layout back, so the two have to change together.
    SqlData& Interval(TDWType in_type, const IntervalFields& in_fields, uint64_t in_leading = 9, int16_t in_fraction = 6)
    {
        SqlData& holder = PrecisionHolder(in_type, in_fraction, in_leading);
        const IntervalKind kind = GetIntervalKind(in_type);
        unsigned char* const bytes = static_cast<unsigned char*>(holder.GetBuffer());
        // One copy takes the fields and the fraction. This relies on the units lying in order from
        // the kind's first to its last and on the fraction following the seconds directly in
        // IntervalFields.
        std::memcpy(bytes, &in_fields.units[UnitIndex(kind.first)], 4 * Words(kind));
        bytes[4 * Words(kind)] = in_fields.isNegative ? 1 : 0;
        holder.SetNull(false);
        return holder;
    }

    // Reads the kind from the holder's own metadata. Units outside the kind are not touched and
    // keep the value a new IntervalFields has.
    static IntervalFields Fields(SqlData& in_holder)
    {
        const IntervalKind kind = GetIntervalKind(in_holder.GetMetadata()->GetTDWType());
        IntervalFields fields;
        const unsigned char* const bytes = static_cast<const unsigned char*>(in_holder.GetBuffer());
        std::memcpy(&fields.units[UnitIndex(kind.first)], bytes, 4 * Words(kind));
        fields.isNegative = 0 != bytes[4 * Words(kind)];
        return fields;
    }

    // Lets a case name just the units it needs. The fraction counts steps of the holder's
    // precision, not nanoseconds: half a second is 5 at precision 1 and 500 at precision 3.
    static IntervalFields Make(std::initializer_list<std::pair<IntervalUnit, uint32_t>> in_units,
                               uint32_t in_fraction = 0, bool in_isNegative = false)
    {
        IntervalFields fields;
        for (const auto& unit : in_units)
        {
            fields[unit.first] = unit.second;
        }
        fields.fraction = in_fraction;
        fields.isNegative = in_isNegative;
        return fields;
    }

    /// The integer a holder of any integer type keeps, widened.
    static int64_t StoredInteger(SqlData& in_holder)
    {
        switch (in_holder.GetMetadata()->GetTDWType())
        {
        case TDW_SQL_STINYINT:
            return Get<int8_t>(in_holder);
        case TDW_SQL_SINTEGER:
            return Get<int32_t>(in_holder);
        case TDW_SQL_UINTEGER:
            return Get<uint32_t>(in_holder);
        // Reads eight bytes, so a narrower target type whose value is to be compared needs its own
        // case above.
        default:
            return Get<int64_t>(in_holder);
        }
    }

    /// The text converted into the kind, in every encoding, gives the outcome
    /// and (when given) the fields.
    void ExpectParsed(const std::string& in_text, TDWType in_type, int16_t in_fraction, const Outcome& in_outcome,
                      const IntervalFields* in_fields, uint64_t in_leading = 9)
    {
        // A new source and target are requested for each encoding, with the leading precision at
        // nine digits unless the caller narrows it.
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            SqlData& source = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WCHAR, encoding);
            PutBytes(source, Encode(in_text, encoding));
            SqlData& target = PrecisionHolder(in_type, in_fraction, in_leading);
            EXPECT_EQ(in_outcome, OutcomeOf(Run(source, target))) << "'" << in_text << "' " << in_type << " " << encoding;
            // Null for refused text, where the target's fields are not part of the expectation.
            if (in_fields)
            {
                EXPECT_EQ(Show(*in_fields), Show(Fields(target))) << "'" << in_text << "' " << in_type;
            }
        }
    }
};

using U = IntervalUnit;

// ---- Numbers into intervals --------------------------------------------------

TEST_F(SqlToSqlIntervalTest, IntegersIntoSingleFieldIntervals)
{
    // A leading precision of 2 holds up to 99 in either direction, so 100 and -100 are the first
    // values refused, each on its own side.
    SqlData& hours = PrecisionHolder(TDW_SQL_INTERVAL_HOUR, 0, 2);
    SqlData& number = Holder(TDW_SQL_SINTEGER);
    const struct
    {
        int32_t value;
        Outcome outcome;
    } cases[] = {{-45, CLEAN}, {0, CLEAN}, {99, CLEAN}, {100, IFO_LARGE}, {-100, IFO_SMALL}};
    for (const auto& c : cases)
    {
        Put(number, c.value);
        EXPECT_EQ(c.outcome, OutcomeOf(Run(number, hours))) << c.value;
        // One four-byte field and the sign byte, rounded up to a multiple of four, make 8. The
        // length is expected for refused numbers too.
        EXPECT_EQ(8u, hours.GetConvertedLength());
        if (CLEAN == c.outcome)
        {
            // The field holds the magnitude and the sign is kept apart, so -45 is 45 hours with
            // the negative flag.
            EXPECT_EQ(Show(Make({{U::HOUR, static_cast<uint32_t>(std::abs(c.value))}}, 0, c.value < 0)),
                      Show(Fields(hours)));
        }
    }
    // Even zero takes one digit, so a leading precision of 0 accepts no number at all.
    SqlData& none = PrecisionHolder(TDW_SQL_INTERVAL_DAY, 0, 0);
    Put(number, 0);
    EXPECT_EQ(IFO_LARGE, OutcomeOf(Run(number, none)));

    SqlData& years = PrecisionHolder(TDW_SQL_INTERVAL_YEAR, 0, 9);
    SqlData& big = Holder(TDW_SQL_UBIGINT);
    // Ten digits against a precision of nine.
    Put(big, uint64_t{1000000000});
    EXPECT_EQ(IFO_LARGE, OutcomeOf(Run(big, years)));
    // The smallest value has no signed magnitude.
    SqlData& smallest = Holder(TDW_SQL_SBIGINT);
    // Negating this value in a signed 64-bit integer would overflow, so the magnitude has to be
    // formed another way before the digits are tested.
    Put(smallest, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(IFO_SMALL, OutcomeOf(Run(smallest, years)));
    SqlData& tiny = Holder(TDW_SQL_STINYINT);
    // The same edge for one byte: the magnitude 128 does not fit int8_t, yet it is a valid field
    // and must come through.
    Put(tiny, int8_t{-128});
    EXPECT_EQ(CLEAN, OutcomeOf(Run(tiny, years)));
    EXPECT_EQ(Show(Make({{U::YEAR, 128}}, 0, true)), Show(Fields(years)));

    SqlData& bit = Holder(TDW_SQL_BIT);
    Put(bit, uint8_t{1});
    SqlData& seconds = PrecisionHolder(TDW_SQL_INTERVAL_SECOND, 3, 2);
    EXPECT_EQ(CLEAN, OutcomeOf(Run(bit, seconds)));
    // Seconds and fraction take eight bytes, and the sign byte rounds the total up to 12.
    EXPECT_EQ(12u, seconds.GetConvertedLength());
    EXPECT_EQ(Show(Make({{U::SECOND, 1}})), Show(Fields(seconds)));
}

TEST_F(SqlToSqlIntervalTest, ExactDecimalsIntoIntervals)
{
    // A single field drops the decimals and reports the loss unless they are zeros, as in 12.00.
    // Seconds turn them into steps of the target's precision: 1.250 gives 25 at precision 2 and
    // 250000 at precision 6.
    const struct
    {
        const char* value;
        TDWType target;
        int16_t fraction;
        Outcome outcome;
        IntervalFields fields;
    } cases[] = {
        {"12.5", TDW_SQL_INTERVAL_DAY, 0, CUT_DOWN, Make({{U::DAY, 12}})},
        {"-12.5", TDW_SQL_INTERVAL_DAY, 0, CUT_UP, Make({{U::DAY, 12}}, 0, true)},
        {"12.00", TDW_SQL_INTERVAL_DAY, 0, CLEAN, Make({{U::DAY, 12}})},
        {"1.250", TDW_SQL_INTERVAL_SECOND, 2, CUT_DOWN, Make({{U::SECOND, 1}}, 25)},
        // Digits beyond the precision are reported even when they are zeros.
        {"1.200", TDW_SQL_INTERVAL_SECOND, 2, CUT_DOWN, Make({{U::SECOND, 1}}, 20)},
        {"1.250", TDW_SQL_INTERVAL_SECOND, 6, CLEAN, Make({{U::SECOND, 1}}, 250000)},
        {"7", TDW_SQL_INTERVAL_SECOND, 6, CLEAN, Make({{U::SECOND, 7}})},
        {"-7.5", TDW_SQL_INTERVAL_SECOND, 1, CLEAN, Make({{U::SECOND, 7}}, 5, true)},
        {"1000000000", TDW_SQL_INTERVAL_MONTH, 0, IFO_LARGE, Make({})},
        {"-123", TDW_SQL_INTERVAL_MONTH, 0, IFO_SMALL, Make({})},
    };
    for (const auto& c : cases)
    {
        SqlData& source = ExactHolder(TDW_SQL_DECIMAL, 20, 5);
        SqlToSql::ValueIn<TDWExactNumericType>(source) = TDWExactNumericType(c.value, std::strlen(c.value), true);
        source.SetNull(false);
        // A copy taken before the conversion, to show afterwards that working out magnitude and
        // fraction did not change the source.
        const TDWExactNumericType before = SqlToSql::ValueIn<TDWExactNumericType>(source);
        SqlData& target = PrecisionHolder(c.target, c.fraction, 9);
        // The row with -123 needs a narrower target: three digits fit nine but not two. The other
        // rows keep nine.
        if (IFO_SMALL == c.outcome)
        {
            target.GetMetadata()->SetLengthOrIntervalPrecision(2);
        }
        EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.value;
        // Fields are compared only where a value is stored, which includes the truncating
        // outcomes.
        if (CLEAN == c.outcome || "FractionalTrunc" == c.outcome.key)
        {
            EXPECT_EQ(Show(c.fields), Show(Fields(target))) << c.value;
        }
        // The source keeps its value and sign.
        EXPECT_TRUE(before == SqlToSql::ValueIn<TDWExactNumericType>(source)) << c.value;
    }
}

TEST_F(SqlToSqlIntervalTest, FloatingPointIntoIntervals)
{
    // The range is tested before the cut: 999999998.5 is cut to a field that fits, but 999999999.5
    // is refused although its whole part has nine digits. Every target here has fraction precision
    // 3, so 1.5 seconds carry the fraction 500.
    const struct
    {
        double value;
        TDWType target;
        Outcome outcome;
        IntervalFields fields;
    } cases[] = {
        {2.75, TDW_SQL_INTERVAL_MINUTE, CUT_DOWN, Make({{U::MINUTE, 2}})},
        {-2.75, TDW_SQL_INTERVAL_MINUTE, CUT_UP, Make({{U::MINUTE, 2}}, 0, true)},
        {1.5, TDW_SQL_INTERVAL_SECOND, CLEAN, Make({{U::SECOND, 1}}, 500)},
        {999999998.5, TDW_SQL_INTERVAL_YEAR, CUT_DOWN, Make({{U::YEAR, 999999998}})},
        {999999999.0, TDW_SQL_INTERVAL_YEAR, CLEAN, Make({{U::YEAR, 999999999}})},
        {999999999.5, TDW_SQL_INTERVAL_YEAR, IFO_LARGE, Make({})},
        {1e12, TDW_SQL_INTERVAL_YEAR, IFO_LARGE, Make({})},
        {-std::numeric_limits<double>::infinity(), TDW_SQL_INTERVAL_DAY, IFO_SMALL, Make({})},
        // NaN passes every comparison: no field value, nothing written.
        {std::numeric_limits<double>::quiet_NaN(), TDW_SQL_INTERVAL_DAY, IFO_INVALID, Make({})},
        {std::numeric_limits<double>::quiet_NaN(), TDW_SQL_INTERVAL_SECOND, IFO_INVALID, Make({})},
    };
    for (const auto& c : cases)
    {
        SqlData& source = Holder(TDW_SQL_DOUBLE);
        Put(source, c.value);
        SqlData& target = PrecisionHolder(c.target, 3, 9);
        // Fills the first two words with a known pattern, so that the check after a NaN can tell
        // an untouched buffer from a field written as zero.
        std::memset(target.GetBuffer(), 0x5A, 8);
        EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.value;
        if (CLEAN == c.outcome || "FractionalTrunc" == c.outcome.key)
        {
            EXPECT_EQ(Show(c.fields), Show(Fields(target))) << c.value;
        }
        if (std::isnan(c.value))
        {
            // The leading field still shows the four pattern bytes.
            EXPECT_EQ(0x5A5A5A5Au, Fields(target)[GetIntervalKind(c.target).first]);
        }
    }
    SqlData& single = Holder(TDW_SQL_REAL);
    Put(single, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(IFO_INVALID, OutcomeOf(Run(single, PrecisionHolder(TDW_SQL_INTERVAL_HOUR, 0, 9))));
    // A float cannot hold 999999999; the nearest one is 1000000000, which has ten digits. The same
    // number as a double is accepted above.
    Put(single, 999999999.0f);
    EXPECT_EQ(IFO_LARGE, OutcomeOf(Run(single, PrecisionHolder(TDW_SQL_INTERVAL_HOUR, 0, 9))));
}

// ---- Text into intervals ---------------------------------------------------------

TEST_F(SqlToSqlIntervalTest, TextFoldsIntoEveryKind)
{
    // The target decides what the text means. A lone number is its leading field, so "5" is five
    // days for day to second. "12:30" is hours and minutes for hour to minute, but minutes and
    // seconds for seconds: 12 * 60 + 30 = 750. Larger units fold down, so "1 12" is 36 hours, and
    // an excess carries up, so "1 30" becomes 2 days 6 hours. A part smaller than the target's
    // last field is refused when it is not zero.
    const struct
    {
        const char* text;
        TDWType target;
        // The declared fraction precision. A cut fraction is reported even if just zeros go, as in
        // "1.50" at precision 1, unless the whole fraction is zero, as in "1.000". Ten fraction
        // digits are refused outright.
        int16_t fraction;
        Outcome outcome;
        // Left empty in the refused rows, where it is not compared.
        IntervalFields fields;
    } cases[] = {
        {"5", TDW_SQL_INTERVAL_DAY, 0, CLEAN, Make({{U::DAY, 5}})},
        {"5", TDW_SQL_INTERVAL_HOUR, 0, CLEAN, Make({{U::HOUR, 5}})},
        {"5", TDW_SQL_INTERVAL_MINUTE, 0, CLEAN, Make({{U::MINUTE, 5}})},
        {"5", TDW_SQL_INTERVAL_SECOND, 6, CLEAN, Make({{U::SECOND, 5}})},
        {"5", TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, CLEAN, Make({{U::DAY, 5}})},
        {"5", TDW_SQL_INTERVAL_DAY_TO_SECOND, 6, CLEAN, Make({{U::DAY, 5}})},
        {"5", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, CLEAN, Make({{U::HOUR, 5}})},
        {"5", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 0, CLEAN, Make({{U::MINUTE, 5}})},
        {"5", TDW_SQL_INTERVAL_MONTH, 0, CLEAN, Make({{U::MONTH, 5}})},
        {"5", TDW_SQL_INTERVAL_YEAR, 0, CLEAN, Make({{U::YEAR, 5}})},
        {"5", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, CLEAN, Make({{U::YEAR, 5}})},
        {"1 12", TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, CLEAN, Make({{U::DAY, 1}, {U::HOUR, 12}})},
        {"1 12", TDW_SQL_INTERVAL_HOUR, 0, CLEAN, Make({{U::HOUR, 36}})},
        {"1 12", TDW_SQL_INTERVAL_DAY, 0, IFO_INVALID, Make({})},
        {"1 30", TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, CLEAN, Make({{U::DAY, 2}, {U::HOUR, 6}})},
        {"1 99", TDW_SQL_INTERVAL_HOUR, 0, CLEAN, Make({{U::HOUR, 123}})},
        {"1:90", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, CLEAN, Make({{U::HOUR, 2}, {U::MINUTE, 30}})},
        {"12:30", TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, CLEAN, Make({{U::HOUR, 12}, {U::MINUTE, 30}})},
        {"12:30", TDW_SQL_INTERVAL_SECOND, 0, CLEAN, Make({{U::SECOND, 750}})},
        {"12:30", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 0, CLEAN, Make({{U::MINUTE, 12}, {U::SECOND, 30}})},
        {"12:30", TDW_SQL_INTERVAL_HOUR, 0, IFO_INVALID, Make({})},
        {"12:", TDW_SQL_INTERVAL_HOUR, 0, CLEAN, Make({{U::HOUR, 12}})},
        {"-1 02:03:04.5", TDW_SQL_INTERVAL_DAY_TO_SECOND, 6, CLEAN,
         Make({{U::DAY, 1}, {U::HOUR, 2}, {U::MINUTE, 3}, {U::SECOND, 4}}, 500000, true)},
        {"1.123456789", TDW_SQL_INTERVAL_SECOND, 6, CUT_DOWN, Make({{U::SECOND, 1}}, 123456)},
        {"-1.123456789", TDW_SQL_INTERVAL_SECOND, 6, CUT_UP, Make({{U::SECOND, 1}}, 123456, true)},
        {"1.123456789", TDW_SQL_INTERVAL_SECOND, 9, CLEAN, Make({{U::SECOND, 1}}, 123456789)},
        {"1.05", TDW_SQL_INTERVAL_SECOND, 1, CUT_DOWN, Make({{U::SECOND, 1}}, 0)},
        {"1.50", TDW_SQL_INTERVAL_SECOND, 1, CUT_DOWN, Make({{U::SECOND, 1}}, 5)},
        {"1.000", TDW_SQL_INTERVAL_SECOND, 1, CLEAN, Make({{U::SECOND, 1}}, 0)},
        {"3:04.5", TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 2, CLEAN, Make({{U::MINUTE, 3}, {U::SECOND, 4}}, 50)},
        {"1.1234567890", TDW_SQL_INTERVAL_SECOND, 6, IFO_INVALID, Make({})},
        {"1.5x", TDW_SQL_INTERVAL_SECOND, 6, BAD_TEXT, Make({})},
        {"  +7  ", TDW_SQL_INTERVAL_DAY, 0, CLEAN, Make({{U::DAY, 7}})},
        {"1234567890", TDW_SQL_INTERVAL_DAY, 0, IFO_LARGE, Make({})},
        {"-1234567890", TDW_SQL_INTERVAL_DAY, 0, IFO_SMALL, Make({})},
        {"1 123", TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, BAD_TEXT, Make({})},
        {"999999999 0", TDW_SQL_INTERVAL_HOUR, 0, IFO_LARGE, Make({})},
        {"2-6", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, CLEAN, Make({{U::YEAR, 2}, {U::MONTH, 6}})},
        {"2-6", TDW_SQL_INTERVAL_MONTH, 0, CLEAN, Make({{U::MONTH, 30}})},
        {"-2-6", TDW_SQL_INTERVAL_MONTH, 0, CLEAN, Make({{U::MONTH, 30}}, 0, true)},
        {"2-6", TDW_SQL_INTERVAL_YEAR, 0, IFO_INVALID, Make({})},
        {"2-12", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, BAD_TEXT, Make({})},
        {"2-", TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, BAD_TEXT, Make({})},
    };
    // The pointer to the fields is passed on for clean and truncated rows alone, since only those
    // leave a value to check.
    for (const auto& c : cases)
    {
        ExpectParsed(c.text, c.target, c.fraction, c.outcome,
                     CLEAN == c.outcome || "FractionalTrunc" == c.outcome.key ? &c.fields : nullptr);
    }
    // Each text breaks one rule: a blank after the sign, a unit name, quotes, a whole SQL literal,
    // a tab as separator, two blanks between fields, or no digits at all.
    for (const char* text : {"- 7", "7 days", "'7'", "INTERVAL '7' DAY", "1\t2", "1  2", "", "   "})
    {
        ExpectParsed(text, TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, BAD_TEXT, nullptr);
    }
    // Three digits against a leading precision of 2; the sign picks the side of the overflow.
    ExpectParsed("100", TDW_SQL_INTERVAL_DAY, 0, IFO_LARGE, nullptr, 2);
    ExpectParsed("-100", TDW_SQL_INTERVAL_DAY, 0, IFO_SMALL, nullptr, 2);
}

TEST_F(SqlToSqlIntervalTest, EveryTextValueRewritesTheWholeTarget)
{
    SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    SqlData& target = PrecisionHolder(TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, 9);
    // One converter is kept for both texts, so anything it or the target remembers from the first
    // would show in the second.
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    PutBytes(source, "5:30");
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    // The lone number names hours only. The 30 minutes of the first text have to be overwritten
    // with zero, or the result would read 7:30.
    PutBytes(source, "7");
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    EXPECT_EQ(Show(Make({{U::HOUR, 7}})), Show(Fields(target)));
    // Two four-byte fields and the sign byte, rounded up to a multiple of four.
    EXPECT_EQ(12u, target.GetConvertedLength());
}

// ---- Intervals into text and numbers -----------------------------------------

TEST_F(SqlToSqlIntervalTest, IntervalsAsText)
{
    // The leading field is written without padding and later fields with two digits, so 5 hours 7
    // minutes reads "5:07". The fraction is padded to its precision: 5 at precision 2 reads ".05",
    // and precision 0 writes no point. Later fields must be in range, so 60 minutes or 12 months
    // below a leading field are refused.
    const struct
    {
        TDWType type;
        IntervalFields fields;
        int16_t fraction;
        uint64_t leading;
        Outcome outcome;
        const char* text;
    } cases[] = {
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, Make({{U::DAY, 1}, {U::HOUR, 2}, {U::MINUTE, 3}, {U::SECOND, 4}}, 500000), 6,
         2, CLEAN, "1 02:03:04.500000"},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, Make({{U::DAY, 1}, {U::HOUR, 2}, {U::MINUTE, 3}, {U::SECOND, 4}}), 0, 2,
         CLEAN, "1 02:03:04"},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, Make({{U::HOUR, 5}, {U::MINUTE, 7}}, 0, true), 0, 2, CLEAN, "-5:07"},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Make({{U::YEAR, 2}, {U::MONTH, 6}}), 0, 2, CLEAN, "2-06"},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, Make({}), 0, 2, CLEAN, "0 00"},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}, 5), 2, 2, CLEAN, "7.05"},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, Make({{U::SECOND, 5}}), 0, 2, CLEAN, "0:05"},
        {TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 123}}), 0, 2, LEADING, ""},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, Make({{U::HOUR, 5}, {U::MINUTE, 60}}), 0, 2, IFO_INVALID, ""},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Make({{U::YEAR, 1}, {U::MONTH, 12}}), 0, 2, IFO_INVALID, ""},
    };
    for (const auto& c : cases)
    {
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            SqlData& source = Interval(c.type, c.fields, c.leading, c.fraction);
            SqlData& target = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR, encoding);
            // A column size of 2 is shorter than most of the texts and must not cut them.
            target.GetMetadata()->SetColumnSize(2);
            EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.text;
            if (CLEAN == c.outcome)
            {
                EXPECT_EQ(Encode(c.text, encoding), GetBytes(target)) << c.text;
                // The reported length has to agree with the data in the holder, in bytes of the
                // target's own encoding.
                EXPECT_EQ(target.GetLength(), target.GetConvertedLength());
            }
        }
    }
    // A fraction wider than its precision has no text.
    SqlData& wide = Interval(TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 1}}, 1234), 9, 2);
    EXPECT_EQ(std::to_string(SUPPORT_ERROR) + "|NumToStrConvFailed|1234",
              FerrowTest::RaisedErrorText([&] { Run(wide, TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8)); }));
}

TEST_F(SqlToSqlIntervalTest, LeadingFieldsPaddedWhenSwitchedOn)
{
    // The switch is static, so it has to be off again for later tests. EXPECT checks carry on
    // after a failure and reach the reset below; an ASSERT in the loop would return before it.
    ConversionUtilities::s_padIntervalLeadingField = true;
    for (const bool negative : {false, true})
    {
        // A leading precision of 4 pads 5 to "0005", and the minus comes on top of the four
        // digits.
        SqlData& source = Interval(TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 5}}, 0, negative), 4, 0);
        SqlData& target = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
        EXPECT_EQ(CLEAN, OutcomeOf(Run(source, target)));
        EXPECT_EQ(negative ? "-0005" : "0005", GetBytes(target));
    }
    ConversionUtilities::s_padIntervalLeadingField = false;
}

TEST_F(SqlToSqlIntervalTest, SingleFieldsAndSecondsIntoNumbers)
{
    // The signed range is tested with the sign applied: 128 hours fit a signed byte as -128 but
    // not as a positive number. For an unsigned target the sign alone decides, so even a negative
    // zero is too small. A fraction of seconds is cut and reported.
    const struct
    {
        TDWType source;
        IntervalFields fields;
        TDWType target;
        Outcome outcome;
        int64_t value;
    } cases[] = {
        {TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 200}}), TDW_SQL_STINYINT, TOO_LARGE, 0},
        {TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 128}}, 0, true), TDW_SQL_STINYINT, CLEAN, -128},
        {TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 129}}, 0, true), TDW_SQL_STINYINT, TOO_SMALL, 0},
        {TDW_SQL_INTERVAL_DAY, Make({}, 0, true), TDW_SQL_UTINYINT, TOO_SMALL, 0},
        {TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 1}}, 0, true), TDW_SQL_UBIGINT, TOO_SMALL, 0},
        {TDW_SQL_INTERVAL_YEAR, Make({{U::YEAR, 999999999}}, 0, true), TDW_SQL_SBIGINT, CLEAN, -999999999},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}, 25, true), TDW_SQL_SINTEGER, CUT_UP, -7},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}, 25), TDW_SQL_UINTEGER, CUT_DOWN, 7},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 70000}}), TDW_SQL_SSMALLINT, TOO_LARGE, 0},
    };
    for (const auto& c : cases)
    {
        // Fraction precision 2 makes the 25 in the table a quarter of a second.
        SqlData& source = Interval(c.source, c.fields, 9, 2);
        SqlData& target = Holder(c.target);
        EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.value;
        if (CLEAN == c.outcome || "FractionalTrunc" == c.outcome.key)
        {
            // The read goes by the target's own type, so that a negative value is widened with its
            // sign.
            EXPECT_EQ(c.value, StoredInteger(target));
        }
    }
}

TEST_F(SqlToSqlIntervalTest, SingleFieldsAndSecondsIntoExactDecimals)
{
    // Seconds take the scale of the target, so 7.25 becomes 7.2 at scale 1 and 7.2500 at scale 4.
    // A single field without seconds stays a whole number of scale 0, but the declared scale still
    // counts against the digits: NUMERIC(5, 2) leaves three before the point, and 1400 months need
    // four.
    const struct
    {
        TDWType source;
        IntervalFields fields;
        int16_t precision;
        int16_t scale;
        Outcome outcome;
        const char* value;
    } cases[] = {
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}, 25, true), 10, 1, CUT_UP, "-7.2"},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}, 25, true), 10, 4, CLEAN, "-7.2500"},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 7}}), 10, 0, CLEAN, "7"},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 123}}), 4, 2, TOO_LARGE, nullptr},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 60}}), 10, 2, CLEAN, "60.00"},
        {TDW_SQL_INTERVAL_MONTH, Make({{U::MONTH, 14}}), 5, 2, CLEAN, "14"},
        {TDW_SQL_INTERVAL_MONTH, Make({{U::MONTH, 1400}}, 0, true), 5, 2, TOO_SMALL, nullptr},
    };
    for (const auto& c : cases)
    {
        SqlData& source = Interval(c.source, c.fields, 9, 2);
        SqlData& target = ExactHolder(TDW_SQL_NUMERIC, c.precision, c.scale);
        EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.value;
        // Expected for refused values as well as for stored ones.
        EXPECT_EQ(68u, target.GetConvertedLength());
        if (c.value)
        {
            const TDWExactNumericType expected(c.value, std::strlen(c.value), true);
            EXPECT_TRUE(expected == SqlToSql::ValueIn<TDWExactNumericType>(target)) << c.value;
            // The scale is checked on its own, so that 14 stored as 14.00 would be noticed.
            EXPECT_EQ(expected.GetScale(), SqlToSql::ValueIn<TDWExactNumericType>(target).GetScale()) << c.value;
        }
    }
    // Out of the class's ranges.
    SqlData& source = Interval(TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 1000000000}}), 9, 2);
    EXPECT_EQ(IFO_INVALID, OutcomeOf(Run(source, ExactHolder(TDW_SQL_DECIMAL, 20, 2))));
}

TEST_F(SqlToSqlIntervalTest, MultiFieldIntervalsIntoNumbersAlwaysFail)
{
    SqlData& source = Interval(TDW_SQL_INTERVAL_DAY_TO_HOUR, Make({{U::DAY, 1}}));
    // A null source fails in the same way, so the kind of the source is judged before its null
    // flag.
    for (const bool isNull : {false, true})
    {
        source.SetNull(isNull);
        SqlData& target = Holder(TDW_SQL_SINTEGER);
        // Cleared first, so that the last check can show the null flag was not carried over from
        // the source.
        target.SetNull(false);
        EXPECT_EQ(MULTI, OutcomeOf(Run(source, target)));
        EXPECT_EQ(4u, target.GetConvertedLength());
        EXPECT_FALSE(target.IsNull());
    }
}

// ---- Intervals into intervals -------------------------------------------------

TEST_F(SqlToSqlIntervalTest, IntervalPairsFromTheEdgeList)
{
    // Fields shared by both kinds are copied as they are, so 70 minutes stay 70, while units the
    // target lacks are folded into their neighbours: 25 hours become 1 day 1 hour. Dropped
    // remainders give IFO_INVALID with the rest still stored, as 49 hours leave 2 days. For
    // seconds, 49710 days make 4294944000, which fits 32 bits; 49711 days do not, and the field
    // stays 0.
    const struct
    {
        TDWType source;
        IntervalFields fields;
        // Source and target count their fractions in different steps: 125 at precision 3 is cut to
        // 12 at precision 2, while 5 at precision 1 grows to 500 at precision 3.
        int16_t sourceFraction;
        TDWType target;
        int16_t targetFraction;
        // The digits the target allows in its leading field. The source is built with nine
        // throughout, so an overflow comes from the target.
        uint64_t leading;
        Outcome outcome;
        IntervalFields expected;
    } cases[] = {
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, Make({{U::DAY, 1}, {U::HOUR, 5}}), 0, TDW_SQL_INTERVAL_HOUR, 0, 9, CLEAN,
         Make({{U::HOUR, 29}})},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, Make({{U::DAY, 1}, {U::HOUR, 5}}), 0, TDW_SQL_INTERVAL_SECOND, 0, 9, CLEAN,
         Make({{U::SECOND, 104400}})},
        {TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 49}}), 0, TDW_SQL_INTERVAL_DAY_TO_HOUR, 0, 9, CLEAN,
         Make({{U::DAY, 2}, {U::HOUR, 1}})},
        {TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 49}}), 0, TDW_SQL_INTERVAL_DAY, 0, 9, IFO_INVALID,
         Make({{U::DAY, 2}})},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, Make({{U::HOUR, 25}, {U::MINUTE, 70}}), 0, TDW_SQL_INTERVAL_DAY_TO_MINUTE, 0,
         9, CLEAN, Make({{U::DAY, 1}, {U::HOUR, 1}, {U::MINUTE, 70}})},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 3725}}), 0, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, 9, IFO_INVALID,
         Make({{U::HOUR, 1}, {U::MINUTE, 2}})},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 3720}}, 5), 1, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 0, 9, IFO_INVALID,
         Make({{U::HOUR, 1}, {U::MINUTE, 2}})},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, Make({{U::DAY, 1}}, 125, true), 3, TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 9,
         CUT_UP, Make({{U::DAY, 1}}, 12, true)},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, Make({{U::DAY, 1}}, 120), 3, TDW_SQL_INTERVAL_DAY_TO_SECOND, 2, 9, CLEAN,
         Make({{U::DAY, 1}}, 12)},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 1}}, 5), 1, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 3, 9, CLEAN,
         Make({{U::SECOND, 1}}, 500)},
        {TDW_SQL_INTERVAL_SECOND, Make({{U::SECOND, 1}}, 5), 1, TDW_SQL_INTERVAL_SECOND, 0, 9, CUT_DOWN,
         Make({{U::SECOND, 1}})},
        // The target keeps the wide leading field; the overflow side wins
        // over a dropped field.
        {TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 5}}), 0, TDW_SQL_INTERVAL_HOUR, 0, 2, IFO_LARGE, Make({{U::HOUR, 120}})},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, Make({{U::DAY, 5}, {U::HOUR, 1}}, 0, true), 0, TDW_SQL_INTERVAL_HOUR, 0, 2,
         IFO_SMALL, Make({{U::HOUR, 121}}, 0, true)},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, Make({{U::HOUR, 500}, {U::MINUTE, 1}}), 0, TDW_SQL_INTERVAL_HOUR, 0, 2,
         IFO_LARGE, Make({{U::HOUR, 500}})},
        {TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 49710}}), 0, TDW_SQL_INTERVAL_SECOND, 0, 9, IFO_LARGE,
         Make({{U::SECOND, 4294944000u}})},
        {TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 49711}}), 0, TDW_SQL_INTERVAL_SECOND, 0, 9, IFO_LARGE, Make({})},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Make({{U::YEAR, 1}, {U::MONTH, 13}}), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, 9,
         CLEAN, Make({{U::YEAR, 1}, {U::MONTH, 13}})},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Make({{U::YEAR, 1}, {U::MONTH, 13}}), 0, TDW_SQL_INTERVAL_MONTH, 0, 9, CLEAN,
         Make({{U::MONTH, 25}})},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Make({{U::YEAR, 1}, {U::MONTH, 13}}), 0, TDW_SQL_INTERVAL_YEAR, 0, 9,
         IFO_INVALID, Make({{U::YEAR, 1}})},
        {TDW_SQL_INTERVAL_MONTH, Make({{U::MONTH, 27}}), 0, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 0, 9, CLEAN,
         Make({{U::YEAR, 2}, {U::MONTH, 3}})},
        {TDW_SQL_INTERVAL_MINUTE, Make({}, 0, true), 0, TDW_SQL_INTERVAL_DAY_TO_SECOND, 0, 9, CLEAN,
         Make({}, 0, true)},
    };
    for (const auto& c : cases)
    {
        SqlData& source = Interval(c.source, c.fields, 9, c.sourceFraction);
        SqlData& target = PrecisionHolder(c.target, c.targetFraction, c.leading);
        EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << Show(c.fields) << " " << c.target;
        // Fields are compared for every row, including the refused ones, because an interval
        // target is written even when the outcome is an overflow.
        EXPECT_EQ(Show(c.expected), Show(Fields(target))) << Show(c.fields) << " " << c.target;
    }
    // A null source leaves the target alone.
    SqlData& source = Interval(TDW_SQL_INTERVAL_DAY, Make({{U::DAY, 5}}));
    SqlData& target = Interval(TDW_SQL_INTERVAL_HOUR, Make({{U::HOUR, 77}}));
    // The 3 matches no real interval length and so shows that the length is not rewritten; the 77
    // hours do the same for the value.
    target.SetConvertedLength(3);
    source.SetNull(true);
    EXPECT_EQ(CLEAN, OutcomeOf(Run(source, target)));
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(77u, Fields(target)[U::HOUR]);
    EXPECT_EQ(3u, target.GetConvertedLength());
}

// Totals of nanoseconds pass 2^64 for leading fields of nine digits.
__extension__ typedef unsigned __int128 Total128;

// The standard library's to_string has no overload for 128 bits, so the digits are taken from the
// right and put in front. The loop body runs at least once, which gives zero the text "0".
std::string Text(Total128 in_value)
{
    std::string text;
    do
    {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(in_value % 10)));
        in_value /= 10;
    } while (0 != in_value);
    return text;
}

/// The size of a unit in the block's smallest unit (nanoseconds or months).
uint64_t UnitSize(IntervalUnit in_unit)
{
    // The two blocks use different smallest units, so a size in months must not be mixed with one
    // in nanoseconds. The pair test skips such pairs before it calls this.
    switch (in_unit)
    {
    case U::YEAR:
        return 12;
    case U::MONTH:
        return 1;
    case U::DAY:
        return 86400ull * 1000000000ull;
    case U::HOUR:
        return 3600ull * 1000000000ull;
    case U::MINUTE:
        return 60ull * 1000000000ull;
    default:
        return 1000000000ull;
    }
}

// Zero or a negative exponent gives 1. The result fits 64 bits up to 10 to the 19th; the tests
// here stay at nine or below.
uint64_t Power10(int in_exponent)
{
    uint64_t power = 1;
    while (in_exponent-- > 0)
    {
        power *= 10;
    }
    return power;
}

/// The value as one total of nanoseconds or months.
Total128 Total(const IntervalFields& in_fields, IntervalKind in_kind, int in_fraction)
{
    Total128 total = 0;
    for (int index = UnitIndex(in_kind.first); index <= UnitIndex(in_kind.last); ++index)
    {
        // The field is widened before the multiplication. The largest 32-bit day count times the
        // nanoseconds of a day is far beyond 64 bits.
        total += Total128{in_fields.units[index]} * UnitSize(static_cast<IntervalUnit>(index));
    }
    if (in_kind.HasSeconds())
    {
        // Brings the fraction from its own precision to nanoseconds: 25 at precision 2 is
        // multiplied by 10 to the 7th and gives 250000000.
        total += Total128{in_fields.fraction} * Power10(9 - in_fraction);
    }
    return total;
}

// Zero counts as one digit, so a leading precision of 0 is exceeded by any value, which matches
// the converter's behaviour for numbers.
int Digits(Total128 in_value)
{
    return static_cast<int>(Text(in_value).size());
}

TEST_F(SqlToSqlIntervalTest, IntervalPairsAgreeWithTotals)
{
    // Every pair with random in-range fields: the target holds the source's
    // total cut to its finest unit; what is cut is reported, a leading field
    // wider than the target's precision first.
    std::mt19937_64 random(20261219);
    int checked = 0;
    // Walks the interval types by their codes, which have to be consecutive from the first to the
    // last; the count at the end would expose a gap.
    for (int32_t s = TDW_SQL_INTERVAL_DAY; s <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++s)
    {
        for (int32_t t = TDW_SQL_INTERVAL_DAY; t <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++t)
        {
            const IntervalKind from = GetIntervalKind(s);
            const IntervalKind to = GetIntervalKind(t);
            // Months and days have no fixed ratio, so intervals of the two blocks are not
            // compared.
            if (from.IsYearMonth() != to.IsYearMonth())
            {
                continue;
            }
            for (int round = 0; round < 200; ++round)
            {
                const int sourceFraction = static_cast<int>(random() % 10);
                const int targetFraction = static_cast<int>(random() % 10);
                // Ranges from 0 to 9 while the leading field has up to six digits, so both
                // accepted and overflowing targets occur.
                const uint64_t leadingPrecision = random() % 10;
                IntervalFields fields;
                const int leadingDigits = 1 + static_cast<int>(random() % 6);
                // Up to 999999 of the leading unit. As days in seconds that passes 32 bits, which
                // reaches the branch for fields too large to store.
                fields[from.first] = static_cast<uint32_t>(random() % Power10(leadingDigits));
                for (int index = UnitIndex(from.first) + 1; index <= UnitIndex(from.last); ++index)
                {
                    // Zeros often, so that clean conversions occur.
                    const uint32_t range = NonLeadingRange(static_cast<IntervalUnit>(index));
                    fields.units[index] = 0 == random() % 3 ? 0 : static_cast<uint32_t>(random() % range);
                }
                // Kept below ten to the source's precision, since a wider fraction would not be a
                // valid value. Without seconds there is no place to store it.
                fields.fraction = from.HasSeconds() && 0 != random() % 3
                                      ? static_cast<uint32_t>(random() % Power10(sourceFraction))
                                      : 0;
                fields.isNegative = 0 == random() % 2;

                SqlData& source = Interval(static_cast<TDWType>(s), fields, 9, static_cast<int16_t>(sourceFraction));
                SqlData& target =
                    PrecisionHolder(static_cast<TDWType>(t), static_cast<int16_t>(targetFraction), leadingPrecision);
                const Outcome outcome = OutcomeOf(Run(source, target));
                const IntervalFields result = Fields(target);

                const Total128 total = Total(fields, from, sourceFraction);
                // The smallest step the target can hold. With seconds on both sides it is a
                // fraction step, 10 to the 7th nanoseconds at precision 2. If only the target has
                // seconds, whole seconds do, because the source has nothing finer.
                const Total128 finest =
                    to.HasSeconds() && from.HasSeconds() ? Power10(9 - targetFraction) : UnitSize(to.last);
                // Integer division drops what lies below that step: 1.239 seconds at precision 2
                // keep 1.23.
                const Total128 kept = total / finest * finest;
                // All that is larger than the target's first unit gathers in that field, so its
                // value is the kept total divided by that unit.
                const Total128 leading = kept / UnitSize(to.first);
                Outcome expected = CLEAN;
                // Tested before the loss, because an overflow of the leading field takes
                // precedence when both happen.
                if (Digits(leading) > static_cast<int>(leadingPrecision))
                {
                    expected = fields.isNegative ? IFO_SMALL : IFO_LARGE;
                }
                else if (kept != total)
                {
                    // A loss inside the fraction is a truncation and takes its direction from the
                    // sign. Losing a whole field, or a fraction the target has no place for, is an
                    // invalid overflow.
                    expected = to.HasSeconds() && from.HasSeconds() ? (fields.isNegative ? CUT_UP : CUT_DOWN)
                                                                    : IFO_INVALID;
                }
                const std::string message = Show(fields) + " " + std::to_string(s) + " -> " + std::to_string(t);
                // ASSERT ends the test at the first mismatch, which avoids a flood of messages
                // from thousands of rounds.
                ASSERT_EQ(expected, outcome) << message;
                ASSERT_EQ(fields.isNegative, result.isNegative) << message;
                // The target has to hold the full kept total even if the outcome is an overflow,
                // as long as the leading field fits its 32 bits.
                if (leading <= std::numeric_limits<uint32_t>::max())
                {
                    ASSERT_EQ(Text(kept), Text(Total(result, to, targetFraction))) << message << " " << Show(result);
                }
                else
                {
                    // A value that does not fit 32 bits leaves zero in the leading field and not
                    // its low bits.
                    ASSERT_EQ(0u, result[to.first]) << message;
                }
                ++checked;
            }
        }
    }
    // Three year-month kinds give 9 pairs and ten day-time kinds give 100. The count shows that
    // the loops met every pair and skipped just the mixed ones.
    EXPECT_EQ(109 * 200, checked);
}

TEST_F(SqlToSqlIntervalTest, IntervalsComeBackFromTheirText)
{
    std::mt19937 random(57);
    for (int32_t type = TDW_SQL_INTERVAL_DAY; type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++type)
    {
        const IntervalKind kind = GetIntervalKind(type);
        for (int precision = 0; precision <= 9; ++precision)
        {
            // At least 1, because even a leading field of zero needs a digit.
            const uint64_t leadingPrecision = precision < 1 ? 1 : static_cast<uint64_t>(precision);
            IntervalFields fields;
            // Stays below ten to the leading precision, since a wider field would be refused on
            // its way into text. Nine digits still fit the 32-bit field.
            fields[kind.first] = static_cast<uint32_t>(random() % Power10(static_cast<int>(leadingPrecision)));
            for (int index = UnitIndex(kind.first) + 1; index <= UnitIndex(kind.last); ++index)
            {
                // Later fields stay below their range, such as 60 for minutes; text refuses them
                // from there on.
                fields.units[index] = static_cast<uint32_t>(random() % NonLeadingRange(static_cast<IntervalUnit>(index)));
            }
            // At precision 0 the remainder of a division by 1 is 0, so the fraction is empty
            // without a special case.
            fields.fraction = kind.HasSeconds() ? static_cast<uint32_t>(random() % Power10(precision)) : 0;
            // The sign is drawn apart from the fields, so a zero interval may be negative and has
            // to keep its minus through the text.
            fields.isNegative = 0 == random() % 2;
            for (const EncodingType encoding : TEXT_ENCODINGS)
            {
                SqlData& source = Interval(static_cast<TDWType>(type), fields, leadingPrecision,
                                           static_cast<int16_t>(precision));
                SqlData& text = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_CHAR : TDW_SQL_WLONGVARCHAR, encoding);
                ASSERT_EQ(CLEAN, OutcomeOf(Run(source, text))) << type << " " << precision;
                // Declares the same precisions as the source, so nothing may be cut or overflow on
                // the way back.
                SqlData& back =
                    PrecisionHolder(static_cast<TDWType>(type), static_cast<int16_t>(precision), leadingPrecision);
                ASSERT_EQ(CLEAN, OutcomeOf(Run(text, back))) << type << " " << precision << " " << GetBytes(text);
                // Compares all units, the fraction and the sign, so a part that moved to another
                // field would show even if the total were the same.
                EXPECT_EQ(Show(fields), Show(Fields(back))) << type << " " << precision;
            }
        }
    }
}

} // namespace
