// Lookup in the attribute tables: rows sorted by id, found by binary search,
// so that a table stays one line per attribute and a lookup stays a few
// comparisons on the paths that read attributes per execute and fetch.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace ODBC {
namespace AttributeTable {

/// The row with the id, or null.
template <class Row, size_t N>
const Row* Find(const Row (&in_rows)[N], int32_t in_attribute)
{
    const Row* end = in_rows + N;
    const Row* found = std::lower_bound(in_rows, end, in_attribute,
                                        [](const Row& in_row, int32_t in_id) { return in_row.m_id < in_id; });
    return ((end != found) && (found->m_id == in_attribute)) ? found : nullptr;
}

/// Whether the rows are strictly ascending by id (checked once per table).
template <class Row, size_t N>
constexpr bool IsSorted(const Row (&in_rows)[N])
{
    for (size_t i = 1; i < N; ++i)
    {
        if (!(in_rows[i - 1].m_id < in_rows[i].m_id))
        {
            return false;
        }
    }
    return true;
}

} // namespace AttributeTable
} // namespace ODBC
} // namespace Tavro
