#pragma once

#include "Support/Tavro.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The result of a condition in SQL's three-valued logic.
enum ETBoolean : uint8_t
{
    ET_TRUE = 0,
    ET_FALSE = 1,
    // The condition involves NULL and cannot be decided.
    ET_UNKNOWN = 2
};

// NOT: TRUE and FALSE swap, UNKNOWN stays. Another value is an internal
// assertion.
inline ETBoolean operator!(ETBoolean in_value)
{
    switch (in_value)
    {
    case ET_TRUE:
        return ET_FALSE;
    case ET_FALSE:
        return ET_TRUE;
    case ET_UNKNOWN:
        return ET_UNKNOWN;
    }
    TAVRO_ABORT_INVALID_ENUM(in_value);
}

} // namespace SQLEngine
} // namespace Tavro
