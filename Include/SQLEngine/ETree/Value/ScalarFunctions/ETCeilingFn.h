#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// CEILING: the smallest integral value not below the argument (an exact
// value's at scale 0).
template <class T>
class ETCeilingFn final : public ETUnaryFnT<T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETCeilingFn);
};

#define ET_DECLARE_EXTERN_CEILING(T) ET_DECLARE_EXTERN_SCALAR_FN(ETCeilingFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_CEILING)
#undef ET_DECLARE_EXTERN_CEILING

} // namespace SQLEngine
} // namespace Tavro
