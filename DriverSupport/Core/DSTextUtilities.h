// Small text helpers and the raise of a driver-support error, shared by the
// units of this library.
#pragma once

#include "DriverSupport/DSComponentId.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/tavro_wstring.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DriverSupport {

inline std::string UTF8(const Support::tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

inline Support::tavro_wstring FromUTF8(const std::string& in_text)
{
    return Support::tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Support::ENC_UTF_8);
}

// Without blanks, tabs, line ends, vertical tabs and form feeds at both ends.
inline std::string Trimmed(std::string in_text)
{
    Support::LTrim(Support::RTrim(in_text));
    return in_text;
}

// An error of this library: the general error state, component 110.
[[noreturn]] inline void ThrowDSError(const char* in_key, const std::vector<Support::tavro_wstring>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_ERROR, Support::tavro_wstring(in_key),
                                       in_parameters));
}

} // namespace DriverSupport
} // namespace Tavro
