// Exact numeric values: scale changes and conversions to native numbers and
// the ODBC numeric structure.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "TDWExactNumericTypeErrors.h"

#include "Support/NumberConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tavro {
namespace Support {

namespace {

// Scale exponents add a 32-bit exponent and a 16-bit scale; the sum always
// fits an int after clamping far beyond any magnitude's reach.
inline int ClampShift(long long in_shift)
{
    // Clamping keeps the later cast to int valid: exponent 2147483647 plus scale 100 becomes
    // 1000000, which is still far more than a magnitude can take.
    constexpr long long LIMIT = 1000000;
    return static_cast<int>(std::min(std::max(in_shift, -LIMIT), LIMIT));
}

inline bool IsZeroMagnitude(const LargeInteger& in_value)
{
    return 0 == in_value.GetWordCount();
}

} // namespace

// ---- Scale ------------------------------------------------------------------

bool TDWExactNumericType::SetScale(short in_newScale, bool& out_overflow)
{
    // The value stays the same if the magnitude is multiplied by 10^(exponent + scale). For 12.345
    // (12345, exponent -3) at scale 2 the shift is -1: the magnitude becomes 1234, the remainder 5
    // and the exponent -2.
    const int shift = ClampShift(static_cast<long long>(m_exponent) + in_newScale);
    // All work is done on copies, so both overflow returns leave the value as it was.
    LargeInteger magnitude = m_magnitude;
    LargeInteger remainder;
    if (magnitude.ScaleByPow10(shift, &remainder))
    {
        out_overflow = true;
        return false;
    }
    if ((shift < 0) && (in_newScale < 0) && !IsZeroMagnitude(remainder))
    {
        // Integer digits are dropped: only zeros may go. Of the removed digits
        // those left of the point are the remainder scaled by the old
        // exponent; a non-negative old exponent makes them all integer digits.
        LargeInteger integerPart = remainder;
        // 1234.5 at scale -2 shifts 12345 by -3 and leaves remainder 345; scaled by the old
        // exponent -1 that is 34, so integer digits would be lost and it overflows. 1200.5 leaves
        // 5, which scales to 0, so only the fraction goes.
        if (m_exponent < 0)
        {
            integerPart.ScaleByPow10(ClampShift(m_exponent));
        }
        if (!IsZeroMagnitude(integerPart))
        {
            out_overflow = true;
            return false;
        }
    }
    out_overflow = false;
    m_magnitude = magnitude;
    m_exponent = -static_cast<int>(in_newScale);
    // True only if a nonzero digit was dropped: 12.30 at scale 1 gives false, 12.34 gives true.
    return !IsZeroMagnitude(remainder);
}

bool TDWExactNumericType::SetScale(short in_newScale)
{
    bool overflow = false;
    const bool truncated = SetScale(in_newScale, overflow);
    if (overflow)
    {
        // The failed call has not changed the value, so the text in the error is the original
        // number.
        ExactNumericErrors::RaiseArithmetic({tavro_wstring(ToString(true)), tavro_wstring("SetScale")});
    }
    return truncated;
}

TDWExactNumericType& TDWExactNumericType::Adjust(unsigned short in_precision, short in_scale, bool* out_truncated)
{
    if (in_scale > static_cast<int>(in_precision))
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "Adjust");
    }
    const bool truncated = SetScale(in_scale);
    if (nullptr != out_truncated)
    {
        *out_truncated = truncated;
    }
    // Digits can only be counted after rescaling, because the new scale changes their number: 9.5
    // at precision 2 and scale 2 becomes 950, which has three digits and raises.
    if (m_magnitude.DigitCount() > in_precision)
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "Adjust");
    }
    return *this;
}

TDWExactNumericType& TDWExactNumericType::Round(short in_scale)
{
    LargeInteger magnitude = m_magnitude;
    // Rounds a copy, so an overflow raises with the value intact. The exponent is set to the
    // requested scale even where no rounding is needed: 1.5 at scale 3 becomes 1500 with exponent
    // -3.
    if (magnitude.ScaleByPow10AndRound(ClampShift(static_cast<long long>(m_exponent) + in_scale)))
    {
        ExactNumericErrors::RaiseArithmetic({tavro_wstring("Round")});
    }
    m_magnitude = magnitude;
    m_exponent = -static_cast<int>(in_scale);
    return *this;
}

TDWExactNumericType& TDWExactNumericType::Truncate(short in_scale)
{
    LargeInteger magnitude = m_magnitude;
    // Unlike SetScale, this asks for no remainder, so a negative scale drops integer digits
    // without an error: 1234 at scale -2 becomes 12 with exponent 2.
    if (magnitude.ScaleByPow10(ClampShift(static_cast<long long>(m_exponent) + in_scale)))
    {
        ExactNumericErrors::RaiseArithmetic({tavro_wstring("Truncate")});
    }
    m_magnitude = magnitude;
    m_exponent = -static_cast<int>(in_scale);
    return *this;
}

