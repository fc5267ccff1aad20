#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/SupportError.h"

#include <vector>

namespace Tavro {
namespace Support {

// An operation was called in a state that does not allow it.
class InvalidOperationException : public ErrorException
{
public:
    explicit InvalidOperationException(
        const SupportError& in_error,
        const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>());

    InvalidOperationException(const SupportError& in_error, const std::vector<tavro_wstring>& in_parameters);

    InvalidOperationException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic);
};

} // namespace Support
} // namespace Tavro
