// Text into integers, floating-point numbers, GUIDs and bytes. Every value
// is a pointer and a length; nothing here allocates for a narrow value.

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {
namespace {

// Eighteen digits reach at most 999999999999999999, below the int64_t limit of about 9.22e18, so
// the accumulation in ReadPlainInteger cannot overflow. With nineteen digits it could.
constexpr size_t MAX_PLAIN_DIGITS = 18;
constexpr double SMALLEST_NORMAL_DOUBLE = 2.2250738585072014e-308;
// The float limits are kept as doubles because ReadApproximate compares the parsed double before
// narrowing it; converting a double beyond the float range to float is undefined behaviour.
constexpr double SMALLEST_NORMAL_FLOAT = 1.1754943508222875e-38;
constexpr double LARGEST_FLOAT = 3.4028234663852886e38;

// The escape of a GUID: "{guid '" the 36 characters "'}".
constexpr char GUID_ESCAPE_OPEN[] = "{guid '";
constexpr char GUID_ESCAPE_CLOSE[] = "'}";
// sizeof counts the terminating zero of the literal, hence the minus one: 7 characters open the
// escape and 2 close it, so with the 36 of the GUID an escape is 45 characters long.
constexpr size_t GUID_ESCAPE_OPEN_LENGTH = sizeof(GUID_ESCAPE_OPEN) - 1;
constexpr size_t GUID_ESCAPE_CLOSE_LENGTH = sizeof(GUID_ESCAPE_CLOSE) - 1;
constexpr size_t GUID_ESCAPE_LENGTH = GUID_ESCAPE_OPEN_LENGTH + TDWGuid::TEXT_LENGTH + GUID_ESCAPE_CLOSE_LENGTH;

// Names the side on which a value missed its range, from its sign alone: for a signed char, 300 is
// too large and -300 too small.
TypeConversionOverflowSpecifier SideOf(bool in_isPositive)
{
    return in_isPositive ? CONV_OVERFLOW_TOO_LARGE : CONV_OVERFLOW_TOO_SMALL;
}

// Integers and exact numbers have no infinity to store, so a special name becomes an overflow
// whose side follows the sign of the infinity. Callers rule out NONE first, which leaves the
// default to names without a side.
TypeConversionOverflowSpecifier SideOfSpecialName(SpecialName in_name)
{
    switch (in_name)
    {
    case SpecialName::POSITIVE_INFINITY:
        return CONV_OVERFLOW_TOO_LARGE;
    case SpecialName::NEGATIVE_INFINITY:
        return CONV_OVERFLOW_TOO_SMALL;
    default:
        return CONV_OVERFLOW_INVALID;
    }
}

// An optional sign and at most 18 digits: the common case, read without
// building an exact value. False for anything else and for a value outside
// T, which the exact path then reports.
template <class T>
bool ReadPlainInteger(TextSpan in_text, T& out_target)
{
    // First() needs a character to read, so the text must not be empty; StringToInteger turns
    // blank text away before calling this.
    const bool negative = '-' == in_text.First();
    const size_t start = ('-' == in_text.First() || '+' == in_text.First()) ? 1 : 0;
    const size_t digits = in_text.m_length - start;
    // A lone sign has no digits and is left to the exact path. Leading zeros count towards the
    // limit, so a 1 written after eighteen zeros goes there too.
    if (0 == digits || digits > MAX_PLAIN_DIGITS)
    {
        return false;
    }
    int64_t magnitude = 0;
    for (size_t i = start; i < in_text.m_length; ++i)
    {
        const char c = in_text.m_text[i];
        // A point, an exponent or an inner blank ends the fast path here, with out_target still
        // untouched.
        if (!IsDecimalDigit(c))
        {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if constexpr (std::is_signed<T>::value)
    {
        // For signed char, "-128" fits, while "128" fails here; the exact path then parses it
        // again and posts too large.
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        {
            return false;
        }
    }
    else
    {
        // The test for a negative must stand on its own: cast to uint64_t, -1 becomes
        // 18446744073709551615, which a 64-bit unsigned T would accept. "-0" is plain zero by now
        // and passes.
        if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<T>::max())
        {
            return false;
        }
    }
    out_target = static_cast<T>(value);
    return true;
}

// The exact value's getter of T's width and signedness.
template <class T>
T GetInteger(const TDWExactNumericType& in_value, bool& out_overflow)
{
    static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value, "integers only");
    if constexpr (std::is_signed<T>::value)
    {
        // Choosing by size rather than by type name lets long take the 4-byte or the 8-byte
        // getter, whichever the platform calls for. The cases not taken are compiled too, and the
        // casts make their narrowing explicit.
        switch (sizeof(T))
        {
        case 1:
            return static_cast<T>(in_value.GetInt8(out_overflow));
        case 2:
            return static_cast<T>(in_value.GetInt16(out_overflow));
        case 4:
            return static_cast<T>(in_value.GetInt32(out_overflow));
        default:
            return static_cast<T>(in_value.GetInt64(out_overflow));
        }
    }
    else
    {
        switch (sizeof(T))
        {
        case 1:
            return static_cast<T>(in_value.GetUInt8(out_overflow));
        case 2:
            return static_cast<T>(in_value.GetUInt16(out_overflow));
        case 4:
            return static_cast<T>(in_value.GetUInt32(out_overflow));
        default:
            return static_cast<T>(in_value.GetUInt64(out_overflow));
        }
    }
}

// Copies bytes instead of assigning through a typed pointer, so the target buffer need not be
// aligned for T. With a null target the value is dropped; the text has already been judged by
// then.
template <class T>
void StoreApproximate(T in_value, void* in_target)
{
    if (in_target)
    {
        std::memcpy(in_target, &in_value, sizeof(T));
    }
}

// Unlike an integer, a float or double can hold what these names stand for, so they become values
// and no outcome is reported.
template <class T>
T SpecialValue(SpecialName in_name)
{
    switch (in_name)
    {
    case SpecialName::POSITIVE_INFINITY:
        return std::numeric_limits<T>::infinity();
    case SpecialName::NEGATIVE_INFINITY:
        return -std::numeric_limits<T>::infinity();
    default:
        // The quiet NaN whose only fraction bit is the highest.
        return std::numeric_limits<T>::quiet_NaN();
    }
}

// The text after an optional "0x" (when something follows it) and without
// the blanks after it.
TextSpan HexDigitsOf(const char* in_text, size_t in_length)
{
    size_t start = 0;
    // Three characters are required so that a bare "0x" keeps its prefix; the x then fails
    // AreHexDigits and the text is refused. Blanks in front are not removed, so " 0xFF" is refused
    // as well.
    if (in_length >= 3 && '0' == in_text[0] && ('x' == in_text[1] || 'X' == in_text[1]))
    {
        start = 2;
    }
    return TrimTrailingBlanks(in_text + start, in_length - start);
}

// Empty text passes, so a text with no digits converts to zero bytes rather than to an error.
bool AreHexDigits(TextSpan in_text)
{
    for (size_t i = 0; i < in_text.m_length; ++i)
    {
        if (HexDigitValue(in_text.m_text[i]) < 0)
        {
            return false;
        }
    }
    return true;
}

// Brings the value to the column's scale, dropping fractional digits toward
// zero (out_truncated tells whether a non-zero one went), and answers whether
// its whole digits fit the column's precision. NUMERIC and DECIMAL are held
// alike: an application that binds DECIMAL(5,2) means five digits as much as
// one that binds NUMERIC(5,2).
bool FitsExactColumn(TDWExactNumericType& io_value, int16_t in_precision, int16_t in_scale, bool& out_truncated)
{
    out_truncated = false;
    // The caller reports every false as out of range, an impossible pair of precision and scale
    // included.
    if (in_precision < 0 || in_scale > in_precision)
    {
        return false;
    }
    // At scale 2 the exponent has to be -2. A value already there is left alone; 123.456 is cut to
    // 123.45 and out_truncated becomes true.
    if (io_value.GetExponent() != -static_cast<int32_t>(in_scale))
    {
        bool overflow = false;
        out_truncated = io_value.SetScale(in_scale, overflow);
        if (overflow)
        {
            return false;
        }
    }
    // After scaling, the magnitude includes the fractional digits, so it is compared with the full
    // precision. For DECIMAL(5,2), 123.45 is held as 12345, five digits, and fits; 1234.5 becomes
    // 1234.50, held as 123450, six digits, and does not.
    return io_value.GetMagnitude().DigitCount() <= static_cast<uint32_t>(in_precision);
}

} // namespace

// ---- Integers -----------------------------------------------------------

template <class T>
void StringTypesConversion::StringToInteger(const char* in_text, size_t in_length, bool in_parameterDirection,
                                            T& out_target, IConversionListener& in_listener)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // The fast path writes out_target only on success, so a failed attempt falls through to the
    // full parse, which decides the outcome to post.
    if (ReadPlainInteger(text, out_target))
    {
        return;
    }
    // Matched before the exact parse, so that an infinity posts 22003 with its side and not 22018
    // as malformed text.
    const SpecialName special = MatchSpecialName(text);
    if (SpecialName::NONE != special)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOfSpecialName(special)));
        return;
    }
    const TDWExactNumericType value(text.m_text, text.m_length, false);
    if (!value.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    bool overflow = false;
    // The target is assigned before the overflow flag is looked at, so callers must go by the
    // posted outcome and not by a changed out_target.
    out_target = GetInteger<T>(value, overflow);
    if (overflow)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOf(value.IsPositive())));
        return;
    }
    // Checked after the overflow, so 300.5 for a signed char posts the range error alone.
    if (value.HasFraction())
    {
        if (in_parameterDirection)
        {
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        // Dropping the fraction moves toward zero: 12.5 to 12 is rounded down, -12.5 to -12 is
        // rounded up.
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(value.IsPositive() ? CONV_TRUNCATION_ROUNDED_DOWN
                                                                                         : CONV_TRUNCATION_ROUNDED_UP));
    }
}