bool TDWExactNumericType::HasFraction() const
{
    if (m_exponent >= 0)
    {
        return false;
    }
    LargeInteger magnitude = m_magnitude;
    LargeInteger remainder;
    // Shifting the fraction out leaves its digits in the remainder, so trailing zeros do not
    // count: 1.50 leaves 50 and has a fraction, 2.00 leaves 0 and has none.
    magnitude.ScaleByPow10(ClampShift(m_exponent), &remainder);
    return !IsZeroMagnitude(remainder);
}

// Returns the first in_digits digits after the point as an integer, without the value's sign. For
// 12.345 and two digits, the shift of -1 gives 1234 and drops 5, so truncation is reported; the
// remainder of 1234 by 100 is 34. 12.3 is widened to 1230 and gives 30.
unsigned int TDWExactNumericType::GetFraction(bool& out_truncated, bool& out_overflow, unsigned short in_digits) const
{
    out_truncated = false;
    out_overflow = false;
    if (m_exponent >= 0)
    {
        return 0;
    }
    LargeInteger magnitude = m_magnitude;
    if (-m_exponent != static_cast<int>(in_digits))
    {
        LargeInteger dropped;
        out_overflow = magnitude.ScaleByPow10(ClampShift(static_cast<long long>(m_exponent) + in_digits), &dropped);
        out_truncated = !IsZeroMagnitude(dropped);
    }
    if (out_overflow)
    {
        return 0;
    }
    LargeInteger fraction;
    magnitude.ScaleByPow10(-static_cast<int>(in_digits), &fraction);
    // A fraction with too many digits for 32 bits is reported through the same overflow flag.
    return fraction.GetUInt32(out_overflow);
}

// ---- Native integers --------------------------------------------------------

template <class T, class Getter>
T TDWExactNumericType::GetSigned(bool& out_overflow, Getter in_getter) const
{
    out_overflow = false;
    if (IsZero())
    {
        return 0;
    }
    LargeInteger integer = m_magnitude;
    // A negative exponent drops the fraction here, so conversion cuts toward zero: 12.9 gives 12
    // and -12.9 gives -12.
    if ((0 != m_exponent) && integer.ScaleByPow10(ClampShift(m_exponent)))
    {
        out_overflow = true;
        return 0;
    }
    // The sign goes in with the magnitude because signed ranges are uneven: 128 fits a signed char
    // only when negative.
    const T value = (integer.*in_getter)(m_sign < 0, out_overflow);
    return out_overflow ? 0 : value;
}

template <class T, class Getter>
T TDWExactNumericType::GetUnsigned(bool& out_overflow, Getter in_getter) const
{
    out_overflow = false;
    if (IsZero())
    {
        return 0;
    }
    if (m_sign < 0)
    {
        // -0.5 and the like have no integer part: 0 without overflow.
        bool overflow = false;
        // The narrowest getter is enough, since only zero or nonzero matters: -3.2 yields -3 and
        // -300 overflows, and both count as out of range for an unsigned type.
        const signed char integerPart = GetInt8(overflow);
        out_overflow = overflow || (0 != integerPart);
        return 0;
    }
    LargeInteger integer = m_magnitude;
    if ((0 != m_exponent) && integer.ScaleByPow10(ClampShift(m_exponent)))
    {
        out_overflow = true;
        return 0;
    }
    const T value = (integer.*in_getter)(out_overflow);
    return out_overflow ? 0 : value;
}

// The member pointer selects the range check for the width, while the shared template handles
// zero, scaling and the result 0 on overflow.
signed char TDWExactNumericType::GetInt8(bool& out_overflow) const
{
    return GetSigned<signed char>(out_overflow, &LargeInteger::GetInt8);
}

short TDWExactNumericType::GetInt16(bool& out_overflow) const
{
    return GetSigned<short>(out_overflow, &LargeInteger::GetInt16);
}

int TDWExactNumericType::GetInt32(bool& out_overflow) const
{
    return GetSigned<int>(out_overflow, &LargeInteger::GetInt32);
}

long long TDWExactNumericType::GetInt64(bool& out_overflow) const
{
    return GetSigned<long long>(out_overflow, &LargeInteger::GetInt64);
}

unsigned char TDWExactNumericType::GetUInt8(bool& out_overflow) const
{
    return GetUnsigned<unsigned char>(out_overflow, &LargeInteger::GetUInt8);
}

unsigned short TDWExactNumericType::GetUInt16(bool& out_overflow) const
{
    return GetUnsigned<unsigned short>(out_overflow, &LargeInteger::GetUInt16);
}

unsigned int TDWExactNumericType::GetUInt32(bool& out_overflow) const
{
    return GetUnsigned<unsigned int>(out_overflow, &LargeInteger::GetUInt32);
}

unsigned long long TDWExactNumericType::GetUInt64(bool& out_overflow) const
{
    return GetUnsigned<unsigned long long>(out_overflow, &LargeInteger::GetUInt64);
}

