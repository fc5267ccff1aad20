/*
 * Fills the table of bulk-conversion builder functions, with one row per SQL type, and keeps a
 * shared copy for the row set BULK_ROWS_ON. The Register calls enter their cells first, and rows
 * outside the requested set are then emptied again.
 */
#include "BulkRows.h"
#include "DSI/SqlToCBulkRows.h"

namespace Tavro {
namespace DSI {

void InitializeSqlToCBulkBuilderTable(SqlToCBulkBuilderTable& io_table, SqlToCBulkRowSet in_rows)
{
    for (auto& row : io_table)
    {
        for (SqlToCBulkBuilderFunc& cell : row)
        {
            cell = nullptr;
        }
    }
    RegisterCharacterBulkRows(io_table);
    RegisterExactBitBinaryBulkRows(io_table);
    RegisterNarrowIntegerBulkRows(io_table);
    RegisterWideIntegerBulkRows(io_table);
    RegisterApproxDateTimeBulkRows(io_table);
    RegisterIntervalGuidBulkRows(io_table);
    for (int32_t sql = Support::SqlToCCells::FIRST_SQL; sql <= Support::SqlToCCells::LAST_SQL; ++sql)
    {
        // This has to follow the registrations, which could otherwise fill a switched-off row
        // again.
        if (0 == (in_rows & BulkRowBit(sql)))
        {
            for (SqlToCBulkBuilderFunc& cell : io_table[sql])
            {
                cell = nullptr;
            }
        }
    }
}

namespace {

struct SwitchedOnTable
{
    SwitchedOnTable() { InitializeSqlToCBulkBuilderTable(m_table, BULK_ROWS_ON); }

    SqlToCBulkBuilderTable m_table;
};

} // namespace

const SqlToCBulkBuilderTable& GetSqlToCBulkBuilderTable()
{
    // Built on the first call and only read afterwards; C++ makes this initialization thread-safe.
    static const SwitchedOnTable table;
    return table.m_table;
}

} // namespace DSI
} // namespace Tavro
