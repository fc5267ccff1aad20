/*
 * Computes FLOOR for each numeric type by passing the fetched argument to IntegralBound; a NULL
 * argument gives NULL.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETFloorFn.h"

#include "ETNumericFnSupport.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETFloorFn, ETUnaryFnT<T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETFloorFn)

template <class T>
bool ETFloorFn<T>::RetrieveData(ETDataRequest& io_request)
{
    // An exact -2.5 has a fraction and is not positive, so it moves to -3.5 and is cut to -3; 2.5
    // is only cut, to 2.
    return Deliver<T>(this->FetchArguments(), io_request, [this] { return IntegralBound<false>(*this->m_value); });
}

#define ET_INSTANTIATE_FLOOR(T) template class ETFloorFn<T>;
ET_NUMERIC_TYPES(ET_INSTANTIATE_FLOOR)
#undef ET_INSTANTIATE_FLOOR

} // namespace SQLEngine
} // namespace Tavro
