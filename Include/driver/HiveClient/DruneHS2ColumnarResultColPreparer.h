#pragma once

#include "driver/HiveClient/DruneCType.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

// The preparer policy of a column of a columnar row set, by the C type in
// which the server sends the column (which selects the TColumn member that
// holds it) and the C type in which it is read. Only the supported pairs are
// defined.
template <DruneCType Source, DruneCType Destination>
struct DruneHS2ColumnarResultColPreparer;

// A Boolean column read as Boolean: records the length of its null bitmap.
// Nothing is checked here: the result code checks a page's columns against
// the schema before they are prepared.
template <>
struct DruneHS2ColumnarResultColPreparer<DRUNE_C_BOOL, DRUNE_C_BOOL>
{
    static void Prepare(DruneRowSetBuffer& io_buffer, uint16_t in_column)
    {
        io_buffer.m_nullsLengths[in_column] =
            io_buffer.m_fetchResultsResp.results.columns[in_column].boolVal.nulls.size();
    }
};

} // namespace Drune
} // namespace Tavro
