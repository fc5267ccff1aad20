// The numeric scalar functions over every value type they take: values from
// the ODBC definitions (CEILING the smallest integer not below x, SIGN
// -1/0/1, ROUND and TRUNCATE to places right of the point, left when
// negative, LOG natural), the edge cases of each type, NULL before any check,
// and the errors with their parameters.
#include "scalar_fn_testing.h"

#include "ExceptionTesting.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCeilingFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDoubleFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETFloorFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPiFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPowerFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnConstants.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSignFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTruncateFn.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;

namespace {

// A NULL argument of type T.
template <class T>
struct NullOf
{
};

// For a NullOf argument both CellOf templates match, and the one below wins as the more
// specialized. A plain value comes here.
template <class T>
TestCell CellOf(const T& in_value)
{
    return TestCell::Of(in_value);
}
template <class T>
TestCell CellOf(NullOf<T>)
{
    return TestCell::Null();
}
template <class T>
AutoPtr<SqlTypeMetadata> ArgumentType(const T&)
{
    return TypeFor<T>();
}
// A NULL still needs a typed argument: NullOf<int> gives the metadata of int, while CellOf
// supplies the NULL cell.
template <class T>
AutoPtr<SqlTypeMetadata> ArgumentType(NullOf<T>)
{
    return TypeFor<T>();
}
// A non-template overload, preferred over the templates for an exact value. The argument's type
// takes its scale from the value itself, with precision 38.
AutoPtr<SqlTypeMetadata> ArgumentType(const TDWExactNumericType& in_value)
{
    return ExactType(SQL_NUMERIC, 38, in_value.GetScale());
}

// Fn over one probe per argument, opened, read once into a holder of the
// result type.
template <class Fn, class R, class... Args>
std::optional<R> EvaluateInto(AutoPtr<SqlTypeMetadata> in_result, const Args&... in_arguments)
{
    // The comma fold appends the types from left to right, the same order in which the probes are
    // listed below, so type and value of each argument stay paired.
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    (types.push_back(ArgumentType(in_arguments)), ...);
    FnCall<Fn> call(std::move(types), {new ProbeValue({CellOf(in_arguments)})...});
    call->Open();
    // The value comes back empty for NULL. The caller supplies the result type because an exact
    // result also depends on precision and scale, which R alone does not carry.
    return ReadValue<R>(*call, *in_result);
}

// For types whose metadata follows from R alone. Exact results go through EvaluateExact, where the
// test names the precision and scale.
template <class Fn, class R, class... Args>
std::optional<R> Evaluate(const Args&... in_arguments)
{
    return EvaluateInto<Fn, R>(TypeFor<R>(), in_arguments...);
}

// An exact result as text, of the result type NUMERIC(p, s) or DECIMAL(p, s).
template <class Fn, class... Args>
std::string EvaluateExact(AutoPtr<SqlTypeMetadata> in_result, const Args&... in_arguments)
{
    const std::optional<TDWExactNumericType> value =
        EvaluateInto<Fn, TDWExactNumericType>(std::move(in_result), in_arguments...);
    // NULL becomes a word that no number prints as, so one string comparison covers both cases.
    return value ? value->ToString(true) : std::string("NULL");
}

// "key|parameters" of the engine error the call raises ("" for none).
template <class Call>
std::string ErrorOf(Call in_call)
{
    // Only the part up to the first bar is dropped, so the bars between key and parameters
    // survive: "x|ScalarFnRangeError|ABS" gives "ScalarFnRangeError|ABS". Text without a bar, such
    // as the empty text for no error, is returned whole.
    const std::string text = FerrowTest::RaisedErrorText(in_call);
    const size_t bar = text.find('|');
    return (std::string::npos == bar) ? text : text.substr(bar + 1);
}

// -0.0 == 0.0 is true, so a comparison alone cannot tell the two zeros apart; the sign bit can.
bool IsNegativeZero(double in_value)
{
    return (0.0 == in_value) && std::signbit(in_value);
}

// At namespace scope these can be used inside the lambdas below that capture nothing.
const int INT_MIN_VALUE = std::numeric_limits<int>::min();
const long long LLONG_MIN_VALUE = std::numeric_limits<long long>::min();
const long long LLONG_MAX_VALUE = std::numeric_limits<long long>::max();
const unsigned long long ULLONG_MAX_VALUE = std::numeric_limits<unsigned long long>::max();
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(NumericFnTest, AbsIsTheMagnitudeAndRefusesASignedMinimum)
{
    EXPECT_EQ(5, *(Evaluate<ETAbsFn<int>, int>(-5)));
    EXPECT_EQ(0, *(Evaluate<ETAbsFn<int>, int>(0)));
    // 127 is the largest signed char, so -127 is the lowest value that still has a magnitude in
    // the type.
    EXPECT_EQ(127, *(Evaluate<ETAbsFn<signed char>, signed char>(static_cast<signed char>(-127))));
    EXPECT_EQ(200, *(Evaluate<ETAbsFn<unsigned char>, unsigned char>(static_cast<unsigned char>(200))));
    EXPECT_EQ(ULLONG_MAX_VALUE, *(Evaluate<ETAbsFn<unsigned long long>, unsigned long long>(ULLONG_MAX_VALUE)));
    EXPECT_EQ(2.5f, *(Evaluate<ETAbsFn<float>, float>(-2.5f)));
    // The sign of a negative zero is kept, unlike with std::fabs, which would give positive zero.
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETAbsFn<double>, double>(-0.0))));
    EXPECT_TRUE(std::isnan(*(Evaluate<ETAbsFn<double>, double>(NOT_A_NUMBER))));
    EXPECT_EQ("1.50", EvaluateExact<ETAbsFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 38, 2), Exact("-1.50")));
    EXPECT_FALSE((Evaluate<ETAbsFn<int>, int>(NullOf<int>())));

    // The minimum of each signed type has no magnitude in it.
    const std::string range = "ScalarFnRangeError|ABS";
    // The magnitude would be 2147483648, one more than the largest int.
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETAbsFn<int>, int>(INT_MIN_VALUE); }));
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETAbsFn<long long>, long long>(LLONG_MIN_VALUE); }));
    // Arithmetic on a short is done in int, where 32768 fits. The check therefore has to be
    // against the argument's own type.
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETAbsFn<short>, short>(std::numeric_limits<short>::min()); }));
    EXPECT_EQ(range,
              ErrorOf([] { Evaluate<ETAbsFn<signed char>, signed char>(std::numeric_limits<signed char>::min()); }));
}

