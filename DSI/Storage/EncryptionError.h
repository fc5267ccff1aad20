// The failure of encrypted swap-file storage. Not a public header.
#pragma once

#include "Support/LocalizableString.h"

#include <string>

namespace Tavro {
namespace DSI {

// Raises SupportException QI_ERR_SWAP_ENCRYPT ("SwapFileEncryptErr") with
// the function text and the reason.
[[noreturn]] void RaiseSwapEncryptError(const char* in_function, const char* in_reason);
[[noreturn]] void RaiseSwapEncryptError(const char* in_function, const Support::LocalizableString& in_reason);

} // namespace DSI
} // namespace Tavro
