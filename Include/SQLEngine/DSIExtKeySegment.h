#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// One key value as raw bytes (not owned) and their length. Null data (length
// 0) stands for the SQL NULL value. Copied by value.
struct DSIExtKeySegment
{
    const void* m_data;
    uint32_t m_length;

    DSIExtKeySegment() : m_data(nullptr), m_length(0) {}
    DSIExtKeySegment(const void* in_data, uint32_t in_length)
        : m_data(in_data), m_length((nullptr == in_data) ? 0 : in_length)
    {
    }

    bool IsNull() const { return nullptr == m_data; }
};

} // namespace SQLEngine
} // namespace Tavro
