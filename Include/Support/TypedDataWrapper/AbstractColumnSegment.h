// A run of values of one result column for consecutive rows, handed by a
// result to a bulk converter. A plain record: it owns nothing, and the values
// it points at stay the result's for the length of one conversion call.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

struct AbstractColumnSegment
{
    /// The layout of the fields after the row count.
    enum Kind : uint32_t
    {
        /// Values and lengths at fixed strides from two base addresses.
        STRIDED = 1,
        /// One (value, length) pair per row.
        PAIR = 2,
        /// From here up: layouts private to the converter that knows them.
        FIRST_CUSTOM_KIND = 0x8000
    };

    /// A value length that marks the row as SQL NULL; its value is not read.
    static constexpr int64_t NULL_LENGTH = INT64_MIN;

    struct ValuePair
    {
        const void* m_value;
        int64_t m_length;
    };

    struct StridedLayout
    {
        const void* m_values;
        int64_t m_valueStride;
        const int64_t* m_lengths;
        int64_t m_lengthStride;
    };

    uint32_t m_kind;
    uint64_t m_rowCount;
    union
    {
        StridedLayout m_strided;
        const ValuePair* m_pairs;
        const void* m_custom;
    };

    /// The value of row in_row (from 0) of a strided or pair segment.
    const void* GetValue(uint64_t in_row) const
    {
        if (PAIR == m_kind)
        {
            return m_pairs[in_row].m_value;
        }
        return static_cast<const unsigned char*>(m_strided.m_values) +
               static_cast<int64_t>(in_row) * m_strided.m_valueStride;
    }

    /// Its length, NULL_LENGTH for SQL NULL.
    int64_t GetLength(uint64_t in_row) const
    {
        if (PAIR == m_kind)
        {
            return m_pairs[in_row].m_length;
        }
        return *reinterpret_cast<const int64_t*>(reinterpret_cast<const unsigned char*>(m_strided.m_lengths) +
                                                 static_cast<int64_t>(in_row) * m_strided.m_lengthStride);
    }
};

} // namespace Support
} // namespace Tavro
