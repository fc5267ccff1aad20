// How descriptor fields travel inside the descriptor classes: numbers are
// read from and written to untyped buffers in the field's own width, and a
// written number reports its width in bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tavro {
namespace ODBC {
namespace DescriptorFieldIO {

template <class T>
T Read(const void* in_value)
{
    T value = 0;
    std::memcpy(&value, in_value, sizeof(value));
    return value;
}

/// Writes only what is given: the value when out_value is not null, its
/// width when out_length is not null.
template <class T>
void Write(const T& in_value, void* out_value, int32_t* out_length)
{
    if (nullptr != out_value)
    {
        std::memcpy(out_value, &in_value, sizeof(in_value));
    }
    if (nullptr != out_length)
    {
        *out_length = static_cast<int32_t>(sizeof(in_value));
    }
}

} // namespace DescriptorFieldIO
} // namespace ODBC
} // namespace Tavro
