/*
 * Cuts a number toward zero at a given count of decimal places. RetrieveData passes Deliver a
 * callback that runs Truncate, and Truncate picks an exact, floating-point or integer path at
 * compile time from T.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTruncateFn.h"

#include "ETPlacesSupport.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// Division cuts toward zero.
ETWideInt MultipleTowardZero(ETWideInt in_value, ETWideInt in_power)
{
    return in_value / in_power;
}

template <class T>
T Truncate(const T& in_value, int in_places, const Support::SqlTypeMetadata& in_result)
{
    if constexpr (IS_EXACT<T>)
    {
        // The exact value is returned as it stands when more places are asked for than the
        // result's scale: with scale 2, places 3 skips the cut and places 2 does not.
        if (in_places > in_result.GetScale())
        {
            return in_value;
        }
        TDWExactNumericType truncated(in_value);
        truncated.Truncate(ExactPlaces(in_places));
        return truncated;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        return FloatingAtPlaces(in_value, in_places, [](double in_scaled) {
            // Floor alone would move negatives away from zero: a scaled -12.7 must become -12, not
            // -13.
            return (in_scaled < 0.0) ? std::ceil(in_scaled) : std::floor(in_scaled);
        });
    }
    else
    {
        // Never outside the type: the cut moves toward zero.
        return IntegerAtPlaces(in_value, in_places, SE_TRUNCATE_STR, MultipleTowardZero);
    }
}

} // namespace

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETTruncateFn, ETBinaryFnT<T, int>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETTruncateFn)

template <class T>
bool ETTruncateFn<T>::RetrieveData(ETDataRequest& io_request)
{
    // FetchArguments is evaluated before Deliver's body starts, so the callback dereferences the
    // arguments only after the fetch.
    return Deliver<T>(this->FetchArguments(), io_request, [this, &io_request] {
        return Truncate(*this->m_firstValue, *this->m_secondValue, *io_request.GetSqlData()->GetMetadata());
    });
}

#define ET_INSTANTIATE_TRUNCATE(T) template class ETTruncateFn<T>;
ET_NUMERIC_TYPES(ET_INSTANTIATE_TRUNCATE)
#undef ET_INSTANTIATE_TRUNCATE

} // namespace SQLEngine
} // namespace Tavro
