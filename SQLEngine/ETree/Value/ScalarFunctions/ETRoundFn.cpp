/*
 * Rounds a number to a given count of decimal places, with a rule chosen by its type. Exact values
 * round halves away from zero, while floating values and integers round them toward positive
 * infinity: at 0 places an exact -2.5 gives -3 and a double gives -2. The request's metadata
 * describes the result, and only the exact rule uses it, for scale and precision.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"

#include "ETPlacesSupport.h"

#include <sqlext.h>

#include <string>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The multiple of the power nearest to the value, halves toward positive
// infinity: floor((v + power / 2) / power).
ETWideInt NearestMultiple(ETWideInt in_value, ETWideInt in_power)
{
    // Division truncates toward zero, so a negative quotient with a remainder has to be stepped
    // down to get the floor. With a power of 10, -17 shifts to -12, divides to -1 and is lowered
    // to -2, meaning -20; -15 shifts to -10, divides evenly and stays at -1, meaning -10.
    const ETWideInt shifted = in_value + in_power / 2;
    ETWideInt quotient = shifted / in_power;
    if ((shifted < 0) && (0 != shifted % in_power))
    {
        --quotient;
    }
    return quotient;
}

// Halves away from zero, at the result's scale; unless the result is
// DECIMAL, its precision bounds the digits.
TDWExactNumericType RoundExact(const TDWExactNumericType& in_value, int in_places,
                               const Support::SqlTypeMetadata& in_result)
{
    const short scale = in_result.GetScale();
    // At this many places the result's scale has no digit to drop, so the value is returned
    // without the precision check below.
    if (in_places >= scale)
    {
        return in_value;
    }
    TDWExactNumericType rounded(in_value);
    // The precision is tested only after rounding and rescaling, since rounding can carry into a
    // new digit: 99.95 at 1 place becomes 100.00 at scale 2, which has five digits where the
    // source had four.
    rounded.Round(ExactPlaces(in_places));
    rounded.SetScale(scale);
    const short precision = in_result.GetPrecision();
    if ((SQL_DECIMAL != in_result.GetSqlType()) && (rounded.GetPrecision() > precision))
    {
        SETHROW(SE_ERR_ARITHMETIC_OVERFLOW_ERROR, std::to_string(precision), std::to_string(scale),
                std::to_string(rounded.GetPrecision()));
    }
    return rounded;
}

template <class T>
T Round(const T& in_value, int in_places, const Support::SqlTypeMetadata& in_result)
{
    if constexpr (IS_EXACT<T>)
    {
        return RoundExact(in_value, in_places, in_result);
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        return FloatingAtPlaces(in_value, in_places, [](double in_scaled) { return std::floor(in_scaled + 0.5); });
    }
    else
    {
        // Only negative places change an integer. A carry past the type's maximum raises the range
        // error: 127 in a signed 8-bit type would become 130 at -1.
        return IntegerAtPlaces(in_value, in_places, SE_ROUND_STR, NearestMultiple);
    }
}

} // namespace

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETRoundFn, ETBinaryFnT<T, int>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETRoundFn)

template <class T>
bool ETRoundFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<T>(this->FetchArguments(), io_request, [this, &io_request] {
        return Round(*this->m_firstValue, *this->m_secondValue, *io_request.GetSqlData()->GetMetadata());
    });
}

#define ET_INSTANTIATE_ROUND(T) template class ETRoundFn<T>;
ET_NUMERIC_TYPES(ET_INSTANTIATE_ROUND)
#undef ET_INSTANTIATE_ROUND

} // namespace SQLEngine
} // namespace Tavro
