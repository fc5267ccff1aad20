#pragma once

#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneRowSetBuffer;

// Where the current row of a result lies: the row set that holds it and its
// index there, with the column types the retrievers convert from. Filled
// once from the result schema after execution.
struct DruneResultSetCurrentRowContext
{
    // A cell of a row that arrives as text: its characters and their length.
    typedef std::pair<const char*, uint64_t> CellInfo;

    uint64_t m_columnCount = 0;

    // One SQL type per result column, in column order.
    std::vector<Support::TDWType> m_columnSqlTypes;

    // The row set of the current row; not owned.
    DruneRowSetBuffer* m_rowSetBuffer = nullptr;

    // The index of the current row inside m_rowSetBuffer.
    int64_t m_currentRow = 0;

    // One cell per column, for rows that are split from text.
    std::vector<CellInfo> m_cellInfos;

    bool m_isPrepared = false;
};

} // namespace Drune
} // namespace Tavro
