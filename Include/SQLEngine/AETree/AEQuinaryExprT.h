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
    AE_OPERAND_POSITION(First, 0, FirstOperand, FirstHolder)
    AE_OPERAND_POSITION(Second, 1, SecondOperand, SecondHolder)
    AE_OPERAND_POSITION(Third, 2, ThirdOperand, ThirdHolder)
    AE_OPERAND_POSITION(Fourth, 3, FourthOperand, FourthHolder)
    AE_OPERAND_POSITION(Fifth, 4, FifthOperand, FifthHolder)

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
