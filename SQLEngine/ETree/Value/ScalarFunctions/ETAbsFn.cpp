#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"

#include <limits>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

template <class T>
T AbsoluteValue(const T& in_value)
{
    if constexpr (IS_EXACT<T>)
    {
        return in_value.IsPositive() ? in_value : in_value * -1;
    }
    else if constexpr (std::is_unsigned_v<T>)
    {
        return in_value;
    }
    else
    {
        if constexpr (std::is_integral_v<T>)
        {
            // The minimum has no magnitude in its type.
            if (std::numeric_limits<T>::min() == in_value)
            {
                SETHROW(SE_ERR_SCALAR_FN_RANGE_ERROR, SE_ABS_STR.Get());
            }
        }
        // Negative zero and NaN are not below zero and stay as they are.
        return (in_value < 0) ? static_cast<T>(-in_value) : in_value;
    }
}

} // namespace

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETAbsFn, ETUnaryFnT<T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETAbsFn)

template <class T>
bool ETAbsFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<T>(this->FetchArguments(), io_request, [this] { return AbsoluteValue(*this->m_value); });
}

#define ET_INSTANTIATE_ABS(T) template class ETAbsFn<T>;
ET_NUMERIC_TYPES(ET_INSTANTIATE_ABS)
#undef ET_INSTANTIATE_ABS

} // namespace SQLEngine
} // namespace Tavro
