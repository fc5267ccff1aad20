#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"

namespace Tavro {
namespace SQLEngine {

// MOD(a, b): integers and exact values the truncated remainder, with the
// dividend's sign (a divisor of -1 gives 0 without dividing, which would trap
// on the type's minimum); floating values a - floor(a / b) * b, with the
// divisor's sign. A zero divisor raises the division-by-zero error.
template <class T>
class ETModFn final : public ETBinaryFnT<T, T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETModFn);
};

#define ET_DECLARE_EXTERN_MOD(T) ET_DECLARE_EXTERN_SCALAR_FN(ETModFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_MOD)
#undef ET_DECLARE_EXTERN_MOD

} // namespace SQLEngine
} // namespace Tavro