TEST(NumericFnTest, SignIsMinusOneZeroOrOne)
{
    EXPECT_EQ(1, *(Evaluate<ETSignFn<int>, int>(42)));
    EXPECT_EQ(0, *(Evaluate<ETSignFn<int>, int>(0)));
    // The sign is found without negating the value, which would overflow for this minimum.
    EXPECT_EQ(-1, *(Evaluate<ETSignFn<long long>, long long>(LLONG_MIN_VALUE)));
    EXPECT_EQ(-1, *(Evaluate<ETSignFn<signed char>, signed char>(static_cast<signed char>(-3))));
    EXPECT_EQ(0.0, *(Evaluate<ETSignFn<double>, double>(-0.0)));
    // NaN is neither above nor equal to zero.
    EXPECT_EQ(-1.0, *(Evaluate<ETSignFn<double>, double>(NOT_A_NUMBER)));
    EXPECT_EQ(-1.0f, *(Evaluate<ETSignFn<float>, float>(std::numeric_limits<float>::quiet_NaN())));
    // The result has scale 0 whatever the argument's scale, so the text is "-1" and not "-1.00".
    EXPECT_EQ("-1", EvaluateExact<ETSignFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 38, 0), Exact("-0.50")));
    EXPECT_EQ("0", EvaluateExact<ETSignFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 38, 0), Exact("0.00")));
}

