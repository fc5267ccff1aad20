#pragma once

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Tavro {
namespace SQLEngine {

// The process's SQL type utilities, or the default ones while the driver has
// installed none.
const Support::SqlDataTypeUtilities& GetSqlTypeUtilities();

// The long type of a character type's family; any other type unchanged.
int16_t LongCharacterFormOf(int16_t in_sqlType);

} // namespace SQLEngine
} // namespace Tavro
