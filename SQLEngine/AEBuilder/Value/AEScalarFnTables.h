// What the result-metadata rules and the argument checks of the built-in
// scalar functions share: both are tables indexed by function id.
#pragma once

#include "SQLEngine/SEFunctionNames.h"
#include "Support/tavro_wstring.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

/// The SQL name of a built-in function, for its argument-count errors.
const Support::tavro_wstring& GetScalarFnSqlName(SEScalarFnID in_functionId);

/// True when every row of a per-function table stands at its function's id,
/// so that a look-up is one index.
template <typename Row, size_t Count>
constexpr bool IsIndexedByFunctionId(const Row (&in_rows)[Count])
{
    for (size_t index = 0; index < Count; ++index)
    {
        if (size_t(in_rows[index].m_id) != index)
        {
            return false;
        }
    }
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
