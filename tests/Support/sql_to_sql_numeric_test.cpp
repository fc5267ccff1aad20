// Numbers into numbers and BIT through the converter table: every integer
// pair at its bounds against a 128-bit reference, floating point around every
// bound, double into float, and BIT in both directions.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

using namespace FerrowTest;

namespace {

// The reference arithmetic holds every value of every integer type.
__extension__ typedef __int128 Int128;

// Ties a TDWType to the C++ type its holder stores. It carries no data: values of it are passed to
// generic lambdas only so that decltype can recover TYPE and Value at compile time.
template <TDWType K, class T>
struct Integer
{
    static constexpr TDWType TYPE = K;
    typedef T Value;
};

using IntegerTypes = std::tuple<Integer<TDW_SQL_STINYINT, int8_t>, Integer<TDW_SQL_UTINYINT, uint8_t>,
                                Integer<TDW_SQL_SSMALLINT, int16_t>, Integer<TDW_SQL_USMALLINT, uint16_t>,
                                Integer<TDW_SQL_SINTEGER, int32_t>, Integer<TDW_SQL_UINTEGER, uint32_t>,
                                Integer<TDW_SQL_SBIGINT, int64_t>, Integer<TDW_SQL_UBIGINT, uint64_t>>;

// The fold over the comma operator calls in_call once per tuple entry, in the order of
// IntegerTypes, with a default-constructed tag. Each call instantiates the lambda body anew for
// that type.
template <class F, size_t... I>
void ForEachInteger(F&& in_call, std::index_sequence<I...>)
{
    (in_call(std::tuple_element_t<I, IntegerTypes>()), ...);
}

template <class F>
void ForEachInteger(F&& in_call)
{
    ForEachInteger(in_call, std::make_index_sequence<std::tuple_size<IntegerTypes>::value>());
}

// Widening to 128 bits lets signed and unsigned bounds be compared by value. In 64 bits, -1
// compared with a uint64_t bound would first turn into the largest unsigned number.
template <class T>
constexpr Int128 Min()
{
    return static_cast<Int128>(std::numeric_limits<T>::min());
}

template <class T>
constexpr Int128 Max()
{
    return static_cast<Int128>(std::numeric_limits<T>::max());
}

// The values of S at and one beyond each bound of every integer type.
template <class S>
std::vector<S> BoundaryValues()
{
    // The small values cover zero and its neighbours. The -1 is dropped by the range filter below
    // when S is unsigned.
    std::vector<Int128> candidates{0, 1, -1, 2};
    ForEachInteger([&](auto in_type) {
        typedef typename decltype(in_type)::Value T;
        for (const Int128 bound : {Min<T>(), Max<T>()})
        {
            // Stepping one beyond a bound can't overflow here, since even the uint64_t maximum
            // plus one, 2^64, fits the 128-bit type. Eight types with two bounds of three values
            // each add 48 candidates to the first four, and duplicates are kept.
            candidates.insert(candidates.end(), {bound - 1, bound, bound + 1});
        }
    });
    std::vector<S> values;
    for (const Int128 candidate : candidates)
    {
        // The filter runs before the cast, so the cast never changes a value. For S = uint8_t, 255
        // and 256 are both candidates, but only 255 is kept; cast without the check, 256 would
        // come back as 0.
        if (candidate >= Min<S>() && candidate <= Max<S>())
        {
            values.push_back(static_cast<S>(candidate));
        }
    }
    return values;
}

TEST_F(SqlToSqlTest, EveryIntegerPairAtEveryBound)
{
    int pairs = 0;
    ForEachInteger([&](auto in_source) {
        typedef typename decltype(in_source)::Value S;
        ForEachInteger([&](auto in_target) {
            typedef typename decltype(in_target)::Value T;
            ++pairs;
            // The fixture owns both holders and keeps them until the test ends, so the references
            // stay valid while more holders are added for later pairs.
            SqlData& source = Holder(decltype(in_source)::TYPE);
            SqlData& target = Holder(decltype(in_target)::TYPE);
            // One converter serves all values of the pair, while the loop below also builds a
            // fresh one for each value. Running both shows that a result, such as an earlier
            // out-of-range one, leaves no state behind that changes the next conversion.
            AutoPtr<ISqlToSqlConverter> reused = Converter(source, target);
            // Unsigned narrowing pairs leave the converted length alone.
            const bool keepsLength = std::is_unsigned<S>::value && Max<S>() > Max<T>();
            for (const S value : BoundaryValues<S>())
            {
                const Int128 exact = value;
                // The lower bound is tested first, but the order is free, as a value can't be
                // beyond both. For example, 300 from int16_t into uint8_t gives TOO_LARGE, and -1
                // gives TOO_SMALL.
                const Outcome expected = exact < Min<T>() ? TOO_SMALL : exact > Max<T>() ? TOO_LARGE : CLEAN;
                for (const bool fresh : {false, true})
                {
                    Put<S>(source, value);
                    // 42 fits every integer type and is not among the boundary values, so finding
                    // it afterwards means that the converter did not write to the target.
                    Put<T>(target, static_cast<T>(42));
                    // 99 is not the size of any integer type here (1, 2, 4 or 8), so a length that
                    // was left alone can be told from one that was set. For uint8_t into int8_t,
                    // 255 > 127 makes keepsLength true and 99 must remain.
                    target.SetConvertedLength(99);
                    AutoPtr<ISqlToSqlConverter> converter = fresh ? Converter(source, target) : AutoPtr<ISqlToSqlConverter>();
                    ISqlToSqlConverter& used = fresh ? *converter : *reused;
                    const std::string where = std::to_string(sizeof(S)) + (std::is_signed<S>::value ? "s " : "u ") +
                                              std::to_string(sizeof(T)) + (std::is_signed<T>::value ? "s " : "u ") +
                                              std::to_string(static_cast<long long>(exact));
                    EXPECT_EQ(expected, OutcomeOf(used.Convert(source, target))) << where;
                    EXPECT_FALSE(target.IsNull());
                    // Out of range writes nothing.
                    EXPECT_EQ(CLEAN == expected ? exact : 42, static_cast<Int128>(Get<T>(target))) << where;
                    if (CLEAN == expected)
                    {
                        EXPECT_EQ(keepsLength ? 99u : sizeof(T), target.GetConvertedLength()) << where;
                    }
                }
            }
        });
    });
    // Eight sources times eight targets. The count fails if the type list changes or the nested
    // loops stop visiting every pair.
    EXPECT_EQ(64, pairs);
}

// The reference of a floating value into T, decided on the exact value.
template <class T, class F>
Outcome ExpectedIntegerOutcome(F in_value)
{
    // NaN must be handled first. It compares false against both bounds and unequal to its own
    // truncation, so it would otherwise fall through to CUT_DOWN.
    if (std::isnan(in_value))
    {
        return OUT_INVALID;
    }
    // The comparison relies on long double holding each float, double and 64-bit integer exactly,
    // as the x86 format with its 64 significant bits does. With a narrower long double, the
    // int64_t maximum would round up to 2^63 and that value would pass as in range.
    const long double value = in_value;
    // Range is decided before the fraction, so a value just past a bound is out of range and not
    // truncated: 255.5 into uint8_t is TOO_LARGE although its whole part, 255, would fit.
    // Infinities are caught by the same two comparisons.
    if (value > static_cast<long double>(std::numeric_limits<T>::max()))
    {
        return TOO_LARGE;
    }
    if (value < static_cast<long double>(std::numeric_limits<T>::min()))
    {
        return TOO_SMALL;
    }
    if (value != std::trunc(value))
    {
        // Truncation goes toward zero, which raises a negative value and lowers a positive one:
        // -2.7 becomes -2 and gives CUT_UP, 2.7 becomes 2 and gives CUT_DOWN.
        return value < 0 ? CUT_UP : CUT_DOWN;
    }
    return CLEAN;
}

// Re-exports the fixture's protected Converter and Holder as public methods, because the check
// below is a free function template and can't reach protected members.
class SqlToSqlFloatingTest : public SqlToSqlTest
{
public:
    AutoPtr<ISqlToSqlConverter> MakeConverter(SqlData& in_source, SqlData& in_target)
    {
        return Converter(in_source, in_target);
    }
    SqlData& MakeHolder(TDWType in_type) { return Holder(in_type); }
};

// F must be the type that a holder of in_sourceType stores, since sizeof(F) bytes are copied
// straight into its buffer. Nothing here checks that the two agree.
template <class F>
void CheckFloatingIntoIntegers(SqlToSqlFloatingTest& in_test, TDWType in_sourceType)
{
    ForEachInteger([&](auto in_target) {
        typedef typename decltype(in_target)::Value T;
        std::vector<F> values{0.0f, -0.0f, 0.5f, -0.5f, 2.7f, -2.7f, std::numeric_limits<F>::infinity(),
                              -std::numeric_limits<F>::infinity(), std::numeric_limits<F>::quiet_NaN()};
        for (const long double bound : {static_cast<long double>(std::numeric_limits<T>::min()),
                                        static_cast<long double>(std::numeric_limits<T>::max())})
        {
            for (const long double delta : {-0.5L, 0.0L, 0.5L})
            {
                // The cast may round the sum to a neighbour. For the int32_t maximum as float,
                // 2147483646.5 becomes 2147483648, which is out of range. The expected outcome is
                // therefore computed later from the rounded value, not from bound + delta.
                values.push_back(static_cast<F>(bound + delta));
            }
        }
        // Powers of two are exact in float and double, so these values hit the edges without
        // rounding: 2^31 is one past the int32_t maximum, while -2^31 is its minimum and still
        // fits. 24 and 53 are the significand widths of float and double.
        for (const int power : {7, 8, 15, 16, 24, 31, 32, 53, 63, 64})
        {
            values.push_back(std::ldexp(F(1), power));
            values.push_back(-std::ldexp(F(1), power));
        }
        SqlData& source = in_test.MakeHolder(in_sourceType);
        SqlData& target = in_test.MakeHolder(decltype(in_target)::TYPE);
        AutoPtr<ISqlToSqlConverter> converter;
        for (const F value : values)
        {
            std::memcpy(source.GetBuffer(), &value, sizeof(F));
            source.SetNull(false);
            // None of the values truncates to 42, so a surviving 42 proves that nothing was
            // stored.
            const T sentinel = 42;
            std::memcpy(target.GetBuffer(), &sentinel, sizeof(T));
            // The converter is built once, after the source has its first value, and then reused
            // for the remaining values of this target type.
            if (converter.IsNull())
            {
                converter = in_test.MakeConverter(source, target);
            }
            const Outcome expected = ExpectedIntegerOutcome<T>(value);
            const std::string where = std::to_string(sizeof(F)) + " into " + std::to_string(sizeof(T)) +
                                      (std::is_signed<T>::value ? "s " : "u ") + std::to_string(value);
            EXPECT_EQ(expected, OutcomeOf(converter->Convert(source, target))) << where;
            T stored;
            std::memcpy(&stored, target.GetBuffer(), sizeof(T));
            // A fractional truncation still stores the whole part, so both of its sides are
            // checked like a clean result. Only the key is compared because the side was already
            // checked above. For out-of-range and NaN input the sentinel must survive.
            if (expected == CLEAN || expected.key == "FractionalTrunc")
            {
                EXPECT_EQ(static_cast<long double>(std::trunc(static_cast<long double>(value))),
                          static_cast<long double>(stored))
                    << where;
            }
            else
            {
                EXPECT_EQ(sentinel, stored) << where;
            }
        }
    });
}

TEST_F(SqlToSqlFloatingTest, FloatingIntoEveryIntegerAroundItsBounds)
{
    CheckFloatingIntoIntegers<float>(*this, TDW_SQL_REAL);
    CheckFloatingIntoIntegers<double>(*this, TDW_SQL_DOUBLE);
    CheckFloatingIntoIntegers<double>(*this, TDW_SQL_FLOAT);
}

// Integer maxima that the floating type can't represent. The float nearest to 2147483647 is
// 2147483648, and the next one below is 2147483520. Likewise the int64_t maximum rounds to 2^63 as
// a double, so a converter comparing with "greater than the rounded maximum" would wrongly accept
// 2^63.
TEST_F(SqlToSqlTest, FloatingBoundsWithoutAnExactForm)
{
    struct Case
    {
        TDWType source;
        double value;
        TDWType target;
        Outcome expected;
    };
    const Case cases[] = {
        {TDW_SQL_REAL, 2147483648.0, TDW_SQL_SINTEGER, TOO_LARGE},
        {TDW_SQL_REAL, 2147483520.0, TDW_SQL_SINTEGER, CLEAN},
        {TDW_SQL_DOUBLE, 2147483647.0, TDW_SQL_SINTEGER, CLEAN},
        {TDW_SQL_DOUBLE, 2147483647.5, TDW_SQL_SINTEGER, TOO_LARGE},
        {TDW_SQL_DOUBLE, -2147483648.5, TDW_SQL_SINTEGER, TOO_SMALL},
        {TDW_SQL_DOUBLE, 9223372036854775808.0, TDW_SQL_SBIGINT, TOO_LARGE},
        {TDW_SQL_DOUBLE, -9223372036854775808.0, TDW_SQL_SBIGINT, CLEAN},
        {TDW_SQL_DOUBLE, 18446744073709551616.0, TDW_SQL_UBIGINT, TOO_LARGE},
        {TDW_SQL_DOUBLE, 254.5, TDW_SQL_UTINYINT, CUT_DOWN},
        {TDW_SQL_DOUBLE, 255.5, TDW_SQL_UTINYINT, TOO_LARGE},
        {TDW_SQL_DOUBLE, -128.5, TDW_SQL_STINYINT, TOO_SMALL},
    };
    for (const Case& c : cases)
    {
        SqlData& source = Holder(c.source);
        SqlData& target = Holder(c.target);
        // REAL holders store four bytes and the other sources here eight, so the value has to be
        // written in the width of its holder.
        TDW_SQL_REAL == c.source ? Put<float>(source, static_cast<float>(c.value)) : Put<double>(source, c.value);
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.value;
    }
}

// Unlike integer targets, a REAL target is written even when the result is out of range. The
// double just above FLT_MAX rounds to FLT_MAX when stored and is still reported as TOO_LARGE, so
// the range is judged on the double and not on the stored float. Underflow to zero and lost digits
// are clean.
TEST_F(SqlToSqlTest, DoubleIntoRealStoresBeforeItReports)
{
    struct Case
    {
        double value;
        Outcome expected;
        float stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.5e300, TOO_LARGE, inf},
        {-1.5e300, TOO_SMALL, -inf},
        {std::nextafter(static_cast<double>(FLT_MAX), 1e300), TOO_LARGE, FLT_MAX},
        {FLT_MAX, CLEAN, FLT_MAX},
        {1e-50, CLEAN, 0.0f},
        {0.1, CLEAN, 0.1f},
    };
    SqlData& source = Holder(TDW_SQL_DOUBLE);
    SqlData& target = Holder(TDW_SQL_REAL);
    AutoPtr<ISqlToSqlConverter> converter = Converter(source, target);
    for (const Case& c : cases)
    {
        Put<double>(source, c.value);
        EXPECT_EQ(c.expected, OutcomeOf(converter->Convert(source, target))) << c.value;
        EXPECT_EQ(c.stored, Get<float>(target)) << c.value;
        EXPECT_EQ(4u, target.GetConvertedLength());
    }
    // NaN is kept out of the table because it never equals itself, so EXPECT_EQ on the stored
    // value would fail even when the conversion is right.
    Put<double>(source, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(CLEAN, OutcomeOf(converter->Convert(source, target)));
    EXPECT_TRUE(std::isnan(Get<float>(target)));
}

// Lost precision is not reported. 16777217 is 2^24 + 1, halfway between two floats, and goes to
// the even one, 16777216; the uint64_t maximum becomes 2^64. Widening 0.1f keeps the float's value
// and does not become the double 0.1.
TEST_F(SqlToSqlTest, IntegersIntoFloatingTakeTheNearestValue)
{
    SqlData& integer = Holder(TDW_SQL_SINTEGER);
    SqlData& real = Holder(TDW_SQL_REAL);
    Put<int32_t>(integer, 16777217);
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(integer, real)->Convert(integer, real)));
    EXPECT_EQ(16777216.0f, Get<float>(real));

    SqlData& big = Holder(TDW_SQL_UBIGINT);
    SqlData& dbl = Holder(TDW_SQL_DOUBLE);
    Put<uint64_t>(big, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(big, dbl)->Convert(big, dbl)));
    EXPECT_EQ(18446744073709551616.0, Get<double>(dbl));

    SqlData& realSource = Holder(TDW_SQL_REAL);
    Put<float>(realSource, 0.1f);
    EXPECT_EQ(CLEAN, OutcomeOf(Converter(realSource, dbl)->Convert(realSource, dbl)));
    EXPECT_EQ(static_cast<double>(0.1f), Get<double>(dbl));
}

