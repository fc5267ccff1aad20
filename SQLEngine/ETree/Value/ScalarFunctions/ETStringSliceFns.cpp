// The string functions that answer a part of their text or a number read
// from it: ASCII, LENGTH, LTRIM, RTRIM, LEFT, RIGHT and SUBSTRING. The narrow
// forms deliver a view of the argument's bytes and allocate nothing.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"

#include "ETTextPolicy.h"

#include "Support/NumberCast.h"

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// The text's part from in_start (0-based), of in_length characters, both
// already limited to the text.
template <class T>
bool DeliverPart(const typename ETTextPolicy<T>::Text& in_text, int64_t in_start, int64_t in_length,
                 ETDataRequest& io_request)
{
    // Slice turns character positions into storage units, so a UTF-8 character or a surrogate pair
    // is not cut in two.
    return ETTextPolicy<T>::Deliver(ETTextPolicy<T>::Slice(in_text, in_start, in_length), io_request);
}

// The same in storage units, which the trims count in.
template <class T>
bool DeliverUnits(const typename ETTextPolicy<T>::Text& in_text, int64_t in_start, int64_t in_length,
                  ETDataRequest& io_request)
{
    return ETTextPolicy<T>::Deliver(ETTextPolicy<T>::SliceUnits(in_text, in_start, in_length), io_request);
}

} // namespace

// The base named in each line fetches the arguments and lists one type for each: unsigned char
// stands for a text, int for a position or a count.
ET_DEFINE_STRING_FN_BASICS(ETAsciiFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETLengthFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETLTrimFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETRTrimFn, ETUnaryFnT<unsigned char>)
ET_DEFINE_STRING_FN_BASICS(ETLeftFn, ETBinaryFnT<unsigned char, int>)
ET_DEFINE_STRING_FN_BASICS(ETRightFn, ETBinaryFnT<unsigned char, int>)
ET_DEFINE_STRING_FN_BASICS(ETSubstring2Fn, ETBinaryFnT<unsigned char, int>)
ET_DEFINE_STRING_FN_BASICS(ETSubstring3Fn, ETTernaryFnT<unsigned char, int, int>)

template <class T>
bool ETAsciiFn<T>::RetrieveData(ETDataRequest& io_request)
{
    // A false answer from FetchArguments ends in a NULL result before any argument is read. The
    // other functions here begin with the same check.
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_data);
    // Empty text has no first character and answers NULL. The test must precede FirstCode, which
    // reads unit 0 without checking.
    if (0 == ETTextPolicy<T>::Length(text))
    {
        return SetNullResult(io_request);
    }
    ResultOf<int32_t>(io_request) = ETTextPolicy<T>::FirstCode(text);
    return false;
}

template <class T>
bool ETLengthFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_data);
    int64_t units = ETTextPolicy<T>::Units(text);
    // The bound is tested first, so UnitAt is not asked for index -1 when the text is all blanks,
    // whose length is 0.
    while ((0 < units) && ETTextPolicy<T>::IsTrailingBlank(ETTextPolicy<T>::UnitAt(text, units - 1)))
    {
        --units;
    }
    // Blanks are dropped in storage units, then the rest is counted in characters. In UTF-8, "né"
    // followed by two blanks has 5 bytes, of which 3 remain, and the answer is 2.
    const int64_t length = ETTextPolicy<T>::Length(ETTextPolicy<T>::SliceUnits(text, 0, units));
    ResultOf<int32_t>(io_request) = Support::tavro_number_cast_throw<int32_t>(length, __func__, __FILE__, __LINE__);
    return false;
}

template <class T>
bool ETLTrimFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_data);
    const int64_t units = ETTextPolicy<T>::Units(text);
    int64_t start = 0;
    // Text made up wholly of trimmed units stops at start == units and delivers an empty text, not
    // NULL.
    while ((start < units) && ETTextPolicy<T>::IsTrimmed(ETTextPolicy<T>::UnitAt(text, start)))
    {
        ++start;
    }
    // For "ab" with two blanks before it and one after, units is 5 and start 2, so 3 units are
    // delivered and the trailing blank stays.
    return DeliverUnits<T>(text, start, units - start, io_request);
}

template <class T>
bool ETRTrimFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_data);
    int64_t units = ETTextPolicy<T>::Units(text);
    // Works from the end and lowers only the length, so leading blanks stay. As in LENGTH, the
    // bound is tested before the unit is read.
    while ((0 < units) && ETTextPolicy<T>::IsTrimmed(ETTextPolicy<T>::UnitAt(text, units - 1)))
    {
        --units;
    }
    return DeliverUnits<T>(text, 0, units, io_request);
}

template <class T>
bool ETLeftFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_firstData);
    const int64_t length = ETTextPolicy<T>::Length(text);
    // The count is in characters, like length: a negative one gives an empty text, one above the
    // length the whole text.
    return DeliverPart<T>(text, 0, Limit(*m_secondValue, 0, length), io_request);
}

template <class T>
bool ETRightFn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_firstData);
    const int64_t length = ETTextPolicy<T>::Length(text);
    // Limiting the count first keeps length - count from going negative. For "abcdef" a count of 2
    // gives start 4 and "ef", while a count of 9 becomes 6 and gives the whole text.
    const int64_t count = Limit(*m_secondValue, 0, length);
    return DeliverPart<T>(text, length - count, count, io_request);
}

template <class T>
bool ETSubstring2Fn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_firstData);
    const int64_t length = ETTextPolicy<T>::Length(text);
    // For "abcde" a start of 3 becomes index 2 and gives "cde". A start of 9 becomes index 5,
    // which leaves an empty text, not NULL.
    const int64_t start = StartIndex(*m_secondValue, length);
    return DeliverPart<T>(text, start, length - start, io_request);
}

template <class T>
bool ETSubstring3Fn<T>::RetrieveData(ETDataRequest& io_request)
{
    if (!FetchArguments())
    {
        return SetNullResult(io_request);
    }
    const typename ETTextPolicy<T>::Text text = ReadText<T>(m_firstData);
    const int64_t length = ETTextPolicy<T>::Length(text);
    // The start is limited before the length is, so that length - start is never negative and can
    // serve as the upper limit below.
    const int64_t start = StartIndex(*m_secondValue, length);
    // For "abcde", start 4 and length 10 give index 3 and 2 characters, "de". A start below 1 does
    // not shorten the part: start -2 and length 3 give "abc".
    return DeliverPart<T>(text, start, Limit(*m_thirdValue, 0, length - start), io_request);
}

// The member functions are defined in this source file, so a new function template needs a line
// here for other files to link against it.
#define ET_INSTANTIATE_STRING_PART_FNS(T) \
    template class ETAsciiFn<T>;          \
    template class ETLengthFn<T>;         \
    template class ETLTrimFn<T>;          \
    template class ETRTrimFn<T>;          \
    template class ETLeftFn<T>;           \
    template class ETRightFn<T>;          \
    template class ETSubstring2Fn<T>;     \
    template class ETSubstring3Fn<T>;
ET_SCALAR_TEXT_TYPES(ET_INSTANTIATE_STRING_PART_FNS)
#undef ET_INSTANTIATE_STRING_PART_FNS

} // namespace SQLEngine
} // namespace Tavro
