#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace SQLEngine {

// What the six typed comparison functors share: the two requests they are
// bound to and the addresses of the two values. A fixed-size value stays at
// one address in its holder for the holder's whole life, so the addresses are
// taken once and always show the value last retrieved.
template <class T>
class ETTypedFunctorBaseT
{
protected:
    ETTypedFunctorBaseT(ETDataRequest& in_leftData, ETDataRequest& in_rightData)
        : m_leftData(in_leftData),
          m_rightData(in_rightData),
          m_leftBuffer(static_cast<const T*>(in_leftData.GetSqlData()->GetBuffer())),
          m_rightBuffer(static_cast<const T*>(in_rightData.GetSqlData()->GetBuffer()))
    {
        TAVRO_ASSERT(m_leftBuffer);
        TAVRO_ASSERT(m_rightBuffer);
    }

    ETDataRequest& m_leftData;
    ETDataRequest& m_rightData;
    const T* m_leftBuffer;
    const T* m_rightBuffer;
};

// Equality of two values of one type. Floating-point values are equal when
// their bits are identical (so a NaN equals a NaN of the same bits) or when
// IEEE equality holds (so +0 equals -0). No tolerance: equality must be an
// equivalence that agrees with hashing and does not depend on operand order.
template <class T>
inline bool ETEqualValues(const T& in_left, const T& in_right)
{
    if constexpr (std::is_floating_point<T>::value)
    {
        using Bits = std::conditional_t<sizeof(T) == sizeof(uint32_t), uint32_t, uint64_t>;
        static_assert(sizeof(Bits) == sizeof(T), "IEEE single or double precision");
        Bits leftBits;
        Bits rightBits;
        std::memcpy(&leftBits, &in_left, sizeof(T));
        std::memcpy(&rightBits, &in_right, sizeof(T));
        return (leftBits == rightBits) || (in_left == in_right);
    }
    else
    {
        return in_left == in_right;
    }
}

// Inequality: for floating-point values the negation of equality, except
// that a NaN on either side is unequal to nothing (as it is ordered against
// nothing); the value classes' own operator!=.
template <class T>
inline bool ETUnequalValues(const T& in_left, const T& in_right)
{
    if constexpr (std::is_floating_point<T>::value)
    {
        return !(in_left != in_left) && !(in_right != in_right) && !ETEqualValues(in_left, in_right);
    }
    else
    {
        return in_left != in_right;
    }
}

} // namespace SQLEngine
} // namespace Tavro
