#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// Orders two encoded character values; only the sign of the answer counts.
class ICollator
{
public:
    virtual ~ICollator() = default;

    virtual int32_t Compare(const unsigned char* in_string1, uint32_t in_length1, const unsigned char* in_string2,
                            uint32_t in_length2) const = 0;
};

} // namespace DSI
} // namespace Tavro
