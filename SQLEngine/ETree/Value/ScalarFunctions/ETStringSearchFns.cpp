// The string functions that search their text: LOCATE, REPLACE, and INSERT,
// which splices at a position. Narrow text is searched and assembled as
// bytes, in a buffer of the node reused from row to row.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"

#include "ETTextPolicy.h"

#include "SQLEngine/SESqlEngineException.h"

#include <climits>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

// Callers pass a 64-bit sum and call this before they create the Builder, so an oversized result
// raises before any buffer is reserved for it.
void ScalarFnImpl::CheckAssembledLength(int64_t in_units)
{
    if (in_units > INT32_MAX)
    {
        SETHROW(SE_ERR_RIGHT_DATA_TRUNCATION);
    }
}

namespace {

// The 1-based position of the first occurrence at or after in_start, or 0.
template <class T>
int32_t Locate(const ETDataRequest& in_search, const ETDataRequest& in_text, int64_t in_start)
{
    const typename ETTextPolicy<T>::Text text = ReadText<T>(in_text);
    // The start is a 0-based character index, and limiting it to the text keeps every 32-bit
    // argument valid. Searching "abcb" for "b" from index 2 finds index 3, which is answered as
    // position 4.
    const int64_t found =
        ETTextPolicy<T>::Find(text, ReadText<T>(in_search), Limit(in_start, 0, ETTextPolicy<T>::Length(text)));
    // Find answers -1 for no occurrence, so adding one gives both the 1-based position and the 0
    // for not found.
    return static_cast<int32_t>(found + 1);
}

} // namespace

ET_DEFINE_STRING_FN_BASICS(ETLocate2Fn, ETBinaryFnT<unsigned char, unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETLocate3Fn, ETTernaryFnT<unsigned char, unsigned char, int>)

template <class T>
bool ETLocate2Fn<T>::RetrieveData(ETDataRequest& io_request)
{
    // The first argument is the text to look for and the second the text searched, the reverse of
    // Find's parameters.
    return Deliver<int32_t>(FetchArguments(), io_request, [this] { return Locate<T>(m_firstData, m_secondData, 0); });
}

template <class T>
bool ETLocate3Fn<T>::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<int32_t>(FetchArguments(), io_request, [this] {
        // Widening comes before the subtraction, so the smallest int does not overflow. A start of
        // 0 or less becomes negative here and is raised to 0 in Locate.
        return Locate<T>(m_firstData, m_secondData, static_cast<int64_t>(*m_thirdValue) - 1);
    });
}

// The scratch buffer is created once with the node, so that RetrieveData can reuse it for each
// row.
template <class T>
ETReplaceFn<T>::ETReplaceFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                            Support::AutoPtr<ETValueList> in_arguments)
    : ETTernaryFnT<unsigned char, unsigned char, unsigned char>(in_metadata, std::move(in_arguments)),
      m_scratch(new ETTextScratch())
{
}

// Defaulted here, where ETTextScratch is a complete type, which deleting it through its owner
// needs.
template <class T>
ETReplaceFn<T>::~ETReplaceFn() = default;

ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETReplaceFn)

