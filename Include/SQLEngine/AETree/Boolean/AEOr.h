#pragma once

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"

namespace Tavro {
namespace SQLEngine {

// left OR right.
AE_DECLARE_BINARY_BOOLEAN_CLASS(AEOr, GetAsOr)

} // namespace SQLEngine
} // namespace Tavro
