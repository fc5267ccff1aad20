#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"

#include <cmath>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

template <class T>
T Remainder(const T& in_dividend, const T& in_divisor)
{
    if constexpr (IS_EXACT<T>)
    {
        AEScalarFnMetadataFactory::ValidateModArgs(in_divisor);
        return in_dividend % in_divisor;
    }
    else
    {
        // The builder's check raises only for zero: called out of line only
        // then, it stays off the row path.
        if (0 == in_divisor)
        {
            AEScalarFnMetadataFactory::ValidateModArgs(static_cast<double>(in_divisor));
        }
        if constexpr (std::is_same_v<T, double>)
        {
            return in_dividend - std::floor(in_dividend / in_divisor) * in_divisor;
        }
        else if constexpr (std::is_same_v<T, float>)
        {
            // The quotient in single precision, the rest in double.
            const float quotient = std::floor(in_dividend / in_divisor);
            return static_cast<float>(static_cast<double>(in_dividend) -
                                      static_cast<double>(in_divisor) * static_cast<double>(quotient));
        }
        else
        {
            // Every value is a multiple of -1; dividing the minimum by it
            // traps.
            if constexpr (IS_SIGNED_INTEGER<T>)
            {
                if (-1 == in_divisor)
                {
                    return 0;
                }
            }
            return static_cast<T>(in_dividend % in_divisor);
        }
    }
}

} // namespace

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETModFn, ETBinaryFnT<T, T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETModFn)

template <class T>
bool ETModFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<T>(this->FetchArguments(), io_request,
                      [this] { return Remainder(*this->m_firstValue, *this->m_secondValue); });
}

#define ET_INSTANTIATE_MOD(T) template class ETModFn<T>;
ET_NUMERIC_TYPES(ET_INSTANTIATE_MOD)
#undef ET_INSTANTIATE_MOD

} // namespace SQLEngine
} // namespace Tavro
