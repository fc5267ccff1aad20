// Decimal text of LargeInteger magnitudes. Both directions work in limbs of
// nine digits, the largest power of ten below 2^32, so that every step is one
// 32x32->64-bit multiplication or one 64-by-32-bit division.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include "Support/DigitPairs.h"
#include "Support/Tavro.h"
#include "LargeIntegerKernels.h"

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

constexpr int LIMB_DIGITS = 9;
constexpr unsigned int LIMB_BASE = 1000000000u;
// A value of at most 135 digits has at most 15 limbs.
constexpr int MAX_LIMBS = 15;
constexpr int MAX_DIGITS = MAX_LIMBS * LIMB_DIGITS;
constexpr int MAX_VALUE_DIGITS = 135;

[[noreturn]] void RaiseNotADigit(const char* in_file, int in_line)
{
    LargeIntegerKernels::RaiseInvalidArgumentParam("FromString", in_file, in_line);
}

#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
// Eight digits at once: the first character lands in the lowest byte, and
// neighbouring lanes are combined pairwise (x10, x100, x10000).
constexpr bool EIGHT_DIGITS_AT_ONCE = true;

bool ReadEightDigits(const char* in_text, unsigned int& out_value)
{
    unsigned long long chunk;
    std::memcpy(&chunk, in_text, sizeof(chunk));
    const unsigned long long highNibbles = 0xF0F0F0F0F0F0F0F0ull;
    const unsigned long long zeros = 0x3030303030303030ull;
    // Every byte 0x30..0x39: high nibble 3, and adding 6 keeps it at 3.
    if (((chunk & highNibbles) != zeros) || (((chunk + 0x0606060606060606ull) & highNibbles) != zeros))
    {
        return false;
    }
    unsigned long long lanes = chunk & 0x0F0F0F0F0F0F0F0Full;
    lanes = (lanes * 10 + (lanes >> 8)) & 0x00FF00FF00FF00FFull;
    lanes = (lanes * 100 + (lanes >> 16)) & 0x0000FFFF0000FFFFull;
    lanes = (lanes * 10000 + (lanes >> 32)) & 0xFFFFFFFFull;
    out_value = static_cast<unsigned int>(lanes);
    return true;
}
#else
constexpr bool EIGHT_DIGITS_AT_ONCE = false;

bool ReadEightDigits(const char*, unsigned int&)
{
    return false;
}
#endif

// The value of 1 to 9 decimal digits; anything else raises.
unsigned int FastStringToInt(const char* in_text, int in_length)
{
    unsigned int value = 0;
    int i = 0;
    if (EIGHT_DIGITS_AT_ONCE && (in_length >= 8))
    {
        const int head = in_length - 8;
        for (; i < head; ++i)
        {
            const unsigned int digit = static_cast<unsigned char>(in_text[i]) - static_cast<unsigned int>('0');
            if (digit > 9)
            {
                RaiseNotADigit(__FILE__, __LINE__);
            }
            value = value * 10 + digit;
        }
        unsigned int tail = 0;
        if (!ReadEightDigits(in_text + head, tail))
        {
            RaiseNotADigit(__FILE__, __LINE__);
        }
        return value * 100000000u + tail;
    }
    for (; i < in_length; ++i)
    {
        const unsigned int digit = static_cast<unsigned char>(in_text[i]) - static_cast<unsigned int>('0');
        if (digit > 9)
        {
            RaiseNotADigit(__FILE__, __LINE__);
        }
        value = value * 10 + digit;
    }
    return value;
}

// Writes the in_count low decimal digits of in_value, right aligned.
void WriteDigits(char* out_text, unsigned int in_value, int in_count)
{
    int position = in_count;
    while (position >= 2)
    {
        position -= 2;
        std::memcpy(out_text + position, DIGIT_PAIRS.text + 2 * (in_value % 100), 2);
        in_value /= 100;
    }
    if (1 == position)
    {
        out_text[0] = static_cast<char>('0' + in_value % 10);
    }
}

// Adds in_value at column in_index of the column sums; a column that passes
// 64 bits hands 2^64, that is 2^32 units of the next column, upward.
void AddToColumn(unsigned long long* io_columns, int in_index, unsigned long long in_value)
{
    io_columns[in_index] += in_value;
    while (io_columns[in_index] < in_value)
    {
        ++in_index;
        in_value = 1ull << 32;
        io_columns[in_index] += in_value;
    }
}

} // namespace

int LargeInteger::CountUInt32Digits(unsigned int in_value)
{
    if (0 == in_value)
    {
        return 1;
    }
    const unsigned int bits = 32 - static_cast<unsigned int>(__builtin_clz(in_value));
    int out_count = MaxDigitsForBits(bits);
    if ((bits >= 4) && (in_value < PowerOfTen(out_count - 1).m_words[0]))
    {
        --out_count;
    }
    TAVRO_ASSERT(out_count != 0);
    return out_count;
}

