/*
 * Names the two slots of the fixed-arity base Left and Right; storage, parent links and null
 * checks stay in that base.
 */
#pragma once

#include "SQLEngine/AETree/AEFixedArityExprT.h"

namespace Tavro {
namespace SQLEngine {

// A node with a left (child 0) and a right (child 1) operand.
template <class KindBase, class LeftOperand, class RightOperand,
          class LeftHolder = Support::AutoPtr<LeftOperand>, class RightHolder = Support::AutoPtr<RightOperand>>
class AEBinaryExprT : public AEFixedArityExprT<KindBase, LeftHolder, RightHolder>
{
    using Storage = AEFixedArityExprT<KindBase, LeftHolder, RightHolder>;

public:
    AE_OPERAND_POSITION(Left, 0, LeftOperand, LeftHolder)
    AE_OPERAND_POSITION(Right, 1, RightOperand, RightHolder)

protected:
    // Neither operand is optional: a null right one raises just as a null left one does.
    AEBinaryExprT(LeftHolder in_left, RightHolder in_right) : Storage(std::move(in_left), std::move(in_right)) {}
    // Defaulting still copies deeply, since the base clones both operands.
    AEBinaryExprT(const AEBinaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
