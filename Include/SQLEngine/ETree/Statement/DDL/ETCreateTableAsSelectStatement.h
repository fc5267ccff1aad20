#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class ITableTemplate;
} // namespace DSI

namespace SQLEngine {

class ETMemoryManager;
class ETRelationalExpr;

// CREATE TABLE AS SELECT: the data engine hands out a template of the new
// table, which is filled with the query's rows and finished. The query runs
// inside the one parameter set, under its memory budget, and stops before the
// next row once the statement is canceled. Its row count is the rows written
// by the last parameter set.
class ETCreateTableAsSelectStatement : public ETDDLStatement
{
public:
    // A null specification raises the invalid-argument error; a missing
    // context, query or budget, and a query whose columns differ from the
    // specification's in number or type, are internal assertions. The cancel
    // flag must outlive the statement.
    ETCreateTableAsSelectStatement(DSIExtDataEngineContext* in_context,
                                   Support::SharedPtr<TableSpecification> in_specification,
                                   Support::AutoPtr<ETRelationalExpr> in_query,
                                   Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                   const std::atomic<bool>& in_isCanceled);
    ~ETCreateTableAsSelectStatement() override;

    ET_DECLARE_NODE_OPERATIONS();
    bool GetRowCount(uint64_t& out_rowCount) override;

    // The definition of the table to be made.
    const TableSpecification& GetTableSpecification() const { return *m_specification; }

protected:
    void DoExecuteCurrentParamSet() override;

private:
    // "CannotCreateTable" naming the table as the connection qualifies it.
    [[noreturn]] void ThrowCannotCreateTable() const;
    // Opens the query, writes its rows and finishes the table; on failure the
    // query is closed and the budget freed, and the table is not finished.
    void FillTable(DSI::ITableTemplate& io_table);
    void Insert(DSI::ITableTemplate& io_table);

    Support::SharedPtr<TableSpecification> m_specification;
    Support::AutoPtr<ETRelationalExpr> m_query;
    // One per query column, over the column's type; destroyed before the
    // query, whose types they read.
    std::vector<ETDataRequest> m_dataRequests;
    uint64_t m_rowCount;
    const std::atomic<bool>& m_isCanceled;
    Support::AutoPtr<ETMemoryManager> m_memoryManager;
};

} // namespace SQLEngine
} // namespace Tavro
