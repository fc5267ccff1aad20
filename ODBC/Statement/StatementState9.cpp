#include "ODBC/StatementState9.h"

#include "DSI/DSIExceptionUtilities.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState9";

} // namespace

StatementState9::StatementState9(Statement* in_statement, NeedDataSource in_source)
    : StatementStateNeedData(in_statement, in_source)
{
}

void StatementState9::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState9::SQLParamData(void**)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState9::SQLPutData(void*, int64_t)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    // The exchange with the query executor arrives with it.
    DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

} // namespace ODBC
} // namespace Tavro
