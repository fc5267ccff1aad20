// Exact decimals through the converter table: numbers into NUMERIC and
// DECIMAL, rescaling with truncation, the precision test of NUMERIC targets,
// exact decimals into numbers and into narrow and wide text.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <limits>

using namespace FerrowTest;

namespace {

class SqlToSqlExactTest : public SqlToSqlTest
{
protected:
    ~SqlToSqlExactTest() override
    {
        // Puts back what the members below read at construction, before the test body could change
        // the static switches.
        ConversionUtilities::s_keepNumstringLeadingZero = m_leadingZero;
        ConversionUtilities::s_numstringTruncateZero = m_truncateZero;
    }

    // Views the holder's buffer as an exact decimal, so the holder has to come from ExactHolder;
    // another type's buffer would be misread.
    static TDWExactNumericType& Exact(SqlData& in_holder)
    {
        return *static_cast<TDWExactNumericType*>(in_holder.GetBuffer());
    }

    // Stores the value as written, including its scale, and clears the null flag so that the
    // converter sees a value.
    static void PutExact(SqlData& io_holder, const char* in_text)
    {
        Exact(io_holder).Set(in_text, std::strlen(in_text), true);
        io_holder.SetNull(false);
    }

    // The text shows the scale as well as the value, so 12.3 and 12.300 count as different
    // results.
    static std::string Text(SqlData& in_holder) { return Exact(in_holder).ToString(true); }

    // Members are initialised before the test body runs, so these hold the settings from before
    // the test.
    const bool m_leadingZero = ConversionUtilities::s_keepNumstringLeadingZero;
    const bool m_truncateZero = ConversionUtilities::s_numstringTruncateZero;
};

TEST_F(SqlToSqlExactTest, IntegersKeepEveryDigitWhateverTheTargetDeclares)
{
    SqlData& integer = Holder(TDW_SQL_SINTEGER);
    // DECIMAL(3, 1) is too small for 12345 on purpose: five digits are kept and the scale becomes
    // 0, so neither declared number is applied.
    SqlData& decimal = ExactHolder(TDW_SQL_DECIMAL, 3, 1);
    Put<int32_t>(integer, 12345);
    // Presetting 99 makes an untouched length visible after the conversion.
    decimal.SetConvertedLength(99);
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(integer, decimal)->Convert(integer, decimal)));
    EXPECT_EQ("12345", Text(decimal));
    EXPECT_EQ(0, Exact(decimal).GetScale());
    // The integer family leaves the converted length alone.
    EXPECT_EQ(99u, decimal.GetConvertedLength());

    SqlData& bigint = Holder(TDW_SQL_SBIGINT);
    SqlData& numeric = ExactHolder(TDW_SQL_NUMERIC, 5, 0);
    // The lowest value has 19 digits against a declared precision of 5, and its magnitude does not
    // fit a signed 64-bit integer.
    Put<int64_t>(bigint, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(bigint, numeric)->Convert(bigint, numeric)));
    EXPECT_EQ("-9223372036854775808", Text(numeric));

    SqlData& ubigint = Holder(TDW_SQL_UBIGINT);
    Put<uint64_t>(ubigint, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(ubigint, numeric)->Convert(ubigint, numeric)));
    EXPECT_EQ("18446744073709551615", Text(numeric));
}

