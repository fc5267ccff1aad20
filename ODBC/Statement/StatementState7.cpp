#include "ODBC/StatementState7.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState7";

} // namespace

StatementState7::StatementState7(Statement* in_statement) : StatementStateCursor(in_statement) {}

TransitionResult StatementState7::SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                                   uint16_t* out_rowStatus)
{
    LogEntry(STATE_CLASS, "SQLExtendedFetch");
    return Stay(CheckFetchResult(DoExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus)));
}

TransitionResult StatementState7::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState7::SQLFetchScroll(int16_t, int64_t)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    RaiseFunctionSequenceError();
}

} // namespace ODBC
} // namespace Tavro
