// The value of the SQL DECIMAL and NUMERIC types: an exact decimal number of
// up to 134 significant digits, Sign x Magnitude x 10^Exponent.
//
// The same number may be held with different exponents (1.5 and 1.50);
// comparison and hashing treat such forms as equal, and every zero equals
// every other zero whatever its sign or exponent. A negative exponent counts
// the digits right of the point (the scale is -Exponent); a positive one
// stands for trailing zeros kept out of the magnitude ("1200" is 12 x 10^2).
//
// Plain data with a fixed layout (stored as raw bytes by the value holders
// and described field by field by the type descriptors): 68 bytes, the
// exponent at 0, the magnitude's 14 words at 4 and its word count at 60, the
// sign at 64 and the invalid mark at 65.
#pragma once

#include "Support/TypedDataWrapper/LargeInteger.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Tavro {
namespace Support {

class tavro_wstring;

class TDWExactNumericType
{
public:
    // Significant digits a value may hold.
    static constexpr int MAX_DIGITS = 134;

    // Room ToCharKey needs: the key never exceeds MAX_DIGITS characters.
    static constexpr size_t KEY_BUFFER_SIZE = MAX_DIGITS + 2;

    // Room ToCharArrayInScientific needs: sign, digits, "e-" and the up to
    // ten digits of a 32-bit exponent.
    static constexpr size_t SCIENTIFIC_BUFFER_SIZE = MAX_DIGITS + 16;

    // ---- Construction and assignment (all of them leave the value valid,
    // except the copies, which carry the source's mark, and a text that fails
    // without throwOnError) -------------------------------------------------

    // Zero, exponent 0, positive.
    TDWExactNumericType() noexcept;

    // Any integer: exponent 0, the magnitude its absolute value.
    template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    TDWExactNumericType(T in_value) noexcept
    {
        SetInteger(in_value);
    }

    template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    TDWExactNumericType& operator=(T in_value) noexcept
    {
        SetInteger(in_value);
        return *this;
    }

    // An unsigned magnitude with a scale; negative when in_sign is below 0.
    TDWExactNumericType(unsigned long long in_magnitude, int in_scale, short in_sign) noexcept;

    // The value in_magnitude x 10^in_exponent; negative when in_sign is below
    // 0. The magnitude keeps its own invariants, so any exponent is safe.
    TDWExactNumericType(const LargeInteger& in_magnitude, int in_exponent, short in_sign) noexcept;

    // A signed integer with a scale: in_value x 10^-in_scale.
    template <class T, std::enable_if_t<std::is_signed<T>::value && std::is_integral<T>::value, int> = 0>
    TDWExactNumericType(T in_value, int in_scale) noexcept
    {
        SetInteger(in_value);
        m_exponent = -in_scale;
    }

    // FromSingle, FromDouble: infinities and NaN raise the range error.
    explicit TDWExactNumericType(float in_value);
    explicit TDWExactNumericType(double in_value);
    TDWExactNumericType& operator=(float in_value);
    TDWExactNumericType& operator=(double in_value);

    // The 16 value bytes of the structure with the given scale (the
    // structure's own scale byte is not used); positive when its sign byte
    // is 1. Raises on error.
    TDWExactNumericType(const SQL_NUMERIC_STRUCT& in_numeric, short in_scale);

    // Text as FromString reads it. Without throwOnError a failure marks the
    // value invalid instead of raising.
    TDWExactNumericType(const char* in_text, size_t in_length, bool in_throwOnError);
    // The text in the application's narrow encoding, then as above.
    TDWExactNumericType(const tavro_wstring& in_text, bool in_throwOnError);

    // Copies carry every field, the invalid mark included.
    TDWExactNumericType(const TDWExactNumericType&) = default;
    TDWExactNumericType& operator=(const TDWExactNumericType&) = default;

    // The magnitude from little-endian bytes (the layout of the value array of
    // SQL_NUMERIC_STRUCT), up to 55 bytes. A negative length or one of 56 or
    // more raises the range error, or, without throwOnError, only marks the
    // value invalid and changes nothing else.
    void Set(const unsigned char* in_bytes, short in_length, bool in_isPositive, short in_scale, bool in_throwOnError);
    void Set(const char* in_text, size_t in_length, bool in_throwOnError);
    void Set(const tavro_wstring& in_text, bool in_throwOnError);

    // Parses decimal text: [+|-] digits [. digits] [(e|E) [+|-] digits], with
    // at most 134 significant digits and an exponent within +-32767. No
    // blanks anywhere. Raises "TDWNumericStringError" for bad text and
    // "TDWNumericOutOfRangeError" for too many digits (the value is then
    // marked invalid).
    void FromString(const char* in_text, size_t in_length);

