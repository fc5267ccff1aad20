// The release of a handle of any kind, shared by SQLFreeHandle and by
// SQLFreeStmt with SQL_DROP.
#pragma once

#include <sql.h>

namespace Tavro {
namespace ODBC {

/// The whole release as SQLFreeHandle does it: library gate (its message
/// names "SQLFreeHandle_IMPL"; silent success under relaxed unload
/// reporting), floating-point guard, and the entry lock for environment and
/// connection handles around DoSQLFreeHandle.
SQLRETURN SQLFreeHandle_IMPL(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

/// The release itself: entrance and exit lines, events, the owner's release.
/// An unknown handle gives SQL_INVALID_HANDLE with its log line (none for an
/// environment), a type none of the four SQL_ERROR, an object whose task (or
/// one of whose statements' tasks) has not been collected HY010 "FuncSeqErr"
/// on its handle, the object kept. Freeing the last environment destroys the
/// driver once the exit line is written.
SQLRETURN DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

} // namespace ODBC
} // namespace Tavro
