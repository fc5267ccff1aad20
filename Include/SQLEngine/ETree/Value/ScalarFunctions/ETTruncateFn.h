#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"

namespace Tavro {
namespace SQLEngine {

// TRUNCATE(x, p): x cut toward zero at p places right of the point, left of
// it when p is negative. Floating values in double (with ROUND's answer where
// a power or the scaled value is not finite); integers exactly; exact values
// at scale p when p is not above the result's scale, unchanged otherwise.
template <class T>
class ETTruncateFn final : public ETBinaryFnT<T, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETTruncateFn);
};

#define ET_DECLARE_EXTERN_TRUNCATE(T) ET_DECLARE_EXTERN_SCALAR_FN(ETTruncateFn, T)
ET_NUMERIC_TYPES(ET_DECLARE_EXTERN_TRUNCATE)
#undef ET_DECLARE_EXTERN_TRUNCATE

} // namespace SQLEngine
} // namespace Tavro
