// The difference of two second-bearing intervals of one class (R, L and Rt
// are that class), at the left operand's fractional-seconds precision; no
// check but the class's own range.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"

namespace Tavro {
namespace SQLEngine {

template <class R, class L, class Rt>
class ETSubtractIntervalSecondFunctorT
    : public ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondSumOperationT<true>>
{
public:
    ETSubtractIntervalSecondFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondSumOperationT<true>>(in_leftData, in_rightData)
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
