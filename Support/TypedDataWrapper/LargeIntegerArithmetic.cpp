// Addition, subtraction, multiplication and division of LargeInteger
// magnitudes, over word-array kernels shared with the scaling code.

#include "LargeIntegerKernels.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/LargeInteger.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace Support {
namespace LargeIntegerKernels {

namespace {

// Performs schoolbook arithmetic on unsigned integers stored as fixed-length arrays of 32-bit
// words, each with a separate count of significant words. The operators at the end hand a new
// LargeInteger's words and count to a kernel and return it, so neither operand changes. Zero has
// count 0, and operands must come with a non-zero top word, because comparisons and several scans
// trust the count. Multiply sums its rows through Add, while Divide and Modulus use ShortDivide
// for one-word divisors and KnuthsDivision for longer ones. Overflow and refused arguments leave
// through the Raise helpers, which do not return.
constexpr int WORDS = LargeInteger::WORD_ARRAY_SIZE;
constexpr unsigned long long WORD_BASE = 1ull << 32;

void CopyWords(unsigned int* out_words, const unsigned int* in_words)
{
    // An in-place call passes the same array twice, and memcpy must not be given overlapping
    // ranges. The whole array is copied, so the zero words above the count come along.
    if (out_words != in_words)
    {
        std::memcpy(out_words, in_words, WORDS * sizeof(unsigned int));
    }
}

void ClearWords(unsigned int* out_words)
{
    std::memset(out_words, 0, WORDS * sizeof(unsigned int));
}

// Trims zero words from the top: {5, 0, 0} with count 3 gives 1, and an array of zeros gives 0,
// the count of the value zero.
unsigned short NormalizedCount(const unsigned int* in_words, int in_count)
{
    while ((in_count > 0) && (0 == in_words[in_count - 1]))
    {
        --in_count;
    }
    return static_cast<unsigned short>(in_count);
}

int CompareWords(const unsigned int* in_a, unsigned short in_aCount, const unsigned int* in_b, unsigned short in_bCount)
{
    // With non-zero top words the longer number is the larger: {0, 1}, which is 2^32, beats
    // {0xFFFFFFFF} without a look at the words. An untrimmed count would give a wrong order here.
    if (in_aCount != in_bCount)
    {
        return (in_aCount < in_bCount) ? -1 : 1;
    }
    for (int i = in_aCount - 1; i >= 0; --i)
    {
        if (in_a[i] != in_b[i])
        {
            return (in_a[i] < in_b[i]) ? -1 : 1;
        }
    }
    return 0;
}

bool IsOne(const unsigned int* in_words, unsigned short in_count)
{
    return (1 == in_count) && (1 == in_words[0]);
}

// Divides words[0, count) in place by a one-word divisor from the top word
// down and answers the remainder.
unsigned int ShortDivide(unsigned int* out_quotient, const unsigned int* in_dividend, int in_count,
                         unsigned int in_divisor)
{
    unsigned long long remainder = 0;
    for (int i = in_count - 1; i >= 0; --i)
    {
        // The remainder is below the divisor, so the quotient of this step fits one word and the
        // cast loses nothing. For {0, 1} divided by 10, the top word gives 0 remainder 1, then
        // 2^32 / 10 gives 429496729 remainder 6. Each word is read before the same position is
        // written, so both arrays may be one.
        const unsigned long long current = (remainder << 32) | in_dividend[i];
        out_quotient[i] = static_cast<unsigned int>(current / in_divisor);
        remainder = current % in_divisor;
    }
    return static_cast<unsigned int>(remainder);
}

// Carries a word upward from position in_index, in place; answers one past the
// highest position written.
int PropagateCarry(unsigned int* io_words, int in_index)
{
    int i = in_index;
    for (;;)
    {
        if (i >= WORDS)
        {
            RaiseArithmeticError("Add");
        }
        // A word that wraps to 0 passes the carry on; any other result absorbs it. Starting at 1
        // in {0, 0xFFFFFFFF, 0}, word 1 becomes 0, word 2 becomes 1 and the answer is 3. This
        // relies on the words above the count being zero.
        if (++io_words[i] != 0)
        {
            return i + 1;
        }
        ++i;
    }
}

} // namespace

void Add(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a, unsigned short in_aCount,
         const unsigned int* in_b, unsigned short in_bCount)
{
    // Besides saving work, this guarantees a non-zero word in both operands, without which the
    // scan for low zero words below could run past the arrays.
    if (0 == in_aCount || 0 == in_bCount)
    {
        const unsigned int* other = (0 == in_aCount) ? in_b : in_a;
        CopyWords(out_result, other);
        out_resultCount = (0 == in_aCount) ? in_bCount : in_aCount;
        return;
    }
    // Both operands are read up to the longer count, so the shorter one must have zero words above
    // its own.
    const int n = std::max(in_aCount, in_bCount);
    // Low words that are zero in both operands stay zero in the result.
    int i = 0;
    while ((0 == in_a[i]) && (0 == in_b[i]))
    {
        ++i;
    }
    unsigned long long carry = 0;
    for (; i < n; ++i)
    {
        // Two words and a carry stay below 2^33, so the carry is only ever 0 or 1. That is why a
        // carry out of the top is stored as the constant 1.
        const unsigned long long sum = static_cast<unsigned long long>(in_a[i]) + in_b[i] + carry;
        out_result[i] = static_cast<unsigned int>(sum);
        carry = sum >> 32;
    }
    if (0 != carry)
    {
        if (WORDS == n)
        {
            RaiseArithmeticError("Add");
        }
        out_result[n] = 1;
        out_resultCount = static_cast<unsigned short>(n + 1);
        return;
    }
    out_resultCount = static_cast<unsigned short>(n);
}

void Add(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a, unsigned short in_aCount,
         unsigned int in_value)
{
    CopyWords(out_result, in_a);
    if (0 == in_value)
    {
        out_resultCount = in_aCount;
        return;
    }
    const unsigned long long sum = static_cast<unsigned long long>(out_result[0]) + in_value;
    out_result[0] = static_cast<unsigned int>(sum);
    int written = 1;
    if (0 != (sum >> 32))
    {
        written = PropagateCarry(out_result, 1);
    }
    // The larger of the two counts is right because a carry may stop below the top or go beyond
    // it: {0xFFFFFFFF} + 1 writes two words and grows to count 2, while {0xFFFFFFFF, 5, 7} + 1
    // also writes two but keeps count 3.
    out_resultCount = static_cast<unsigned short>(std::max<int>(in_aCount, written));
}

void Add(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a, unsigned short in_aCount,
         unsigned long long in_value)
{
    CopyWords(out_result, in_a);
    const unsigned long long low = static_cast<unsigned long long>(out_result[0]) + static_cast<unsigned int>(in_value);
    out_result[0] = static_cast<unsigned int>(low);
    // Takes the upper half of the value together with the carry from the lower sum; the total is
    // below 2^33, so nothing is lost in 64 bits.
    const unsigned long long high = static_cast<unsigned long long>(out_result[1]) + (in_value >> 32) + (low >> 32);
    out_result[1] = static_cast<unsigned int>(high);
    int written = 2;
    if (0 != (high >> 32))
    {
        written = PropagateCarry(out_result, 2);
    }
    // Two words count as written even for small sums, so the count needs trimming: 3 + 4 leaves
    // {7, 0}, and count 2 becomes 1. Adding 0 to zero ends with count 0.
    out_resultCount = NormalizedCount(out_result, std::max<int>(in_aCount, written));
}

void Subtract(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a,
              unsigned short in_aCount, const unsigned int* in_b, unsigned short in_bCount)
{
    // Decided before any word is written, so that the operands stay intact
    // when the subtraction is refused.
    if (in_aCount < in_bCount)
    {
        RaiseInvalidArgumentParam("Subtract", __FILE__, __LINE__);
    }
    if ((in_aCount == in_bCount) && (CompareWords(in_a, in_aCount, in_b, in_bCount) < 0))
    {
        RaiseInvalidArgumentParam("Subtract", __FILE__, __LINE__);
    }
    long long borrow = 0;
    for (int i = 0; i < in_aCount; ++i)
    {
        // The difference lies between -2^32 and 2^32 - 1, so a borrow of 1 is enough, and the cast
        // keeps the value modulo 2^32. For {0, 1} - {1}, word 0 is -1, stored as 0xFFFFFFFF with a
        // borrow, and word 1 becomes 0, leaving count 1. Since a >= b was checked, no borrow
        // remains after the top word.
        const long long difference = static_cast<long long>(in_a[i]) - in_b[i] - borrow;
        out_result[i] = static_cast<unsigned int>(difference);
        borrow = (difference < 0) ? 1 : 0;
    }
    out_resultCount = NormalizedCount(out_result, in_aCount);
    // The result may have held a longer value: every word above the
    // difference must read as zero, as in any other value.
    std::fill(out_result + in_aCount, out_result + WORDS, 0u);
}

void Multiply(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a,
              unsigned short in_aCount, const unsigned int* in_b, unsigned short in_bCount)
{
    // The product is built aside so that the result may be an operand.
    unsigned int product[WORDS] = {};
    unsigned short productCount = 0;
    if ((0 == in_aCount) || (0 == in_bCount))
    {
        // zero
    }
    else if (IsOne(in_a, in_aCount))
    {
        std::memcpy(product, in_b, sizeof(product));
        productCount = in_bCount;
    }
    else if (IsOne(in_b, in_bCount))
    {
        std::memcpy(product, in_a, sizeof(product));
        productCount = in_aCount;
    }
    else
    {
        // Low zero words add nothing to the product, so both scans skip them. They end inside the
        // arrays because zero operands were handled above.
        int firstA = 0;
        while (0 == in_a[firstA])
        {
            ++firstA;
        }
        int firstB = 0;
        while (0 == in_b[firstB])
        {
            ++firstB;
        }
        for (int i = firstA; i < in_aCount; ++i)
        {
            const unsigned long long multiplier = in_a[i];
            if (0 == multiplier)
            {
                continue;
            }
            // One row of partial products, then its sum into the product.
            unsigned int row[WORDS] = {};
            unsigned long long carry = 0;
            for (int j = firstB; j < in_bCount; ++j)
            {
                // The largest case, (2^32 - 1)^2 plus a carry of 2^32 - 1, is still below 2^64, so
                // the partial product cannot wrap.
                const unsigned long long partial = in_b[j] * multiplier + carry;
                if (i + j < WORDS)
                {
                    row[i + j] = static_cast<unsigned int>(partial);
                }
                else if (0 != partial)
                {
                    RaiseArithmeticError("Multiply");
                }
                carry = partial >> 32;
            }
            // Getting here means i + in_bCount fits the storage: b's top word times a non-zero
            // multiplier is non-zero and would have raised above. Only the last carry can still
            // need a word too many.
            int rowCount = i + in_bCount;
            if (0 != carry)
            {
                if (rowCount >= WORDS)
                {
                    RaiseArithmeticError("Multiply");
                }
                row[rowCount++] = static_cast<unsigned int>(carry);
            }
            // The row already stands at its final word position, with zeros below i. For {2, 1} *
            // {3, 1} the rows are {6, 2} and {0, 3, 1}, and their sum is {6, 5, 1}.
            Add(product, productCount, product, productCount, row, static_cast<unsigned short>(rowCount));
        }
    }
    // Copying the full array also clears what the result held above the product. If a row or sum
    // raises, this line is not reached and the result keeps its old words.
    std::memcpy(out_result, product, sizeof(product));
    out_resultCount = productCount;
}

void Multiply(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a,
              unsigned short in_aCount, unsigned int in_multiplier)
{
    // Zero is settled first, because the scan for the lowest non-zero word below needs one to
    // exist.
    if ((0 == in_aCount) || (0 == in_multiplier))
    {
        ClearWords(out_result);
        out_resultCount = 0;
        return;
    }
    CopyWords(out_result, in_a);
    out_resultCount = in_aCount;
    if (1 == in_multiplier)
    {
        return;
    }
    int i = 0;
    while (0 == out_result[i])
    {
        ++i;
    }
    unsigned long long carry = 0;
    for (; i < in_aCount; ++i)
    {
        const unsigned long long product = static_cast<unsigned long long>(out_result[i]) * in_multiplier + carry;
        out_result[i] = static_cast<unsigned int>(product);
        carry = product >> 32;
    }
    // The carry is below the multiplier, so one extra word holds it: {0x80000000} * 4 leaves word
    // 0 at 0 and carries 2, giving {0, 2} with count 2.
    if (0 != carry)
    {
        if (WORDS == in_aCount)
        {
            RaiseArithmeticError("Multiply");
        }
        out_result[in_aCount] = static_cast<unsigned int>(carry);
        out_resultCount = static_cast<unsigned short>(in_aCount + 1);
    }
}

void Divide(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a,
            unsigned short in_aCount, const unsigned int* in_b, unsigned short in_bCount)
{
    if (0 == in_bCount)
    {
        RaiseInvalidArgumentParam("Divide", __FILE__, __LINE__);
    }
    // The quotient is built aside so that the result array may also be the dividend or divisor. If
    // a < b it simply stays zero with count 0.
    unsigned int quotient[WORDS] = {};
    unsigned short quotientCount = 0;
    const int order = CompareWords(in_a, in_aCount, in_b, in_bCount);
    if (0 == order)
    {
        quotient[0] = 1;
        quotientCount = 1;
    }
    else if (order > 0)
    {
        if (1 == in_bCount)
        {
            ShortDivide(quotient, in_a, in_aCount, in_b[0]);
        }
        else
        {
            KnuthsDivision(quotient, nullptr, in_a, in_b, in_aCount, in_bCount);
        }
        // Trimming from the dividend's count works for both division routes, since quotient words
        // they did not write are still zero from the initialiser.
        quotientCount = NormalizedCount(quotient, in_aCount);
    }
    std::memcpy(out_result, quotient, sizeof(quotient));
    out_resultCount = quotientCount;
}

void Modulus(unsigned int* out_result, unsigned short& out_resultCount, const unsigned int* in_a,
             unsigned short in_aCount, const unsigned int* in_b, unsigned short in_bCount)
{
    if (0 == in_bCount)
    {
        RaiseInvalidArgumentParam("Modulus", __FILE__, __LINE__);
    }
    unsigned int remainder[WORDS] = {};
    unsigned short remainderCount = 0;
    const int order = CompareWords(in_a, in_aCount, in_b, in_bCount);
    // A dividend smaller than the divisor is its own remainder. Equal operands and a divisor of 1
    // match neither branch, so the remainder stays zero.
    if (order < 0)
    {
        std::memcpy(remainder, in_a, sizeof(remainder));
        remainderCount = in_aCount;
    }
    else if ((order > 0) && !IsOne(in_b, in_bCount))
    {
        unsigned int quotient[WORDS] = {};
        if (1 == in_bCount)
        {
            remainder[0] = ShortDivide(quotient, in_a, in_aCount, in_b[0]);
            remainderCount = (0 == remainder[0]) ? 0 : 1;
        }
        else
        {
            // The quotient is not used here, but KnuthsDivision writes its digits without a null
            // check, so it needs a real buffer; only the remainder may be null.
            KnuthsDivision(quotient, remainder, in_a, in_b, in_aCount, in_bCount);
            remainderCount = NormalizedCount(remainder, in_bCount);
        }
    }
    std::memcpy(out_result, remainder, sizeof(remainder));
    out_resultCount = remainderCount;
}

void KnuthsDivision(unsigned int* out_quotient, unsigned int* out_remainder, const unsigned int* in_u,
                    const unsigned int* in_v, int in_m, int in_n)
{
    if (in_m > WORDS)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Invalid dividend length: %i", in_m);
    }
    if (in_n > WORDS)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Invalid divisor length: %i", in_n);
    }
    // The non-zero top divisor word matters further down: __builtin_clz is undefined for 0, and
    // the quotient estimate divides by that word.
    if ((in_n < 1) || (in_m < in_n) || (0 == in_v[in_n - 1]))
    {
        TAVRO_TRACE(1, "in_dividendLen=%d in_divisorLen=%d in_divisor[%d - 1]=%u", in_m, in_n, in_n,
                    (in_n >= 1) ? in_v[in_n - 1] : static_cast<unsigned int>(-1));
        RaiseInvalidArgument(__FILE__, __LINE__);
    }
    // One-word divisors must leave here, because the estimate below also reads the divisor's
    // second word from the top, at in_n - 2.
    if (1 == in_n)
    {
        const unsigned int remainder = ShortDivide(out_quotient, in_u, in_m, in_v[0]);
        if (nullptr != out_remainder)
        {
            out_remainder[0] = remainder;
        }
        return;
    }

    // Normalise so that the divisor's top bit is set: the quotient estimate
    // from the top words is then at most two too large. The shifts go through
    // 64 bits so that a shift of 0 moves nothing between words.
    const int shift = __builtin_clz(in_v[in_n - 1]);
    unsigned int vn[WORDS];
    // One word longer than the storage, to hold the bits that the shift pushes out of the top
    // dividend word.
    unsigned int un[WORDS + 1];
    for (int i = in_n - 1; i > 0; --i)
    {
        vn[i] = (in_v[i] << shift) |
                static_cast<unsigned int>(static_cast<unsigned long long>(in_v[i - 1]) >> (32 - shift));
    }
    vn[0] = in_v[0] << shift;
    un[in_m] = static_cast<unsigned int>(static_cast<unsigned long long>(in_u[in_m - 1]) >> (32 - shift));
    for (int i = in_m - 1; i > 0; --i)
    {
        un[i] = (in_u[i] << shift) |
                static_cast<unsigned int>(static_cast<unsigned long long>(in_u[i - 1]) >> (32 - shift));
    }
    un[0] = in_u[0] << shift;

    const unsigned long long divisorTop = vn[in_n - 1];
    const unsigned long long divisorNext = vn[in_n - 2];
    for (int j = in_m - in_n; j >= 0; --j)
    {
        const unsigned long long numerator = (static_cast<unsigned long long>(un[j + in_n]) << 32) | un[j + in_n - 1];
        // Estimates one quotient word from the top two remainder words. For u = {0, 0, 1} and v =
        // {1, 1} the shift is 31 and both divisor words become 0x80000000. At j = 0 the estimate
        // is 2^63 / 2^31 = 2^32, which the loop lowers to 0xFFFFFFFF. The result is quotient 2^32
        // - 1 and remainder 1.
        unsigned long long qhat = numerator / divisorTop;
        unsigned long long rhat = numerator - qhat * divisorTop;
        // The first test must come first: once the estimate is below 2^32, its product with a
        // divisor word fits 64 bits.
        while ((qhat >= WORD_BASE) || (qhat * divisorNext > ((rhat << 32) | un[j + in_n - 2])))
        {
            --qhat;
            rhat += divisorTop;
            // From here on rhat << 32 would no longer fit 64 bits, and the estimate could not fail
            // the second test anyway.
            if (rhat >= WORD_BASE)
            {
                break;
            }
        }

        // un[j .. j+n] -= qhat * vn, with a signed running borrow.
        long long borrow = 0;
        for (int i = 0; i < in_n; ++i)
        {
            const unsigned long long product = qhat * vn[i];
            const long long difference =
                static_cast<long long>(un[i + j]) - borrow - static_cast<long long>(product & 0xFFFFFFFFull);
            un[i + j] = static_cast<unsigned int>(difference);
            // The next borrow is the product's high word plus whatever this word fell short by;
            // the shifted difference is zero or negative, so subtracting it adds to the borrow.
            borrow = static_cast<long long>(product >> 32) - (difference >> 32);
        }
        const long long top = static_cast<long long>(un[j + in_n]) - borrow;
        un[j + in_n] = static_cast<unsigned int>(top);

        out_quotient[j] = static_cast<unsigned int>(qhat);
        if (top < 0)
        {
            // The estimate was one too large: add the divisor back once.
            out_quotient[j] -= 1;
            unsigned long long carry = 0;
            for (int i = 0; i < in_n; ++i)
            {
                const unsigned long long sum = static_cast<unsigned long long>(un[i + j]) + vn[i] + carry;
                un[i + j] = static_cast<unsigned int>(sum);
                carry = sum >> 32;
            }
            // The carry out of the addition cancels the borrow that made the top word negative, so
            // the sum is meant to wrap modulo 2^32.
            un[j + in_n] = static_cast<unsigned int>(un[j + in_n] + carry);
        }
    }

    // What is left in un is the remainder still multiplied by 2^shift, so it is shifted back down,
    // each word taking its upper bits from the next one.
    if (nullptr != out_remainder)
    {
        for (int i = 0; i < in_n - 1; ++i)
        {
            out_remainder[i] = (un[i] >> shift) |
                               static_cast<unsigned int>(static_cast<unsigned long long>(un[i + 1]) << (32 - shift));
        }
        out_remainder[in_n - 1] = un[in_n - 1] >> shift;
    }
}

} // namespace LargeIntegerKernels

