// Double to short decimal text. Magnitudes where nearly all values lie are
// written by integer arithmetic on the whole and fraction parts; the rest use
// the C++ library's "%g"-equivalent formatting, which ignores the locale.
#include "Tools/atod.h"

#include <algorithm>
#include <charconv>

namespace
{

constexpr unsigned kMaxPrecision = 15;
constexpr double kFixedMax = 2147483647.0;
// Callers must supply at least this many bytes, since general_form may use them all, the last for
// the NUL.
constexpr size_t kBufferSize = 32;

constexpr double powers10[kMaxPrecision + 1] = {1,   10,   100,   1000,   10000,   100000,   1000000,   10000000,
                                                1e8, 1e9,  1e10,  1e11,   1e12,    1e13,     1e14,      1e15};
constexpr double inverse_powers10[kMaxPrecision + 1] = {1,    0.1,   0.01,  0.001, 1e-4,  1e-5,  1e-6,  1e-7,
                                                        1e-8, 1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

// Gives 0 for 0, so a value below 1 spends none of its precision on the whole part.
unsigned decimal_digits(uint64_t n)
{
    unsigned count = 0;
    for (; n != 0; n /= 10)
        ++count;
    return count;
}

// What printf("%.*g", precision, value) writes in the "C" locale.
int general_form(char* buffer, unsigned precision, double value)
{
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + kBufferSize - 1, value, std::chars_format::general, static_cast<int>(precision));
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - buffer);
}

} // namespace

// Returns the length without the NUL. Precision counts significant digits, and values above 15 act
// as 15.
int modp_dtoa3(char* buffer, uint16_t precision, double value)
{
    const unsigned p = std::min<unsigned>(precision, kMaxPrecision);
    if (value == 0)
        value = 0.0; // -0.0 is written as 0
    const bool negative = value < 0;
    const double a = negative ? -value : value;
    // The negated test also sends NaN to the general form. Zero goes there too, being below every
    // entry of the table.
    if (!(a <= kFixedMax) || a < inverse_powers10[p])
        return general_form(buffer, p, value);

    uint64_t whole = static_cast<uint64_t>(a);
    // For 123.456 at precision 5 this gives 2: scaled is about 45.6, fraction 45 rounds up to 46,
    // and the text is 123.46. The inner min keeps the unsigned subtraction from wrapping when the
    // whole part has more digits than p.
    const unsigned fraction_digits = p - std::min(p, decimal_digits(whole));
    const double scaled = (a - static_cast<double>(whole)) * powers10[fraction_digits];
    uint64_t fraction = static_cast<uint64_t>(scaled);
    const double rest = scaled - static_cast<double>(fraction);

    if (fraction_digits == 0)
    {
        const double half = a - static_cast<double>(whole);
        // Ties go to the even number: at precision 1, 2.5 gives 2 and 3.5 gives 4.
        if (half > 0.5 || (half == 0.5 && (whole & 1) != 0))
            ++whole;
    }
    else if (rest > 0.5 || (rest == 0.5 && (fraction == 0 || (fraction & 1) != 0)))
    {
        ++fraction;
        // Rounding can carry into the whole part: 9.996 at precision 3 turns 99 into 100, so the
        // text becomes 10.
        if (static_cast<double>(fraction) >= powers10[fraction_digits])
        {
            fraction = 0;
            ++whole;
        }
    }

    // Built backwards, then reversed.
    char* w = buffer;
    if (fraction_digits > 0 && fraction != 0)
    {
        unsigned width = fraction_digits;
        // Dropping a trailing zero also shortens width, which keeps the leading zeros: 1.05 at
        // precision 4 has fraction 50, cut to 5 with width 2, and so writes 05.
        while (fraction % 10 == 0)
        {
            fraction /= 10;
            --width;
        }
        for (; width > 0; --width, fraction /= 10)
            *w++ = static_cast<char>('0' + fraction % 10);
        *w++ = '.';
    }
    // Runs at least once, so that 0.25 gets its leading 0.
    do
    {
        *w++ = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *w++ = '-';
    *w = '\0';
    std::reverse(buffer, w);
    return static_cast<int>(w - buffer);
}
