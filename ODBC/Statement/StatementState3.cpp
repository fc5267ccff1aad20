#include "ODBC/StatementState3.h"

#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState3";

} // namespace

StatementState3::StatementState3(Statement* in_statement) : StatementStatePrepared(in_statement)
{
    // A prepared query returns here from its results (a closed cursor, the
    // last result, a transaction's end, data at execution left) with the
    // row descriptor emptied: it describes the prepared columns again.
    QueryManager* queryManager = m_statement->GetQueryManager();
    DSI::IColumns* columns = (nullptr == queryManager) ? nullptr : queryManager->GetPrepareMetadata();
    if (nullptr != columns)
    {
        m_statement->GetIRD()->PopulateRecords(columns);
    }
}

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
