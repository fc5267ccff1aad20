/*
 * Instantiates the fixed-value and floating-point cell comparators, and orders variable-length
 * cells: binary ones by their bytes, character ones through a collator taken over at construction.
 */
#include "SQLEngine/ETCellComparators.h"

#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

#define SE_DEFINE_CELL_COMPARATOR(T) template class ETCellComparatorT<T>;
SE_FIXED_VALUE_TYPES(SE_DEFINE_CELL_COMPARATOR)
#undef SE_DEFINE_CELL_COMPARATOR

template class ETFloatCellComparatorT<double>;
template class ETFloatCellComparatorT<float>;

int32_t ETBinaryCellComparator::Compare(const unsigned char* in_left, uint32_t in_leftLength,
                                        const unsigned char* in_right, uint32_t in_rightLength) const
{
    TAVRO_ASSERT(in_left);
    TAVRO_ASSERT(in_right);
    // Bytes compare as unsigned, so 0x80 sorts after 0x7F; memcmp promises only the sign of its
    // result, hence the reduction to -1 or 1 below.
    const int result = std::memcmp(in_left, in_right, std::min(in_leftLength, in_rightLength));
    if (0 != result)
    {
        return (result < 0) ? -1 : 1;
    }
    if (in_leftLength == in_rightLength)
    {
        return 0;
    }
    // When the common part is equal the shorter cell sorts first: {1, 2} against {1, 2, 0} gives
    // -1.
    return (in_leftLength < in_rightLength) ? -1 : 1;
}

ETCharCellComparator::ETCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator)
    : m_collator(std::move(in_collator))
{
    // Tests the member because the parameter has already been moved from; Compare later
    // dereferences it without a check.
    if (m_collator.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

int32_t ETCharCellComparator::Compare(const unsigned char* in_left, uint32_t in_leftLength,
                                      const unsigned char* in_right, uint32_t in_rightLength) const
{
    TAVRO_ASSERT(in_left);
    TAVRO_ASSERT(in_right);
    return m_collator->Compare(in_left, in_leftLength, in_right, in_rightLength);
}

ETTrimCharCellComparator::ETTrimCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator, Support::EncodingType)
    : ETCharCellComparator(std::move(in_collator))
{
}

} // namespace SQLEngine
} // namespace Tavro
