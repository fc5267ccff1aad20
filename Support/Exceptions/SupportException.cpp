#include "Support/Exceptions/SupportException.h"

namespace Tavro {
namespace Support {

LocalizableDiagnostic MakeSupportDiagnostic(const SupportError& in_error,
                                            const std::vector<LocalizableString>& in_parameters)
{
    return LocalizableDiagnostic(SUPPORT_ERROR, in_error.GetMsgKey(), in_parameters);
}

SupportException::SupportException(const SupportError& in_error, const std::vector<LocalizableString>& in_parameters)
    : ErrorException(in_error.GetDiagState(),
                     MakeSupportDiagnostic(in_error, in_parameters),
                     in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

} // namespace Support
} // namespace Tavro
