/*
 * Merges the error and warning rows noted by the column converters into one status per row, with
 * an error outranking a warning.
 */
#include "ODBC/BulkRowStatuses.h"

#include "ODBC/SqlToCBulkConverterWrapper.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

BulkRowOutcome SettleBulkRowStatuses(const std::vector<SqlToCBulkConverterWrapper*>& in_processors,
                                     uint16_t* io_statuses,
                                     uint64_t in_fetched,
                                     std::vector<DiagManager::CellCoordinate>& io_truncations)
{
    BulkRowOutcome outcome{0, false};
    // Errors of every column first, so that no warning of an earlier column
    // hides an error of a later one.
    for (SqlToCBulkConverterWrapper* processor : in_processors)
    {
        for (uint64_t row : processor->GetListener().GetErrorRows())
        {
            // Rows count from 1. The status test makes a row that fails in two columns count as
            // one error row, and rows outside the fetched range are ignored.
            if (0 < row && row <= in_fetched && SQL_ROW_SUCCESS == io_statuses[row - 1])
            {
                io_statuses[row - 1] = SQL_ROW_ERROR;
                ++outcome.m_errorRows;
            }
        }
    }
    for (SqlToCBulkConverterWrapper* processor : in_processors)
    {
        for (uint64_t row : processor->GetListener().GetWarningRows())
        {
            if (0 < row && row <= in_fetched && SQL_ROW_SUCCESS == io_statuses[row - 1])
            {
                io_statuses[row - 1] = SQL_ROW_SUCCESS_WITH_INFO;
                outcome.m_hasWarnings = true;
            }
        }
        // Drained whatever the row statuses say, so a truncation in a row already marked as an
        // error is still handed to the caller.
        processor->GetListener().DrainCachedWarnings(io_truncations);
    }
    return outcome;
}

} // namespace ODBC
} // namespace Tavro
