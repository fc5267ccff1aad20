#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// One compiled LIKE pattern: answers whether an encoded value matches it.
// Immutable once built, so one matcher may serve several threads.
class ILikeMatcher
{
public:
    virtual ~ILikeMatcher();

    // The value's bytes in the encoding the pattern was compiled for.
    virtual bool Match(const void* in_value, uint32_t in_length) const = 0;
};

} // namespace DSI
} // namespace Tavro
