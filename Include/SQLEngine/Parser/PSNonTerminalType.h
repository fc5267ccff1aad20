#pragma once

#include "SQLEngine/Parser/PSNonTerminalTypeList.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The kind of a non-terminal parse node. The numbers are fixed: the grammar,
// the tree builder and the SQL writers test for them.
#define PS_NT_ENUMERATOR(value, name, logName, sqlText) name = value,
#define PS_NT_UNMAPPED_ENUMERATOR(value, name) name = value,
enum PSNonTerminalType : int32_t
{
    PS_NON_TERMINAL_TYPE_LIST(PS_NT_ENUMERATOR, PS_NT_UNMAPPED_ENUMERATOR)
};
#undef PS_NT_UNMAPPED_ENUMERATOR
#undef PS_NT_ENUMERATOR

} // namespace SQLEngine
} // namespace Tavro
