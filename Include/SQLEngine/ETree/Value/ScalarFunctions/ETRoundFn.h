#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"

namespace Tavro {
namespace SQLEngine {

// ROUND(x, p) to p places right of the point, left of it when p is negative.
// Floating values: 10^-p * floor(10^p * x + 0.5) in double, halves toward
// positive infinity; where a power or the scaled value is not finite, x for
// p >= 0 and a zero of x's sign below. Integers exactly, halves toward
// positive infinity, a result outside the type raising the range error.
// Exact values: halves away from zero, at the result's scale, checked
// against the result's precision unless it is DECIMAL.
template <class T>
class ETRoundFn final : public ETBinaryFnT<T, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETRoundFn);
};

#define ET_DECLARE_EXTERN_ROUND(T) ET_DECLARE_EXTERN_SCALAR_FN(ETRoundFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_ROUND)
#undef ET_DECLARE_EXTERN_ROUND

} // namespace SQLEngine
} // namespace Tavro
