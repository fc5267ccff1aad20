// LCASE and UCASE. Case mapping needs characters, so the narrow form decodes
// its text too; the mapping is the Unicode library's full one, in its
// default locale.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"

#include "ETTextPolicy.h"

#include <unicode/ustring.h>

#include <new>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// ICU's full case mappings of a UTF-16 text (u_strToLower, u_strToUpper).
using CaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// The argument decoded from its own encoding, mapped into the node's result
// text (whose buffer is reused from row to row), and encoded into the
// result's encoding. ICU maps from one buffer into another: its in-place
// mapping of a string tracks every edit and costs several times as much.
template <CaseMapping MAP>
bool DeliverMapped(const ETDataRequest& in_argument, Support::tavro_wstring& io_mapped, ETDataRequest& io_request)
{
    static const UChar NO_UNITS[1] = {0};
    const Support::tavro_wstring text(*in_argument.GetSqlData());
    const UChar* const source = text.GetConstBuffer() ? text.GetConstBuffer() : NO_UNITS;
    const int32_t length = text.GetLength();
    // Most texts keep their length; a longer result is mapped again into the
    // size ICU asked for.
    int64_t capacity = int64_t(length) + length / 4 + 4;
    for (;;)
    {
        CheckAssembledLength(2 * capacity);
        UChar* const target = io_mapped.GetWritableBuffer(static_cast<int32_t>(2 * capacity));
        if (!target)
        {
            throw std::bad_alloc();
        }
        UErrorCode status = U_ZERO_ERROR;
        // A null locale is the Unicode library's default locale.
        const int32_t written = MAP(target, static_cast<int32_t>(capacity), source, length, nullptr, &status);
        io_mapped.ReleaseWritableBuffer(U_SUCCESS(status) ? 2 * written : 0);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            capacity = written;
            continue;
        }
        if (U_MEMORY_ALLOCATION_ERROR == status)
        {
            throw std::bad_alloc();
        }
        TAVRO_ASSERT(U_SUCCESS(status));
        return io_request.SatisfyWith(io_mapped);
    }
}

} // namespace

ET_DEFINE_STRING_FN_BASICS(ETLCaseFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETUCaseFn, ETUnaryFnT<unsigned char>)

template <class T>
bool ETLCaseFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return FetchArguments() ? DeliverMapped<u_strToLower>(m_data, m_mapped, io_request) : SetNullResult(io_request);
}

template <class T>
bool ETUCaseFn<T>::RetrieveData(ETDataRequest& io_request)
{
    return FetchArguments() ? DeliverMapped<u_strToUpper>(m_data, m_mapped, io_request) : SetNullResult(io_request);
}

#define ET_INSTANTIATE_CASE_FNS(T) \
    template class ETLCaseFn<T>;   \
    template class ETUCaseFn<T>;
ET_SCALAR_TEXT_TYPES(ET_INSTANTIATE_CASE_FNS)
#undef ET_INSTANTIATE_CASE_FNS

} // namespace SQLEngine
} // namespace Tavro
