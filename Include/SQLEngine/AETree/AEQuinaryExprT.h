#pragma once

#include "SQLEngine/AETree/AEFixedArityExprT.h"

namespace Tavro {
namespace SQLEngine {

// A node with five operands, children 0 to 4 in operand order.
template <class KindBase, class FirstOperand, class SecondOperand, class ThirdOperand, class FourthOperand,
          class FifthOperand, class FirstHolder = Support::AutoPtr<FirstOperand>,
          class SecondHolder = Support::AutoPtr<SecondOperand>, class ThirdHolder = Support::AutoPtr<ThirdOperand>,
          class FourthHolder = Support::AutoPtr<FourthOperand>, class FifthHolder = Support::AutoPtr<FifthOperand>>
class AEQuinaryExprT
    : public AEFixedArityExprT<KindBase, FirstHolder, SecondHolder, ThirdHolder, FourthHolder, FifthHolder>
{
    using Storage = AEFixedArityExprT<KindBase, FirstHolder, SecondHolder, ThirdHolder, FourthHolder, FifthHolder>;

public:
    FirstOperand* GetFirstOperand() const { return this->template Slot<0>().Get(); }
    SecondOperand* GetSecondOperand() const { return this->template Slot<1>().Get(); }
    ThirdOperand* GetThirdOperand() const { return this->template Slot<2>().Get(); }
    FourthOperand* GetFourthOperand() const { return this->template Slot<3>().Get(); }
    FifthOperand* GetFifthOperand() const { return this->template Slot<4>().Get(); }
    FirstHolder TakeFirstOperand() { return this->template TakeSlot<0>("TakeFirstOperand"); }
    SecondHolder TakeSecondOperand() { return this->template TakeSlot<1>("TakeSecondOperand"); }
    ThirdHolder TakeThirdOperand() { return this->template TakeSlot<2>("TakeThirdOperand"); }
    FourthHolder TakeFourthOperand() { return this->template TakeSlot<3>("TakeFourthOperand"); }
    FifthHolder TakeFifthOperand() { return this->template TakeSlot<4>("TakeFifthOperand"); }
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
    void SetFourthOperand(FourthHolder in_operand)
    {
        this->template SetSlot<3>(std::move(in_operand), "SetFourthOperand");
    }
    void SetFifthOperand(FifthHolder in_operand)
    {
        this->template SetSlot<4>(std::move(in_operand), "SetFifthOperand");
    }

protected:
    AEQuinaryExprT(FirstHolder in_first, SecondHolder in_second, ThirdHolder in_third, FourthHolder in_fourth,
                   FifthHolder in_fifth)
        : Storage(std::move(in_first), std::move(in_second), std::move(in_third), std::move(in_fourth),
                  std::move(in_fifth))
    {
    }
    AEQuinaryExprT(const AEQuinaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
