// How numbers and doubles of the column compressor turn into codes and back.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Support/Slick/Slick.h"

namespace Tavro
{
namespace Support
{
namespace SlickImpl
{
inline bool IsSignedType(COLTYPE type)
{
    return type == I08 || type == I16 || type == I32 || type == I64;
}

// Bit length of the largest code of the type: a sign-extended minimum takes
// one bit more than the type.
inline unsigned MaxCodeBits(COLTYPE type)
{
    return IsSignedType(type) ? (type == I64 ? 64u : 8u * slick_type_width[type] + 1) : 8u * slick_type_width[type];
}

// Positive values to odd codes, negative ones to even codes: 1 -> 1, -1 -> 2,
// 2 -> 3. The smallest 64-bit value takes the one code no other value uses
// (all ones), so that it does not collide with 0.
inline uint64_t Zigzag(int64_t value)
{
    if (value > 0)
    {
        return 2 * static_cast<uint64_t>(value) - 1;
    }
    if (value == INT64_MIN)
    {
        return UINT64_MAX;
    }
    return 2 * static_cast<uint64_t>(-value);
}

inline int64_t Unzigzag(uint64_t code)
{
    const uint64_t magnitude = code >> 1;
    return static_cast<int64_t>((code & 1) != 0 ? magnitude + 1 : uint64_t{0} - magnitude);
}

template <class T>
T ReadAs(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

// The unsigned code of a number cell.
inline uint64_t NumberCode(COLTYPE type, const void* value)
{
    switch (type)
    {
        case I08:
            return Zigzag(ReadAs<int8_t>(value));
        case I16:
            return Zigzag(ReadAs<int16_t>(value));
        case I32:
            return Zigzag(ReadAs<int32_t>(value));
        case I64:
            return Zigzag(ReadAs<int64_t>(value));
        case U08:
            return ReadAs<uint8_t>(value);
        case U16:
            return ReadAs<uint16_t>(value);
        case U32:
        case FLT:
            return ReadAs<uint32_t>(value);
        default:
            return ReadAs<uint64_t>(value);
    }
}

// The value bits a code stands for, in the low bytes of the result.
inline uint64_t NumberBits(COLTYPE type, uint64_t code)
{
    return IsSignedType(type) ? static_cast<uint64_t>(Unzigzag(code)) : code;
}

// Fill patterns of the dropped low bits of a short decimal times five.
constexpr uint64_t DoubleFill[16] = {
    0x0000000000000000, 0x1111111111111111, 0x2222222222222222, 0x3333333333333333,
    0x4444444444444444, 0x5555555555555555, 0x6666666666666666, 0x7777777777777777,
    0x8888888888888888, 0x999999999999999A, 0xAAAAAAAAAAAAAAAA, 0xBBBBBBBBBBBBBBBB,
    0xCCCCCCCCCCCCCCCD, 0xDDDDDDDDDDDDDDDD, 0xEEEEEEEEEEEEEEEE, 0xFFFFFFFFFFFFFFFF};

inline uint64_t DoublePattern(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double PatternDouble(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline unsigned WriteBigEndian(uint64_t bits, unsigned count, uint8_t* out)
{
    for (unsigned i = 0; i < count; ++i)
    {
        out[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
    return count;
}

// Writes the byte form of a double (at most 8 bytes) and answers its length.
// Positive zero takes no bytes; negative zero keeps its sign in the full form.
inline unsigned EncodeDouble(double value, uint8_t* out)
{
    const uint64_t bits = DoublePattern(value);
    if (bits == 0)
    {
        return 0;
    }
    const double times5 = value * 5.0;
    if (value == 0.0 || !std::isfinite(times5) || times5 / 5.0 != value)
    {
        return WriteBigEndian(bits, 8, out);
    }
    const uint64_t scaled = DoublePattern(times5);
    const uint64_t difference = scaled ^ DoubleFill[(scaled >> 4) & 0xF];
    const unsigned trailing = difference == 0 ? 64u : static_cast<unsigned>(__builtin_ctzll(difference));
    if (trailing < 12)
    {
        return WriteBigEndian(bits, 8, out);
    }
    return WriteBigEndian(scaled, 8 - (trailing - 4) / 8, out);
}

// Rebuilds a double from its byte form (count 0 to 8).
inline double DecodeDouble(const uint8_t* in, unsigned count)
{
    if (count == 0)
    {
        return 0.0;
    }
    uint64_t bits = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        bits |= static_cast<uint64_t>(in[i]) << (56 - 8 * i);
    }
    if (count == 8)
    {
        return PatternDouble(bits);
    }
    const uint64_t lowMask = (uint64_t{1} << (64 - 8 * count)) - 1;
    bits |= DoubleFill[in[count - 1] & 0xF] & lowMask;
    return PatternDouble(bits) / 5.0;
}
} // namespace SlickImpl
} // namespace Support
} // namespace Tavro
