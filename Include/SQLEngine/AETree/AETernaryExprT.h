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
    AE_OPERAND_POSITION(First, 0, FirstOperand, FirstHolder)
    AE_OPERAND_POSITION(Second, 1, SecondOperand, SecondHolder)
    AE_OPERAND_POSITION(Third, 2, ThirdOperand, ThirdHolder)

protected:
    AETernaryExprT(FirstHolder in_first, SecondHolder in_second, ThirdHolder in_third)
        : Storage(std::move(in_first), std::move(in_second), std::move(in_third))
    {
    }
    AETernaryExprT(const AETernaryExprT&) = default;
};

} // namespace SQLEngine
} // namespace Tavro
