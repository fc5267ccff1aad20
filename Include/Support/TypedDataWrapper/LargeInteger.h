#pragma once

#include <array>
#include <type_traits>

namespace Tavro {
namespace Support {

// The unsigned 448-bit magnitude behind every exact numeric value (DECIMAL,
// NUMERIC). Sign and decimal exponent are kept by the owner of the value;
// this class only ever sees magnitudes.
//
// Invariants kept by every operation:
//   1. words at index m_wordCount and above are zero (the kernels read them);
//   2. a non-zero value is normalised: its top word is not zero;
//   3. zero has m_wordCount 0.
//
// Plain data: no virtual functions, no resources, copied by value, never
// allocates. The value may be stored as raw bytes; Validate() checks such a
// value before use.
class LargeInteger
{
public:
    // Number of 32-bit words of a value: 2^448 - 1 is the largest magnitude.
    static constexpr unsigned short WORD_ARRAY_SIZE = 14;

    // Bytes of the little-endian magnitude of an ODBC SQL_NUMERIC_STRUCT.
    static constexpr int SQL_NUMERIC_VAL_SIZE = 16;

    constexpr LargeInteger() noexcept : m_words{}, m_wordCount(0) {}

    // Copies in_wordCount words (least significant first); the caller passes a
    // normalised count. More than WORD_ARRAY_SIZE words aborts the process.
    LargeInteger(const unsigned int* in_words, unsigned short in_wordCount);

    LargeInteger(const unsigned char& in_value) noexcept;
    LargeInteger(const unsigned short& in_value) noexcept;
    LargeInteger(const unsigned int& in_value) noexcept;
    LargeInteger(const unsigned long long& in_value) noexcept;

    LargeInteger(const LargeInteger&) = default;
    LargeInteger& operator=(const LargeInteger&) = default;

    LargeInteger& operator=(const unsigned int& in_value) noexcept;
    LargeInteger& operator=(const unsigned long long& in_value) noexcept;

    // Store the magnitude of a signed value: the caller records the sign.
    LargeInteger& operator=(const int& in_value) noexcept;
    LargeInteger& operator=(const long long& in_value) noexcept;

    void Clear() noexcept;

    // -1, 0 or 1.
    int Compare(const LargeInteger& in_other) const noexcept;
    bool operator<(const LargeInteger& in_other) const noexcept { return Compare(in_other) < 0; }
    bool operator>(const LargeInteger& in_other) const noexcept { return Compare(in_other) > 0; }
    bool operator==(const LargeInteger& in_other) const noexcept { return Compare(in_other) == 0; }
    bool operator!=(const LargeInteger& in_other) const noexcept { return Compare(in_other) != 0; }

    // Any magnitude, zero included, is greater than a negative integer.
    bool operator>(const int& in_value) const noexcept;

    // Narrowing to native integers. The signed getters take the sign the
    // caller recorded and answer 0 on overflow; the unsigned ones answer the
    // truncated low bits. The overflow flag is always written.
    signed char GetInt8(bool in_isNegative, bool& out_overflow) const noexcept;
    short GetInt16(bool in_isNegative, bool& out_overflow) const noexcept;
    int GetInt32(bool in_isNegative, bool& out_overflow) const noexcept;
    long long GetInt64(bool in_isNegative, bool& out_overflow) const noexcept;
    unsigned char GetUInt8(bool& out_overflow) const noexcept;
    unsigned short GetUInt16(bool& out_overflow) const noexcept;
    unsigned int GetUInt32(bool& out_overflow) const noexcept;
    unsigned long long GetUInt64(bool& out_overflow) const noexcept;

    // Number of decimal digits; zero has one.
    unsigned short DigitCount() const noexcept;

    // Writes the 16-byte little-endian `val` array of an SQL_NUMERIC_STRUCT and
    // its precision. A value above 128 bits only sets the overflow flag; a value
    // of more than 38 digits is written but flagged as well.
    void GetAsSqlStructArr(
        unsigned char (&out_val)[SQL_NUMERIC_VAL_SIZE],
        unsigned char& out_precision,
        bool& out_overflow) const noexcept;

    // Checks a value read from raw storage; raises "InvalidNumeric" when the
    // word count is out of range.
    void Validate() const;

    // Decimal text. FromString takes only digits (leading zeros allowed) and
    // raises on anything else, on empty text and on values of 2^448 or more.
    void FromString(const char* in_text, int in_length);

    // Writes the value (with a point before the last in_fracDigitCount digits
    // when that is positive) and a NUL; returns the length without the NUL.
    // The buffer holds max(DigitCount(), in_fracDigitCount) + 2 characters.
    int ToString(char* out_buffer, int in_fracDigitCount) const;

