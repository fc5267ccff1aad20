#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// ABS: the magnitude; the minimum of a signed integer type, which has none
// in the type, raises the range error.
template <class T>
class ETAbsFn final : public ETUnaryFnT<T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETAbsFn);
};

#define ET_DECLARE_EXTERN_ABS(T) ET_DECLARE_EXTERN_SCALAR_FN(ETAbsFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_ABS)
#undef ET_DECLARE_EXTERN_ABS

} // namespace SQLEngine
} // namespace Tavro
