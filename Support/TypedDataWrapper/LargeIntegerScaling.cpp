// Scaling of LargeInteger magnitudes by powers of ten, and the power-of-two
// scaling behind conversions from and to binary floating point.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include "Support/Tavro.h"
#include "LargeIntegerKernels.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {

namespace LK = LargeIntegerKernels;

namespace {

constexpr int STEP_DIGITS = 9;
constexpr unsigned int STEP_FACTOR = 1000000000u;

// 10^0 .. 10^9 as words.
constexpr unsigned int SMALL_POWERS_OF_TEN[] = {1u,      10u,      100u,      1000u,      10000u,
                                                100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// Significant digits kept between the steps of the floating-point scaling.
constexpr int KEPT_DIGITS = 19;

// Words by which SetValueScaleByPow2 and AdjustLargeIntegerToScale move a value
// of at most two words up: as far as the storage allows.
constexpr unsigned short WORD_MOVE = 12;

// Beyond this decimal scale every non-zero value is far outside single
// precision either way (above 10^365 or below 10^-365), so larger scales
// answer the same overflowing exponent or zero, and the word exponent stays
// within its 16 bits.
constexpr int MAX_FLOAT_SCALE = 500;

// A division removing more digits than any value has leaves zero and a
// remainder equal to the value: larger exponents change nothing further.
constexpr long long MAX_USEFUL_DIVISION = 150;

// Multiplies words[0, count) in place; answers true when the product needs a
// fifteenth word (the value is then meaningless).
bool MultiplyInPlace(unsigned int* io_words, unsigned short& io_count, unsigned int in_factor)
{
    unsigned long long carry = 0;
    for (int i = 0; i < io_count; ++i)
    {
        const unsigned long long product = static_cast<unsigned long long>(io_words[i]) * in_factor + carry;
        io_words[i] = static_cast<unsigned int>(product);
        carry = product >> 32;
    }
    if (0 != carry)
    {
        if (LargeInteger::WORD_ARRAY_SIZE == io_count)
        {
            return true;
        }
        io_words[io_count++] = static_cast<unsigned int>(carry);
    }
    return false;
}

// Divides words[0, count) in place by a constant (the compiler replaces the
// division by a multiplication), drops a top word that became zero, and
// answers the remainder.
template <unsigned int DIVISOR>
unsigned int DivideInPlace(unsigned int* io_words, unsigned short& io_count)
{
    unsigned long long remainder = 0;
    for (int i = io_count - 1; i >= 0; --i)
    {
        const unsigned long long current = (remainder << 32) | io_words[i];
        io_words[i] = static_cast<unsigned int>(current / DIVISOR);
        remainder = current % DIVISOR;
    }
    if ((io_count > 0) && (0 == io_words[io_count - 1]))
    {
        --io_count;
    }
    return static_cast<unsigned int>(remainder);
}

unsigned int DivideInPlaceByPow10(unsigned int* io_words, unsigned short& io_count, int in_digits)
{
    switch (in_digits)
    {
    case 1:
        return DivideInPlace<10u>(io_words, io_count);
    case 2:
        return DivideInPlace<100u>(io_words, io_count);
    case 3:
        return DivideInPlace<1000u>(io_words, io_count);
    case 4:
        return DivideInPlace<10000u>(io_words, io_count);
    case 5:
        return DivideInPlace<100000u>(io_words, io_count);
    case 6:
        return DivideInPlace<1000000u>(io_words, io_count);
    case 7:
        return DivideInPlace<10000000u>(io_words, io_count);
    case 8:
        return DivideInPlace<100000000u>(io_words, io_count);
    case 9:
        return DivideInPlace<1000000000u>(io_words, io_count);
    default:
        TAVRO_ABORT_INVALID_ENUM(in_digits);
    }
}

unsigned int WordBitLength(unsigned int in_word)
{
    return (0 == in_word) ? 0 : 32 - static_cast<unsigned int>(__builtin_clz(in_word));
}

} // namespace

bool LargeInteger::MultiplyByPow10(int in_exponent)
{
    if (0 == m_wordCount)
    {
        return false;
    }
    while (in_exponent >= STEP_DIGITS)
    {
        if (MultiplyInPlace(m_words, m_wordCount, STEP_FACTOR))
        {
            return true;
        }
        in_exponent -= STEP_DIGITS;
    }
    if (in_exponent > 0)
    {
        return MultiplyInPlace(m_words, m_wordCount, SMALL_POWERS_OF_TEN[in_exponent]);
    }
    return false;
}

bool LargeInteger::DivideByPow10(int in_digits, LargeInteger* io_remainder)
{
    bool inexact = false;
    int steps = 0;
    // The digits removed by step k, read as a number, are worth that number
    // times 10^(9k) in the remainder.
    auto collect = [&](unsigned int in_removed) {
        if (0 != in_removed)
        {
            inexact = true;
        }
        if (nullptr == io_remainder)
        {
            return;
        }
        if (0 == steps)
        {
            *io_remainder = in_removed;
        }
        else if (0 != in_removed)
        {
            LargeInteger scaled;
            const LargeInteger& weight = PowerOfTen(STEP_DIGITS * steps);
            LK::Multiply(scaled.m_words, scaled.m_wordCount, weight.m_words, weight.m_wordCount, in_removed);
            LK::Add(io_remainder->m_words, io_remainder->m_wordCount, io_remainder->m_words, io_remainder->m_wordCount,
                    scaled.m_words, scaled.m_wordCount);
        }
    };

    while ((in_digits > 0) && (0 != m_wordCount))
    {
        const int digits = std::min(in_digits, STEP_DIGITS);
        collect(DivideInPlaceByPow10(m_words, m_wordCount, digits));
        ++steps;
        in_digits -= digits;
    }
    return inexact;
}

bool LargeInteger::ScaleByPow10(int in_exponent, LargeInteger* io_remainder)
{
    if (in_exponent > 0)
    {
        return MultiplyByPow10(in_exponent);
    }
    if (in_exponent < 0)
    {
        const long long digits = -static_cast<long long>(in_exponent);
        DivideByPow10(static_cast<int>(std::min(digits, MAX_USEFUL_DIVISION)), io_remainder);
    }
    return false;
}

bool LargeInteger::ScaleByPow10AndRound(int in_exponent)
{
    if (in_exponent >= 0)
    {
        return ScaleByPow10(in_exponent, nullptr);
    }
    const long long digits = std::min(-static_cast<long long>(in_exponent), MAX_USEFUL_DIVISION);
    DivideByPow10(static_cast<int>(digits - 1), nullptr);
    if (0 == m_wordCount)
    {
        return false;
    }
    // Half up on the most significant removed digit.
    if (DivideInPlace<10u>(m_words, m_wordCount) >= 5)
    {
        LK::Add(m_words, m_wordCount, m_words, m_wordCount, 1u);
    }
    return false;
}

short LargeInteger::SetValueScaleByPow2(unsigned long long in_mantissa, short in_pow2)
{
    *this = in_mantissa;
    if ((0 == in_mantissa) || (0 == in_pow2))
    {
        return 0;
    }
    int decimalExponent = 0;
    if (in_pow2 > 0)
    {
        int wordShift = in_pow2 / 32;
        const unsigned int bitShift = static_cast<unsigned int>(in_pow2 % 32);
        // A move by 12 words is a multiplication by 2^384; beyond that the
        // value is first trimmed back to 19 digits (two words).
        while (wordShift >= WORD_MOVE)
        {
            ShiftUpWords(WORD_MOVE);
            const int digits = DigitCount();
            ScaleByPow10AndRound(KEPT_DIGITS - digits);
            decimalExponent += digits - KEPT_DIGITS;
            wordShift -= WORD_MOVE;
        }
        ShiftUpWords(static_cast<unsigned short>(wordShift));
        ShiftLeftBits(bitShift);
        return static_cast<short>(decimalExponent);
    }

    // 2^-n = 5^n * 10^-n.
    int remaining = -static_cast<int>(in_pow2);
    while (remaining > POWERS_OF_FIVE_COUNT)
    {
        const LargeInteger& power = PowerOfFive(POWERS_OF_FIVE_COUNT);
        LK::Multiply(m_words, m_wordCount, m_words, m_wordCount, power.m_words, power.m_wordCount);
        const int digits = DigitCount();
        ScaleByPow10AndRound(KEPT_DIGITS - digits);
        decimalExponent += digits - KEPT_DIGITS - POWERS_OF_FIVE_COUNT;
        remaining -= POWERS_OF_FIVE_COUNT;
    }
    const LargeInteger& power = PowerOfFive(remaining);
    LK::Multiply(m_words, m_wordCount, m_words, m_wordCount, power.m_words, power.m_wordCount);
    decimalExponent -= remaining;
    return static_cast<short>(decimalExponent);
}

void LargeInteger::AdjustLargeIntegerToScale(LargeInteger& io_value, int in_scale, short& out_wordExponent)
{
    bool inexact = false;
    AdjustToScale(io_value, in_scale, out_wordExponent, inexact);
}

void LargeInteger::AdjustToScale(LargeInteger& io_value, int in_scale, short& out_wordExponent, bool& out_inexact)
{
    out_wordExponent = 0;
    out_inexact = false;
    if (0 == io_value.m_wordCount)
    {
        return;
    }
    int wordExponent = 0;
    int scale = in_scale;
    int digits = io_value.DigitCount();
    if (digits > KEPT_DIGITS)
    {
        out_inexact |= io_value.DivideByPow10(digits - KEPT_DIGITS, nullptr);
        scale += digits - KEPT_DIGITS;
        digits = KEPT_DIGITS;
    }
    if (scale > 0)
    {
        // Multiply up to 134 digits at a time, keeping the two top words of
        // each product.
        while (digits + scale > POWERS_OF_TEN_COUNT)
        {
            const int step = POWERS_OF_TEN_COUNT - digits;
            const bool overflow = io_value.MultiplyByPow10(step);
            TAVRO_ASSERT(!overflow);
            const int dropped = io_value.m_wordCount - 2;
            for (int i = 0; i < dropped; ++i)
            {
                out_inexact |= (0 != io_value.m_words[i]);
            }
            wordExponent += dropped;
            const unsigned int low = io_value.m_words[dropped];
            const unsigned int high = io_value.m_words[dropped + 1];
            io_value.Clear();
            io_value.m_words[0] = low;
            io_value.m_words[1] = high;
            io_value.m_wordCount = 2;
            scale -= step;
            digits = io_value.DigitCount();
        }
        const bool overflow = io_value.MultiplyByPow10(scale);
        TAVRO_ASSERT(!overflow);
        wordExponent += io_value.m_wordCount - 2;
    }
    else if (scale < 0)
    {
        // Divide a value moved to the top of the storage, so that the quotient
        // keeps at least 19 digits.
        io_value.ShiftUpWords(WORD_MOVE);
        digits = io_value.DigitCount();
        while (digits + scale < KEPT_DIGITS)
        {
            out_inexact |= io_value.DivideByPow10(digits - KEPT_DIGITS, nullptr);
            wordExponent += io_value.m_wordCount - WORD_ARRAY_SIZE;
            io_value.ShiftUpWords(WORD_MOVE);
            scale += digits - KEPT_DIGITS;
            digits = io_value.DigitCount();
        }
        out_inexact |= io_value.DivideByPow10(-scale, nullptr);
        wordExponent += io_value.m_wordCount - WORD_ARRAY_SIZE;
    }
    out_wordExponent = static_cast<short>(wordExponent);
}

unsigned int LargeInteger::GetTop24Bits(int in_scale, short& out_exponent) const
{
    constexpr int SIGNIFICAND_BITS = 24;
    constexpr int MIN_NORMAL_EXPONENT = -126;
    constexpr short SUBNORMAL_EXPONENT = -127;
    constexpr unsigned int SIGNIFICAND_LIMIT = 1u << SIGNIFICAND_BITS;

    if (0 == m_wordCount)
    {
        out_exponent = SUBNORMAL_EXPONENT;
        return 0;
    }
    LargeInteger value = *this;
    bool sticky = false;
    int topPosition = m_wordCount - 1;
    if (0 != in_scale)
    {
        short wordExponent = 0;
        AdjustToScale(value, std::max(-MAX_FLOAT_SCALE, std::min(in_scale, MAX_FLOAT_SCALE)), wordExponent, sticky);
        topPosition = wordExponent + 1;
    }

    // The top two words as a 64-bit window: the significand, the bit below it
    // (round) and whether anything non-zero lies below that (sticky).
    const int count = value.m_wordCount;
    const unsigned int top = value.m_words[count - 1];
    const unsigned int next = (count >= 2) ? value.m_words[count - 2] : 0;
    for (int i = 0; i < count - 2; ++i)
    {
        sticky |= (0 != value.m_words[i]);
    }
    const unsigned long long window = (static_cast<unsigned long long>(top) << 32) | next;
    const int topBits = static_cast<int>(WordBitLength(top));
    const int belowSignificand = topBits + 32 - SIGNIFICAND_BITS; // 9 to 40
    unsigned long long significand = window >> belowSignificand;
    bool round = 0 != ((window >> (belowSignificand - 1)) & 1);
    sticky |= 0 != (window & ((1ull << (belowSignificand - 1)) - 1));
    int exponent = 32 * topPosition + topBits - 1;

    if (exponent < MIN_NORMAL_EXPONENT)
    {
        // Subnormal: the significand loses the bits below 2^-149 as well.
        const int shift = MIN_NORMAL_EXPONENT - exponent;
        if (shift > SIGNIFICAND_BITS + 1)
        {
            out_exponent = SUBNORMAL_EXPONENT;
            return 0;
        }
        sticky |= round || (0 != (significand & ((1ull << (shift - 1)) - 1)));
        round = 0 != ((significand >> (shift - 1)) & 1);
        significand >>= shift;
        exponent = SUBNORMAL_EXPONENT;
    }

    // Round to nearest, ties to even.
    if (round && (sticky || (0 != (significand & 1))))
    {
        ++significand;
    }
    if (SUBNORMAL_EXPONENT == exponent)
    {
        // Rounding up out of the subnormal range reaches the smallest normal
        // value, which must be reported with its own exponent.
        if (significand == (SIGNIFICAND_LIMIT >> 1))
        {
            out_exponent = MIN_NORMAL_EXPONENT;
            return static_cast<unsigned int>(significand);
        }
        out_exponent = SUBNORMAL_EXPONENT;
        return static_cast<unsigned int>(significand);
    }
    if (significand == SIGNIFICAND_LIMIT)
    {
        significand >>= 1;
        ++exponent;
    }
    out_exponent = static_cast<short>(exponent);
    return static_cast<unsigned int>(significand);
}

} // namespace Support
} // namespace Tavro