// The parameter direction: passing true makes a lost fraction an error.
template <class T>
void StringTypesConversion::ConvertWCharToSqlNum(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                                 T& out_target, IConversionListener& in_listener)
{
    // The narrowed text is used only inside the callback; nothing keeps a pointer to it
    // afterwards.
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        StringToInteger(in_narrow, in_length, true, out_target, in_listener);
    });
}

// The result direction: passing false keeps the whole part of a number with a fraction and posts a
// warning.
template <class T>
void StringTypesConversion::ConvertWCharToCNum(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                               T& out_target, IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        StringToInteger(in_narrow, in_length, false, out_target, in_listener);
    });
}

// The templates are defined in this source file, so each T that callers use must be instantiated
// here or the link fails. long and long long are both listed because they are distinct types even
// where their widths match; int64_t is an alias whose underlying type depends on the platform.
#define FERROW_TEXT_TO_INTEGER(T)                                                                                 \
    template void StringTypesConversion::StringToInteger<T>(const char*, size_t, bool, T&, IConversionListener&); \
    template void StringTypesConversion::ConvertWCharToSqlNum<T>(const void*, int64_t, EncodingType, T&,          \
                                                                 IConversionListener&);                           \
    template void StringTypesConversion::ConvertWCharToCNum<T>(const void*, int64_t, EncodingType, T&,            \
                                                               IConversionListener&);
