#include "Support/Exceptions/InvalidOperationException.h"

#include "Support/Exceptions/SupportException.h"

namespace Tavro {
namespace Support {

InvalidOperationException::InvalidOperationException(const SupportError& in_error,
                                                     const std::vector<LocalizableString>& in_parameters)
    : ErrorException(in_error.GetDiagState(),
                     MakeSupportDiagnostic(in_error, in_parameters),
                     in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

InvalidOperationException::InvalidOperationException(const SupportError& in_error,
                                                     const std::vector<tavro_wstring>& in_parameters)
    : ErrorException(in_error.GetDiagState(),
                     LocalizableDiagnostic(SUPPORT_ERROR, in_error.GetMsgKey(), in_parameters),
                     in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

InvalidOperationException::InvalidOperationException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic)
    : ErrorException(in_stateKey, in_diagnostic)
{
}

} // namespace Support
} // namespace Tavro
