#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// FLOOR: the largest integral value not above the argument (an exact value's
// at scale 0).
template <class T>
class ETFloorFn final : public ETUnaryFnT<T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETFloorFn);
};

#define ET_DECLARE_EXTERN_FLOOR(T) ET_DECLARE_EXTERN_SCALAR_FN(ETFloorFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_FLOOR)
#undef ET_DECLARE_EXTERN_FLOOR

} // namespace SQLEngine
} // namespace Tavro