FERROW_TEXT_TO_INTEGER(signed char)
FERROW_TEXT_TO_INTEGER(unsigned char)
FERROW_TEXT_TO_INTEGER(short)
FERROW_TEXT_TO_INTEGER(unsigned short)
FERROW_TEXT_TO_INTEGER(int)
FERROW_TEXT_TO_INTEGER(unsigned int)
FERROW_TEXT_TO_INTEGER(long)
FERROW_TEXT_TO_INTEGER(unsigned long)
FERROW_TEXT_TO_INTEGER(long long)
FERROW_TEXT_TO_INTEGER(unsigned long long)
#undef FERROW_TEXT_TO_INTEGER

// ---- Float and double ---------------------------------------------------

namespace {

// How text is read into a float or a double: the value of the text, or the
// shared outcome that replaces it. The largest float itself is out of range
// for SQL-to-SQL conversions and in range for the conversions between SQL
// and application buffers.
template <class F>
const ConversionResult* ReadApproximate(const char* in_text, size_t in_length, bool in_largestFloatFits,
                                        F& out_value)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        return &ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST();
    }
    // Returns ahead of the range check below, which an infinity would fail.
    const SpecialName special = MatchSpecialName(text);
    if (SpecialName::NONE != special)
    {
        out_value = SpecialValue<F>(special);
        return nullptr;
    }
    bool failed = false;
    // Both types are parsed as double and a float is narrowed only at the end, so its range is
    // checked on the wider value first.
    const double value =
        NumberConverter::ConvertStringToFloatingPoint<double>(text.m_text, text.m_length, false, &failed);
    if (failed)
    {
        return &ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST();
    }
    const double magnitude = std::fabs(value);
    constexpr bool isDouble = std::is_same<F, double>::value;
    // For a double, only an infinite parse result exceeds the maximum. For a float the flag
    // decides the edge: a magnitude equal to LARGEST_FLOAT is accepted when it is true and refused
    // when it is false.
    const bool outOfRange = isDouble ? magnitude > std::numeric_limits<double>::max()
                                     : (in_largestFloatFits ? magnitude > LARGEST_FLOAT : magnitude >= LARGEST_FLOAT);
    if (outOfRange)
    {
        // The text is trimmed, so a minus sign can only be its first character.
        return &ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOf('-' != text.First()));
    }
    // Subnormal results are flushed to zero.
    const double smallest = isDouble ? SMALLEST_NORMAL_DOUBLE : SMALLEST_NORMAL_FLOAT;
    // The magnitude is compared, so tiny negative values are flushed too, and to positive zero:
    // "-1e-40" becomes 0.0 as a float but is kept as a double.
    out_value = static_cast<F>(magnitude < smallest ? 0.0 : value);
    return nullptr;
}

} // namespace

