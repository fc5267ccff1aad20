#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/SupportError.h"

#include <vector>

namespace Tavro {
namespace Support {

// An argument broke a precondition of the called operation.
class InvalidArgumentException : public ErrorException
{
public:
    explicit InvalidArgumentException(
        const SupportError& in_error,
        const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>());

    InvalidArgumentException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic);
};

} // namespace Support
} // namespace Tavro
