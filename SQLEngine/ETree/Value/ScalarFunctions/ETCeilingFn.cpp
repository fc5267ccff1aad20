/*
 * Evaluates the ceiling of a numeric argument, passing IntegralBound<true> to Deliver as the
 * computation, with argument and result both of type T.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCeilingFn.h"

#include "ETNumericFnSupport.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETCeilingFn, ETUnaryFnT<T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETCeilingFn)

template <class T>
bool ETCeilingFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<T>(this->FetchArguments(), io_request, [this] { return IntegralBound<true>(*this->m_value); });
}

#define ET_INSTANTIATE_CEILING(T) template class ETCeilingFn<T>;
// RetrieveData is defined here, so other files can link against the instantiated types.
ET_NUMERIC_TYPES(ET_INSTANTIATE_CEILING)
#undef ET_INSTANTIATE_CEILING

} // namespace SQLEngine
} // namespace Tavro
