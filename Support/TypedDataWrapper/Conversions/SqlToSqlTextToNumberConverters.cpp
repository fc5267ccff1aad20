/*
 * Turns narrow text into a bit for SQL-to-SQL conversion, returning an empty AutoPtr for an exact
 * 0 or 1 and otherwise a result that names the loss or the refusal; out_bit is written only when a
 * bit is stored.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToNumberConverters.h"

namespace Tavro {
namespace Support {
namespace SqlToSqlImpl {

AutoPtr<ConversionResult> StringToBit(const char* in_text, size_t in_length, uint8_t& out_bit)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    if (text.IsEmpty())
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
    }
    // The common texts, answered before any exact value is built.
    if (1 == text.m_length && ('0' == text.First() || '1' == text.First()))
    {
        out_bit = static_cast<uint8_t>(text.First() - '0');
        return AutoPtr<ConversionResult>();
    }
    // Must come before the exact parse, so that a special name is reported as out of range and not
    // as malformed text.
    if (SpecialName::NONE != MatchSpecialName(text))
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
    }
    const TDWExactNumericType value(text.m_text, text.m_length, false);
    if (!value.IsValid())
    {
        return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
    }
    if (value == 0 || value == 1)
    {
        out_bit = static_cast<uint8_t>(value == 1);
        return AutoPtr<ConversionResult>();
    }
    if (value < 0)
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
    }
    if (value >= 2)
    {
        return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE);
    }
    // Left here are values strictly between 0 and 2 other than 1: 0.5 stores 0 and 1.7 stores 1,
    // each with a fractional truncation result.
    const bool belowOne = value < 1;
    out_bit = belowOne ? 0 : 1;
    return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(belowOne ? CONV_TRUNCATION_ROUNDED_UP
                                                                        : CONV_TRUNCATION_ROUNDED_DOWN);
}

} // namespace SqlToSqlImpl
} // namespace Support
} // namespace Tavro
