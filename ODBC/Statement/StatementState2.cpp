#include "ODBC/StatementState2.h"

#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState2";

[[noreturn]] void RaiseNotCursorSpecification()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_PREPD_STMT_NOT_CURSOR_SPEC, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"PreparedStmtNotCursorSpec")));
}

} // namespace

StatementState2::StatementState2(Statement* in_statement) : StatementStatePrepared(in_statement) {}

TransitionResult StatementState2::SQLColAttributeW(uint16_t, uint16_t in_field, void*, int16_t,
                                                   int16_t* out_stringLength, int64_t* out_numericAttribute)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    if (SQL_DESC_COUNT != in_field)
    {
        RaiseNotCursorSpecification();
    }
    return DoColAttributeOnlyCount(in_field, out_stringLength, out_numericAttribute);
}

void StatementState2::SQLDescribeColW(uint16_t, void*, int16_t, int16_t*, int16_t*, uint64_t*, int16_t*, int16_t*)
{
    LogEntry(STATE_CLASS, "SQLDescribeColW");
    RaiseNotCursorSpecification();
}

TransitionResult StatementState2::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    return ExecutePrepared(false);
}

} // namespace ODBC
} // namespace Tavro