void StringTypesConversion::ConvertCharToApproxNum(const char* in_text, size_t in_length, void* in_target,
                                                   int64_t& io_length, IConversionListener& in_listener,
                                                   bool in_doublePrecision)
{
    (void)io_length;
    // One generic lambda serves both types: the type of the zero passed in selects F, and with it
    // the limits in ReadApproximate and the number of bytes written to in_target.
    const auto read = [&](auto in_zero) {
        decltype(in_zero) value = in_zero;
        if (const ConversionResult* outcome = ReadApproximate(in_text, in_length, true, value))
        {
            in_listener.Post(*outcome);
            return;
        }
        StoreApproximate(value, in_target);
    };
    in_doublePrecision ? read(0.0) : read(0.0f);
}

// The SQL-to-SQL counterpart of ConvertCharToApproxNum: it returns the outcome instead of posting
// it, and passes false so that the largest float is refused.
template <class F>
AutoPtr<ConversionResult> StringTypesConversion::StringToApproxNum(const char* in_text, size_t in_length, F* out_value)
{
    F value = 0;
    if (const ConversionResult* outcome = ReadApproximate(in_text, in_length, false, value))
    {
        // ReadApproximate points at a shared result that the caller must not own; Clone gives the
        // AutoPtr a copy of its own to release.
        return outcome->Clone();
    }
    StoreApproximate(value, out_value);
    return AutoPtr<ConversionResult>();
}

// ReadApproximate applies the float limits to any F that is not double, so instantiating a further
// type would need limits for it there first.
template AutoPtr<ConversionResult> StringTypesConversion::StringToApproxNum<float>(const char*, size_t, float*);
template AutoPtr<ConversionResult> StringTypesConversion::StringToApproxNum<double>(const char*, size_t, double*);

void StringTypesConversion::ConvertWCharToApproxNum(const void* in_text, int64_t in_byteLength,
                                                    EncodingType in_encoding, void* in_target, int64_t& io_length,
                                                    IConversionListener& in_listener, bool in_doublePrecision)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        ConvertCharToApproxNum(in_narrow, in_length, in_target, io_length, in_listener, in_doublePrecision);
    });
}

// ---- Bit ------------------------------------------------------------------

void StringTypesConversion::ConvertCharToBit(const char* in_text, size_t in_length, uint8_t& out_target,
                                             IConversionListener& in_listener)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    // Blank text and special names share one outcome here, unlike in StringToInteger, where blank
    // text posts 22018.
    if (text.IsEmpty() || SpecialName::NONE != MatchSpecialName(text))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    const TDWExactNumericType value(text.m_text, text.m_length, false);
    if (!value.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // The range and fraction rules are left to the numeric conversion, so text and exact numbers
    // are judged by the same code.
    NumericTypesConversion::ConvertNumToBit(value, out_target, in_listener);
}

void StringTypesConversion::ConvertWCharToBit(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                              uint8_t& out_target, IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        ConvertCharToBit(in_narrow, in_length, out_target, in_listener);
    });
}

// ---- Exact numbers --------------------------------------------------------