TEST_F(SqlToSqlExactTest, FloatingIntoExactCutsAndTestsPrecision)
{
    struct Case
    {
        TDWType source;
        double value;
        TDWType target;
        int16_t precision;
        int16_t scale;
        Outcome expected;
        // Null where the stored value is not checked.
        const char* stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Cuts go toward zero, so a positive value moves down and -0.125 moves up to -0.12. The value
    // 0.5 is exact in binary and clean; 0.1 as a double carries a further digit at the 17th place
    // and is reported. Precision is tested after the cut: 123.45 has five digits, which fits
    // NUMERIC(5, 2) and not NUMERIC(4, 2).
    const Case cases[] = {
        {TDW_SQL_DOUBLE, 0.5, TDW_SQL_NUMERIC, 10, 2, CLEAN, "0.50"},
        {TDW_SQL_DOUBLE, 0.1, TDW_SQL_NUMERIC, 10, 2, CUT_DOWN, "0.10"},
        {TDW_SQL_DOUBLE, -0.125, TDW_SQL_NUMERIC, 10, 2, CUT_UP, "-0.12"},
        {TDW_SQL_DOUBLE, 2.675, TDW_SQL_NUMERIC, 10, 2, CUT_DOWN, "2.67"},
        {TDW_SQL_DOUBLE, 123.456, TDW_SQL_NUMERIC, 5, 2, CUT_DOWN, "123.45"},
        {TDW_SQL_DOUBLE, 123.456, TDW_SQL_NUMERIC, 4, 2, TOO_LARGE, nullptr},
        {TDW_SQL_DOUBLE, -123.456, TDW_SQL_NUMERIC, 4, 2, TOO_SMALL, nullptr},
        // Approximate sources are held to the precision of DECIMAL too.
        {TDW_SQL_DOUBLE, -123.456, TDW_SQL_DECIMAL, 4, 2, TOO_SMALL, nullptr},
        {TDW_SQL_DOUBLE, -0.001, TDW_SQL_NUMERIC, 10, 2, CUT_DOWN, nullptr},
        {TDW_SQL_DOUBLE, inf, TDW_SQL_NUMERIC, 38, 0, TOO_LARGE, nullptr},
        {TDW_SQL_DOUBLE, -inf, TDW_SQL_NUMERIC, 38, 0, TOO_SMALL, nullptr},
        {TDW_SQL_DOUBLE, std::numeric_limits<double>::quiet_NaN(), TDW_SQL_NUMERIC, 38, 0, TOO_LARGE, nullptr},
        {TDW_SQL_FLOAT, 0.1, TDW_SQL_DECIMAL, 20, 17, CLEAN, "0.10000000000000001"},
        {TDW_SQL_REAL, 0.1, TDW_SQL_DECIMAL, 20, 9, CLEAN, "0.100000001"},
    };
    for (const Case& c : cases)
    {
        SqlData& source = Holder(c.source);
        SqlData& target = ExactHolder(c.target, c.precision, c.scale);
        // The stored width has to match the holder: REAL takes a float and the other sources take
        // a double. Narrowing 0.1 to float is what yields 0.100000001 in the last case.
        TDW_SQL_REAL == c.source ? Put<float>(source, static_cast<float>(c.value)) : Put<double>(source, c.value);
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.value;
        if (c.stored)
        {
            EXPECT_EQ(c.stored, Text(target)) << c.value;
        }
    }
}

TEST_F(SqlToSqlExactTest, ExactIntoExactRescalesAndTestsNumericPrecision)
{
    // At scale 2 the value 12.345 becomes 12.34, which has four digits. NUMERIC(3, 2) refuses it,
    // while DECIMAL(3, 2) stores it and reports just the cut. Dropping the zero of 12.30 loses
    // nothing and is clean, and a larger scale pads 12.3 to 12.300.
    const ExactCase cases[] = {
        {"12.345", TDW_SQL_NUMERIC, 4, 2, CUT_DOWN, "12.34"},
        {"12.345", TDW_SQL_NUMERIC, 3, 2, TOO_LARGE, nullptr},
        {"-12.345", TDW_SQL_NUMERIC, 3, 2, TOO_SMALL, nullptr},
        {"12.345", TDW_SQL_DECIMAL, 3, 2, CUT_DOWN, "12.34"},
        {"-12.345", TDW_SQL_DECIMAL, 3, 2, CUT_UP, "-12.34"},
        {"12.30", TDW_SQL_NUMERIC, 5, 1, CLEAN, "12.3"},
        {"12.3", TDW_SQL_NUMERIC, 5, 3, CLEAN, "12.300"},
        {"0", TDW_SQL_NUMERIC, 1, 0, CLEAN, "0"},
    };
    for (const ExactCase& c : cases)
    {
        SqlData& source = ExactHolder(TDW_SQL_NUMERIC, 38, 10);
        SqlData& target = ExactHolder(c.target, c.precision, c.scale);
        PutExact(source, c.input);
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.input;
        // Checked for refused values too: the converted length is set whatever the outcome.
        EXPECT_EQ(sizeof(TDWExactNumericType), target.GetConvertedLength());
        if (c.stored)
        {
            EXPECT_EQ(c.stored, Text(target)) << c.input;
        }
    }
}

TEST_F(SqlToSqlExactTest, ExactIntoNumbers)
{
    struct Case
    {
        const char* value;
        TDWType target;
        Outcome expected;
        // A double can carry each expected result exactly, including the lowest 64-bit integer,
        // which is a power of two.
        double stored;
    };
    // The fraction is cut before the range is tested. So -0.5 becomes 0 and fits an unsigned byte
    // with a truncation, -1.5 becomes -1 and is too small, and 255.9 becomes 255 and still fits.
    // 1E39 and -1E309 lie beyond the largest float and double.
    const Case cases[] = {
        {"-1.5", TDW_SQL_SINTEGER, CUT_UP, -1},      {"-1.5", TDW_SQL_UTINYINT, TOO_SMALL, 0},
        {"-0.5", TDW_SQL_UTINYINT, CUT_UP, 0},       {"255.9", TDW_SQL_UTINYINT, CUT_DOWN, 255},
        {"256", TDW_SQL_UTINYINT, TOO_LARGE, 0},     {"42.000", TDW_SQL_SSMALLINT, CLEAN, 42},
        {"-9223372036854775808", TDW_SQL_SBIGINT, CLEAN, -9223372036854775808.0},
        {"9223372036854775808", TDW_SQL_SBIGINT, TOO_LARGE, 0},
        {"0.1", TDW_SQL_DOUBLE, CLEAN, 0.1},         {"0.1", TDW_SQL_REAL, CLEAN, static_cast<double>(0.1f)},
        {"1E39", TDW_SQL_REAL, TOO_LARGE, 0},        {"-1E309", TDW_SQL_DOUBLE, TOO_SMALL, 0},
    };
    for (const Case& c : cases)
    {
        SqlData& source = ExactHolder(TDW_SQL_DECIMAL, 38, 5);
        SqlData& target = Holder(c.target);
        PutExact(source, c.value);
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.value;
        // Refused values have no stored result to compare; the loop knows them by their key.
        if (c.expected.key == "NumericValOutOfRange")
        {
            continue;
        }
        double stored = 0;
        // The buffer has to be read at the width the target type stores, so a new target type in
        // the table needs its own case here unless it holds a double.
        switch (c.target)
        {
        case TDW_SQL_SINTEGER:
            stored = Get<int32_t>(target);
            break;
        case TDW_SQL_UTINYINT:
            stored = Get<uint8_t>(target);
            break;
        case TDW_SQL_SSMALLINT:
            stored = Get<int16_t>(target);
            break;
        case TDW_SQL_SBIGINT:
            stored = static_cast<double>(Get<int64_t>(target));
            break;
        case TDW_SQL_REAL:
            stored = Get<float>(target);
            break;
        default:
            stored = Get<double>(target);
            break;
        }
        EXPECT_EQ(c.stored, stored) << c.value;
    }
}

TEST_F(SqlToSqlExactTest, ExactIntoTextFollowsTheSwitches)
{
    struct Case
    {
        const char* value;
        bool leadingZero;
        bool truncateZero;
        const char* text;
    };
    // Without the leading zero -0.05 reads "-.05". The truncating switch turns a zero value of
    // scale 2 into "0", but leaves the final zero of 12.30 alone. With both switches off, zero
    // keeps its decimals and reads ".00".
    const Case cases[] = {
        {"-0.05", false, true, "-.05"}, {"-0.05", true, true, "-0.05"}, {"0.00", false, true, "0"},
        {"0.00", false, false, ".00"},  {"0.00", true, false, "0.00"},  {"12.30", false, true, "12.30"},
        {"-0.5", false, true, "-.5"},   {"1E3", false, true, "1000"},
    };
    for (const Case& c : cases)
    {
        // Both switches are set before the converter is created, so it makes no difference whether
        // they are read then or during the conversion.
        ConversionUtilities::s_keepNumstringLeadingZero = c.leadingZero;
        ConversionUtilities::s_numstringTruncateZero = c.truncateZero;
        SqlData& source = ExactHolder(TDW_SQL_NUMERIC, 38, 2);
        PutExact(source, c.value);

        SqlData& narrow = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
        // A declared length of 1 is shorter than most of the texts, yet the whole text is expected
        // without a truncation.
        narrow.GetMetadata()->SetLengthOrIntervalPrecision(1);
        narrow.SetConvertedLength(99);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(source, narrow)->Convert(source, narrow))) << c.value;
        EXPECT_EQ(c.text, GetBytes(narrow)) << c.value;
        // Exact decimals into narrow text leave the converted length as it was.
        EXPECT_EQ(99u, narrow.GetConvertedLength());

        for (const EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE})
        {
            SqlData& wide = TextHolder(TDW_SQL_WVARCHAR, encoding);
            EXPECT_EQ(CLEAN, OutcomeOf(Converter(source, wide)->Convert(source, wide))) << c.value;
            EXPECT_EQ(Encode(c.text, encoding), GetBytes(wide)) << c.value << " " << encoding;
        }
    }
}

} // namespace
