#include "ConverterErrors.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/ICUUtils.h"

#include <unicode/ucnv.h>

#include <string>
#include <vector>

namespace Tavro
{
namespace Support
{
namespace ConverterErrors
{

void ThrowCannotOpen(const char* in_converterName)
{
    TAVROTHROW(ErrorException(
        DIAG_GENERAL_ERROR,
        SUPPORT_ERROR,
        L"ICUCreateUConverterErr",
        std::vector<tavro_wstring>{tavro_wstring(in_converterName)}));
}

void ThrowConversionError(UErrorCode in_status)
{
    TAVROTHROW(ErrorException(
        DIAG_GENERAL_ERROR,
        SUPPORT_ERROR,
        L"ICUConvError",
        std::vector<tavro_wstring>{
            tavro_wstring(std::to_string(static_cast<int>(in_status))),
            tavro_wstring(u_errorName(in_status))}));
}

void ThrowKey(const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, tavro_wstring(in_key)));
}

UConverter* OpenConverter(EncodingType in_encoding)
{
    const char* name = ICUUtils::GetEncoding(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) && U_AMBIGUOUS_ALIAS_WARNING != status)
    {
        if (converter)
        {
            ucnv_close(converter);
        }
        ThrowCannotOpen(name);
    }
    if (!converter)
    {
        ThrowCannotOpen(name);
    }
    return converter;
}

} // namespace ConverterErrors
} // namespace Support
} // namespace Tavro