void LargeInteger::FromString(const char* in_text, int in_length)
{
    if (in_length <= 0)
    {
        LargeIntegerKernels::RaiseInvalidArgumentParam("FromString", __FILE__, __LINE__);
    }
    // Longer text than a value can have is accepted only as leading zeros, so
    // that the limbs below never exceed their fixed storage.
    while (in_length > MAX_VALUE_DIGITS)
    {
        const char c = *in_text;
        if (c < '0' || c > '9')
        {
            LargeIntegerKernels::RaiseInvalidArgumentParam("FromString", __FILE__, __LINE__);
        }
        if (c != '0')
        {
            LargeIntegerKernels::RaiseArithmeticError("RadixTwoConversion");
        }
        ++in_text;
        --in_length;
    }

    // Limb 0 holds the last nine characters; limbs are read right to left.
    unsigned int limbs[MAX_LIMBS];
    int limbCount = 0;
    for (int end = in_length; end > 0; end -= LIMB_DIGITS)
    {
        const int start = (end > LIMB_DIGITS) ? end - LIMB_DIGITS : 0;
        limbs[limbCount++] = FastStringToInt(in_text + start, end - start);
    }

    // RadixTwoConversion: value = sum of limb k * 10^(9k), as column sums of
    // one multiply-accumulate pass over the words of the powers of 10^9.
    unsigned long long columns[WORD_ARRAY_SIZE + 2] = {};
    columns[0] = limbs[0];
    for (int k = 1; k < limbCount; ++k)
    {
        const unsigned long long limb = limbs[k];
        if (0 == limb)
        {
            continue;
        }
        const LargeInteger& power = PowerOfTen(LIMB_DIGITS * k);
        for (int j = 0; j < power.m_wordCount; ++j)
        {
            AddToColumn(columns, j, limb * power.m_words[j]);
        }
    }

    unsigned long long carry = 0;
    for (int i = 0; i < WORD_ARRAY_SIZE; ++i)
    {
        const unsigned long long fromBelow = (i > 0) ? (columns[i - 1] >> 32) : 0;
        const unsigned long long word = (columns[i] & 0xFFFFFFFFull) + fromBelow + carry;
        m_words[i] = static_cast<unsigned int>(word);
        carry = word >> 32;
    }
    if ((0 != carry) || (0 != (columns[WORD_ARRAY_SIZE - 1] >> 32)) || (0 != columns[WORD_ARRAY_SIZE]) ||
        (0 != columns[WORD_ARRAY_SIZE + 1]))
    {
        LargeIntegerKernels::RaiseArithmeticError("RadixTwoConversion");
    }
    m_wordCount = WORD_ARRAY_SIZE;
    Normalize();
}

int LargeInteger::ToString(char* out_buffer, int in_fracDigitCount) const
{
    if (0 == m_wordCount)
    {
        out_buffer[0] = '0';
        out_buffer[1] = '\0';
        return 1;
    }

    // Limbs, least significant first.
    unsigned int limbs[MAX_LIMBS];
    int limbCount = 0;
    if (1 == m_wordCount)
    {
        limbs[limbCount++] = m_words[0] % LIMB_BASE;
        if (m_words[0] >= LIMB_BASE)
        {
            limbs[limbCount++] = m_words[0] / LIMB_BASE;
        }
    }
    else
    {
        unsigned int words[WORD_ARRAY_SIZE];
        int count = m_wordCount;
        std::memcpy(words, m_words, count * sizeof(unsigned int));
        while (count > 0)
        {
            unsigned long long remainder = 0;
            for (int i = count - 1; i >= 0; --i)
            {
                const unsigned long long current = (remainder << 32) | words[i];
                words[i] = static_cast<unsigned int>(current / LIMB_BASE);
                remainder = current % LIMB_BASE;
            }
            limbs[limbCount++] = static_cast<unsigned int>(remainder);
            if (0 == words[count - 1])
            {
                --count;
            }
        }
    }

    // The digits: the top limb without leading zeros, the others in nine.
    char digits[MAX_DIGITS];
    const int topDigits = CountUInt32Digits(limbs[limbCount - 1]);
    WriteDigits(digits, limbs[limbCount - 1], topDigits);
    int digitCount = topDigits;
    for (int k = limbCount - 2; k >= 0; --k)
    {
        WriteDigits(digits + digitCount, limbs[k], LIMB_DIGITS);
        digitCount += LIMB_DIGITS;
    }

    char* out = out_buffer;
    if (in_fracDigitCount <= 0)
    {
        std::memcpy(out, digits, digitCount);
        out += digitCount;
    }
    else if (digitCount > in_fracDigitCount)
    {
        const int integerDigits = digitCount - in_fracDigitCount;
        std::memcpy(out, digits, integerDigits);
        out += integerDigits;
        *out++ = '.';
        std::memcpy(out, digits + integerDigits, in_fracDigitCount);
        out += in_fracDigitCount;
    }
    else
    {
        // No digit before the point: the caller adds a "0" where it wants one.
        *out++ = '.';
        const int zeros = in_fracDigitCount - digitCount;
        std::memset(out, '0', zeros);
        out += zeros;
        std::memcpy(out, digits, digitCount);
        out += digitCount;
    }
    *out = '\0';
    return static_cast<int>(out - out_buffer);
}

} // namespace Support
} // namespace Tavro
