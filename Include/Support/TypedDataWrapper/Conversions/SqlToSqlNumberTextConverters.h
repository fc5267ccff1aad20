// SQL-to-SQL converters from integers and floating point into narrow and
// wide text. Integers become plain decimal digits (the smallest signed
// values keep every digit); float and double keep 7 and 15 significant
// digits, fixed notation from 10^-p up to 2^31 - 1 and the "%.*g" form
// outside, every exponent at least three digits wide (1e-016, 3e+009). NaN
// and the infinities are the fixed words "NaN", "INFINITY", "-INFINITY".
// The target is sized to the text, so the text is always written whole.
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"
#include "Support/TypedDataWrapper/ICToSqlConverter.h"

#include <charconv>
#include <cstddef>
#include <type_traits>

namespace Tavro {
namespace Support {

class SqlCData;

namespace SqlToSqlImpl {

/// Room for the longest integer text, the 20 characters of -2^63 or of
/// 2^64 - 1, and a terminator.
constexpr size_t INTEGER_TEXT_ROOM = 21;

/// Room for the text of a float or double with its terminator.
constexpr size_t APPROX_TEXT_ROOM = 32;

/// An integer of any width and signedness as narrow or wide text.
template <class S, bool Wide>
class IntegerToTextCvt : public ISqlToSqlConverter
{
    static_assert(std::is_integral<S>::value, "integers");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        char text[INTEGER_TEXT_ROOM];
        // to_chars takes the digits of a negative value without negating it
        // first, so -128 and -2^63 convert exactly.
        const std::to_chars_result end = std::to_chars(text, text + sizeof(text), SqlToSql::ReadNumber<S>(in_source));
        if (!SqlToSql::WriteText(text, static_cast<size_t>(end.ptr - text), in_target, Wide))
        {
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
        }
        return AutoPtr<ConversionResult>();
    }
};

/// The text of a float (7 significant digits) or a double (15) in in_buffer
/// (APPROX_TEXT_ROOM bytes), without terminator; returns its length and the
/// characters before the point (0 in exponent notation) in out_integral.
template <class F>
size_t ApproxNumText(F in_value, char* in_buffer, size_t& out_integral);

/// Writes the text of in_value into the target, with a terminator when asked
/// (the target's length then counts it, the converted length does not).
AutoPtr<ConversionResult> WriteApproxNumText(const char* in_text, size_t in_length, size_t in_integral,
                                             bool in_negative, bool in_terminate, SqlData& io_target, bool in_wide);

/// Float or double as narrow or wide text, from a SQL value or from an
/// application buffer.
template <class F, bool Wide>
class ApproxNumToTextCvt : public ISqlToSqlConverter, public ICToSqlConverter
{
    static_assert(std::is_floating_point<F>::value, "float or double");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        return ConvertValue(SqlToSql::ReadNumber<F>(in_source), false, in_target);
    }

    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& in_target) override;

private:
    static AutoPtr<ConversionResult> ConvertValue(F in_value, bool in_terminate, SqlData& io_target)
    {
        char text[APPROX_TEXT_ROOM];
        size_t integral = 0;
        const size_t length = ApproxNumText(in_value, text, integral);
        return WriteApproxNumText(text, length, integral, in_value < 0, in_terminate, io_target, Wide);
    }
};

} // namespace SqlToSqlImpl

/// A signed integer into narrow text.
template <class S>
class NumToCharCvt final : public SqlToSqlImpl::IntegerToTextCvt<S, false>
{
    static_assert(std::is_signed<S>::value, "signed integers");
};

/// An unsigned integer into narrow text.
template <class U>
class UNumToCharCvt final : public SqlToSqlImpl::IntegerToTextCvt<U, false>
{
    static_assert(std::is_unsigned<U>::value, "unsigned integers");
};

/// A signed integer into wide text, one code unit of the target's encoding
/// per character.
template <class S>
class NumToWCharCvt final : public SqlToSqlImpl::IntegerToTextCvt<S, true>
{
    static_assert(std::is_signed<S>::value, "signed integers");
};

template <class U>
class UNumToWCharCvt final : public SqlToSqlImpl::IntegerToTextCvt<U, true>
{
    static_assert(std::is_unsigned<U>::value, "unsigned integers");
};

/// Float or double into narrow text; the application-buffer form ends the
/// text with a zero byte.
template <class F>
class ApproxNumToCharCvt final : public SqlToSqlImpl::ApproxNumToTextCvt<F, false>
{
};

/// Float or double into wide text; the application-buffer form ends the text
/// with a zero code unit.
template <class F>
class ApproxNumToWCharCvt final : public SqlToSqlImpl::ApproxNumToTextCvt<F, true>
{
};

} // namespace Support
} // namespace Tavro
