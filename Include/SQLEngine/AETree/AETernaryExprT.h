#pragma once

#include "SQLEngine/AETree/AEFixedArityExprT.h"

namespace Tavro {
namespace SQLEngine {

// A node with three operands, children 0 to 2 in operand order.
template <class KindBase, class FirstOperand, class SecondOperand, class ThirdOperand,
          class FirstHolder = Support::AutoPtr<FirstOperand>, class SecondHolder = Support::AutoPtr<SecondOperand>,
          class ThirdHolder = Support::AutoPtr<ThirdOperand>>
class AETernaryExprT : public AEFixedArityExprT<KindBase, FirstHolder, SecondHolder, ThirdHolder>
{
    using Storage = AEFixedArityExprT<KindBase, FirstHolder, SecondHolder, ThirdHolder>;

public:
    FirstOperand* GetFirstOperand() const { return this->template Slot<0>().Get(); }
    SecondOperand* GetSecondOperand() const { return this->template Slot<1>().Get(); }
    ThirdOperand* GetThirdOperand() const { return this->template Slot<2>().Get(); }
    FirstHolder TakeFirstOperand() { return this->template TakeSlot<0>("TakeFirstOperand"); }
    SecondHolder TakeSecondOperand() { return this->template TakeSlot<1>("TakeSecondOperand"); }
    ThirdHolder TakeThirdOperand() { return this->template TakeSlot<2>("TakeThirdOperand"); }
    void SetFirstOperand(FirstHolder in_operand)
    {
        this->template SetSlot<0>(std::move(in_operand), "SetFirstOperand");
    }
    void SetSecondOperand(SecondHolder in_operand)
    {
        this->template SetSlot<1>(std::move(in_operand), "SetSecondOperand");
    }
    void SetThirdOperand(ThirdHolder in_operand)
    {
        this->template SetSlot<2>(std::move(in_operand), "SetThirdOperand");
    }

protected:
    AETernaryExprT(FirstHolder in_first, SecondHolder in_second, ThirdHolder in_third)
        : Storage(std::move(in_first), std::move(in_second), std::move(in_third))
    {
    }
    AETernaryExprT(const AETernaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