    // Arithmetic; results are exact, overflow and invalid operands raise.
    LargeInteger operator+(const LargeInteger& in_other) const;
    LargeInteger operator-(const LargeInteger& in_other) const;
    LargeInteger operator*(const LargeInteger& in_other) const;
    LargeInteger operator*(const unsigned int& in_multiplier) const;
    LargeInteger operator*(const unsigned long long& in_multiplier) const;
    LargeInteger operator/(const LargeInteger& in_divisor) const;
    LargeInteger operator%(const LargeInteger& in_divisor) const;

    // Multiplies by 10^in_exponent, or divides by 10^-in_exponent truncating;
    // the removed digits are delivered in *io_remainder when it is given (the
    // caller passes zero). Answers true when a multiplication overflowed, the
    // value then being meaningless. Division never fails.
    bool ScaleByPow10(int in_exponent, LargeInteger* io_remainder = nullptr);

    // As ScaleByPow10, but a division rounds half up on the most significant
    // removed digit.
    bool ScaleByPow10AndRound(int in_exponent);

    // Sets the value from in_mantissa * 2^in_pow2 and answers the decimal
    // exponent e with value * 10^e equal to it: exact for in_pow2 from -165 to
    // 383, otherwise rounded to 19 significant digits between steps.
    short SetValueScaleByPow2(unsigned long long in_mantissa, short in_pow2);

    // The significand (24 bits with the leading bit) of value * 10^in_scale,
    // rounded to nearest with ties to even, and its power-of-two exponent
    // (value ~ m * 2^(exponent - 23)). Zero and subnormal results answer the
    // exponent -127 with the subnormal significand (value ~ m * 2^-149).
    unsigned int GetTop24Bits(int in_scale, short& out_exponent) const;

    // Brings io_value * 10^in_scale to a value of at least 19 significant
    // digits (when it has that many) and a word exponent w: the top word of the
    // result stands for the 32-bit word position w + 1. Truncates.
    static void AdjustLargeIntegerToScale(LargeInteger& io_value, int in_scale, short& out_wordExponent);

    // Read access to the representation, for storage by the owner.
    const unsigned int* GetWords() const noexcept { return m_words; }
    unsigned short GetWordCount() const noexcept { return m_wordCount; }

private:
    static constexpr int POWERS_OF_TEN_COUNT = 134;   // 10^134 is the last power below 2^448
    static constexpr int POWERS_OF_FIVE_COUNT = 165;  // any 64-bit value times 5^165 fits
    static constexpr int MAX_BIT_LENGTH = 448;

    // Entry k holds 10^(k+1), respectively 5^(k+1).
    static const std::array<LargeInteger, POWERS_OF_TEN_COUNT> s_powersOfTen;
    static const std::array<LargeInteger, POWERS_OF_FIVE_COUNT> s_powersOfFive;
    // Entry b is the number of decimal digits of 2^b - 1 (entry 0 is 1).
    static const std::array<unsigned char, MAX_BIT_LENGTH + 1> s_maxDigits;

    template <int N>
    static constexpr std::array<LargeInteger, N> MakePowerTable(unsigned int in_base);
    static constexpr std::array<unsigned char, MAX_BIT_LENGTH + 1> MakeMaxDigitsTable();

    static const LargeInteger& PowerOfTen(int in_exponent) { return s_powersOfTen[in_exponent - 1]; }
    static const LargeInteger& PowerOfFive(int in_exponent) { return s_powersOfFive[in_exponent - 1]; }

    static unsigned short MaxDigitsForBits(unsigned int in_bitLength) { return s_maxDigits[in_bitLength]; }
    static int CountUInt32Digits(unsigned int in_value);

    unsigned int BitLength() const noexcept;
    void Normalize() noexcept;
    void ShiftUpWords(unsigned short in_wordShift) noexcept;
    void ShiftLeftBits(unsigned int in_bitShift) noexcept;

    // The division behind the negative exponents of ScaleByPow10: also answers
    // whether any removed digit was non-zero.
    bool DivideByPow10(int in_digits, LargeInteger* io_remainder);
    bool MultiplyByPow10(int in_exponent);
    static void AdjustToScale(LargeInteger& io_value, int in_scale, short& out_wordExponent, bool& out_inexact);

    unsigned int m_words[WORD_ARRAY_SIZE];
    unsigned short m_wordCount;
};

static_assert(std::is_trivially_copyable<LargeInteger>::value, "LargeInteger is stored as raw bytes");
static_assert(std::is_standard_layout<LargeInteger>::value, "LargeInteger is stored as raw bytes");

} // namespace Support
} // namespace Tavro