    // Float: at most 9 significant digits; double: at most 17. A zero of
    // either sign is a positive zero.
    void FromSingle(float in_value);
    void FromDouble(double in_value);

    // ---- Queries -------------------------------------------------------------

    short GetScale() const;
    short GetPrecision() const;
    bool IsZero() const noexcept { return 0 == m_magnitude.GetWordCount(); }
    bool IsPositive() const noexcept { return (m_sign > 0) || IsZero(); }
    bool IsValid() const noexcept { return !m_invalid; }

    int GetExponent() const noexcept { return m_exponent; }
    const LargeInteger& GetMagnitude() const noexcept { return m_magnitude; }
    signed char GetSign() const noexcept { return m_sign; }

    // ---- Text ----------------------------------------------------------------

    // Plain text: "-" for a negative nonzero value, the digits, the point
    // before the last scale digits; a positive exponent as trailing zeros.
    // With in_leadingZero a value below 1 gets "0" before its point. Zero is
    // "0", or "0." and scale zeros. ToCharArray returns a new array (released
    // with delete[]) and its length without the NUL.
    char* ToCharArray(size_t& out_length, bool in_leadingZero) const;
    std::string ToString(bool in_leadingZero) const;

    // Writes the plain text and a NUL into a caller's buffer of at least
    // GetPlainTextLength(in_leadingZero) + 1 bytes; returns the length.
    size_t WritePlainText(char* out_buffer, bool in_leadingZero) const;
    size_t GetPlainTextLength(bool in_leadingZero) const;
    // The same for a caller that has counted the magnitude's digits.
    size_t GetPlainTextLength(bool in_leadingZero, size_t in_digitCount) const;

    // Digits and a decimal exponent ("-15e-1", "15e-09", "7e064"); zero is
    // "0". No NUL; returns the length. See SCIENTIFIC_BUFFER_SIZE.
    size_t ToCharArrayInScientific(char* out_buffer) const;

    // The canonical key: equal values give equal keys whatever their scale or
    // sign of zero ("1.50" and "1.5" give "1.5", "12" x 10^3 gives "12000").
    // A value whose key would exceed MAX_DIGITS characters gets "X". No NUL;
    // returns the length (out_buffer holds KEY_BUFFER_SIZE bytes).
    size_t ToCharKey(char* out_buffer) const;

    // MurmurHashUtility::Hash of the canonical key.
    uint64_t Hash(unsigned int in_seed) const;

    // Checks a stored value of in_length bytes; registered as the validator of
    // exact numeric data. The context is not used.
    static void Validate(void* in_context, const void* in_data, uint32_t in_length);

    // ---- Scale and precision ----------------------------------------------

    // Brings the value to newScale decimal places, cutting dropped digits.
    // Returns true when nonzero digits were dropped. out_overflow is set when
    // the value does not fit or nonzero integer digits would be dropped; the
    // value is then left as it was.
    bool SetScale(short in_newScale, bool& out_overflow);
    // The same; raises "TDWNumericArithmeticError" where the flag would be set.
    bool SetScale(short in_newScale);

    // Fits the value to a precision and scale, raising the range error when
    // the scale exceeds the precision or the digits do not fit.
    TDWExactNumericType& Adjust(unsigned short in_precision, short in_scale, bool* out_truncated);

    // Half up, respectively toward zero, to in_scale decimal places.
    TDWExactNumericType& Round(short in_scale);
    TDWExactNumericType& Truncate(short in_scale);

    bool HasFraction() const;

    // The first in_digits fraction digits as an integer (1.2345, 2 -> 23).
    unsigned int GetFraction(bool& out_truncated, bool& out_overflow, unsigned short in_digits) const;

    // ---- Native numbers (fractions cut toward zero; overflow gives 0) -------

    signed char GetInt8(bool& out_overflow) const;
    short GetInt16(bool& out_overflow) const;
    int GetInt32(bool& out_overflow) const;
    long long GetInt64(bool& out_overflow) const;
    unsigned char GetUInt8(bool& out_overflow) const;
    unsigned short GetUInt16(bool& out_overflow) const;
    unsigned int GetUInt32(bool& out_overflow) const;
    unsigned long long GetUInt64(bool& out_overflow) const;

    // Raise "TDWNumericOutOfRangeError" when the value does not fit.
    unsigned int GetUInt32() const;
    unsigned long long GetUInt64() const;

    // Correctly rounded; a value beyond the double range sets the flag and
    // gives 0.0, or raises the range error in the second form.
    double GetDouble(bool& out_overflow) const;
    double GetDouble() const;

    // Rounded to 24 significant bits; out of the float range sets the flag.
    float ToSingle(bool& out_overflow) const;
    float GetSingle(bool& out_overflow) const { return ToSingle(out_overflow); }

