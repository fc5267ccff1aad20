// Representation, construction, comparison, narrowing and the constant tables
// of LargeInteger.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include "Support/Tavro.h"
#include "LargeIntegerKernels.h"

#include <climits>
#include <limits>
#include <cstring>

namespace Tavro {
namespace Support {

namespace {

// Zero is handled apart because __builtin_clz is undefined for it. For 10, 28 leading zeros give a
// length of 4.
constexpr unsigned int WordBitLength(unsigned int in_word)
{
    return (0 == in_word) ? 0 : 32 - static_cast<unsigned int>(__builtin_clz(in_word));
}

// The largest number of decimal digits an ODBC numeric holds.
constexpr unsigned short SQL_NUMERIC_MAX_PRECISION = 38;

} // namespace

// The tables are computed by the compiler: nothing runs at load and no thread
// can see them half built.
template <int N>
constexpr std::array<LargeInteger, N> LargeInteger::MakePowerTable(unsigned int in_base)
{
    // The multiplication comes before the store, so entry k holds base^(k + 1): the table of tens
    // starts at 10, not at 1.
    std::array<LargeInteger, N> table{};
    LargeInteger power;
    power.m_words[0] = 1;
    power.m_wordCount = 1;
    for (int k = 0; k < N; ++k)
    {
        unsigned long long carry = 0;
        for (unsigned short i = 0; i < power.m_wordCount; ++i)
        {
            // The carry stays below the base, so product and carry together fit in 64 bits.
            const unsigned long long product = static_cast<unsigned long long>(power.m_words[i]) * in_base + carry;
            power.m_words[i] = static_cast<unsigned int>(product);
            carry = product >> 32;
        }
        if (0 != carry)
        {
            // Out of range here fails the constant evaluation: the table sizes
            // are checked by the compiler.
            power.m_words[power.m_wordCount++] = static_cast<unsigned int>(carry);
        }
        table[k] = power;
    }
    return table;
}

constexpr std::array<LargeInteger, LargeInteger::POWERS_OF_TEN_COUNT> LargeInteger::s_powersOfTen =
    LargeInteger::MakePowerTable<LargeInteger::POWERS_OF_TEN_COUNT>(10);

constexpr std::array<LargeInteger, LargeInteger::POWERS_OF_FIVE_COUNT> LargeInteger::s_powersOfFive =
    LargeInteger::MakePowerTable<LargeInteger::POWERS_OF_FIVE_COUNT>(5);

// 2^b - 1 has one digit more than there are powers 10^k (k >= 1) below 2^b,
// and 10^k < 2^b exactly when 10^k needs at most b bits.
constexpr std::array<unsigned char, LargeInteger::MAX_BIT_LENGTH + 1> LargeInteger::MakeMaxDigitsTable()
{
    // For 10 bits, the powers 10, 100 and 1000 need 4, 7 and 10 bits, so the count goes from 1 to
    // 4, the digits of 1023. Zero bits give 1, since zero is written as one digit.
    std::array<unsigned char, MAX_BIT_LENGTH + 1> table{};
    for (int bits = 0; bits <= MAX_BIT_LENGTH; ++bits)
    {
        int digits = 1;
        for (const LargeInteger& power : s_powersOfTen)
        {
            const unsigned int powerBits =
                32 * (power.m_wordCount - 1u) + WordBitLength(power.m_words[power.m_wordCount - 1]);
            if (powerBits <= static_cast<unsigned int>(bits))
            {
                ++digits;
            }
        }
        table[bits] = static_cast<unsigned char>(digits);
    }
    return table;
}

// The compiler reads s_powersOfTen while it evaluates this table, so the definition of that table
// must stay above.
constexpr std::array<unsigned char, LargeInteger::MAX_BIT_LENGTH + 1> LargeInteger::s_maxDigits =
    LargeInteger::MakeMaxDigitsTable();

static_assert(LargeInteger::WORD_ARRAY_SIZE * 32 == 448, "448-bit magnitude");

// Words are least significant first. The count is taken over without trimming, so the caller must
// pass a nonzero top word or normalize afterwards; Compare and BitLength rely on it.
LargeInteger::LargeInteger(const unsigned int* in_words, unsigned short in_wordCount) : LargeInteger()
{
    TAVRO_ASSERT(in_wordCount <= WORD_ARRAY_SIZE);
    // The guard lets a null pointer come with a count of 0, since memcpy requires valid pointers
    // even for zero bytes.
    if (0 != in_wordCount)
    {
        std::memcpy(m_words, in_words, in_wordCount * sizeof(unsigned int));
    }
    m_wordCount = in_wordCount;
}

LargeInteger::LargeInteger(const unsigned char& in_value) noexcept : LargeInteger()
{
    *this = static_cast<unsigned int>(in_value);
}

LargeInteger::LargeInteger(const unsigned short& in_value) noexcept : LargeInteger()
{
    *this = static_cast<unsigned int>(in_value);
}

LargeInteger::LargeInteger(const unsigned int& in_value) noexcept : LargeInteger()
{
    *this = in_value;
}

LargeInteger::LargeInteger(const unsigned long long& in_value) noexcept : LargeInteger()
{
    *this = in_value;
}

// Zero is held as a word count of 0, not as one zero word; the comparisons and length functions
// build on this form.
LargeInteger& LargeInteger::operator=(const unsigned int& in_value) noexcept
{
    Clear();
    m_words[0] = in_value;
    m_wordCount = (0 == in_value) ? 0 : 1;
    return *this;
}

// 5000000000 becomes the words 705032704 and 1 with a count of 2. A value below 2^32 leaves the
// upper word zero and out of the count.
LargeInteger& LargeInteger::operator=(const unsigned long long& in_value) noexcept
{
    Clear();
    m_words[0] = static_cast<unsigned int>(in_value);
    m_words[1] = static_cast<unsigned int>(in_value >> 32);
    m_wordCount = (0 != m_words[1]) ? 2 : ((0 != m_words[0]) ? 1 : 0);
    return *this;
}

// Only the magnitude is kept, so -5 and 5 store the same number; the sign has to be held by the
// caller.
LargeInteger& LargeInteger::operator=(const int& in_value) noexcept
{
    // Negating in unsigned arithmetic gives 2^31 for INT_MIN.
    const unsigned int magnitude =
        (in_value < 0) ? 0u - static_cast<unsigned int>(in_value) : static_cast<unsigned int>(in_value);
    return *this = magnitude;
}

LargeInteger& LargeInteger::operator=(const long long& in_value) noexcept
{
    const unsigned long long magnitude =
        (in_value < 0) ? 0ull - static_cast<unsigned long long>(in_value) : static_cast<unsigned long long>(in_value);
    return *this = magnitude;
}

// All words are zeroed, not just the count, because getters such as GetUInt64 read the two low
// words whatever the count is.
void LargeInteger::Clear() noexcept
{
    std::memset(m_words, 0, sizeof(m_words));
    m_wordCount = 0;
}

// Without zero words at the top, the longer number is the larger one, so unequal counts decide at
// once. Otherwise the most significant differing word decides.
int LargeInteger::Compare(const LargeInteger& in_other) const noexcept
{
    if (m_wordCount != in_other.m_wordCount)
    {
        return (m_wordCount < in_other.m_wordCount) ? -1 : 1;
    }
    for (int i = m_wordCount - 1; i >= 0; --i)
    {
        if (m_words[i] != in_other.m_words[i])
        {
            return (m_words[i] < in_other.m_words[i]) ? -1 : 1;
        }
    }
    return 0;
}

// The stored number is a magnitude, so even zero is greater than a negative argument. For zero,
// m_words[0] must be 0 because it is read without a look at the count.
bool LargeInteger::operator>(const int& in_value) const noexcept
{
    if ((m_wordCount > 1) || (in_value < 0))
    {
        return true;
    }
    return m_words[0] > static_cast<unsigned int>(in_value);
}

namespace {

// The signed getters of up to 32 bits: the magnitude may reach the limit of
// the type's negative side when the caller says the value is negative.
template <typename T>
T NarrowToSigned(const unsigned int* in_words, unsigned short in_count, bool in_isNegative, bool& out_overflow)
{
    // For signed char the limit is 127, or 128 when the value is negative, so a magnitude of 128
    // gives -128 or an overflow. An overflow returns 0.
    const unsigned int positiveLimit = static_cast<unsigned int>(std::numeric_limits<T>::max());
    const unsigned int limit = in_isNegative ? positiveLimit + 1 : positiveLimit;
    out_overflow = (in_count > 1) || (in_words[0] > limit);
    if (out_overflow)
    {
        return 0;
    }
    // The wider type lets 2^31 be negated without signed overflow when T is int.
    const long long magnitude = in_words[0];
    return static_cast<T>(in_isNegative ? -magnitude : magnitude);
}

} // namespace

signed char LargeInteger::GetInt8(bool in_isNegative, bool& out_overflow) const noexcept
{
    return NarrowToSigned<signed char>(m_words, m_wordCount, in_isNegative, out_overflow);
}

short LargeInteger::GetInt16(bool in_isNegative, bool& out_overflow) const noexcept
{
    return NarrowToSigned<short>(m_words, m_wordCount, in_isNegative, out_overflow);
}

int LargeInteger::GetInt32(bool in_isNegative, bool& out_overflow) const noexcept
{
    return NarrowToSigned<int>(m_words, m_wordCount, in_isNegative, out_overflow);
}

long long LargeInteger::GetInt64(bool in_isNegative, bool& out_overflow) const noexcept
{
    // Both words are read whatever the count is; this works because words above the count are zero
    // for values of this size.
    const unsigned long long magnitude = (static_cast<unsigned long long>(m_words[1]) << 32) | m_words[0];
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (in_isNegative ? 1 : 0);
    out_overflow = (m_wordCount > 2) || (magnitude > limit);
    if (out_overflow)
    {
        return 0;
    }
    // Two's complement negation; 2^63 becomes LLONG_MIN.
    return in_isNegative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
}

// Unlike the signed getters, the unsigned ones return the low bits on overflow: 300 gives 44 with
// the flag set, so the flag must be tested first.
unsigned char LargeInteger::GetUInt8(bool& out_overflow) const noexcept
{
    out_overflow = (m_wordCount > 1) || (m_words[0] > UCHAR_MAX);
    return static_cast<unsigned char>(m_words[0]);
}

unsigned short LargeInteger::GetUInt16(bool& out_overflow) const noexcept
{
    out_overflow = (m_wordCount > 1) || (m_words[0] > USHRT_MAX);
    return static_cast<unsigned short>(m_words[0]);
}

unsigned int LargeInteger::GetUInt32(bool& out_overflow) const noexcept
{
    out_overflow = m_wordCount > 1;
    return m_words[0];
}

unsigned long long LargeInteger::GetUInt64(bool& out_overflow) const noexcept
{
    out_overflow = m_wordCount > 2;
    return (static_cast<unsigned long long>(m_words[1]) << 32) | m_words[0];
}

// Only the top word is examined, so it must not be zero. 2^32 has two words with 1 on top, giving
// 32 + 1 = 33.
unsigned int LargeInteger::BitLength() const noexcept
{
    if (0 == m_wordCount)
    {
        return 0;
    }
    return 32u * (m_wordCount - 1u) + WordBitLength(m_words[m_wordCount - 1]);
}

unsigned short LargeInteger::DigitCount() const noexcept
{
    if (0 == m_wordCount)
    {
        return 1;
    }
    // The bit length leaves two candidates; one comparison with the power of
    // ten between them decides.
    const unsigned int bits = BitLength();
    // Both 9 and 12 have 4 bits, for which the maximum is 2 digits. The comparison with 10 lowers
    // 9 to 1 digit and leaves 12 at 2.
    const unsigned short digits = MaxDigitsForBits(bits);
    // Below 4 bits the value is at most 7 and has one digit; digits - 1 would be 0, and the table
    // has no entry for 10^0.
    if (bits < 4)
    {
        return digits;
    }
    return (Compare(PowerOfTen(digits - 1)) < 0) ? static_cast<unsigned short>(digits - 1) : digits;
}

void LargeInteger::GetAsSqlStructArr(unsigned char (&out_val)[SQL_NUMERIC_VAL_SIZE], unsigned char& out_precision,
                                     bool& out_overflow) const noexcept
{
    // A magnitude with too many words leaves out_val and out_precision untouched, so the caller
    // must not read them after this overflow.
    if (m_wordCount > SQL_NUMERIC_VAL_SIZE / 4)
    {
        out_overflow = true;
        return;
    }
    out_overflow = false;
    std::memset(out_val, 0, sizeof(out_val));
    if (0 == m_wordCount)
    {
        out_precision = 1;
        return;
    }
    for (unsigned short i = 0; i < m_wordCount; ++i)
    {
        for (int byte = 0; byte < 4; ++byte)
        {
            // Shifting fixes the order at least significant byte first, whatever the byte order of
            // the machine: 258 is stored as 2, 1.
            out_val[4 * i + byte] = static_cast<unsigned char>(m_words[i] >> (8 * byte));
        }
    }
    const unsigned short digits = DigitCount();
    out_precision = static_cast<unsigned char>(digits);
    // A number can fit the bytes and still have too many digits, as 10^38 with its 39 does. Here
    // the bytes and precision are already filled in when the overflow is reported.
    if (digits > SQL_NUMERIC_MAX_PRECISION)
    {
        out_overflow = true;
    }
}

// Tests only that the count stays within the array, not that the top word is nonzero.
void LargeInteger::Validate() const
{
    if (m_wordCount > WORD_ARRAY_SIZE)
    {
        LargeIntegerKernels::RaiseInvalidNumeric();
    }
}

// Restores the nonzero top word after a step that may have cleared it: words 7, 0, 0 shrink to a
// count of 1, and all zeros to 0.
void LargeInteger::Normalize() noexcept
{
    while ((m_wordCount > 0) && (0 == m_words[m_wordCount - 1]))
    {
        --m_wordCount;
    }
}

// Multiplies by 2^(32 * in_wordShift). The caller must ensure that the old count plus the shift
// fits the array. Zero returns early, as it would otherwise gain a count with a zero top word.
void LargeInteger::ShiftUpWords(unsigned short in_wordShift) noexcept
{
    if ((0 == m_wordCount) || (0 == in_wordShift))
    {
        return;
    }
    // Source and target overlap, so the move runs from the top down; upwards it would overwrite
    // words not yet moved.
    for (int i = m_wordCount - 1; i >= 0; --i)
    {
        m_words[i + in_wordShift] = m_words[i];
    }
    std::memset(m_words, 0, in_wordShift * sizeof(unsigned int));
    m_wordCount = static_cast<unsigned short>(m_wordCount + in_wordShift);
}

// The shift must be below 32, and the array needs a free word if bits leave the top. A shift of 0
// returns early because the shift by 32 - 0 would be undefined.
void LargeInteger::ShiftLeftBits(unsigned int in_bitShift) noexcept
{
    if ((0 == m_wordCount) || (0 == in_bitShift))
    {
        return;
    }
    // Taken before the loop changes the top word. For 0x80000001 shifted by 1 it is 1, and the
    // result is the words 2 and 1.
    const unsigned int outgoing = m_words[m_wordCount - 1] >> (32 - in_bitShift);
    // Going down from the top, each word takes its low bits from a neighbour that has not been
    // shifted yet.
    for (int i = m_wordCount - 1; i > 0; --i)
    {
        m_words[i] = (m_words[i] << in_bitShift) | (m_words[i - 1] >> (32 - in_bitShift));
    }
    m_words[0] <<= in_bitShift;
    if (0 != outgoing)
    {
        m_words[m_wordCount++] = outgoing;
    }
}

} // namespace Support
} // namespace Tavro
