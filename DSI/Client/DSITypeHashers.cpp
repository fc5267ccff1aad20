/*
 * Turns stored column values into 64-bit hashes such that values counting as equal hash alike even
 * when their bytes differ. Both hashers give a null pointer the bare seed, abort on a length that
 * does not fit the type, and copy the bytes into a local before working on them. Exact numerics
 * then leave the hashing to their value class, while floating-point values are first brought to
 * one bit pattern per value and hashed as bytes.
 */
#include "DSI/DSITypeHashers.h"

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Tavro {
namespace DSI {

using Support::MurmurHashUtility;

namespace {

constexpr unsigned int EXACT_NUMERIC_SIZE = 68;
static_assert(sizeof(Support::TDWExactNumericType) == EXACT_NUMERIC_SIZE, "stored exact numerics are 68 bytes");

} // namespace

uint64_t ExactNumericHasher::Hash(const unsigned char* in_data, unsigned int in_length)
{
    if (nullptr == in_data)
    {
        return GetSeed();
    }
    if (EXACT_NUMERIC_SIZE != in_length)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", "Invalid length for ExactNumericHasher");
    }
    // Stored values need not be aligned for the class.
    Support::TDWExactNumericType value;
    std::memcpy(static_cast<void*>(&value), in_data, EXACT_NUMERIC_SIZE);
    return value.Hash(GetSeed());
}

template <class T>
uint64_t FloatingPointTypeHasher<T>::Hash(const unsigned char* in_data, unsigned int in_length)
{
    if (nullptr == in_data)
    {
        return GetSeed();
    }
    if (sizeof(T) != in_length)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", "Invalid length for FloatingPointTypeHasher");
    }
    T value;
    std::memcpy(&value, in_data, sizeof(T));
    // NaN has many bit patterns and compares unequal even to itself, so each one is replaced by
    // the same quiet NaN.
    if (std::isnan(value))
    {
        value = std::numeric_limits<T>::quiet_NaN();
    }
    else if (0 == value)
    {
        // Looks idle but matters: -0.0 compares equal to 0 yet has its sign bit set, and the
        // assignment leaves +0.0.
        value = 0;
    }
    unsigned char canonical[sizeof(T)];
    std::memcpy(canonical, &value, sizeof(T));
    return MurmurHashUtility::Hash(canonical, sizeof(T), GetSeed());
}

// The template body lives in this source file, so other element types would not link without a
// line here.
template class FloatingPointTypeHasher<float>;
template class FloatingPointTypeHasher<double>;

} // namespace DSI
} // namespace Tavro