    // Writes the ODBC structure at the given precision (clamped to 0..127) and
    // scale (clamped to -128..127). On overflow the structure is partly
    // written and must not be used.
    void ToSqlNumericStruct(SQL_NUMERIC_STRUCT& out_numeric, short in_precision, short in_scale, bool& out_overflow,
                            bool& out_truncated) const;

    // ---- Arithmetic and comparison (results are new, valid values) --------

    TDWExactNumericType operator+(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator+(int in_value) const;
    TDWExactNumericType& operator+=(const TDWExactNumericType& in_other);
    TDWExactNumericType operator-(const TDWExactNumericType& in_other) const;
    // Flips the sign in place and returns this value.
    TDWExactNumericType& operator-();

    TDWExactNumericType operator*(const TDWExactNumericType& in_other) const;
    TDWExactNumericType operator*(int in_value) const;
    TDWExactNumericType operator*(unsigned int in_value) const;
    TDWExactNumericType operator*(unsigned long long in_value) const;

    // Keeps 134 significant digits of the quotient (cut, not rounded).
    TDWExactNumericType operator/(const TDWExactNumericType& in_other) const;
    // An integer divisor of any width and sign becomes an exact value first:
    // a negative one flips the quotient's sign, the most negative one
    // included, instead of reading as a huge unsigned number.
    template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    TDWExactNumericType operator/(T in_value) const
    {
        return *this / TDWExactNumericType(in_value);
    }
    TDWExactNumericType& operator/=(const TDWExactNumericType& in_other);

    // Takes the sign of this value, like truncating division.
    TDWExactNumericType operator%(const TDWExactNumericType& in_other) const;

    // -1, 0 or 1.
    int Compare(const TDWExactNumericType& in_other) const;

    bool operator==(const TDWExactNumericType& in_other) const { return 0 == Compare(in_other); }
    bool operator!=(const TDWExactNumericType& in_other) const { return 0 != Compare(in_other); }
    bool operator>(const TDWExactNumericType& in_other) const { return Compare(in_other) > 0; }
    bool operator>=(const TDWExactNumericType& in_other) const { return Compare(in_other) >= 0; }
    bool operator<(const TDWExactNumericType& in_other) const { return Compare(in_other) < 0; }
    bool operator<=(const TDWExactNumericType& in_other) const { return Compare(in_other) <= 0; }

    bool operator==(int in_value) const { return 0 == Compare(TDWExactNumericType(in_value)); }
    bool operator>(int in_value) const { return Compare(TDWExactNumericType(in_value)) > 0; }
    bool operator>=(int in_value) const { return Compare(TDWExactNumericType(in_value)) >= 0; }
    bool operator<(int in_value) const { return Compare(TDWExactNumericType(in_value)) < 0; }

private:
    template <class T>
    void SetInteger(T in_value) noexcept
    {
        using Unsigned = std::make_unsigned_t<T>;
        const bool negative = in_value < 0;
        // Two's complement negation gives the magnitude of the most negative value too.
        const Unsigned magnitude =
            negative ? static_cast<Unsigned>(0 - static_cast<Unsigned>(in_value)) : static_cast<Unsigned>(in_value);
        m_exponent = 0;
        m_magnitude = static_cast<unsigned long long>(magnitude);
        m_sign = negative ? -1 : 1;
        m_invalid = false;
    }

    // The outcome of reading text, raised or recorded by the callers.
    enum class ParseOutcome
    {
        PARSED,
        BAD_TEXT,
        TOO_MANY_DIGITS
    };
    ParseOutcome Parse(const char* in_text, size_t in_length);

    void FromBinary(int in_biasedExponent, unsigned long long in_fraction, bool in_negative, int in_mantissaBits,
                    int in_exponentBias, int in_keptDigits);

    // Decimal digits of the magnitude, no point; returns their count.
    int WriteDigits(char* out_buffer) const;

    // The magnitude of this value with the exponent in_exponent (at most this
    // value's): false when it would need more than MAX_DIGITS digits.
    bool AlignedMagnitude(int in_exponent, LargeInteger& out_magnitude) const;

    template <class T, class Getter>
    T GetSigned(bool& out_overflow, Getter in_getter) const;
    template <class T, class Getter>
    T GetUnsigned(bool& out_overflow, Getter in_getter) const;

    int32_t m_exponent;
    LargeInteger m_magnitude;
    signed char m_sign;
    bool m_invalid;
};

// Skips leading blanks (" " only) and then one "+" or "-", updating both
// arguments. False only when a "-" was consumed.
bool LTrimAndGetSign(const char*& io_text, size_t& io_length);

} // namespace Support
} // namespace Tavro