TEST(NumericFnTest, CeilingAndFloorAreTheNearestIntegersAboveAndBelow)
{
    EXPECT_EQ(-2.0, *(Evaluate<ETCeilingFn<double>, double>(-2.5)));
    EXPECT_EQ(-3.0, *(Evaluate<ETFloorFn<double>, double>(-2.5)));
    EXPECT_EQ(3.0f, *(Evaluate<ETCeilingFn<float>, float>(2.1f)));
    EXPECT_EQ(2.0f, *(Evaluate<ETFloorFn<float>, float>(2.9f)));
    // Integers are exact over their whole range.
    EXPECT_EQ(LLONG_MAX_VALUE, *(Evaluate<ETCeilingFn<long long>, long long>(LLONG_MAX_VALUE)));
    // A detour through double would fail here: 2^63 - 1 has more than 53 significant bits and
    // would round up to 2^63, outside the type.
    EXPECT_EQ(LLONG_MAX_VALUE, *(Evaluate<ETFloorFn<long long>, long long>(LLONG_MAX_VALUE)));
    EXPECT_EQ(ULLONG_MAX_VALUE, *(Evaluate<ETFloorFn<unsigned long long>, unsigned long long>(ULLONG_MAX_VALUE)));

    // Builds new metadata for each call, because EvaluateExact takes ownership of what it is
    // given.
    const auto scaleZero = [] { return ExactType(SQL_NUMERIC, 38, 0); };
    // A value that is already whole stays as it is; nothing is added just because it has decimal
    // places.
    EXPECT_EQ("2", EvaluateExact<ETCeilingFn<TDWExactNumericType>>(scaleZero(), Exact("2.00")));
    EXPECT_EQ("1", EvaluateExact<ETCeilingFn<TDWExactNumericType>>(scaleZero(), Exact("0.50")));
    // The ceiling of a small negative value is zero, and its text carries no minus sign.
    EXPECT_EQ("0", EvaluateExact<ETCeilingFn<TDWExactNumericType>>(scaleZero(), Exact("-0.01")));
    EXPECT_EQ("-1", EvaluateExact<ETFloorFn<TDWExactNumericType>>(scaleZero(), Exact("-0.01")));
    EXPECT_EQ("7", EvaluateExact<ETFloorFn<TDWExactNumericType>>(scaleZero(), Exact("7.99")));
}

TEST(NumericFnTest, RoundFloatingHalvesGoTowardPositiveInfinity)
{
    EXPECT_EQ(3.0, *(Evaluate<ETRoundFn<double>, double>(2.5, 0)));
    // Adding a half and taking the floor gives -2.5 + 0.5 = -2. std::round would give -3, as it
    // moves halves away from zero.
    EXPECT_EQ(-2.0, *(Evaluate<ETRoundFn<double>, double>(-2.5, 0)));
    EXPECT_EQ(3.0f, *(Evaluate<ETRoundFn<float>, float>(2.5f, 0)));
    // 1.2449 scaled by 100 is about 124.49, which rounds to 124. Scaling back may miss the nearest
    // double to 1.24, so the comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(1.24, *(Evaluate<ETRoundFn<double>, double>(1.2449, 2)));
    // Two places to the left means whole hundreds: 12.49 rounds to 12, which gives 1200.
    EXPECT_EQ(1200.0, *(Evaluate<ETRoundFn<double>, double>(1249.0, -2)));

    // Where a power of ten or the scaled value is not finite: x itself to
    // the right, a zero of x's sign to the left, never NaN or infinity.
    EXPECT_EQ(1.5, *(Evaluate<ETRoundFn<double>, double>(1.5, 400)));
    // Here the power of ten is finite but the product 1e310 is not, so the argument comes back
    // unchanged.
    EXPECT_EQ(1e300, *(Evaluate<ETRoundFn<double>, double>(1e300, 10)));
    EXPECT_EQ(1.5, *(Evaluate<ETRoundFn<double>, double>(1.5, std::numeric_limits<int>::max())));
    // 10^400 is beyond the range of double. Any finite value is far below half of it, so the
    // result is zero.
    const double left = *(Evaluate<ETRoundFn<double>, double>(5.0, -400));
    EXPECT_TRUE((0.0 == left) && !std::signbit(left));
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETRoundFn<double>, double>(-5.0, -400))));
    // 10^310 is just past the largest double, about 1.8e308, so this takes the same way out as
    // -400.
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETRoundFn<double>, double>(-1.5, -310))));
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETRoundFn<double>, double>(-1.5, INT_MIN_VALUE))));
    EXPECT_EQ(2.5f, *(Evaluate<ETRoundFn<float>, float>(2.5f, 400)));
    EXPECT_TRUE(std::isnan(*(Evaluate<ETRoundFn<double>, double>(NOT_A_NUMBER, 2))));
}