// Values below 0 and from 2 up are refused and leave the 7 in place; those between are truncated
// to 0 or 1. So 1.7 stores 1 with CUT_DOWN, while -0.1 is TOO_SMALL rather than cut to 0. NaN
// stores 1 with CUT_DOWN, unlike integer targets, which report it as out of range.
TEST_F(SqlToSqlTest, NumbersIntoBit)
{
    struct Case
    {
        TDWType source;
        double value;
        Outcome expected;
        int bit;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {TDW_SQL_SINTEGER, 2, TOO_LARGE, 7},     {TDW_SQL_SINTEGER, -1, TOO_SMALL, 7},
        {TDW_SQL_SINTEGER, 1, CLEAN, 1},         {TDW_SQL_UBIGINT, 0, CLEAN, 0},
        {TDW_SQL_UTINYINT, 255, TOO_LARGE, 7},   {TDW_SQL_DOUBLE, 0.3, CUT_DOWN, 0},
        {TDW_SQL_DOUBLE, 1.7, CUT_DOWN, 1},      {TDW_SQL_DOUBLE, 2.0, TOO_LARGE, 7},
        {TDW_SQL_DOUBLE, -0.0, CLEAN, 0},        {TDW_SQL_DOUBLE, -0.1, TOO_SMALL, 7},
        {TDW_SQL_DOUBLE, nan, CUT_DOWN, 1},      {TDW_SQL_REAL, 1.0, CLEAN, 1},
        {TDW_SQL_REAL, 1.9, CUT_DOWN, 1},
    };
    for (const Case& c : cases)
    {
        SqlData& source = Holder(c.source);
        SqlData& target = Holder(TDW_SQL_BIT);
        Put<uint8_t>(target, 7);
        // The table keeps every value as a double, so each one is cast to the type its source
        // holder stores before it is written. The default branch serves the DOUBLE rows.
        switch (c.source)
        {
        case TDW_SQL_SINTEGER:
            Put<int32_t>(source, static_cast<int32_t>(c.value));
            break;
        case TDW_SQL_UBIGINT:
            Put<uint64_t>(source, static_cast<uint64_t>(c.value));
            break;
        case TDW_SQL_UTINYINT:
            Put<uint8_t>(source, static_cast<uint8_t>(c.value));
            break;
        case TDW_SQL_REAL:
            Put<float>(source, static_cast<float>(c.value));
            break;
        default:
            Put<double>(source, c.value);
            break;
        }
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.value;
        EXPECT_EQ(c.bit, Get<uint8_t>(target)) << c.value;
        // The converted length is 1 even for the refused values that leave the buffer alone.
        EXPECT_EQ(1u, target.GetConvertedLength());
    }
}

