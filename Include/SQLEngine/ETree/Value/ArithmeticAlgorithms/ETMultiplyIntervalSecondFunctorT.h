// A second-bearing interval (R and L) times a number (Rt) at the left
// operand's fractional-seconds precision, the interval always the left
// operand; a product whose leading field has more digits than the result
// type's leading precision raises after it was stored.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"

namespace Tavro {
namespace SQLEngine {

template <class R, class L, class Rt>
class ETMultiplyIntervalSecondFunctorT : public ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondMultiplyOperation>
{
public:
    ETMultiplyIntervalSecondFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalSecondMultiplyOperation>(in_leftData, in_rightData)
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
