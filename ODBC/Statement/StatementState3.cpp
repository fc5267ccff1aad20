#include "ODBC/StatementState3.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState3";

} // namespace

StatementState3::StatementState3(Statement* in_statement) : StatementStatePrepared(in_statement) {}

TransitionResult StatementState3::SQLColAttributeW(uint16_t in_column, uint16_t in_field, void* out_characterAttribute,
                                                   int16_t in_bufferLength, int16_t* out_stringLength,
                                                   int64_t* out_numericAttribute)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    return DoColAttributeAllFields(in_column, in_field, out_characterAttribute, in_bufferLength, out_stringLength,
                                   out_numericAttribute);
}

TransitionResult StatementState3::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    return ExecutePrepared(true);
}

} // namespace ODBC
} // namespace Tavro
