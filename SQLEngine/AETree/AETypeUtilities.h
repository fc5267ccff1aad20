#pragma once

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Tavro {
namespace SQLEngine {

// The process's SQL type utilities, or the default ones while the driver has
// installed none.
const Support::SqlDataTypeUtilities& GetSqlTypeUtilities();

} // namespace SQLEngine
} // namespace Tavro