TEST(NumericFnTest, RoundIntegerIsExactAndNeverLeavesTheType)
{
    EXPECT_EQ(130, *(Evaluate<ETRoundFn<int>, int>(125, -1)));
    // Halves go upward for integers too: -125 lies midway between -130 and -120, and the greater
    // one is taken.
    EXPECT_EQ(-120, *(Evaluate<ETRoundFn<int>, int>(-125, -1)));
    EXPECT_EQ(120, *(Evaluate<ETRoundFn<int>, int>(124, -1)));
    // An integer has no digits right of the point, so positive places change nothing.
    EXPECT_EQ(7, *(Evaluate<ETRoundFn<int>, int>(7, 3)));
    EXPECT_EQ(0, *(Evaluate<ETRoundFn<int>, int>(449, -3)));
    // -500 is midway between -1000 and 0 and goes up to 0, while 500 below is midway between 0 and
    // 1000 and goes up to 1000.
    EXPECT_EQ(0, *(Evaluate<ETRoundFn<int>, int>(-500, -3)));
    EXPECT_EQ(1000, *(Evaluate<ETRoundFn<int>, int>(500, -3)));
    // 120 is the largest multiple of ten in a signed char. It is already rounded and must not be
    // refused.
    EXPECT_EQ(120, *(Evaluate<ETRoundFn<signed char>, signed char>(static_cast<signed char>(120), -1)));
    // The last digits 5799 become 5800, still below the maximum, which ends in 5807. Forming value
    // plus half the step, 50, would already have overflowed on the way.
    EXPECT_EQ(9223372036854775800LL, *(Evaluate<ETRoundFn<long long>, long long>(9223372036854775799LL, -2)));
    // No power of ten is formed for places far to the left.
    EXPECT_EQ(0, *(Evaluate<ETRoundFn<long long>, long long>(LLONG_MAX_VALUE, INT_MIN_VALUE)));
    // 10^20 does not fit the type, and the maximum, about 1.8 * 10^19, is less than half of it, so
    // zero is the nearest multiple.
    EXPECT_EQ(0u, *(Evaluate<ETRoundFn<unsigned long long>, unsigned long long>(ULLONG_MAX_VALUE, -20)));

    const std::string range = "ScalarFnRangeError|ROUND";
    // 127 would become 130. The same happens below with -128, which would become -130, and with
    // 255, which would become 260.
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETRoundFn<signed char>, signed char>(static_cast<signed char>(127), -1); }));
    EXPECT_EQ(range,
              ErrorOf([] { Evaluate<ETRoundFn<signed char>, signed char>(static_cast<signed char>(-128), -1); }));
    EXPECT_EQ(range,
              ErrorOf([] { Evaluate<ETRoundFn<unsigned char>, unsigned char>(static_cast<unsigned char>(255), -1); }));
    // The maximum ends in 5807 and would round to 5810, three above the limit.
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETRoundFn<long long>, long long>(LLONG_MAX_VALUE, -1); }));
    // The multiple of 10^19 nearest to the maximum is 10^19.
    EXPECT_EQ(range, ErrorOf([] { Evaluate<ETRoundFn<long long>, long long>(LLONG_MAX_VALUE, -19); }));
    // The maximum ends in 1615, a half that goes up to 1620 and so leaves the type.
    EXPECT_EQ(range,
              ErrorOf([] { Evaluate<ETRoundFn<unsigned long long>, unsigned long long>(ULLONG_MAX_VALUE, -1); }));
}

