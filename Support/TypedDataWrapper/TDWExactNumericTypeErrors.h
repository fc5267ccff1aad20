// The errors raised by the exact numeric units; each follows the project's
// raising convention (trace line first, then throw).
#pragma once

#include "Support/tavro_wstring.h"

#include <cstddef>
#include <initializer_list>

namespace Tavro {
namespace Support {
namespace ExactNumericErrors {

// Input text of in_length bytes in the application's narrow encoding.
tavro_wstring InputText(const char* in_text, size_t in_length);

// "TDWNumericStringError": the whole input text and "ToString".
[[noreturn]] void RaiseString(const tavro_wstring& in_text);

// "TDWNumericOutOfRangeError": a text (the input or the value) and the
// operation.
[[noreturn]] void RaiseRange(const tavro_wstring& in_text, const char* in_operation);

// "TDWNumericArithmeticError" with the given parameters.
[[noreturn]] void RaiseArithmetic(std::initializer_list<tavro_wstring> in_parameters);

// "InvalidNumeric", no parameters.
[[noreturn]] void RaiseInvalidNumeric();

} // namespace ExactNumericErrors
} // namespace Support
} // namespace Tavro
