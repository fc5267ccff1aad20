// LCASE and UCASE. Case mapping needs characters, so the narrow form decodes
// its text too; the mapping is the Unicode library's full one, in its
// default locale.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"

#include "ETTextPolicy.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The argument decoded from its own encoding, mapped, and encoded into the
// result's.
template <bool UPPER>
bool DeliverMapped(const ETDataRequest& in_argument, ETDataRequest& io_request)
{
    Support::tavro_wstring text(*in_argument.GetSqlData());
    if (UPPER)
    {
        text.ToUpper(Support::tavro_wstring::LOCALE_DEFAULT);
    }
    else
    {
        text.ToLower(Support::tavro_wstring::LOCALE_DEFAULT);
    }
    return io_request.SatisfyWith(text);
}

} // namespace

ET_DEFINE_STRING_FN_BASICS(ETLCaseFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETUCaseFn, ETUnaryFnT<unsigned char>)

template <class T>
bool ETLCaseFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return FetchArguments() ? DeliverMapped<false>(m_data, io_request) : SetNullResult(io_request);
}

template <class T>
bool ETUCaseFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return FetchArguments() ? DeliverMapped<true>(m_data, io_request) : SetNullResult(io_request);
}

#define ET_INSTANTIATE_CASE_FNS(T) \
    template class ETLCaseFn<T>;   \
    template class ETUCaseFn<T>;
ET_SCALAR_TEXT_TYPES(ET_INSTANTIATE_CASE_FNS)
#undef ET_INSTANTIATE_CASE_FNS

} // namespace SQLEngine
} // namespace Tavro
