#include "ODBC/StatementState8.h"

#include "DSI/DSIExceptionUtilities.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState8";

} // namespace

StatementState8::StatementState8(Statement* in_statement, NeedDataSource in_source)
    : StatementStateNeedData(in_statement, in_source)
{
}

void StatementState8::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState8::SQLParamData(void**)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    // The exchange with the query executor arrives with it.
    DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

TransitionResult StatementState8::SQLPutData(void*, int64_t)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    RaiseFunctionSequenceError();
}

} // namespace ODBC
} // namespace Tavro