TEST(NumericFnTest, RoundExactHalvesGoAwayFromZeroAtTheResultScale)
{
    // Exact halves differ from the floating ones: -2.5 gives -3 here and -2 for a double. The
    // result is written with the one decimal of its type.
    EXPECT_EQ("-3.0", EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 1), Exact("-2.5"), 0));
    EXPECT_EQ("3.0", EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 1), Exact("2.5"), 0));
    // Rounding to hundreds gives 1200, which is then brought to the result scale of 2.
    EXPECT_EQ("1200.00",
              EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("1249.99"), -2));
    // Places at or past the result scale leave the value as it is.
    EXPECT_EQ("1.2345",
              EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("1.2345"), 2));

    // 100.00 needs five digits: NUMERIC(4,2) refuses, DECIMAL takes it.
    EXPECT_EQ("ArithmeticOverflowError|4|2|5", ErrorOf([] {
                  // The parameters are the precision 4, the scale 2 and the five digits that the
                  // rounded value needs.
                  EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 4, 2), Exact("99.95"), 1);
              }));
    EXPECT_EQ("100.00", EvaluateExact<ETRoundFn<TDWExactNumericType>>(ExactType(SQL_DECIMAL, 4, 2), Exact("99.95"), 1));
}

TEST(NumericFnTest, TruncateCutsTowardZero)
{
    EXPECT_EQ(-2.0, *(Evaluate<ETTruncateFn<double>, double>(-2.7, 0)));
    // 155 / 10 = 15.5 is cut to 15, which gives 150.
    EXPECT_EQ(150.0, *(Evaluate<ETTruncateFn<double>, double>(155.0, -1)));
    // Computed as 0.1 * -19 in double, not the double nearest to -1.9.
    EXPECT_EQ(0.1 * -19.0, *(Evaluate<ETTruncateFn<double>, double>(-1.99, 1)));
    EXPECT_EQ(1.5, *(Evaluate<ETTruncateFn<double>, double>(1.5, 400)));
    // The power of ten is not finite, so the result is zero with the sign of the argument, as with
    // ROUND.
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETTruncateFn<double>, double>(-7.0, -400))));
    EXPECT_EQ(2.0f, *(Evaluate<ETTruncateFn<float>, float>(2.99f, 0)));

    EXPECT_EQ(120, *(Evaluate<ETTruncateFn<int>, int>(129, -1)));
    // Integer division cuts toward zero, so -129 becomes -120 and not -130.
    EXPECT_EQ(-120, *(Evaluate<ETTruncateFn<int>, int>(-129, -1)));
    EXPECT_EQ(129, *(Evaluate<ETTruncateFn<int>, int>(129, 2)));
    // The minimum ends in 5808 and is cut to 5800. Cutting moves toward zero, so the result stays
    // inside the type and TRUNCATE needs no range error here.
    EXPECT_EQ(-9223372036854775800LL, *(Evaluate<ETTruncateFn<long long>, long long>(LLONG_MIN_VALUE, -1)));
    // The negated places would not fit an int, so such a count must be dealt with before any
    // exponent is made from it.
    EXPECT_EQ(0, *(Evaluate<ETTruncateFn<int>, int>(5, INT_MIN_VALUE)));

    // More places than the value has digits leave it alone; no zeros are added.
    EXPECT_EQ("1.99",
              EvaluateExact<ETTruncateFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("1.99"), 5));
    // The cut value keeps its own single decimal although the result type has scale 2. ROUND, by
    // contrast, fills up to the result scale, as in 1200.00 above.
    EXPECT_EQ("1.9", EvaluateExact<ETTruncateFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("1.99"), 1));
    EXPECT_EQ("-120",
              EvaluateExact<ETTruncateFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("-129.99"), -1));
}

