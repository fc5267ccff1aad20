#pragma once

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// left AND right.
AE_DECLARE_BINARY_BOOLEAN_CLASS(AEAnd, GetAsAnd)

} // namespace SQLEngine
} // namespace Tavro
