#pragma once

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

// Replaces every item of a non-empty list by what the pass makes of it, in
// order; an empty list raises the invalid-argument error.
template <class Pass>
void ReplaceEachItem(AEValueList& io_list, const char* in_sourcePath, Pass in_pass)
{
    const size_t count = io_list.GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_ARG_IN(in_sourcePath);
    }
    for (size_t index = 0; index < count; ++index)
    {
        io_list.ReplaceNode(index, in_pass(*io_list.GetChild(index)));
    }
}

} // namespace SQLEngine
} // namespace Tavro
