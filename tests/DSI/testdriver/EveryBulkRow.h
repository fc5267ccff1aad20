// The bulk builder table of every row, switched on or not, made once: for
// tests of rows before they are switched on.
#pragma once

#include "DSI/SqlToCBulkRows.h"

namespace FerrowTest {

inline const Tavro::DSI::SqlToCBulkBuilderTable& EveryBulkRowTable()
{
    struct Table
    {
        Table() { Tavro::DSI::InitializeSqlToCBulkBuilderTable(m_table, Tavro::DSI::EVERY_BULK_ROW); }
        Tavro::DSI::SqlToCBulkBuilderTable m_table;
    };
    static const Table table;
    return table.m_table;
}

} // namespace FerrowTest