namespace LK = LargeIntegerKernels;

LargeInteger LargeInteger::operator+(const LargeInteger& in_other) const
{
    LargeInteger result;
    LK::Add(result.m_words, result.m_wordCount, m_words, m_wordCount, in_other.m_words, in_other.m_wordCount);
    return result;
}

// Magnitudes have no sign, so a larger right-hand side raises instead of giving a negative result.
LargeInteger LargeInteger::operator-(const LargeInteger& in_other) const
{
    LargeInteger result;
    LK::Subtract(result.m_words, result.m_wordCount, m_words, m_wordCount, in_other.m_words, in_other.m_wordCount);
    return result;
}

LargeInteger LargeInteger::operator*(const LargeInteger& in_other) const
{
    LargeInteger result;
    LK::Multiply(result.m_words, result.m_wordCount, m_words, m_wordCount, in_other.m_words, in_other.m_wordCount);
    return result;
}

LargeInteger LargeInteger::operator*(const unsigned int& in_multiplier) const
{
    LargeInteger result;
    LK::Multiply(result.m_words, result.m_wordCount, m_words, m_wordCount, in_multiplier);
    return result;
}

LargeInteger LargeInteger::operator*(const unsigned long long& in_multiplier) const
{
    // A multiplier below 2^32 takes the one-word kernel, which needs a single pass and no row
    // buffers; larger ones are widened to a LargeInteger first.
    if (0 == (in_multiplier >> 32))
    {
        return *this * static_cast<unsigned int>(in_multiplier);
    }
    return *this * LargeInteger(in_multiplier);
}

LargeInteger LargeInteger::operator/(const LargeInteger& in_divisor) const
{
    LargeInteger result;
    LK::Divide(result.m_words, result.m_wordCount, m_words, m_wordCount, in_divisor.m_words, in_divisor.m_wordCount);
    return result;
}

LargeInteger LargeInteger::operator%(const LargeInteger& in_divisor) const
{
    LargeInteger result;
    LK::Modulus(result.m_words, result.m_wordCount, m_words, m_wordCount, in_divisor.m_words, in_divisor.m_wordCount);
    return result;
}

} // namespace Support
} // namespace Tavro
