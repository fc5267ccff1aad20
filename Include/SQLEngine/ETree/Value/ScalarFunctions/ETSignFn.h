#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// SIGN: 1, 0 or -1 in the argument's type (an exact value's at scale 0); a
// floating value that is neither above nor equal to zero, NaN too, gives -1.
template <class T>
class ETSignFn final : public ETUnaryFnT<T>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETSignFn);
};

#define ET_DECLARE_EXTERN_SIGN(T) ET_DECLARE_EXTERN_SCALAR_FN(ETSignFn, T)
ET_SIGNED_NUMERIC_TYPES(ET_DECLARE_EXTERN_SIGN)
#undef ET_DECLARE_EXTERN_SIGN

} // namespace SQLEngine
} // namespace Tavro