bool StringTypesConversion::DoConvertCharToSqlExactNumeric(const char* in_text, size_t in_length,
                                                           TDWExactNumericType& out_value,
                                                           IConversionListener& in_listener, const char** out_first,
                                                           const char** out_last)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    // The bounds are handed out before any check, so they are set even when the conversion fails.
    // They point into the caller's text and are valid only as long as it is; out_last is one past
    // the last character that is not a trailing blank.
    if (out_first)
    {
        *out_first = text.m_text;
    }
    if (out_last)
    {
        *out_last = text.m_text + text.m_length;
    }
    if (text.IsEmpty())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    }
    const SpecialName special = MatchSpecialName(text);
    if (SpecialName::NONE != special)
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOfSpecialName(special)));
        return false;
    }
    // Parses straight into the caller's object, so out_value can be left invalid when false is
    // returned here; the earlier returns do not touch it.
    out_value.Set(text.m_text, text.m_length, false);
    if (!out_value.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return false;
    }
    return true;
}

// S is only checked by the static_assert, so NUMERIC and DECIMAL run the same code. The value is
// built in a local and reaches out_target once it fits; a refused text leaves the target as it
// was.
template <TDWType S>
bool StringTypesConversion::ConvertCCharToSqlExactNumeric(const char* in_text, size_t in_length, int16_t in_precision,
                                                          int16_t in_scale, TDWExactNumericType& out_target,
                                                          IConversionListener& in_listener)
{
    static_assert(TDW_SQL_NUMERIC == S || TDW_SQL_DECIMAL == S, "NUMERIC or DECIMAL");
    TDWExactNumericType value;
    if (!DoConvertCharToSqlExactNumeric(in_text, in_length, value, in_listener, nullptr, nullptr))
    {
        return false;
    }
    // Whole digits beyond the precision are an error (22003); fractional
    // digits beyond the scale are cut, with a warning (01S07), as ODBC allows
    // in place of refusing them, and as a double bound for such a column is.
    bool truncated = false;
    // The sign is taken before FitsExactColumn rewrites the value: -0.004 at scale 2 is cut to
    // zero, and its side could no longer be told from the digits.
    const bool positive = value.IsPositive();
    if (!FitsExactColumn(value, in_precision, in_scale, truncated))
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(SideOf(positive)));
        return false;
    }
    // Overwrites the target byte for byte; no assignment operator of the type runs.
    std::memcpy(static_cast<void*>(&out_target), &value, sizeof(TDWExactNumericType));
    // A warning only: the value is already stored and the method still returns true. Cutting
    // -1.239 to -1.23 raises it, hence rounded up for negative values.
    if (truncated)
    {
        in_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(positive ? CONV_TRUNCATION_ROUNDED_DOWN
                                                                               : CONV_TRUNCATION_ROUNDED_UP));
    }
    return true;
}

template <TDWType S>
bool StringTypesConversion::ConvertCWCharToSqlExactNumeric(const void* in_text, int64_t in_byteLength,
                                                           EncodingType in_encoding, int16_t in_precision,
                                                           int16_t in_scale, TDWExactNumericType& out_target,
                                                           IConversionListener& in_listener)
{
    // Starts as false because the callback does not run when the text cannot be narrowed.
    bool converted = false;
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        converted =
            ConvertCCharToSqlExactNumeric<S>(in_narrow, in_length, in_precision, in_scale, out_target, in_listener);
    });
    return converted;
}

// Callers can link against these two values of S only, the same two that the static_assert admits.
#define FERROW_TEXT_TO_EXACT(S)                                                                                        \
    template bool StringTypesConversion::ConvertCCharToSqlExactNumeric<S>(const char*, size_t, int16_t, int16_t,       \
                                                                          TDWExactNumericType&, IConversionListener&); \
    template bool StringTypesConversion::ConvertCWCharToSqlExactNumeric<S>(                                            \
        const void*, int64_t, EncodingType, int16_t, int16_t, TDWExactNumericType&, IConversionListener&);
FERROW_TEXT_TO_EXACT(TDW_SQL_NUMERIC)
FERROW_TEXT_TO_EXACT(TDW_SQL_DECIMAL)
#undef FERROW_TEXT_TO_EXACT

// ---- GUID ---------------------------------------------------------------