TEST(NumericFnTest, ModFollowsTheDividendForExactTypesAndTheDivisorForFloatingOnes)
{
    // -7 = -2 * 3 - 1, so the remainder has the sign of the dividend.
    EXPECT_EQ(-1, *(Evaluate<ETModFn<int>, int>(-7, 3)));
    EXPECT_EQ(1, *(Evaluate<ETModFn<int>, int>(7, -3)));
    // 200 = 28 * 7 + 4. Read as a signed char, the same byte would be -56 and give another
    // remainder.
    EXPECT_EQ(4, *(Evaluate<ETModFn<unsigned char>, unsigned char>(static_cast<unsigned char>(200),
                                                                   static_cast<unsigned char>(7))));
    // Dividing the minimum by -1 traps; every value is a multiple of -1.
    EXPECT_EQ(0, *(Evaluate<ETModFn<int>, int>(INT_MIN_VALUE, -1)));
    EXPECT_EQ(0, *(Evaluate<ETModFn<long long>, long long>(LLONG_MIN_VALUE, -1LL)));
    EXPECT_EQ(0, *(Evaluate<ETModFn<signed char>, signed char>(std::numeric_limits<signed char>::min(),
                                                               static_cast<signed char>(-1))));
    // The quotient is taken downward: -7 / 3 gives -3, and -7 + 9 = 2, with the sign of the
    // divisor. An int gives -1 for the same numbers.
    EXPECT_EQ(2.0, *(Evaluate<ETModFn<double>, double>(-7.0, 3.0)));
    // 7 / -3 goes down to -3, and 7 - 9 = -2.
    EXPECT_EQ(-2.0, *(Evaluate<ETModFn<double>, double>(7.0, -3.0)));
    EXPECT_EQ(2.0f, *(Evaluate<ETModFn<float>, float>(-7.0f, 3.0f)));
    // -7.5 = -3 * 2 - 1.5, so exact values follow the dividend as integers do.
    EXPECT_EQ("-1.5",
              EvaluateExact<ETModFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 1), Exact("-7.5"), Exact("2")));
    EXPECT_EQ("-1",
              EvaluateExact<ETModFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 0), Exact("-7"), Exact("3")));

    const std::string byZero = "DivisionByZero";
    EXPECT_EQ(byZero, ErrorOf([] { Evaluate<ETModFn<int>, int>(5, 0); }));
    EXPECT_EQ(byZero, ErrorOf([] { Evaluate<ETModFn<float>, float>(5.0f, 0.0f); }));
    // -0.0 compares equal to zero, so it counts as a zero divisor as well.
    EXPECT_EQ(byZero, ErrorOf([] { Evaluate<ETModFn<double>, double>(5.0, -0.0); }));
    EXPECT_EQ(byZero, ErrorOf([] {
                  EvaluateExact<ETModFn<TDWExactNumericType>>(ExactType(SQL_NUMERIC, 10, 2), Exact("5"), Exact("0.00"));
              }));
    // A NULL argument gives NULL before any check.
    EXPECT_FALSE((Evaluate<ETModFn<int>, int>(NullOf<int>(), 0)));
}

