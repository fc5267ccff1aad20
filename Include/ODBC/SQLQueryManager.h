// The query manager of a SQL text prepared through the data engine, by
// SQLPrepare or SQLExecDirect: its executor runs the executions and holds the
// results they leave.
#pragma once

#include "ODBC/QueryExecutor.h"
#include "ODBC/QueryManager.h"

namespace Tavro {
namespace ODBC {

class SQLQueryManager : public QueryManager
{
public:
    /// Prepares the text; a failed preparation leaves no manager.
    SQLQueryManager(QueryExecutor::Mode in_mode, DSI::IDataEngine& in_engine, const Support::tavro_wstring& in_sqlText,
                    Statement* in_statement);

    ~SQLQueryManager() override;

    QueryExecutor& GetQueryExecutor() override { return m_queryExecutor; }

    /// The data store's executor may let go of its results.
    void NotifyDoneWithResults() override;

    DSI::IResult* GetCurrentResult() override;
    bool MoveToNextResult() override;
    uint16_t GetNumParams() override;
    DSI::IColumns* GetPrepareMetadata() override;

protected:
    void DoCancelOperation(bool in_fromCancel) override;

private:
    QueryExecutor m_queryExecutor;
};

} // namespace ODBC
} // namespace Tavro
