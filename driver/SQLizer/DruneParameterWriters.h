// The bytes of a parameter's buffer read as a value, and the writers of the
// parameter values whose text follows from their bytes alone (the integers,
// signed or unsigned, BIT, REAL, FLOAT and DOUBLE). The inlined single value and the rows of
// INSERT ... VALUES write through the same writers.
#pragma once

#include "SQLEngine/SESqlEngineException.h"

#include <cstdint>
#include <cstddef>
#include <cstring>

namespace Tavro {
namespace Drune {

// A value of the parameter's buffer, copied out so that no alignment is
// assumed; a buffer too short for it is refused.
template <typename T>
T ParameterValueOf(const void* in_data, uint32_t in_length)
{
    T value{};
    if ((nullptr == in_data) || (in_length < sizeof(T)))
    {
        SETHROW_INVALID_ARG_IN("SQLizer/DruneSQLizer");
    }
    std::memcpy(&value, in_data, sizeof(T));
    return value;
}

// The most characters a plain writer writes: the server's typed form of
// negative infinity, longer than any number's text.
constexpr size_t PLAIN_PARAMETER_TEXT_MAX = 32;

// Writes the text of the value in the buffer at out_text, which has room for
// PLAIN_PARAMETER_TEXT_MAX characters, and returns the end of what it wrote.
using ParameterWriter = char* (*)(const void* in_data, uint32_t in_length, char* out_text);

// The writer for the SQL type and sign, or null when the text needs more
// than the bytes (an encoding, escaping or the server's version).
ParameterWriter FindPlainParameterWriter(int16_t in_sqlType, bool in_isUnsigned);

} // namespace Drune
} // namespace Tavro
