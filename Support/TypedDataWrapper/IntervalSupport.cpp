/*
 * Turns interval text into numeric fields and numbers back into text, and raises the errors its
 * callers report. Parsing depends on the order of calls: TakeSign moves the caller's pointer past
 * the sign, FindSeparators records positions relative to that moved pointer, and ConvertSlices
 * cuts the text at them. The functions share no state; everything passes through their parameters.
 */
#include "IntervalSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

// The indices must ascend and be fewer than N. "12:34" with the single index 2 and N = 3 gives the
// slices "12" and "34", so the fields become 12, 34 and 0. Fields are written as they are
// converted, so an exception from a later slice leaves the earlier ones changed.
template <size_t N>
void ConvertSlices(const char* in_source, size_t in_length, const size_t* in_indices, size_t in_count,
                   uint32_t* const (&in_fields)[N])
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_indices);
    TAVRO_ASSERT(N > in_count);

    size_t sliceStart = 0;
    for (size_t k = 0; k < in_count; ++k)
    {
        TAVRO_ASSERT(in_indices[k] >= sliceStart && in_indices[k] < in_length);
        *in_fields[k] =
            NumberConverter::ConvertStringToUInt32(in_source + sliceStart, in_indices[k] - sliceStart, true);
        sliceStart = in_indices[k] + 1;
    }
    *in_fields[in_count] = NumberConverter::ConvertStringToUInt32(in_source + sliceStart, in_length - sliceStart, true);
    for (size_t k = in_count + 1; k < N; ++k)
    {
        *in_fields[k] = 0;
    }
}

// The template body is visible only in this source, so a new field count needs its own
// instantiation here to link.
template void ConvertSlices<2>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[2]);
template void ConvertSlices<3>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[3]);
template void ConvertSlices<4>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[4]);
template void ConvertSlices<5>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[5]);

namespace Interval {

bool TakeSign(const char*& io_text, size_t& io_length)
{
    // False stands both for "+" and for no sign. Only one character is taken: "--5" leaves "-5"
    // for the next step.
    if (io_length == 0 || (io_text[0] != '+' && io_text[0] != '-'))
    {
        return false;
    }
    const bool negative = (io_text[0] == '-');
    ++io_text;
    --io_length;
    return negative;
}

size_t FindSeparators(const char* in_text, size_t in_length, const char* in_separators, size_t in_separatorCount,
                      size_t* out_positions)
{
    size_t found = 0;
    // The test on found keeps in_separators[found] inside its array and ends the scan at the last
    // separator, so a further one stays in the last slice.
    for (size_t i = 0; i < in_length && found < in_separatorCount && in_text[i] != '\0'; ++i)
    {
        if (in_text[i] == in_separators[found])
        {
            out_positions[found++] = i;
        }
    }
    return found;
}

bool FitsLeadingPrecision(uint64_t in_leadingField, uint32_t in_precision)
{
    // 10^19 still fits 64 bits, while 10^20 would wrap. Precision 2 accepts 99 and refuses 100;
    // precision 0 accepts only 0.
    const uint32_t exponent = (in_precision > 19) ? 19 : in_precision;
    uint64_t limit = 1;
    for (uint32_t i = 0; i < exponent; ++i)
    {
        limit *= 10;
    }
    return in_leadingField < limit;
}

void AppendDecimal(std::string& io_text, uint64_t in_number, unsigned in_minDigits)
{
    // The largest 64-bit number has 20 digits. They are produced last digit first and copied out
    // backwards; 7 with a minimum of two digits gives "07".
    char digits[20];
    unsigned count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + in_number % 10);
        in_number /= 10;
    } while (in_number != 0);
    for (unsigned padded = count; padded < in_minDigits; ++padded)
    {
        io_text.push_back('0');
    }
    while (count > 0)
    {
        io_text.push_back(digits[--count]);
    }
}

void ThrowInvalidValue(SupportErrorType in_error, const std::string& in_parameter)
{
    TAVROTHROW(SupportException(SupportError(in_error),
                                LocalizableStringVecBuilder(1).AddParameter(in_parameter).GetParameters()));
}

void ThrowLeadingPrecisionExceeded(uint32_t in_precision)
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_LEADING_PRECISION_EXCEEDED),
                                LocalizableStringVecBuilder(1)
                                    .AddParameter(NumberConverter::ConvertUInt32ToWString(in_precision))
                                    .GetParameters()));
}

void ThrowFractionalPrecisionExceeded(uint32_t in_precision)
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_FRACTIONAL_PRECISION_EXCEEDED),
                                LocalizableStringVecBuilder(1)
                                    .AddParameter(NumberConverter::ConvertUInt32ToWString(in_precision))
                                    .GetParameters()));
}

void ThrowArithmeticOverflow()
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_INTERVAL_ARITH_OVERFLOW),
                                LocalizableStringVecBuilder(1).AddParameter("*").GetParameters()));
}

} // namespace Interval
} // namespace Support
} // namespace Tavro
