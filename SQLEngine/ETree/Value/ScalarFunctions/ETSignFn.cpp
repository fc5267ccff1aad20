/*
 * Answers the sign of a number as 1, 0 or -1 in the argument's own type, and instantiates the
 * template for the types that ET_SIGNED_NUMERIC_TYPES lists.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSignFn.h"

#include "ETNumericFnSupport.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETSignFn, ETUnaryFnT<T>)
ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETSignFn)

template <class T>
bool ETSignFn<T>::RetrieveData(ETDataRequest& io_request)
{
    // FetchArguments is evaluated before Deliver is entered, so the lambda can read m_value only
    // after the fetch.
    return Deliver<T>(this->FetchArguments(), io_request, [this] {
        const T& value = *this->m_value;
        // Neither above nor equal to zero is -1: NaN among them.
        return static_cast<T>((value > 0) ? 1 : ((value == 0) ? 0 : -1));
    });
}

#define ET_INSTANTIATE_SIGN(T) template class ETSignFn<T>;
ET_SIGNED_NUMERIC_TYPES(ET_INSTANTIATE_SIGN)
#undef ET_INSTANTIATE_SIGN

} // namespace SQLEngine
} // namespace Tavro
