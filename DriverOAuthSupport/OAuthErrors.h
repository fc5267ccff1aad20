// The raise of an OAuth error: component 870, row and column unknown.
#pragma once

#include "DriverSupport/DSComponentId.h"
#include "DriverSupport/DSErrorTexts.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DriverOAuthSupport {

using DriverSupport::WideParameters;

// With the general error state (HY000).
[[noreturn]] inline void ThrowOAuthError(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DriverSupport::DS_OAUTH_ERROR,
                                       Support::tavro_wstring(in_key), WideParameters(in_parameters)));
}

// A failed sign-in: SQLSTATE 28000.
[[noreturn]] inline void ThrowOAuthAuthError(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    TAVROTHROW(Support::ErrorException(Support::SQLState("28000"), DriverSupport::DS_OAUTH_ERROR,
                                       Support::tavro_wstring(in_key), WideParameters(in_parameters)));
}

} // namespace DriverOAuthSupport
} // namespace Tavro
