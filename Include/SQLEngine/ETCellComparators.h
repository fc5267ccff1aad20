#pragma once

#include "DSI/ICollator.h"
#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/SEFixedValueTypes.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace SQLEngine {

namespace Impl {

// A cell's value read from possibly unaligned bytes of a row block.
template <typename T>
T ReadCell(const unsigned char* in_bytes)
{
    static_assert(std::is_trivially_copyable<T>::value, "cells are read bitwise");
    T value;
    std::memcpy(static_cast<void*>(&value), in_bytes, sizeof(T));
    return value;
}

// -1, 1 or 0 by T's less-than.
template <typename T>
int32_t CompareByLess(const T& in_left, const T& in_right)
{
    if (in_left < in_right)
    {
        return -1;
    }
    return (in_right < in_left) ? 1 : 0;
}

} // namespace Impl

// One value of T by T's own less-than; lengths ignored. For floating types
// a NaN thus equals everything, as index keys compare.
template <typename T>
class ETCellComparatorT : public ICellComparator
{
public:
    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        TAVRO_ASSERT(in_left);
        TAVRO_ASSERT(in_right);
        return Impl::CompareByLess(Impl::ReadCell<T>(in_left), Impl::ReadCell<T>(in_right));
    }
};

#define SE_DECLARE_CELL_COMPARATOR(T) extern template class ETCellComparatorT<T>;
SE_FIXED_VALUE_TYPES(SE_DECLARE_CELL_COMPARATOR)
#undef SE_DECLARE_CELL_COMPARATOR

// A total order of IEEE values for sort keys: NaN after every number and
// equal to NaN, -0 equal to +0.
template <typename T>
class ETFloatCellComparatorT : public ICellComparator
{
    static_assert(std::is_floating_point<T>::value, "floating types only");

public:
    int32_t Compare(const unsigned char* in_left, uint32_t, const unsigned char* in_right, uint32_t) const override
    {
        TAVRO_ASSERT(in_left);
        TAVRO_ASSERT(in_right);
        const T left = Impl::ReadCell<T>(in_left);
        const T right = Impl::ReadCell<T>(in_right);
        if (std::isnan(left))
        {
            return std::isnan(right) ? 0 : 1;
        }
        if (std::isnan(right))
        {
            return -1;
        }
        return Impl::CompareByLess(left, right);
    }
};

extern template class ETFloatCellComparatorT<double>;
extern template class ETFloatCellComparatorT<float>;

// Raw bytes: the shorter value is less when one is a prefix of the other;
// no trimming.
class ETBinaryCellComparator : public ICellComparator
{
public:
    int32_t Compare(const unsigned char* in_left, uint32_t in_leftLength, const unsigned char* in_right,
                    uint32_t in_rightLength) const override;
};

// Character data by the column's collator (owned; the invalid-argument
// error for none).
class ETCharCellComparator : public ICellComparator
{
public:
    explicit ETCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator);

    int32_t Compare(const unsigned char* in_left, uint32_t in_leftLength, const unsigned char* in_right,
                    uint32_t in_rightLength) const override;

    const DSI::ICollator& GetCollator() const { return *m_collator; }

private:
    Support::AutoPtr<DSI::ICollator> m_collator;
};

// The comparator of character index keys: it compares as the collator does,
// whose rules include whatever trimming the collation makes. The encoding is
// not kept.
class ETTrimCharCellComparator : public ETCharCellComparator
{
public:
    ETTrimCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator, Support::EncodingType in_encoding);
};

} // namespace SQLEngine
} // namespace Tavro
