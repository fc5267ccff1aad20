// The wide form of a setting's name written in the code, made once per
// process: a connect reads hundreds of settings by name, and making each
// name's wide text anew (a heap string each time) cost more than looking its
// value up.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {

// The same text as tavro_wstring(in_name) gives under the application's
// character encoding of the moment, shared with the earlier calls for the
// same name. Only for names written in the code: each distinct name is kept
// for the life of the process.
tavro_wstring KeyName(const char* in_name);

} // namespace Support
} // namespace Tavro
