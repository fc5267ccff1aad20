// Exact decimal values as narrow and wide text.

#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"

#include "Support/NumberCast.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/tavro_memcpy.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Tavro {
namespace Support {
namespace {

// Text of ordinary values (up to 134 digits, a sign, a point and a leading
// zero) is built on the stack; only values with very large scales or
// exponents reach the heap.
constexpr size_t STACK_TEXT_BYTES = 256;

class TextScratch
{
public:
    explicit TextScratch(size_t in_bytes)
    {
        if (in_bytes > STACK_TEXT_BYTES)
        {
            m_heap.reset(new char[in_bytes]);
        }
    }

    char* Get() { return m_heap ? m_heap.get() : m_stack; }

private:
    char m_stack[STACK_TEXT_BYTES];
    std::unique_ptr<char[]> m_heap;
};

void PostOutOfRange(IConversionListener& in_listener)
{
    in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
}

// Writes characters when a target is present and counts them either way;
// the callers measure the room before they write.
class TextWriter
{
public:
    explicit TextWriter(char* in_target) : m_target(in_target), m_length(0) {}

    void Put(char in_character, int64_t in_count = 1)
    {
        if (m_target)
        {
            std::memset(m_target + m_length, in_character, static_cast<size_t>(in_count));
        }
        m_length += in_count;
    }

    void Terminate()
    {
        if (m_target)
        {
            m_target[m_length] = '\0';
        }
    }

    int64_t GetLength() const { return m_length; }

private:
    char* m_target;
    int64_t m_length;
};

// A zero: "0" and, with the truncate-zero switch cleared, the point and the
// scale's zeros as far as the room allows.
bool WriteZero(int64_t in_scale, char* in_target, int64_t in_capacity, int64_t& io_length,
               IConversionListener& in_listener, bool in_terminate)
{
    const int64_t terminator = in_terminate ? 1 : 0;
    if (0 == in_capacity || (in_terminate && in_capacity < 2))
    {
        PostOutOfRange(in_listener);
        return false;
    }
    const bool leadingZero = ConversionUtilities::s_keepNumstringLeadingZero;
    const bool truncateZero = ConversionUtilities::s_numstringTruncateZero;
    int64_t room = in_capacity - terminator;
    TextWriter writer(in_target);
    // A zero without a fraction to show is written "0" whatever the
    // switches say: an empty text is no number.
    if (leadingZero || truncateZero || 1 == room || in_scale <= 0)
    {
        writer.Put('0');
        --room;
    }
    bool truncated = false;
    if (!truncateZero && in_scale > 0)
    {
        const int64_t zeros = std::min(std::max<int64_t>(room - 1, 0), in_scale);
        if (0 < zeros)
        {
            writer.Put('.');
            writer.Put('0', zeros);
        }
        truncated = zeros < in_scale;
    }
    if (in_terminate)
    {
        writer.Terminate();
    }
    io_length = writer.GetLength();
    if (truncated)
    {
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    }
    return true;
}

} // namespace

bool NumericTypesConversion::ConvertExactNumericToChar(const TDWExactNumericType* in_value, int64_t in_sourceLength,
                                                       char* in_target, int64_t& io_length,
                                                       IConversionListener& in_listener, bool in_terminate)
{
    (void)in_sourceLength;
    const int64_t capacity = GetUsableLength(io_length);
    const int64_t terminator = in_terminate ? 1 : 0;
    const int64_t exponent = in_value->GetExponent();
    if (in_value->IsZero())
    {
        return WriteZero(-exponent, in_target, capacity, io_length, in_listener, in_terminate);
    }

    // The characters before the point must fit: the sign and the integral
    // digits, and for a negative scale its trailing zeros, which are whole
    // units too.
    const int64_t sign = in_value->IsPositive() ? 0 : 1;
    const int64_t digits = in_value->GetMagnitude().DigitCount();
    const int64_t integral = (exponent >= 0) ? digits + exponent : std::max<int64_t>(digits + exponent, 0);
    if (sign + integral + terminator > capacity)
    {
        PostOutOfRange(in_listener);
        return false;
    }

    const bool leadingZero = ConversionUtilities::s_keepNumstringLeadingZero;
    // The digits counted above: counting them again costs as much as a
    // quarter of the text.
    const size_t textLength = in_value->GetPlainTextLength(leadingZero, static_cast<size_t>(digits));
    TextScratch scratch(textLength + 1);
    char* const text = scratch.Get();
    in_value->WritePlainText(text, leadingZero);
    const int64_t length = static_cast<int64_t>(textLength);
    if (length + terminator <= capacity)
    {
        if (in_target)
        {
            tavro_memcpy(in_target, capacity, text, length + terminator);
        }
        io_length = length;
        return true;
    }

    // Only fraction digits are cut here; the cut never ends with the point.
    int64_t kept = capacity - terminator;
    if (0 < kept && '.' == text[kept - 1])
    {
        --kept;
    }
    if (kept <= sign)
    {
        // Room for the sign alone (".5" or "-.5" into one character): no
        // digit would reach the buffer.
        PostOutOfRange(in_listener);
        return false;
    }
    if (in_target)
    {
        tavro_memcpy(in_target, capacity, text, kept);
        if (in_terminate)
        {
            in_target[kept] = '\0';
        }
    }
    io_length = kept;
    in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    return true;
}

void NumericTypesConversion::ConvertExactNumericToWChar(const TDWExactNumericType* in_value, int64_t in_sourceLength,
                                                        char* in_target, int64_t& io_length, EncodingType in_encoding,
                                                        IConversionListener& in_listener, bool in_terminate)
{
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const int64_t byteCapacity = GetUsableLength(io_length);
    // Room for the longest text the value can have (its zero forms
    // included) and a terminator, at most the target's characters: the
    // narrow writer then decides fit and cut as for narrow text.
    const int64_t longest = static_cast<int64_t>(in_value->GetPlainTextLength(true)) + 2;
    const int64_t scratchBytes = std::min(byteCapacity / unit, longest);
    TextScratch scratch(static_cast<size_t>(scratchBytes) + 1);
    int64_t narrowLength = scratchBytes;
    if (!ConvertExactNumericToChar(in_value, in_sourceLength, scratch.Get(), narrowLength, in_listener,
                                   in_terminate))
    {
        return;
    }
    const unsigned int count = tavro_number_cast_throw<unsigned int>(narrowLength, __func__, __FILE__, __LINE__);
    io_length = unit * static_cast<int64_t>(count);
    if (!in_target)
    {
        return;
    }
    if (!PrimitiveTypesConversion::WidenAscii(scratch.Get(), static_cast<int32_t>(count), in_target, byteCapacity,
                                              in_encoding, in_terminate))
    {
        PostOutOfRange(in_listener);
    }
}

} // namespace Support
} // namespace Tavro
