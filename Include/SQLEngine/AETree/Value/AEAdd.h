#pragma once

#include "SQLEngine/AETree/Value/AEArithmeticNodeClass.h"

namespace Tavro {
namespace SQLEngine {

// a + b; a + b is equivalent to b + a. An addition written "||" is a
// concatenation whatever its operands' types turn out to be: it takes text
// and is never a sum.
// clang-format off
AE_DECLARE_ARITHMETIC_NODE_CLASS(AEAdd,
    bool IsEquivalent(const AENode* in_another) const override;
    void SetIsConcatenation() { m_isConcatenation = true; }
    bool IsConcatenation() const { return m_isConcatenation; }

private:
    bool m_isConcatenation = false;
)
// clang-format on

} // namespace SQLEngine
} // namespace Tavro
