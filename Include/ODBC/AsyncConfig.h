// Which task-routed functions may run asynchronously: one fixed slot per
// function, ALLOW_ASYNC where the function may, anything else where it always
// runs on the calling thread. Only statement functions that execute or fetch
// (the catalog functions, SQLGetTypeInfo, SQLExecDirect, SQLExecute, SQLFetch,
// SQLFetchScroll) may; no connection function ever does.
#pragma once

namespace Tavro {
namespace ODBC {

class AsyncConfig
{
public:
    static constexpr int ALLOW_ASYNC = -1;
    static constexpr int SLOT_COUNT = 32;

    /// The slot of a task class that has none (never asynchronous).
    static constexpr int NO_SLOT = -1;

    // The task classes' slots, in the table's order.
    enum Slot : int
    {
        SLOT_BROWSE_CONNECT = 0,
        SLOT_COL_ATTRIBUTE,
        SLOT_COLUMN_PRIVILEGES,
        SLOT_COLUMNS,
        SLOT_CONNECT,
        SLOT_DESCRIBE_COL,
        SLOT_DESCRIBE_PARAM,
        SLOT_DISCONNECT,
        SLOT_DRIVER_CONNECT,
        SLOT_END_TRAN,
        SLOT_EXEC_DIRECT,
        SLOT_EXECUTE,
        SLOT_FETCH_SCROLL,
        SLOT_FETCH,
        SLOT_FOREIGN_KEYS,
        SLOT_GET_DATA,
        SLOT_GET_TYPE_INFO,
        SLOT_MORE_RESULTS,
        SLOT_NUM_PARAMS,
        SLOT_NUM_RESULT_COLS,
        SLOT_PARAM_DATA,
        SLOT_PREPARE,
        SLOT_PRIMARY_KEYS,
        SLOT_PROCEDURE_COLUMNS,
        SLOT_PROCEDURES,
        SLOT_PUT_DATA,
        SLOT_SET_CONNECT_ATTR,
        SLOT_SET_POS,
        SLOT_SPECIAL_COLUMNS,
        SLOT_STATISTICS,
        SLOT_TABLE_PRIVILEGES,
        SLOT_TABLES
    };

    static const int s_asyncConfig[SLOT_COUNT];

    /// Whether the function of that slot may run asynchronously; false for
    /// NO_SLOT and anything outside the table.
    static bool MayRunAsynchronously(int in_slot)
    {
        return (0 <= in_slot) && (in_slot < SLOT_COUNT) && (ALLOW_ASYNC == s_asyncConfig[in_slot]);
    }
};

} // namespace ODBC
} // namespace Tavro
