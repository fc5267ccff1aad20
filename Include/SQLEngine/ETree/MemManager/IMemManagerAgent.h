#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// A consumer's handle on its memory scope.
class IMemManagerAgent
{
public:
    virtual ~IMemManagerAgent() = default;

    // Gives bytes back to the scope, which offers them to the others.
    virtual void RecycleMemory(uint64_t in_bytes) = 0;
    // Asks for bytes: all of them, or 0 when the scope has fewer.
    virtual uint64_t Require(uint64_t in_bytes) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
