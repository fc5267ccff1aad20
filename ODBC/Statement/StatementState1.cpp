#include "ODBC/StatementState1.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

StatementState1::StatementState1(Statement* in_statement) : StatementStateAllocated(in_statement) {}

TransitionResult StatementState1::SQLPrepareW(void* in_text, int32_t in_length)
{
    LogEntry("StatementState1", "SQLPrepareW");
    TransitionResult prepared = StatementState::SQLPrepareW(in_text, in_length);
    if (SQL_ERROR == prepared.m_returnCode)
    {
        return Stay(SQL_ERROR);
    }
    return MoveTo(MakeNewPreparedState(), prepared.m_returnCode);
}

} // namespace ODBC
} // namespace Tavro
