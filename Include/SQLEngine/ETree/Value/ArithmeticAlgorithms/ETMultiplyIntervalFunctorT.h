// An interval without seconds (R and L) times a number (Rt), the interval
// always the left operand; a product whose leading field has more digits
// than the result type's leading precision raises after it was stored.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"

namespace Tavro {
namespace SQLEngine {

template <class R, class L, class Rt>
class ETMultiplyIntervalFunctorT : public ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalMultiplyOperation>
{
public:
    ETMultiplyIntervalFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : ETBinaryArithmeticFunctorT<R, L, Rt, ETIntervalMultiplyOperation>(in_leftData, in_rightData)
    {
    }
};

} // namespace SQLEngine
} // namespace Tavro