unsigned int TDWExactNumericType::GetUInt32() const
{
    bool overflow = false;
    // The flag version does the conversion; this one only turns its overflow into an error.
    const unsigned int value = GetUInt32(overflow);
    if (overflow)
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "uint32");
    }
    return value;
}

unsigned long long TDWExactNumericType::GetUInt64() const
{
    bool overflow = false;
    const unsigned long long value = GetUInt64(overflow);
    if (overflow)
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "uint64");
    }
    return value;
}

// ---- Floating point ---------------------------------------------------------

double TDWExactNumericType::GetDouble(bool& out_overflow) const
{
    out_overflow = false;
    char text[SCIENTIFIC_BUFFER_SIZE];
    // The conversion goes through scientific text, which keeps the exponent compact however large
    // it is. The returned length delimits the text for the parser.
    const size_t length = ToCharArrayInScientific(text);
    const double value = NumberConverter::ConvertStringToFloatingPoint<double>(text, length, true);
    // A finite number too large for a double parses to infinity, which is how overflow is
    // recognised.
    if (std::isinf(value))
    {
        out_overflow = true;
        return 0.0;
    }
    return value;
}

double TDWExactNumericType::GetDouble() const
{
    bool overflow = false;
    const double value = GetDouble(overflow);
    if (overflow)
    {
        ExactNumericErrors::RaiseRange(tavro_wstring(ToString(true)), "double");
    }
    return value;
}

float TDWExactNumericType::ToSingle(bool& out_overflow) const
{
    out_overflow = false;
    short binaryExponent = 0;
    const unsigned int significand = m_magnitude.GetTop24Bits(ClampShift(m_exponent), binaryExponent);
    const int biased = binaryExponent + 127;
    // 127 is the exponent bias of a float. A biased exponent of 255 is reserved for infinity and
    // NaN, so 254 is the highest allowed; 0 is the subnormal range.
    if ((biased < 0) || (biased > 254))
    {
        out_overflow = true;
        return 0.0f;
    }
    // The mask removes bit 23, the leading one that a normal float leaves implicit. Significand
    // 0x800000 with biased exponent 127 gives 0x3F800000, which is 1.0f.
    uint32_t bits = (significand & 0x7FFFFFu) | (static_cast<uint32_t>(biased) << 23);
    if ((0 == bits) && !IsZero())
    {
        // Too small even for a subnormal float.
        out_overflow = true;
        return 0.0f;
    }
    // The sign of a zero is ignored, so the result is never -0.0f.
    if ((m_sign < 0) && !IsZero())
    {
        bits |= 0x80000000u;
    }
    float value;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// ---- The ODBC numeric structure ---------------------------------------------

void TDWExactNumericType::ToSqlNumericStruct(SQL_NUMERIC_STRUCT& out_numeric, short in_precision, short in_scale,
                                             bool& out_overflow, bool& out_truncated) const
{
    // The limits let both numbers fit the one-byte fields of the structure; a negative precision
    // becomes 0.
    const short precision = std::min<short>(std::max<short>(in_precision, 0), 127);
    const short scale = std::min<short>(std::max<short>(in_scale, -128), 127);

    out_overflow = false;
    out_truncated = false;
    // SetScale changes its object, so a copy is rescaled. Each overflow return comes before the
    // first write to out_numeric, leaving the caller's structure untouched.
    TDWExactNumericType copy(*this);
    if (-copy.m_exponent != scale)
    {
        out_truncated = copy.SetScale(scale, out_overflow);
        if (out_overflow)
        {
            return;
        }
    }
    const long long digits = copy.m_magnitude.DigitCount();
    // Counts the digits the written number takes. 12 with exponent 2 is 1200 and needs 2 + 2 = 4;
    // 0.05 at scale 2 has one digit but needs 2, because the places after the point count too.
    const long long needed = (copy.m_exponent > 0) ? digits + copy.m_exponent : std::max<long long>(digits, scale);
    if (needed > precision)
    {
        out_overflow = true;
        return;
    }
    // Only a magnitude beyond the 16 value bytes is too large here; the
    // precision was checked above.
    if (copy.m_magnitude.GetWordCount() > LargeInteger::SQL_NUMERIC_VAL_SIZE / 4)
    {
        out_overflow = true;
        return;
    }
    unsigned char digitCount = 0;
    bool beyond38Digits = false;
    // The last two outputs go unused: the size was checked above, and the structure reports the
    // requested precision, not the actual digit count.
    copy.m_magnitude.GetAsSqlStructArr(out_numeric.val, digitCount, beyond38Digits);
    // ODBC marks a positive number with 1 and a negative one with 0.
    out_numeric.sign = (copy.m_sign > 0) ? 1 : 0;
    out_numeric.scale = static_cast<SQLSCHAR>(scale);
    out_numeric.precision = static_cast<SQLCHAR>(precision);
}

} // namespace Support
} // namespace Tavro
