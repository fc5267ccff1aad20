#pragma once

#include "Support/StackBounds.h"

namespace Tavro {
namespace SQLEngine {

// Raises the engine's "StatementNestedTooDeeply" (42000).
[[noreturn]] void SERefuseTooDeep();

// Called by the engine's recursive passes (the tree builders, the
// generators' visitors) before they go one level deeper: a statement nested
// beyond what the calling thread's stack holds is refused as an engine
// error, which lets the product send the text as written, instead of
// overflowing an application's thread.
inline void SEThrowIfStackLow()
{
    if (Support::StackBounds::IsLow())
    {
        SERefuseTooDeep();
    }
}

} // namespace SQLEngine
} // namespace Tavro
