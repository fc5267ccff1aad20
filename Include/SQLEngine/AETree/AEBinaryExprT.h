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
    LeftOperand* GetLeftOperand() const { return this->template Slot<0>().Get(); }
    RightOperand* GetRightOperand() const { return this->template Slot<1>().Get(); }
    LeftHolder TakeLeftOperand() { return this->template TakeSlot<0>("TakeLeftOperand"); }
    RightHolder TakeRightOperand() { return this->template TakeSlot<1>("TakeRightOperand"); }
    void SetLeftOperand(LeftHolder in_operand)
    {
        this->template SetSlot<0>(std::move(in_operand), "SetLeftOperand");
    }
    void SetRightOperand(RightHolder in_operand)
    {
        this->template SetSlot<1>(std::move(in_operand), "SetRightOperand");
    }

protected:
    AEBinaryExprT(LeftHolder in_left, RightHolder in_right) : Storage(std::move(in_left), std::move(in_right)) {}
    AEBinaryExprT(const AEBinaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
