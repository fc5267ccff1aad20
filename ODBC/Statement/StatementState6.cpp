#include "ODBC/StatementState6.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState6";

} // namespace

StatementState6::StatementState6(Statement* in_statement) : StatementStateCursor(in_statement) {}

TransitionResult StatementState6::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    return Stay(CheckFetchResult(DoFetchScroll(SQL_FETCH_NEXT, 0)));
}

TransitionResult StatementState6::SQLFetchScroll(int16_t in_orientation, int64_t in_offset)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    return Stay(CheckFetchResult(DoFetchScroll(in_orientation, in_offset)));
}

} // namespace ODBC
} // namespace Tavro
