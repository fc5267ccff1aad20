#include "Support/Exceptions/ProductException.h"

namespace Tavro {
namespace Support {

ProductException::ProductException(const tavro_wstring& in_msgKey)
    : ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, in_msgKey)
{
}

ProductException::ProductException(const LocalizableDiagnostic& in_diagnostic)
    : ErrorException(DIAG_GENERAL_ERROR, in_diagnostic)
{
}

} // namespace Support
} // namespace Tavro
