/*
 * Raises a double base to an int or double exponent: the arguments are checked, std::pow computes
 * the value, and a result of positive infinity becomes a range error. A NULL in either argument
 * gives NULL before any of this runs.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPowerFn.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/SENameConstants.h"
#include "SQLEngine/SESqlEngineException.h"

#include <cmath>
#include <limits>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The check sees the exponent in its own type E; it is widened to double only for std::pow.
template <class E>
double Power(double in_base, E in_exponent)
{
    AEScalarFnMetadataFactory::ValidatePowerArgs<E>(in_base, in_exponent);
    // 10 to the power 400 gives positive infinity and raises the error below, while 10 to the
    // power -400 underflows to 0 and is returned.
    const double result = std::pow(in_base, static_cast<double>(in_exponent));
    // Only an overflow upward is an error.
    if (std::numeric_limits<double>::infinity() == result)
    {
        SETHROW(SE_ERR_SCALAR_FN_RANGE_ERROR, SE_POWER_STR.Get());
    }
    return result;
}

} // namespace

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETPowerFn, ETBinaryFnT<double, T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETPowerFn)

template <class T>
bool ETPowerFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<double>(this->FetchArguments(), io_request,
                           [this] { return Power(*this->m_firstValue, *this->m_secondValue); });
}

template class ETPowerFn<int>;
template class ETPowerFn<double>;

} // namespace SQLEngine
} // namespace Tavro