void StringTypesConversion::ConvertCharToSqlGuid(const char* in_text, size_t in_length, TDWGuid* out_target,
                                                 int64_t& io_length, IConversionListener& in_listener)
{
    TextSpan text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        // Blank, badly escaped and malformed GUID texts all post this same outcome, where the
        // number conversions answer malformed text with 22018.
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    // The length test keeps both memcmp calls inside the text. A shorter text that opens with a
    // brace is not taken for an escape and goes to the GUID parser as written.
    if ('{' == text.First() && text.m_length >= GUID_ESCAPE_LENGTH)
    {
        const bool isEscape = 0 == std::memcmp(text.m_text, GUID_ESCAPE_OPEN, GUID_ESCAPE_OPEN_LENGTH) &&
                              0 == std::memcmp(text.m_text + text.m_length - GUID_ESCAPE_CLOSE_LENGTH,
                                               GUID_ESCAPE_CLOSE, GUID_ESCAPE_CLOSE_LENGTH);
        if (!isEscape)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
            return;
        }
        // The length was tested only as a minimum, so the inside may exceed 36 characters; the
        // parser decides on that.
        text = TextSpan{text.m_text + GUID_ESCAPE_OPEN_LENGTH,
                        text.m_length - GUID_ESCAPE_OPEN_LENGTH - GUID_ESCAPE_CLOSE_LENGTH};
    }
    TDWGuid guid;
    guid.Set(text.m_text, text.m_length, false);
    if (!guid.IsValid())
    {
        in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        return;
    }
    if (out_target)
    {
        std::memcpy(static_cast<void*>(out_target), &guid, sizeof(TDWGuid));
    }
    // Set even when out_target is null, so the size is reported without a buffer. The failing
    // returns above leave io_length alone.
    io_length = sizeof(TDWGuid);
}

void StringTypesConversion::ConvertWCharToSqlGuid(const void* in_text, int64_t in_byteLength, EncodingType in_encoding,
                                                  TDWGuid* out_target, int64_t& io_length,
                                                  IConversionListener& in_listener)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        ConvertCharToSqlGuid(in_narrow, in_length, out_target, io_length, in_listener);
    });
}

// ---- Hexadecimal text into bytes -----------------------------------------

void StringTypesConversion::ConvertHexaStringToBinary(const char* in_text, size_t in_length, void* in_target,
                                                      int64_t& io_length, bool in_reportFullLength,
                                                      IConversionListener& in_listener)
{
    const TextSpan digits = HexDigitsOf(in_text, in_length);
    // Every character is checked, the unpaired last one too: a blank or any
    // other character inside the text would otherwise leave bytes unwritten
    // that the length still counted.
    if (!AreHexDigits(digits))
    {
        in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        // Without a target, io_length is left as it came in, here and on the return below.
        if (in_target)
        {
            io_length = 0;
        }
        return;
    }
    // With no buffer to fill, the call only checks the text.
    if (!in_target)
    {
        return;
    }
    // An unpaired last digit yields no byte: "0x1F2" has one pair and writes the single byte 1F.
    const int64_t pairs = static_cast<int64_t>(digits.m_length / 2);
    // io_length comes in describing the room in in_target and goes out as the byte count, so it
    // has to be read before it is overwritten.
    if (pairs > GetUsableLength(io_length))
    {
        // A parameter is refused whole rather than sent cut.
        in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
        // No byte has been written at this point; the flag decides whether the caller learns the
        // size the text needs or gets 0.
        io_length = in_reportFullLength ? pairs : 0;
        return;
    }
    unsigned char* target = static_cast<unsigned char*>(in_target);
    for (int64_t i = 0; i < pairs; ++i)
    {
        // The first digit is the high half: "1F" gives 1 << 4 | 15, which is 31. AreHexDigits has
        // passed every character, so no negative digit value can reach the shift.
        target[i] = static_cast<unsigned char>(HexDigitValue(digits.m_text[2 * i]) << 4 |
                                               HexDigitValue(digits.m_text[2 * i + 1]));
    }
    io_length = pairs;
}

void StringTypesConversion::ConvertCWCharToSqlBinary(const void* in_text, int64_t in_byteLength,
                                                     EncodingType in_encoding, void* in_target, int64_t& io_length,
                                                     bool in_reportFullLength, IConversionListener& in_listener)
{
    const bool narrowed = WithNarrowedText(
        in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
            ConvertHexaStringToBinary(in_narrow, in_length, in_target, io_length, in_reportFullLength, in_listener);
        });
    // When narrowing failed the converter never ran, and io_length would still hold what the
    // caller passed in; zero keeps that from being read as a byte count. A null target leaves it
    // alone, as in ConvertHexaStringToBinary.
    if (!narrowed && in_target)
    {
        io_length = 0;
    }
}

} // namespace Support
} // namespace Tavro
