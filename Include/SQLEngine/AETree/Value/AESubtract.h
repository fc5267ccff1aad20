#pragma once

#include "SQLEngine/AETree/Value/AEArithmeticNodeClass.h"

namespace Tavro {
namespace SQLEngine {

// a - b.
AE_DECLARE_ARITHMETIC_NODE_CLASS(AESubtract, /* operands in order */)

} // namespace SQLEngine
} // namespace Tavro
