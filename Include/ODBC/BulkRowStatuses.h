// The row statuses of a rowset fetched in bulk, settled from what each
// column's bulk processor recorded: a row with an error in any column is an
// error row, whatever another column warned of, as in a row-by-row fetch; a
// row with only warnings succeeded with information. The truncations the
// processors kept are collected for one batch.
#pragma once

#include "ODBC/DiagManager.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class SqlToCBulkConverterWrapper;

struct BulkRowOutcome
{
    uint64_t m_errorRows;
    bool m_hasWarnings;
};

/// io_statuses holds in_fetched entries, all SQL_ROW_SUCCESS on entry. Every
/// processor's cached truncations are drained into io_truncations.
BulkRowOutcome SettleBulkRowStatuses(const std::vector<SqlToCBulkConverterWrapper*>& in_processors,
                                     uint16_t* io_statuses,
                                     uint64_t in_fetched,
                                     std::vector<DiagManager::CellCoordinate>& io_truncations);

} // namespace ODBC
} // namespace Tavro
