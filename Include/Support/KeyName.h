// The wide form of a setting's name, or of another short text written in the
// code, made once per process: a connect reads hundreds of settings by name
// and sets scores of fixed property texts, and making each wide text anew (a
// heap string each time) cost more than looking a value up.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {

// The same text as tavro_wstring(in_name) gives under the application's
// character encoding of the moment, shared with the earlier calls for the
// same name. Only for texts written in the code: each distinct one is kept
// for the life of the process.
tavro_wstring KeyName(const char* in_name);

} // namespace Support
} // namespace Tavro
