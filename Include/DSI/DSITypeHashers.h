// Hashers of fixed-size SQL values: the typed value classes, integers,
// exact numerics and floating-point numbers. A value of the wrong length
// means a caller hashed the wrong column kind, which ends the process.
#pragma once

#include "DSI/DSIBinaryHasher.h"
#include "Support/MurmurHashUtility.h"
#include "Support/Tavro.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace DSI {

// A stored value of the typed class T (date, time, timestamp, GUID,
// interval), hashed by the class itself over the bytes that decide equality.
template <class T>
class FixedLenTypeHasher : public DSIBinaryHasher
{
public:
    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override
    {
        if (sizeof(T) != in_length)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", "Invalid length for FixedLenTypeHasher");
        }
        // T::Hash reads the stored value at in_data, not the object it is
        // called on.
        return s_anyValue.Hash(in_data, GetSeed());
    }

private:
    inline static const T s_anyValue{};
};

// An integer of N bytes; signed and unsigned values of one width share it.
template <size_t N>
class IntegerTypeHasher : public DSIBinaryHasher
{
public:
    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override
    {
        if (N != in_length)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", "Invalid length for IntegerTypeHasher");
        }
        return Support::MurmurHashUtility::Hash(in_data, in_length, GetSeed());
    }
};

// A stored TDWExactNumericType, hashed through its canonical text so that
// equal decimals of different scale hash alike. A null value gives the seed.
class ExactNumericHasher : public DSIBinaryHasher
{
public:
    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override;
};

// A float or double. Values that compare equal must hash alike, and their
// bytes need not agree: +0.0 and -0.0 are hashed as +0.0, and every NaN as
// one quiet NaN. A null value gives the seed.
template <class T>
class FloatingPointTypeHasher : public DSIBinaryHasher
{
public:
    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override;
};

extern template class FloatingPointTypeHasher<float>;
extern template class FloatingPointTypeHasher<double>;

} // namespace DSI
} // namespace Tavro