TEST_F(SqlToSqlTest, ExactIntoBit)
{
    struct Case
    {
        const char* text;
        Outcome expected;
        int bit;
    };
    const Case cases[] = {{"0.5", CUT_DOWN, 0}, {"1.5", CUT_DOWN, 1}, {"1.00", CLEAN, 1},
                          {"2.0", TOO_LARGE, 7}, {"-0.5", TOO_SMALL, 7}, {"0", CLEAN, 0}};
    for (const Case& c : cases)
    {
        SqlData& source = ExactHolder(TDW_SQL_DECIMAL, 10, 2);
        SqlData& target = Holder(TDW_SQL_BIT);
        Put<uint8_t>(target, 7);
        // The buffer of a decimal holder contains a TDWExactNumericType object, so the value is
        // set through that object instead of copied in as raw bytes. "1.00" is clean because its
        // fraction is zero.
        static_cast<TDWExactNumericType*>(source.GetBuffer())->Set(c.text, std::strlen(c.text), true);
        EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target))) << c.text;
        EXPECT_EQ(c.bit, Get<uint8_t>(target)) << c.text;
    }
}

TEST_F(SqlToSqlTest, BitIntoEveryKindOfTarget)
{
    SqlData& bit = Holder(TDW_SQL_BIT);
    for (const uint8_t value : {uint8_t{0}, uint8_t{1}})
    {
        Put<uint8_t>(bit, value);
        const std::string digit(1, static_cast<char>('0' + value));

        SqlData& integer = Holder(TDW_SQL_SSMALLINT);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, integer)->Convert(bit, integer)));
        EXPECT_EQ(value, Get<int16_t>(integer));
        EXPECT_EQ(2u, integer.GetConvertedLength());

        SqlData& dbl = Holder(TDW_SQL_DOUBLE);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, dbl)->Convert(bit, dbl)));
        EXPECT_EQ(value, Get<double>(dbl));

        SqlData& exact = ExactHolder(TDW_SQL_NUMERIC, 5, 3);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, exact)->Convert(bit, exact)));
        const TDWExactNumericType& stored = *static_cast<TDWExactNumericType*>(exact.GetBuffer());
        EXPECT_TRUE(stored == value);
        // The stored value keeps scale 0 although the target is declared with scale 3, and its
        // converted length is the size of the whole object, not a count of digits.
        EXPECT_EQ(0, stored.GetScale());
        EXPECT_EQ(sizeof(TDWExactNumericType), exact.GetConvertedLength());

        SqlData& text = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, text)->Convert(bit, text)));
        EXPECT_EQ(digit, GetBytes(text));
        EXPECT_EQ(1u, text.GetConvertedLength());

        // The two encodings differ in unit size and byte order: the digit 1 is the bytes 31 00 in
        // UTF-16LE and 00 00 00 31 in UTF-32BE, giving converted lengths of 2 and 4.
        for (const EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32BE})
        {
            SqlData& wide = TextHolder(TDW_SQL_WVARCHAR, encoding);
            EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, wide)->Convert(bit, wide)));
            EXPECT_EQ(Encode(digit, encoding), GetBytes(wide));
            EXPECT_EQ(EncodingInfo::GetNumBytesInCodeUnit(encoding), wide.GetConvertedLength());
        }

        SqlData& binary = Holder(TDW_SQL_VARBINARY);
        EXPECT_EQ(CLEAN, OutcomeOf(Converter(bit, binary)->Convert(bit, binary)));
        // Binary targets get the raw byte 0 or 1, not the character digit. The count-and-character
        // constructor is needed so that a zero byte counts as content.
        EXPECT_EQ(std::string(1, static_cast<char>(value)), GetBytes(binary));
    }
}

} // namespace
