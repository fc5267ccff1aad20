#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"

namespace Tavro {
namespace SQLEngine {

// POWER(x, y) over a double base and an int or double exponent, by the
// platform's pow: a zero base with a negative exponent and a negative base
// with a fractional one raise the domain error, a result of positive
// infinity the range error; negative infinity and NaN are results.
template <class E>
class ETPowerFn final : public ETBinaryFnT<double, E>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETPowerFn);
};

extern template class ETPowerFn<int>;
extern template class ETPowerFn<double>;

} // namespace SQLEngine
} // namespace Tavro
