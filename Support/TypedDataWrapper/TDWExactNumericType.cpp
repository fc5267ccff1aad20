// Exact numeric values: construction, text in and out, the canonical key and
// the stored-value check.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "TDWExactNumericTypeErrors.h"

#include "Support/MurmurHashUtility.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace Tavro {
namespace Support {

namespace {

// Bound in both directions for the exponent that remains after a written "e" part is combined with
// the fraction digits or trailing zeros.
constexpr int MAX_EXPONENT = 32767;
// The fraction of a text may hold at most this many characters.
constexpr size_t MAX_FRACTION_CHARS = 32767;
// Magnitude bytes accepted by Set: 14 words less one byte.
constexpr short MAX_MAGNITUDE_BYTES = 55;

inline bool IsDigit(char in_char)
{
    return (in_char >= '0') && (in_char <= '9');
}

// The exponent after an "e", read as ConvertStringToInt16 reads it strictly:
// an optional sign and at least one digit, within the 16-bit range.
bool ParseExponent(const char* in_text, size_t in_length, int& out_exponent)
{
    size_t pos = 0;
    bool negative = false;
    if ((pos < in_length) && (('+' == in_text[pos]) || ('-' == in_text[pos])))
    {
        negative = ('-' == in_text[pos]);
        ++pos;
    }
    // An "e" with nothing after it, or with only a sign, is no exponent.
    if (pos == in_length)
    {
        return false;
    }
    long value = 0;
    for (; pos < in_length; ++pos)
    {
        if (!IsDigit(in_text[pos]))
        {
            return false;
        }
        value = value * 10 + (in_text[pos] - '0');
        // Stopping here keeps the sum small however many digits follow, while leading zeros may go
        // on. 32768 itself must pass, because -32768 fits 16 bits; the positive case is refused
        // after the loop.
        if (value > 32768)
        {
            return false;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<short>::max())
    {
        return false;
    }
    out_exponent = static_cast<int>(value);
    return true;
}

// Digits of the absolute value of an exponent, padded to the digit count of
// the largest number of its bit length ("09" for 9, "064" for 64).
size_t WriteExponentDigits(unsigned int in_value, char* out_buffer)
{
    // Zero has no bits and so no digits: nothing is written for it, and the caller leaves the
    // exponent out in that case.
    unsigned int bitLength = 0;
    for (unsigned int rest = in_value; 0 != rest; rest >>= 1)
    {
        ++bitLength;
    }
    size_t width = 0;
    // The width comes from the largest number of that bit length: 9 has 4 bits, the largest such
    // number is 15, so two places are needed. 5 has 3 bits, the largest is 7, and one place is
    // enough.
    for (unsigned long long largest = (1ULL << bitLength) - 1; 0 != largest; largest /= 10)
    {
        ++width;
    }
    char digits[16];
    int count = 0;
    for (unsigned int rest = in_value; 0 != rest; rest /= 10)
    {
        digits[count++] = static_cast<char>('0' + rest % 10);
    }
    size_t length = 0;
    for (size_t pad = static_cast<size_t>(count); pad < width; ++pad)
    {
        out_buffer[length++] = '0';
    }
    // The digits were collected from the lowest up, so they are copied out backwards.
    while (count > 0)
    {
        out_buffer[length++] = digits[--count];
    }
    return length;
}

} // namespace

// ---- Construction ---------------------------------------------------------

TDWExactNumericType::TDWExactNumericType() noexcept : m_exponent(0), m_magnitude(), m_sign(1), m_invalid(false) {}

// The value is magnitude * 10^-scale: 12345 with scale 2 is 123.45. A sign of zero counts as
// positive, so m_sign holds 1 or -1, as Validate demands of stored values.
TDWExactNumericType::TDWExactNumericType(unsigned long long in_magnitude, int in_scale, short in_sign) noexcept
    : m_exponent(-in_scale), m_magnitude(in_magnitude), m_sign(in_sign < 0 ? -1 : 1), m_invalid(false)
{
}

// Takes the power of ten itself, not a scale: 12 with exponent 2 is 1200, where a scale of 2 would
// mean 0.12.
TDWExactNumericType::TDWExactNumericType(const LargeInteger& in_magnitude, int in_exponent, short in_sign) noexcept
    : m_exponent(in_exponent), m_magnitude(in_magnitude), m_sign(in_sign < 0 ? -1 : 1), m_invalid(false)
{
}

// Delegating first gives each member a defined value before the conversion starts.
TDWExactNumericType::TDWExactNumericType(float in_value) : TDWExactNumericType()
{
    FromSingle(in_value);
}

TDWExactNumericType::TDWExactNumericType(double in_value) : TDWExactNumericType()
{
    FromDouble(in_value);
}

TDWExactNumericType& TDWExactNumericType::operator=(float in_value)
{
    FromSingle(in_value);
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator=(double in_value)
{
    FromDouble(in_value);
    return *this;
}

TDWExactNumericType::TDWExactNumericType(const SQL_NUMERIC_STRUCT& in_numeric, short in_scale) : TDWExactNumericType()
{
    // In the ODBC structure a sign of 1 means positive and the bytes run from lowest to highest.
    // The scale comes from the parameter, not from the structure.
    Set(in_numeric.val, SQL_MAX_NUMERIC_LEN, 1 == in_numeric.sign, in_scale, true);
}

TDWExactNumericType::TDWExactNumericType(const char* in_text, size_t in_length, bool in_throwOnError)
    : TDWExactNumericType()
{
    Set(in_text, in_length, in_throwOnError);
}

TDWExactNumericType::TDWExactNumericType(const tavro_wstring& in_text, bool in_throwOnError) : TDWExactNumericType()
{
    Set(in_text, in_throwOnError);
}

void TDWExactNumericType::Set(const unsigned char* in_bytes, short in_length, bool in_isPositive, short in_scale,
                              bool in_throwOnError)
{
    // The length is checked before anything is stored, so a refused call changes only m_invalid
    // and keeps the former number.
    const char* problem = nullptr;
    if (in_length < 0)
    {
        problem = "Negative value length";
    }
    else if (in_length > MAX_MAGNITUDE_BYTES)
    {
        problem = "Value length out-of-range";
    }
    if (nullptr != problem)
    {
        m_invalid = true;
        if (in_throwOnError)
        {
            ExactNumericErrors::RaiseRange(tavro_wstring(problem), "Set");
        }
        return;
    }

    // Must start as zeros, because the bytes are merged in with |=.
    unsigned int words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (short i = 0; i < in_length; ++i)
    {
        // The lowest byte comes first: 0x39, 0x30 gives 0x3039, which is 12345. The cast comes
        // before the shift because a high byte moved by 24 bits would not fit a signed int.
        words[i / 4] |= static_cast<unsigned int>(in_bytes[i]) << (8 * (i % 4));
    }
    // Rounds up to whole words, so 5 bytes need 2. Zero words at the top are then dropped: a
    // 16-byte value of 100 ends with a count of 1, and zero with a count of 0.
    unsigned short count = static_cast<unsigned short>((in_length + 3) / 4);
    while ((count > 0) && (0 == words[count - 1]))
    {
        --count;
    }
    m_magnitude = LargeInteger(words, count);
    m_exponent = -static_cast<int>(in_scale);
    // Zero can carry a negative sign here; the text and key writers test IsZero before they look
    // at the sign.
    m_sign = in_isPositive ? 1 : -1;
    m_invalid = false;
}

void TDWExactNumericType::Set(const char* in_text, size_t in_length, bool in_throwOnError)
{
    if (in_throwOnError)
    {
        FromString(in_text, in_length);
        return;
    }
    // Reading without raising keeps the failing path as cheap as the good one.
    m_invalid = (ParseOutcome::PARSED != Parse(in_text, in_length));
}

void TDWExactNumericType::Set(const tavro_wstring& in_text, bool in_throwOnError)
{
    const std::string narrow = in_text.GetAsPlatformString();
    Set(narrow.data(), narrow.size(), in_throwOnError);
}

void TDWExactNumericType::FromString(const char* in_text, size_t in_length)
{
    // Parse only reports what it found; the errors are raised here. Bad text and too many digits
    // are separate errors.
    switch (Parse(in_text, in_length))
    {
    case ParseOutcome::PARSED:
        m_invalid = false;
        return;
    case ParseOutcome::BAD_TEXT:
        ExactNumericErrors::RaiseString(ExactNumericErrors::InputText(in_text, in_length));
    case ParseOutcome::TOO_MANY_DIGITS:
        m_invalid = true;
        ExactNumericErrors::RaiseRange(ExactNumericErrors::InputText(in_text, in_length), "ToString");
    }
}

// Scans once from left to right: sign, zeros that do not count, the run of digits, then an
// exponent. "-0012.50e3" gives the digits 1250, a fraction of 2 and a written exponent of 3, so
// -1250 * 10^1 = -12500. The sign and exponent are reset at once, while m_invalid is left to the
// callers.
TDWExactNumericType::ParseOutcome TDWExactNumericType::Parse(const char* in_text, size_t in_length)
{
    m_sign = 1;
    m_exponent = 0;
    if ((nullptr == in_text) || (0 == in_length))
    {
        return ParseOutcome::BAD_TEXT;
    }

    size_t pos = 0;
    if (('+' == in_text[0]) || ('-' == in_text[0]))
    {
        m_sign = ('-' == in_text[0]) ? -1 : 1;
        ++pos;
    }
    // A sign with nothing after it reads as zero.
    if (pos == in_length)
    {
        m_magnitude.Clear();
        return ParseOutcome::PARSED;
    }

    // Leading zeros, and the zeros right after a point that follows them, are
    // not significant; the fraction zeros still count as fraction digits.
    bool sawZero = false;
    // Remembers that a zero was seen, which tells "0" or "000", valid zeros without significant
    // digits, from a text without any digit.
    while ((pos < in_length) && ('0' == in_text[pos]))
    {
        sawZero = true;
        ++pos;
    }
    bool sawPoint = false;
    size_t pointPos = 0;
    if ((pos < in_length) && ('.' == in_text[pos]))
    {
        sawPoint = true;
        pointPos = pos++;
        // In "0.05" these zeros are skipped, but pointPos stays at the point, so two fraction
        // characters are counted and the result is 5 * 10^-2.
        while ((pos < in_length) && ('0' == in_text[pos]))
        {
            sawZero = true;
            ++pos;
        }
    }

    // The significant run: digits and at most one point.
    char digits[MAX_DIGITS];
    size_t digitCount = 0;
    for (; pos < in_length; ++pos)
    {
        const char current = in_text[pos];
        if (IsDigit(current))
        {
            // Counting goes on after the buffer is full, because the zeros at the end of a long
            // integer may be trimmed below. A 1 followed by 200 zeros counts 201 digits and
            // shrinks to one; only the first digits are needed then.
            if (digitCount < static_cast<size_t>(MAX_DIGITS))
            {
                digits[digitCount] = current;
            }
            ++digitCount;
        }
        else if ('.' == current)
        {
            if (sawPoint)
            {
                return ParseOutcome::BAD_TEXT;
            }
            sawPoint = true;
            pointPos = pos;
        }
        else
        {
            // Ends the run without judging the character; the exponent check below decides whether
            // the rest is acceptable.
            break;
        }
    }
    const size_t runEnd = pos;

    if ((0 == digitCount) && !sawZero)
    {
        // Not a single digit: ".", ".x", "-.".
        return ParseOutcome::BAD_TEXT;
    }

    long exponent = 0;
    if (!sawPoint)
    {
        // Trailing zeros of an integer go into the exponent ("1200" is 12 x
        // 10^2); the run holds only digits here.
        size_t trailing = 0;
        // Looks at the text rather than the buffer, which may not hold the last digits, and leaves
        // at least one digit standing.
        while ((trailing + 1 < digitCount) && ('0' == in_text[runEnd - trailing - 1]))
        {
            ++trailing;
        }
        digitCount -= trailing;
        exponent = static_cast<long>(trailing);
    }
    // Comes after the trimming, so only digits that must be stored count against the limit.
    if (digitCount > static_cast<size_t>(MAX_DIGITS))
    {
        return ParseOutcome::TOO_MANY_DIGITS;
    }
    if (sawPoint)
    {
        // Counts from the point to the end of the run, including the skipped zeros. "1.50" keeps
        // its scale as 150 * 10^-2, and "5." has a fraction of 0.
        const size_t fractionChars = runEnd - pointPos - 1;
        if (fractionChars > MAX_FRACTION_CHARS)
        {
            return ParseOutcome::BAD_TEXT;
        }
        exponent = -static_cast<long>(fractionChars);
    }

    // Whatever follows the run, after significant digits or after zeros
    // alone, must be a complete exponent.
    if (runEnd < in_length)
    {
        int written = 0;
        if ((('e' != in_text[runEnd]) && ('E' != in_text[runEnd])) ||
            !ParseExponent(in_text + runEnd + 1, in_length - runEnd - 1, written))
        {
            return ParseOutcome::BAD_TEXT;
        }
        // Combines both parts: "1.5e3" is 15 with -1 + 3, so 15 * 10^2.
        exponent += written;
        if ((exponent > MAX_EXPONENT) || (exponent < -MAX_EXPONENT))
        {
            return ParseOutcome::BAD_TEXT;
        }
    }

    // Zero keeps its exponent, so "0.00" is written back with two decimals. For texts longer than
    // a sign the magnitude first changes here, after the last check that can reject the text.
    if (0 == digitCount)
    {
        m_magnitude.Clear();
    }
    else
    {
        m_magnitude.FromString(digits, static_cast<int>(digitCount));
    }
    m_exponent = static_cast<int32_t>(exponent);
    return ParseOutcome::PARSED;
}

void TDWExactNumericType::FromSingle(float in_value)
{
    uint32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &in_value, sizeof(bits));
    // Splits off 8 exponent bits and 23 fraction bits. Nine significant digits are enough to tell
    // any two floats apart.
    FromBinary(static_cast<int>((bits >> 23) & 0xFF), bits & 0x7FFFFF, 0 != (bits >> 31), 23, 127, 9);
}

void TDWExactNumericType::FromDouble(double in_value)
{
    uint64_t bits;
    std::memcpy(&bits, &in_value, sizeof(bits));
    // The same split for a double: 11 exponent bits, 52 fraction bits, and 17 digits to tell any
    // two doubles apart.
    FromBinary(static_cast<int>((bits >> 52) & 0x7FF), bits & 0xFFFFFFFFFFFFFULL, 0 != (bits >> 63), 52, 1023, 17);
}

void TDWExactNumericType::FromBinary(int in_biasedExponent, unsigned long long in_fraction, bool in_negative,
                                     int in_mantissaBits, int in_exponentBias, int in_keptDigits)
{
    // An exponent with all bits set: 2 * 127 + 1 = 255 for a float. The error is raised before a
    // member changes, so an assignment that fails keeps the old number.
    const int maxBiasedExponent = 2 * in_exponentBias + 1;
    if (maxBiasedExponent == in_biasedExponent)
    {
        // An infinity or NaN is no decimal number.
        const tavro_wstring text = (0 != in_fraction) ? tavro_wstring("NaN")
                                   : in_negative      ? tavro_wstring("-INFINITY")
                                                      : tavro_wstring("INFINITY");
        ExactNumericErrors::RaiseRange(text, (23 == in_mantissaBits) ? "FromSingle" : "FromDouble");
    }

    m_magnitude.Clear();
    m_exponent = 0;
    m_sign = 1;
    m_invalid = false;
    // Both zeros end here with a positive sign, so -0.0 becomes plain 0.
    if ((0 == in_biasedExponent) && (0 == in_fraction))
    {
        return;
    }
    m_sign = in_negative ? -1 : 1;

    // Subnormal numbers have no implied leading bit and share the lowest power, -149 for a float.
    // Other numbers get the bit added: 1.5f has the mantissa 12582912 and the power 127 - 127 - 23
    // = -23.
    unsigned long long mantissa = in_fraction;
    int pow2 = 1 - in_exponentBias - in_mantissaBits;
    if (0 != in_biasedExponent)
    {
        mantissa |= 1ULL << in_mantissaBits;
        pow2 = in_biasedExponent - in_exponentBias - in_mantissaBits;
    }
    // Turns mantissa * 2^pow2 into a decimal magnitude. The returned power of ten belongs to that
    // magnitude, and the two must be stored together.
    m_exponent = m_magnitude.SetValueScaleByPow2(mantissa, static_cast<short>(pow2));

    const int digits = m_magnitude.DigitCount();
    // Digits cut from the magnitude are added to the exponent, which keeps the size of the number:
    // 25 digits cut to 17 raise the exponent by 8. The float 0.1f ends as 100000001 * 10^-9.
    if (digits > in_keptDigits)
    {
        m_magnitude.ScaleByPow10AndRound(in_keptDigits - digits);
        m_exponent += digits - in_keptDigits;
    }
}

// ---- Queries ----------------------------------------------------------------

short TDWExactNumericType::GetScale() const
{
    // Negated as long long, so that the smallest exponent does not overflow. An integer such as 12
    // * 10^2 has scale -2, and a scale outside the short range raises.
    return tavro_number_cast_throw<short>(-static_cast<long long>(m_exponent), __func__, __FILE__, __LINE__);
}

// Zeros implied by the exponent count as digits: 12 * 10^2 has precision 4. With decimals the
// larger of digits and scale applies: 123.45 gives 5, 0.005 gives 3.
short TDWExactNumericType::GetPrecision() const
{
    const long long digits = m_magnitude.DigitCount();
    const long long precision =
        (m_exponent >= 0) ? digits + m_exponent : std::max(digits, -static_cast<long long>(m_exponent));
    return tavro_number_cast_throw<short>(precision, __func__, __FILE__, __LINE__);
}

// ---- Text out ---------------------------------------------------------------

int TDWExactNumericType::WriteDigits(char* out_buffer) const
{
    return m_magnitude.ToString(out_buffer, 0);
}

size_t TDWExactNumericType::GetPlainTextLength(bool in_leadingZero) const
{
    return GetPlainTextLength(in_leadingZero, m_magnitude.DigitCount());
}

// Must agree with WritePlainText character for character, because callers size their buffers by
// it; the NUL is not included. in_digitCount must be the digit count of the magnitude.
size_t TDWExactNumericType::GetPlainTextLength(bool in_leadingZero, size_t in_digitCount) const
{
    const size_t scale = (m_exponent < 0) ? static_cast<size_t>(-static_cast<long long>(m_exponent)) : 0;
    if (IsZero())
    {
        // Zero shows its decimals but no sign: 0.00 takes 2 + 2 characters.
        return (0 == scale) ? 1 : 2 + scale;
    }
    const size_t digits = in_digitCount;
    const size_t sign = (m_sign < 0) ? 1 : 0;
    if (m_exponent > 0)
    {
        return sign + digits + static_cast<size_t>(m_exponent);
    }
    if (0 == scale)
    {
        return sign + digits;
    }
    // A zero before the point is counted only when no digit stands there: 5 * 10^-2 is ".05" with
    // 3 characters, or "0.05" with 4.
    const size_t leading = (in_leadingZero && (scale >= digits)) ? 1 : 0;
    return sign + leading + std::max(digits, scale) + 1;
}

size_t TDWExactNumericType::WritePlainText(char* out_buffer, bool in_leadingZero) const
{
    size_t length = 0;
    if (IsZero())
    {
        out_buffer[length++] = '0';
        if (m_exponent < 0)
        {
            out_buffer[length++] = '.';
            const size_t scale = static_cast<size_t>(-static_cast<long long>(m_exponent));
            std::memset(out_buffer + length, '0', scale);
            length += scale;
        }
        out_buffer[length] = '\0';
        return length;
    }
    if (m_sign < 0)
    {
        out_buffer[length++] = '-';
    }
    if (m_exponent < 0)
    {
        const int scale = -m_exponent;
        const size_t written = static_cast<size_t>(m_magnitude.ToString(out_buffer + length, scale));
        // The text starts with the point only when no digit stands before
        // it; moving that rarer text by one is cheaper than counting the
        // digits of every value.
        if (in_leadingZero && ('.' == out_buffer[length]))
        {
            // The regions overlap, hence memmove, and the one extra byte takes the closing NUL
            // along.
            std::memmove(out_buffer + length + 1, out_buffer + length, written + 1);
            out_buffer[length++] = '0';
        }
        return length + written;
    }
    length += static_cast<size_t>(WriteDigits(out_buffer + length));
    if (m_exponent > 0)
    {
        // Writes out the zeros held in the exponent: 12 * 10^2 becomes "1200".
        std::memset(out_buffer + length, '0', static_cast<size_t>(m_exponent));
        length += static_cast<size_t>(m_exponent);
    }
    out_buffer[length] = '\0';
    return length;
}

// The caller owns the returned array and must free it with delete[]. The smart pointer frees it if
// writing the text throws.
char* TDWExactNumericType::ToCharArray(size_t& out_length, bool in_leadingZero) const
{
    std::unique_ptr<char[]> text(new char[GetPlainTextLength(in_leadingZero) + 1]);
    out_length = WritePlainText(text.get(), in_leadingZero);
    return text.release();
}

std::string TDWExactNumericType::ToString(bool in_leadingZero) const
{
    std::string text(GetPlainTextLength(in_leadingZero), '\0');
    // std::string keeps room for a NUL after its last character.
    const size_t length = WritePlainText(&text[0], in_leadingZero);
    text.resize(length);
    return text;
}

// Writes the whole magnitude as an integer followed by its exponent, so -123.45 becomes
// "-12345e-2". No NUL is placed after the text by this method; the caller must use the returned
// length.
size_t TDWExactNumericType::ToCharArrayInScientific(char* out_buffer) const
{
    if (IsZero())
    {
        out_buffer[0] = '0';
        return 1;
    }
    size_t length = 0;
    if (m_sign < 0)
    {
        out_buffer[length++] = '-';
    }
    char digits[MAX_DIGITS + 2];
    const int digitCount = WriteDigits(digits);
    std::memcpy(out_buffer + length, digits, static_cast<size_t>(digitCount));
    length += static_cast<size_t>(digitCount);
    if (0 != m_exponent)
    {
        out_buffer[length++] = 'e';
        if (m_exponent < 0)
        {
            out_buffer[length++] = '-';
        }
        // Negating as unsigned is defined even for the smallest int.
        const unsigned int absolute =
            (m_exponent < 0) ? 0u - static_cast<unsigned int>(m_exponent) : static_cast<unsigned int>(m_exponent);
        length += WriteExponentDigits(absolute, out_buffer + length);
    }
    return length;
}

size_t TDWExactNumericType::ToCharKey(char* out_buffer) const
{
    // Zeros of any sign and scale share one key.
    if (IsZero())
    {
        out_buffer[0] = '0';
        return 1;
    }
    // The key is made from the value with the trailing zeros of its magnitude
    // moved into the exponent, so that every form of one number (1.5, 1.50,
    // the 134-digit quotient 2.5000...) gives one key.
    char digits[MAX_DIGITS + 2];
    long long digitCount = WriteDigits(digits);
    long long exponent = m_exponent;
    // 150 * 10^-2 becomes 15 * 10^-1. At least one digit stays.
    while ((digitCount > 1) && ('0' == digits[digitCount - 1]))
    {
        --digitCount;
        ++exponent;
    }
    const long long absoluteExponent = (exponent < 0) ? -exponent : exponent;
    // Keeps the key within MAX_DIGITS characters, since a large exponent would otherwise be
    // written out as zeros. All numbers beyond this bound share the key "X" and so one hash for a
    // given seed; an equal key therefore does not prove equal numbers.
    if (absoluteExponent + digitCount + 2 > MAX_DIGITS)
    {
        out_buffer[0] = 'X';
        return 1;
    }

    size_t length = 0;
    if (m_sign < 0)
    {
        out_buffer[length++] = '-';
    }
    if (exponent >= 0)
    {
        std::memcpy(out_buffer + length, digits, static_cast<size_t>(digitCount));
        length += static_cast<size_t>(digitCount);
        std::memset(out_buffer + length, '0', static_cast<size_t>(exponent));
        return length + static_cast<size_t>(exponent);
    }
    const long long scale = -exponent;
    // No digit stands before the point, and no zero is put there: 5 * 10^-2 gives ".05".
    if (scale >= digitCount)
    {
        out_buffer[length++] = '.';
        std::memset(out_buffer + length, '0', static_cast<size_t>(scale - digitCount));
        length += static_cast<size_t>(scale - digitCount);
        std::memcpy(out_buffer + length, digits, static_cast<size_t>(digitCount));
        return length + static_cast<size_t>(digitCount);
    }
    // Splits the digits around the point: 12345 with scale 2 gives "123", the point and "45".
    const size_t integerDigits = static_cast<size_t>(digitCount - scale);
    std::memcpy(out_buffer + length, digits, integerDigits);
    length += integerDigits;
    out_buffer[length++] = '.';
    std::memcpy(out_buffer + length, digits + integerDigits, static_cast<size_t>(scale));
    return length + static_cast<size_t>(scale);
}

// Hashes the key rather than the stored bytes, because one number can be stored in several forms:
// 1.5 and 1.50 differ in magnitude and exponent but must hash alike.
uint64_t TDWExactNumericType::Hash(unsigned int in_seed) const
{
    char key[KEY_BUFFER_SIZE];
    const size_t length = ToCharKey(key);
    return MurmurHashUtility::Hash(reinterpret_cast<const unsigned char*>(key), static_cast<unsigned int>(length),
                                   in_seed);
}

void TDWExactNumericType::Validate(void* /*in_context*/, const void* in_data, uint32_t in_length)
{
    // The type descriptors describe the stored value field by field.
    static_assert(sizeof(TDWExactNumericType) == 68, "stored exact numerics are 68 bytes");
    // Moving or resizing a member changes how stored values are read, so these checks stop the
    // build first.
    static_assert(offsetof(TDWExactNumericType, m_exponent) == 0, "exponent at 0");
    static_assert(offsetof(TDWExactNumericType, m_magnitude) == 4, "magnitude words at 4");
    static_assert(sizeof(LargeInteger) == 60, "14 words and a word count");
    static_assert(offsetof(TDWExactNumericType, m_sign) == 64, "sign at 64");
    static_assert(offsetof(TDWExactNumericType, m_invalid) == 65, "invalid mark at 65");
    static_assert(std::is_trivially_copyable<TDWExactNumericType>::value, "stored as raw bytes");

    TAVRO_ASSERT(nullptr != in_data);
    TAVRO_ASSERT(sizeof(TDWExactNumericType) == in_length);
    TDWExactNumericType value;
    // Copied into a local value because in_data is a plain byte address that need not be aligned
    // for the class.
    std::memcpy(static_cast<void*>(&value), in_data, sizeof(value));
    value.m_magnitude.Validate();
    // Other code tests only whether the sign is below zero, so a damaged sign byte would pass
    // there unnoticed; here it raises.
    if ((1 != value.m_sign) && (-1 != value.m_sign))
    {
        ExactNumericErrors::RaiseInvalidNumeric();
    }
}

// Moves the caller's pointer and length past leading spaces and at most one sign, and returns
// false only for a minus: "  -12" leaves "12" and returns false. Tabs and spaces after the sign
// stay, and an empty text counts as positive.
bool LTrimAndGetSign(const char*& io_text, size_t& io_length)
{
    while ((io_length > 0) && (' ' == *io_text))
    {
        ++io_text;
        --io_length;
    }
    if ((io_length > 0) && (('+' == *io_text) || ('-' == *io_text)))
    {
        const bool negative = ('-' == *io_text);
        ++io_text;
        --io_length;
        return !negative;
    }
    return true;
}

} // namespace Support
} // namespace Tavro
