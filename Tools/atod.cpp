// Decimal text to double. Both readers share one scanner that enforces the
// accepted syntax and gathers the first 19 significant digits; the value then
// comes from one exact floating operation when that is provably correctly
// rounded, else from the C++ library's correctly rounded, locale-free
// from_chars. The big-integer machinery of a classic strtod is therefore not
// needed here: no allocation, no shared cache, no locks.
#include "Tools/atod.h"
#include "Tools/pow10.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace
{

constexpr uint64_t kTwoTo53 = uint64_t{1} << 53;
constexpr int kMaxSignificantDigits = 19; // 10^19 - 1 fits in 64 bits
constexpr int64_t kExponentCap = 100000;  // far beyond any double; keeps the sum bounded

// Powers of ten exactly representable as doubles.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline unsigned digit_of(char c) { return static_cast<unsigned>(c - '0'); }

// What the scanner learned about one number. Its magnitude is digits x
// 10^exponent10 exactly when exact is set.
struct Scan
{
    const char* mantissa = nullptr; // first character after the sign
    const char* end = nullptr;      // after the last character of the number
    uint64_t digits = 0;            // the first 19 significant digits
    int significant = 0;            // how many of them
    int64_t exponent10 = 0;
    bool exact = true;              // no nonzero digit was dropped
    bool negative = false;
    bool has_digit = false;         // the mantissa holds at least one digit
    bool exponent_incomplete = false; // an 'e' without exponent digits follows
};

inline void take_digit(Scan& s, unsigned d)
{
    if (s.digits == 0 && d == 0)
        return; // leading zero: only its position matters
    s.digits = s.digits * 10 + d;
    ++s.significant;
}

// Reads the mantissa and the exponent starting at p (just after the sign).
// The text must be NUL-terminated.
void scan_number(const char* p, Scan& s)
{
    s.mantissa = p;
    for (; is_digit(*p); ++p)
    {
        s.has_digit = true;
        if (s.significant < kMaxSignificantDigits)
            take_digit(s, digit_of(*p));
        else
        {
            ++s.exponent10;
            s.exact = s.exact && *p == '0';
        }
    }
    if (*p == '.')
    {
        ++p;
        for (; is_digit(*p); ++p)
        {
            s.has_digit = true;
            if (s.significant < kMaxSignificantDigits)
            {
                take_digit(s, digit_of(*p));
                --s.exponent10;
            }
            else
                s.exact = s.exact && *p == '0';
        }
    }
    s.end = p;
    if (*p != 'e' && *p != 'E')
        return;
    const char* q = p + 1;
    const bool negative_exponent = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    if (!is_digit(*q))
    {
        s.exponent_incomplete = true;
        return;
    }
    int64_t e = 0;
    for (; is_digit(*q); ++q)
        if (e < kExponentCap)
            e = e * 10 + digit_of(*q);
    s.exponent10 += negative_exponent ? -e : e;
    s.end = q;
}

// digits x 10^exponent10 when one correctly rounded operation on exact
// operands gives it; false otherwise.
bool exact_value(uint64_t digits, int64_t exponent10, double& value)
{
    if (digits > kTwoTo53)
    {
        // Trailing zeros of long integers ("1.500000000000000000") do not
        // make the value harder.
        while (digits % 10 == 0)
        {
            digits /= 10;
            ++exponent10;
        }
    }
    if (exponent10 == 0)
    {
        value = static_cast<double>(digits); // one correctly rounded conversion
        return true;
    }
    if (digits > kTwoTo53)
        return false;
    const double d = static_cast<double>(digits);
    if (exponent10 > 0 && exponent10 <= 22)
    {
        value = d * kExactPow10[exponent10];
        return true;
    }
    if (exponent10 < 0 && exponent10 >= -22)
    {
        value = d / kExactPow10[-exponent10];
        return true;
    }
    if (exponent10 > 22 && exponent10 <= 22 + 15)
    {
        // Move the surplus powers into the integer while it stays exact.
        const uint64_t scale = tavro_pow10_u64[exponent10 - 22];
        if (digits <= kTwoTo53 / scale)
        {
            value = static_cast<double>(digits * scale) * kExactPow10[22];
            return true;
        }
    }
    return false;
}

double correctly_rounded(const Scan& s)
{
    const int saved_errno = errno;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(s.mantissa, s.end, value, std::chars_format::general);
    errno = saved_errno;
    if (r.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone out of range: overflow when the
        // number's decimal exponent is positive, underflow otherwise.
        const int64_t scientific_exponent = s.exponent10 + s.significant - 1;
        value = scientific_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

double magnitude(const Scan& s)
{
    if (s.digits == 0)
        return 0.0;
    double value;
    if (s.exact && exact_value(s.digits, s.exponent10, value))
        return value;
    return correctly_rounded(s);
}

inline double with_sign(const Scan& s, double magnitude_value)
{
    return s.negative ? -magnitude_value : magnitude_value;
}

const char* read_sign(const char* p, Scan& s)
{
    if (*p == '+' || *p == '-')
    {
        s.negative = *p == '-';
        ++p;
    }
    return p;
}

// Reads text (NUL-terminated) the atod way; the length read or
// ATOD_NOT_A_NUMBER.
double atod_terminated(const char* text, uint32_t& length_read)
{
    const char* p = text;
    while (static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32)
        ++p;
    Scan s;
    scan_number(read_sign(p, s), s);
    if (!s.has_digit || s.exponent_incomplete)
    {
        length_read = ATOD_NOT_A_NUMBER;
        return 0.0;
    }
    length_read = static_cast<uint32_t>(s.end - text);
    return with_sign(s, magnitude(s));
}

inline bool strtod_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

double atod(const char* text, uint32_t* length)
{
    uint32_t length_read = 0;
    if (length == nullptr)
        return atod_terminated(text, length_read);
    if (*length == 0)
        return 0.0;
    // A counted text need not be terminated: read a terminated copy.
    char copy[ATOD_MAX_TEXT + 1];
    const size_t n = *length < ATOD_MAX_TEXT ? *length : ATOD_MAX_TEXT;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    const double value = atod_terminated(copy, length_read);
    *length = length_read;
    return value;
}

double tavro_strtod(const char* text, char** end)
{
    const char* p = text;
    while (strtod_space(*p))
        ++p;
    Scan s;
    scan_number(read_sign(p, s), s);
    if (!s.has_digit)
    {
        if (end != nullptr)
            *end = const_cast<char*>(text);
        return 0.0;
    }
    if (end != nullptr)
        *end = const_cast<char*>(s.end);
    return with_sign(s, magnitude(s));
}
