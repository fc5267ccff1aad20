#pragma once

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// One sort key of a result: a zero-based column position and its direction.
struct SESortSpec
{
    uint16_t m_column;
    bool m_isAscending;

    SESortSpec(uint16_t in_column = 0, bool in_isAscending = true) : m_column(in_column), m_isAscending(in_isAscending)
    {
    }

    bool operator==(const SESortSpec& in_other) const
    {
        return (m_column == in_other.m_column) && (m_isAscending == in_other.m_isAscending);
    }
    bool operator!=(const SESortSpec& in_other) const { return !(*this == in_other); }
};

// The order in which a driver delivers rows: the code its sort handler gave
// (-1 when none) and the keys.
struct SESortInfo
{
    int32_t m_sortCode = -1;
    std::vector<SESortSpec> m_sortSpecs;
};

} // namespace SQLEngine
} // namespace Tavro
