// A second-bearing interval (R and L) divided by a number (Rt) at the left
// operand's fractional-seconds precision, the interval always the left
// operand: a zero divisor is a division by zero, an invalid interval an
// overflow, and a quotient whose leading field has more digits than the
// result type's leading precision raises after it was stored.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"

namespace Tavro {
namespace SQLEngine {

template <class R, class L, class Rt>
class ETDivideIntervalSecondFunctorT : public ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondDivideOperation>
{
public:
    ETDivideIntervalSecondFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondDivideOperation>(in_leftData, in_rightData)
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