// The template argument of ETPowerFn is the type of the exponent; base and result are double
// throughout.
TEST(NumericFnTest, PowerChecksItsDomainAndAnOverflowUpward)
{
    EXPECT_EQ(-512.0, *(Evaluate<ETPowerFn<int>, double>(-8.0, 3)));
    // Zero to the power zero is 1 and no domain error; a zero base is refused below with a
    // negative exponent.
    EXPECT_EQ(1.0, *(Evaluate<ETPowerFn<int>, double>(0.0, 0)));
    EXPECT_EQ(0.5, *(Evaluate<ETPowerFn<double>, double>(2.0, -1.0)));
    // An odd exponent makes the overflow negative. Minus infinity is delivered as the result,
    // while the upward overflow of 10^400 below raises the range error.
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), *(Evaluate<ETPowerFn<int>, double>(-10.0, 309)));
    EXPECT_TRUE(std::isnan(*(Evaluate<ETPowerFn<double>, double>(NOT_A_NUMBER, 2.0))));

    const std::string domain = "ScalarFnDomainError|POWER";
    // A NaN exponent has no integral value, which a negative base needs.
    EXPECT_EQ(domain, ErrorOf([] { Evaluate<ETPowerFn<double>, double>(-8.0, NOT_A_NUMBER); }));
    // A negative power of zero would be a division by zero.
    EXPECT_EQ(domain, ErrorOf([] { Evaluate<ETPowerFn<int>, double>(0.0, -1); }));
    // The square root of a negative number is not real, so the domain error comes instead of a
    // NaN.
    EXPECT_EQ(domain, ErrorOf([] { Evaluate<ETPowerFn<double>, double>(-8.0, 0.5); }));
    EXPECT_EQ("ScalarFnRangeError|POWER", ErrorOf([] { Evaluate<ETPowerFn<int>, double>(10.0, 400); }));
    // The base is NULL, so the negative exponent is never checked against it.
    EXPECT_FALSE((Evaluate<ETPowerFn<int>, double>(NullOf<double>(), -1)));
}

TEST(NumericFnTest, DoubleFunctionsCheckTheirDomains)
{
    // One line of the table. A non-empty m_error means that the call must raise it, and m_expected
    // is then not looked at.
    struct Row
    {
        // std::function gives one type to calls over different function classes, with one argument
        // or two.
        std::function<std::optional<double>()> m_call;
        std::string m_error;
        double m_expected;
    };
    // A local double that the lambdas copy, so each row passes a plain double argument.
    const double pi = SE_PI;
    const std::vector<Row> rows = {
        {[=] { return Evaluate<ETACosFn, double>(1.5); }, "ScalarFnDomainError|ACOS", 0},
        {[=] { return Evaluate<ETASinFn, double>(-1.5); }, "ScalarFnDomainError|ASIN", 0},
        {[=] { return Evaluate<ETATan2Fn, double>(0.0, 0.0); }, "ScalarFnDomainError|ATAN2", 0},
        {[=] { return Evaluate<ETCotFn, double>(0.0); }, "ScalarFnDomainError|COT", 0},
        {[=] { return Evaluate<ETLogFn, double>(0.0); }, "ScalarFnDomainError|LOG", 0},
        {[=] { return Evaluate<ETLog10Fn, double>(-1.0); }, "ScalarFnDomainError|LOG10", 0},
        {[=] { return Evaluate<ETSqrtFn, double>(-0.5); }, "ScalarFnDomainError|SQRT", 0},
        {[=] { return Evaluate<ETACosFn, double>(1.0); }, "", 0.0},
        {[=] { return Evaluate<ETASinFn, double>(1.0); }, "", pi / 2},
        {[=] { return Evaluate<ETATanFn, double>(1.0); }, "", pi / 4},
        {[=] { return Evaluate<ETATan2Fn, double>(0.0, -1.0); }, "", pi},
        {[=] { return Evaluate<ETATan2Fn, double>(1.0, 0.0); }, "", pi / 2},
        {[=] { return Evaluate<ETCosFn, double>(0.0); }, "", 1.0},
        {[=] { return Evaluate<ETCotFn, double>(pi / 4); }, "", 1.0 / std::tan(pi / 4)},
        {[=] { return Evaluate<ETExpFn, double>(0.0); }, "", 1.0},
        {[=] { return Evaluate<ETLogFn, double>(std::exp(2.0)); }, "", 2.0},
        {[=] { return Evaluate<ETLog10Fn, double>(1000.0); }, "", 3.0},
        {[=] { return Evaluate<ETSinFn, double>(pi / 2); }, "", 1.0},
        {[=] { return Evaluate<ETSqrtFn, double>(16.0); }, "", 4.0},
        {[=] { return Evaluate<ETTanFn, double>(0.0); }, "", 0.0},
        {[=] { return Evaluate<ETDegreesFn, double>(pi); }, "", 180.0},
        {[=] { return Evaluate<ETRadiansFn, double>(180.0); }, "", pi},
    };
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const Row& row = rows[index];
        if (!row.m_error.empty())
        {
            EXPECT_EQ(row.m_error, ErrorOf(row.m_call)) << "row " << index;
            // A row that expects an error yields no value to compare.
            continue;
        }
        // ErrorOf returns just the error text, so the lambda stores the result here on the side.
        std::optional<double> value;
        EXPECT_EQ("", ErrorOf([&] { value = row.m_call(); })) << "row " << index;
        // Stops the test before an empty optional would be dereferenced in the next check.
        ASSERT_TRUE(value) << "row " << index;
        // Compared exactly, without a tolerance; the expected values are written so that the
        // double results match to the last bit.
        EXPECT_EQ(row.m_expected, *value) << "row " << index;
    }

    // Negative zero is not below zero; NaN passes every check.
    EXPECT_TRUE(IsNegativeZero(*(Evaluate<ETSqrtFn, double>(-0.0))));
    EXPECT_TRUE(std::isnan(*(Evaluate<ETACosFn, double>(NOT_A_NUMBER))));
    EXPECT_TRUE(std::isnan(*(Evaluate<ETLogFn, double>(NOT_A_NUMBER))));
    // NULL passes through without reaching the domain check.
    EXPECT_FALSE((Evaluate<ETLogFn, double>(NullOf<double>())));
    // The second argument alone being NULL is enough to make the result NULL.
    EXPECT_FALSE((Evaluate<ETRoundFn<double>, double>(2.5, NullOf<int>())));
}

