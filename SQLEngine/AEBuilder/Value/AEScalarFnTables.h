// What the result-metadata rules and the argument checks of the built-in
// scalar functions share: both are tables indexed by function id over the
// same argument lists.
#pragma once

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/Tavro.h"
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

/// The arguments of a call; an absent list holds none.
inline size_t CountArgs(const AEValueList* in_arguments)
{
    return (nullptr == in_arguments) ? 0 : in_arguments->GetChildCount();
}

/// Argument in_position (from 0), which the count check has made sure of.
inline AEValueExpr* Argument(AEValueList* in_arguments, size_t in_position)
{
    TAVRO_ASSERT(in_position < CountArgs(in_arguments));
    AEValueExpr* argument = in_arguments->GetChild(in_position);
    TAVRO_ASSERT(argument);
    return argument;
}

} // namespace SQLEngine
} // namespace Tavro
