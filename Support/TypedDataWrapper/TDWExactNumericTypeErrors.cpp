/*
 * Builds the exceptions for failed exact numeric operations and turns raw input bytes into text
 * for them. The raising functions wrap their texts as localizable parameters, pair them with an
 * error code and throw, so control never returns to the caller.
 */
#include "TDWExactNumericTypeErrors.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/NumberCast.h"
#include "Support/SupportError.h"

#include <vector>

namespace Tavro {
namespace Support {
namespace ExactNumericErrors {

// A null pointer yields empty text whatever the length says. A length beyond int32_t raises from
// the cast, so the caller's own error is then not reached.
tavro_wstring InputText(const char* in_text, size_t in_length)
{
    if (nullptr == in_text)
    {
        return tavro_wstring("");
    }
    return tavro_wstring(in_text, tavro_number_cast_throw<int32_t>(in_length, __func__, __FILE__, __LINE__));
}

void RaiseString(const tavro_wstring& in_text)
{
    const std::vector<LocalizableString> parameters{LocalizableString(in_text),
                                                    LocalizableString(tavro_wstring("ToString"))};
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_NUMERIC_STRING), parameters));
}

void RaiseRange(const tavro_wstring& in_text, const char* in_operation)
{
    const std::vector<LocalizableString> parameters{LocalizableString(in_text),
                                                    LocalizableString(tavro_wstring(in_operation))};
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_NUMERIC_RANGE), parameters));
}

void RaiseArithmetic(std::initializer_list<tavro_wstring> in_parameters)
{
    // Parameters keep the order of the list, and their number varies by caller: addition passes
    // just its operator, while SetScale passes the value's text and then the operation.
    std::vector<LocalizableString> parameters;
    for (const tavro_wstring& parameter : in_parameters)
    {
        parameters.emplace_back(parameter);
    }
    TAVROTHROW(SupportException(SupportError(QI_ERR_TDW_NUMERIC_ARITHMETIC), parameters));
}

void RaiseInvalidNumeric()
{
    // Uses the constructor without parameters, as this error carries no text about the value.
    TAVROTHROW(SupportException(SupportError(QI_ERR_INVALID_NUMERIC)));
}

} // namespace ExactNumericErrors
} // namespace Support
} // namespace Tavro
