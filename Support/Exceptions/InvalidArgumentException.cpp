#include "Support/Exceptions/InvalidArgumentException.h"

#include "Support/Exceptions/SupportException.h"

namespace Tavro {
namespace Support {

InvalidArgumentException::InvalidArgumentException(const SupportError& in_error,
                                                   const std::vector<LocalizableString>& in_parameters)
    : ErrorException(in_error.GetDiagState(),
                     MakeSupportDiagnostic(in_error, in_parameters),
                     in_error.GetRowNumber(),
                     in_error.GetColNumber())
{
}

InvalidArgumentException::InvalidArgumentException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic)
    : ErrorException(in_stateKey, in_diagnostic)
{
}

} // namespace Support
} // namespace Tavro
