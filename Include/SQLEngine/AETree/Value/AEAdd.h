#pragma once

#include "SQLEngine/AETree/Value/AEArithmeticNodeClass.h"

namespace Tavro {
namespace SQLEngine {

// a + b; a + b is equivalent to b + a.
AE_DECLARE_ARITHMETIC_NODE_CLASS(AEAdd,
                                 bool IsEquivalent(const AENode* in_another) const override {
                                     return IsEquivalentInEitherOrder(in_another);
                                 })

} // namespace SQLEngine
} // namespace Tavro
