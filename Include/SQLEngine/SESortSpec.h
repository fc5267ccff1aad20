#pragma once

#include <cstdint>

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

} // namespace SQLEngine
} // namespace Tavro