TEST(NumericFnTest, PiIsTheDoubleNearestToPi)
{
    ETPiFn pi;
    AutoPtr<SqlTypeMetadata> result = TypeFor<double>();
    // Pi takes no arguments, so the node is built directly, without FnCall and probes, and is read
    // without an Open.
    EXPECT_EQ(3.141592653589793, *ReadValue<double>(pi, *result));
    EXPECT_EQ(0.017453292519943295, SE_DEGREES_TO_RADIANS);
    // The two factors are 180 / pi and pi / 180, each the reciprocal of the other up to rounding.
    EXPECT_EQ(57.29577951308232, SE_RADIANS_TO_DEGREES);
}

TEST(NumericFnTest, LogStringsAreTheClassNamesWithoutTemplateArguments)
{
    // These nodes are never opened or read, so probes without any cells are enough.
    FnCall<ETAbsFn<int>> abs(TypesOf<int>(), {new ProbeValue({})});
    FnCall<ETRoundFn<TDWExactNumericType>> round(TypesOf<TDWExactNumericType, int>(),
                                                 {new ProbeValue({}), new ProbeValue({})});
    FnCall<ETModFn<unsigned char>> mod(TypesOf<unsigned char, unsigned char>(),
                                       {new ProbeValue({}), new ProbeValue({})});
    FnCall<ETPowerFn<int>> power(TypesOf<double, int>(), {new ProbeValue({}), new ProbeValue({})});
    FnCall<ETATan2Fn> atan2(TypesOf<double, double>(), {new ProbeValue({}), new ProbeValue({})});
    FnCall<ETLog10Fn> log10(TypesOf<double>(), {new ProbeValue({})});
    EXPECT_EQ("ETAbsFn", abs->GetLogString().GetAsUTF8());
    EXPECT_EQ("ETRoundFn", round->GetLogString().GetAsUTF8());
    EXPECT_EQ("ETModFn", mod->GetLogString().GetAsUTF8());
    EXPECT_EQ("ETPowerFn", power->GetLogString().GetAsUTF8());
    EXPECT_EQ("ETATan2Fn", atan2->GetLogString().GetAsUTF8());
    EXPECT_EQ("ETLog10Fn", log10->GetLogString().GetAsUTF8());
    // A temporary will do here, as there are no arguments to hold.
    EXPECT_EQ("ETPiFn", ETPiFn().GetLogString().GetAsUTF8());
}