template <class T>
bool ETReplaceFn<T>::RetrieveData(ETDataRequest& io_request)
{
    using Policy = ETTextPolicy<T>;
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    // Whole occurrences are the same found unit by unit or character by
    // character, so the search counts units only.
    const typename Policy::Text text = ReadText<T>(m_firstData);
    const typename Policy::Text from = ReadText<T>(m_secondData);
    // An empty search text must leave before the loops: it would match at every position with a
    // length of 0, and the search would never advance.
    if (0 == Policy::Units(from))
    {
        return Policy::Deliver(text, io_request);
    }
    const typename Policy::Text to = ReadText<T>(m_thirdData);
    const int64_t fromLength = Policy::Units(from);

    // The occurrences are counted first, so that the result's length is known
    // before any byte of it is written.
    int64_t occurrences = 0;
    // The search resumes after the whole occurrence, so matches do not overlap: "aa" occurs once
    // in "aaa". The writing loop below has to advance in the same way, or the length would not
    // match what is written.
    for (int64_t at = Policy::FindUnits(text, from, 0); 0 <= at; at = Policy::FindUnits(text, from, at + fromLength))
    {
        ++occurrences;
    }
    // Replacing "an" by "xyz" in "banana" gives 6 + 2 * (3 - 2) = 8 units, "bxyzxyza". The
    // difference is negative when the replacement is shorter.
    const int64_t length = Policy::Units(text) + occurrences * (Policy::Units(to) - fromLength);
    CheckAssembledLength(length);

    // The narrow Builder reserves exactly this many bytes and Append checks no bounds, so the
    // parts appended below must add up to length.
    typename Policy::Builder result(*m_scratch, length);
    int64_t rest = 0;
    // rest is the first unit of the source not yet copied. The search runs over the source and not
    // the result, so replacing "a" by "aa" still ends.
    for (int64_t at = Policy::FindUnits(text, from, 0); 0 <= at; at = Policy::FindUnits(text, from, rest))
    {
        result.Append(Policy::SliceUnits(text, rest, at - rest));
        result.Append(to);
        rest = at + fromLength;
    }
    // Without an occurrence rest is still 0, and this copies the whole text.
    result.Append(Policy::SliceUnits(text, rest, Policy::Units(text) - rest));
    return result.Deliver(io_request);
}

template <class T>
ETInsertFn<T>::ETInsertFn(std::vector<Support::SqlTypeMetadata*>& in_metadata,
                          Support::AutoPtr<ETValueList> in_arguments)
    : ETQuaternaryFnT<unsigned char, int, int, unsigned char>(in_metadata, std::move(in_arguments)),
      m_scratch(new ETTextScratch())
{
}

template <class T>
ETInsertFn<T>::~ETInsertFn() = default;

ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(ETInsertFn)

template <class T>
size_t ETInsertFn<T>::GetScratchCapacity() const
{
    // Counts bytes and never shrinks. It stays 0 for wide text, whose Builder does not use the
    // scratch buffer.
    return m_scratch->GetCapacity();
}

template <class T>
bool ETInsertFn<T>::RetrieveData(ETDataRequest& io_request)
{
    using Policy = ETTextPolicy<T>;
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename Policy::Text text = ReadText<T>(m_firstData);
    const typename Policy::Text insertion = ReadText<T>(m_fourthData);
    const int64_t textLength = Policy::Length(text);
    // A start beyond the end becomes textLength, so the insertion is appended.
    const int64_t start = StartIndex(*m_secondValue, textLength);
    // A negative count deletes nothing, and one reaching past the end deletes just the rest.
    const int64_t deleted = Limit(*m_thirdValue, 0, textLength - start);
    const typename Policy::Text head = Policy::Slice(text, 0, start);
    // With "abcdef", start 2, count 3 and insertion "XY", start is 1 and deleted 3. The head is
    // "a", the tail "ef", and the result "aXYef".
    const typename Policy::Text tail = Policy::Slice(text, start + deleted, textLength - start - deleted);
    // Positions count characters, but the buffer is sized in storage units, since one UTF-8
    // character may take several bytes.
    const int64_t units = Policy::Units(head) + Policy::Units(insertion) + Policy::Units(tail);
    CheckAssembledLength(units);

    typename Policy::Builder result(*m_scratch, units);
    result.Append(head);
    result.Append(insertion);
    result.Append(tail);
    return result.Deliver(io_request);
}

#define ET_INSTANTIATE_STRING_SEARCH_FNS(T) \
    template class ETLocate2Fn<T>;          \
    template class ETLocate3Fn<T>;          \
    template class ETReplaceFn<T>;          \
    template class ETInsertFn<T>;
ET_SCALAR_TEXT_TYPES(ET_INSTANTIATE_STRING_SEARCH_FNS)
#undef ET_INSTANTIATE_STRING_SEARCH_FNS

} // namespace SQLEngine
} // namespace Tavro
