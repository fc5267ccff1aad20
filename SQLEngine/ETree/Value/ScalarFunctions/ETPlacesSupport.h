// ROUND and TRUNCATE at a number of places: the floating rule with its
// guard against powers and values that are not finite, and the exact integer
// rule, which never forms a power of ten beyond what the types can reach.
#pragma once

#include "ETNumericFnSupport.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cmath>
#include <limits>

namespace Tavro {
namespace SQLEngine {
namespace ScalarFnImpl {

// 10^-p * integral(10^p * x), in double. Where 10^p, 10^-p or the scaled
// value is not finite for a finite x (p beyond about 308, or x large for p),
// the formula would answer NaN or an infinity: the value is then x for
// p >= 0 (nothing that far right changes it) and a zero of x's sign below.
template <class Integral>
double AtPlaces(double in_value, int in_places, Integral in_integral)
{
    const double places = static_cast<double>(in_places);
    const double up = std::pow(10.0, places);
    const double down = std::pow(10.0, -places);
    const double scaled = up * in_value;
    if (std::isfinite(in_value) && !(std::isfinite(up) && std::isfinite(down) && std::isfinite(scaled)))
    {
        return (in_places >= 0) ? in_value : std::copysign(0.0, in_value);
    }
    return down * in_integral(scaled);
}

// 10^m for m below 20, the largest that a 64-bit magnitude can need: from
// 10^20 on, every value of every integer type is nearer to 0 than to any
// other multiple.
inline constexpr long long NO_MULTIPLE_PLACES = 20;

inline ETWideInt PowerOfTen(long long in_exponent)
{
    ETWideInt power = 1;
    for (long long index = 0; index < in_exponent; ++index)
    {
        power *= 10;
    }
    return power;
}

// The integer at -p places left of the point (p < 0), by the rounding rule
// over the multiples of 10^-p; a result outside T raises the range error of
// the function.
template <class T, class Rule>
T IntegerAtPlaces(T in_value, int in_places, const SENameConstant& in_function, Rule in_rule)
{
    if (in_places >= 0)
    {
        return in_value;
    }
    const long long exponent = -static_cast<long long>(in_places);
    ETWideInt result = 0;
    if (exponent < NO_MULTIPLE_PLACES)
    {
        const ETWideInt power = PowerOfTen(exponent);
        result = in_rule(static_cast<ETWideInt>(in_value), power) * power;
    }
    if ((result < static_cast<ETWideInt>(std::numeric_limits<T>::min())) ||
        (result > static_cast<ETWideInt>(std::numeric_limits<T>::max())))
    {
        SETHROW(SE_ERR_SCALAR_FN_RANGE_ERROR, in_function.Get());
    }
    return static_cast<T>(result);
}

// The float and double forms: a float widened to double and narrowed back.
template <class T, class Integral>
T FloatingAtPlaces(T in_value, int in_places, Integral in_integral)
{
    return static_cast<T>(AtPlaces(static_cast<double>(in_value), in_places, in_integral));
}

} // namespace ScalarFnImpl
} // namespace SQLEngine
} // namespace Tavro
