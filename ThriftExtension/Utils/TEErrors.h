// The raise of a transport-extension error: component 200 (or the
// driver-support component 110), row and column unknown.
#pragma once

#include "ThriftExtension/TEComponentId.h"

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
namespace ThriftExtension {

using DriverSupport::WideParameters;

inline Support::ErrorException MakeError(int32_t in_component, const std::string& in_key,
                                         const std::vector<std::string>& in_parameters = {})
{
    return Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_component, Support::tavro_wstring(in_key),
                                   WideParameters(in_parameters));
}

// With the general error state (HY000).
[[noreturn]] inline void ThrowTEError(const char* in_key, const std::vector<std::string>& in_parameters = {})
{
    TAVROTHROW(MakeError(TE_ERROR, in_key, in_parameters));
}

// The emulation and testing errors carry their whole English sentence.
[[noreturn]] inline void ThrowTestError(const std::string& in_sentence)
{
    ThrowTEError("TETestError", {in_sentence});
}

} // namespace ThriftExtension
} // namespace Tavro
