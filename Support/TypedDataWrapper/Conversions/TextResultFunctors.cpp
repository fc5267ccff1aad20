/*
 * Parses text into an exact decimal and then fits that to the SQL_NUMERIC_STRUCT of the
 * application's buffer.
 */
#include "Support/TypedDataWrapper/Conversions/TextResultFunctors.h"

#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"

namespace Tavro {
namespace Support {

void TextResults::ConvertTextToNumeric(const char* in_text, size_t in_length, int16_t in_precision, int16_t in_scale,
                                       void* in_target, int64_t& io_length, IConversionListener& in_listener)
{
    // Set before parsing, so the length is reported even when the text is rejected and the target
    // is left unwritten here.
    io_length = sizeof(SQL_NUMERIC_STRUCT);
    TDWExactNumericType value;
    if (StringTypesConversion::DoConvertCharToSqlExactNumeric(in_text, in_length, value, in_listener, nullptr, nullptr))
    {
        NumericTypesConversion::ConvertToExactNumeric(value, static_cast<SQL_NUMERIC_STRUCT*>(in_target), in_precision,
                                                      in_scale, in_listener);
    }
}

} // namespace Support
} // namespace Tavro
