#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Results/ETResult.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <optional>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
} // namespace DSI

namespace SQLEngine {

class AEQuery;
class ETQuery;

// The rows of one executed query: a forward-only cursor over the root of the
// query's execution tree, whose memory is reserved while the cursor is open.
class ETResultSet final : public ETResult
{
public:
    // Both must be present (the invalid-argument error otherwise). An owned
    // algebraic query is deleted with the result set, and also when this
    // constructor fails.
    ETResultSet(AEQuery* in_aeQuery, bool in_ownsAEQuery, Support::SharedPtr<ETQuery> in_query);
    // Does not close the cursor: the tree's memory goes back with the
    // query's memory manager.
    ~ETResultSet() override;

    ETResultSet(const ETResultSet&) = delete;
    ETResultSet& operator=(const ETResultSet&) = delete;

    // Opens the cursor whatever the type asked (every cursor is
    // forward-only): reserves the tree's memory and opens the root. A failed
    // open gives the memory back and leaves the cursor closed.
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    // The memory is given back also when closing fails.
    void CloseCursor() override;
    // Closed: the invalid-operation error ("Move"); a direction other than
    // next: "ResultSetTraverseDirNotSupported" with the direction's number.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    // Inline: every cell of every row comes this way, also through the
    // coalesced query result.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override
    {
        if (m_request && (io_data == m_request->GetSqlData()))
        {
            m_request->SetOffset(in_offset);
            m_request->SetMaxSize(in_maxSize);
            m_request->SetIsDefault(false);
        }
        else
        {
            m_request.emplace(io_data, in_offset, in_maxSize);
        }
        return m_relationalExpr->RetrieveData(in_column, *m_request);
    }
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    using ETResult::GetRowCount;
    DSI::IColumns* GetSelectColumns() override;
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    ETResultSet* GetAsResultSet() override { return this; }

    bool IsOpen() const { return m_isOpen; }

private:
    AEQuery* m_aeQuery;
    bool m_ownsAEQuery;
    Support::SharedPtr<ETQuery> m_query;
    ETRelationalExpr* m_relationalExpr;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    bool m_isOpen;
    // The request of the last read, kept while the caller reads into the
    // same holder, so that a row's cells cost no request each.
    std::optional<ETDataRequest> m_request;
};

} // namespace SQLEngine
} // namespace Tavro
