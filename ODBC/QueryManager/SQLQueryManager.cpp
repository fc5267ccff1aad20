#include "ODBC/SQLQueryManager.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

SQLQueryManager::SQLQueryManager(QueryExecutor::Mode in_mode, DSI::IDataEngine& in_engine,
                                 const Support::tavro_wstring& in_sqlText, Statement* in_statement)
    : QueryManager(in_statement), m_queryExecutor(in_mode, in_engine, in_sqlText, in_statement)
{
}

SQLQueryManager::~SQLQueryManager()
{
    // The cursor and the IRD may read the executor's results.
    CloseCursor();
}

void SQLQueryManager::NotifyDoneWithResults()
{
    m_queryExecutor.GetDSIQueryExecutor()->Reset();
}

DSI::IResult* SQLQueryManager::GetCurrentResult()
{
    // Before the first execution, and after a failed or ended one, there
    // are no results to stand on.
    return m_queryExecutor.HasResults() ? m_queryExecutor.GetCurrentResult() : nullptr;
}

bool SQLQueryManager::MoveToNextResult()
{
    if (HasCursor())
    {
        CloseCursor();
    }
    return m_queryExecutor.HasResults() && m_queryExecutor.MoveToNextResult();
}

uint16_t SQLQueryManager::GetNumParams()
{
    return m_queryExecutor.GetDSIQueryExecutor()->GetNumParams();
}

DSI::IColumns* SQLQueryManager::GetPrepareMetadata()
{
    return m_queryExecutor.GetDSIQueryExecutor()->GetPrepareMetadata();
}

void SQLQueryManager::DoCancelOperation(bool in_fromCancel)
{
    m_queryExecutor.CancelExecute(in_fromCancel);
}

} // namespace ODBC
} // namespace Tavro
